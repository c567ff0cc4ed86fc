#include "mahjongg/level/SteinDrawer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/Texture2D.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"

namespace Mahjongg {
namespace {

constexpr std::uint32_t kLowestPriority = 2147483647u;
// Each layer widens a tile's area by this much on every side.
constexpr float kLayerMargin = 0.125f;

// Holds the lock shared or exclusively for a scope.
class Hold {
public:
    Hold(Engine::RWLock& lock, bool exclusive)
        : m_lock(lock)
        , m_held(exclusive ? lock.LockExclusive() : lock.LockShared())
    {
    }
    ~Hold() { m_lock.Unlock(m_held); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Engine::RWLock& m_lock;
    Engine::RWLock::Hold m_held;
};

SteinDrawer::View MakeView(const cml::vector2f& value)
{
    SteinDrawer::View view;
    view.Set(value, value, value, 0.0f, false);
    view.running = false;
    return view;
}

bool IsOverlay(const SteinFace& face)
{
    return face.kind == SteinFace::MARK || face.kind == SteinFace::HOVER || face.kind == SteinFace::TIP;
}

// A face's texture stretched once over its placement.
Engine::SpriteDrawParams StretchedOnce(const cml::vector4f& color)
{
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    return Engine::SpriteDrawParams(color, Engine::SpriteDrawType::DEFAULT, Engine::SpriteDrawType::DEFAULT,
                                    cml::vector2f(1.0f, 1.0f), zero, zero, 0, cml::vector2f(1.0f, 1.0f),
                                    cml::vector2i(0, 0), zero);
}

// The placement's corners with the whole of the texture coordinates, in the face's colour.
Engine::SpriteQuad PlacementQuad(const SteinFace& face)
{
    const Engine::QUAD<float> corners = face.placement.GetQuad();
    const auto corner = [&face](const Engine::QUAD<float>::Point& at, float u, float v) {
        Engine::SpriteVertex vertex;
        vertex.position = cml::vector2f(at[0], at[1]);
        vertex.texCoord = cml::vector2f(u, v);
        vertex.color = face.normalColor;
        return vertex;
    };
    Engine::SpriteQuad quad;
    quad.topLeft = corner(corners.c0, 0.0f, 0.0f);
    quad.topRight = corner(corners.c1, 1.0f, 0.0f);
    quad.bottomRight = corner(corners.c2, 1.0f, 1.0f);
    quad.bottomLeft = corner(corners.c3, 0.0f, 1.0f);
    quad.texture = face.texture;
    return quad;
}

void SetColor(Engine::SpriteQuad& quad, const cml::vector4f& color)
{
    quad.topLeft.color = color;
    quad.topRight.color = color;
    quad.bottomLeft.color = color;
    quad.bottomRight.color = color;
}

} // namespace

void SteinDrawerWindow::TransformSpriteQuads(std::vector<Engine::SpriteQuad>& quads)
{
    std::vector<Engine::QUAD<float>> corners;
    corners.reserve(quads.size());
    for (const Engine::SpriteQuad& quad : quads)
        corners.push_back(quad.GetQuad());
    TransformQuads(corners);
    for (std::size_t i = 0; i < quads.size() && i < corners.size(); ++i) {
        const Engine::QUAD<float>& at = corners[i];
        quads[i].topLeft.position = cml::vector2f(at.c0[0], at.c0[1]);
        quads[i].topRight.position = cml::vector2f(at.c1[0], at.c1[1]);
        quads[i].bottomRight.position = cml::vector2f(at.c2[0], at.c2[1]);
        quads[i].bottomLeft.position = cml::vector2f(at.c3[0], at.c3[1]);
    }
}

void SteinDrawerWindow::PrepareSprite(Engine::ISprite&) {}

SteinDrawer::SteinDrawer(const Tiles& tiles, const Places& places, const std::atomic<float>& blinkValue,
                         std::shared_ptr<MahjonggPropertys> options)
    : m_tiles(tiles)
    , m_places(places)
    , m_blinkValue(blinkValue)
    , m_options(std::move(options))
    , m_viewScale(MakeView(cml::vector2f(1.0f, 1.0f)))
    , m_viewOffset(MakeView(cml::vector2f(0.0f, 0.0f)))
    , m_viewPivot(MakeView(cml::vector2f(0.0f, 0.0f)))
    , m_depthOffset(MakeView(cml::vector2f(-100.0f, -100.0f)))
{
    m_options->SteinSetChanged.connect(this, &SteinDrawer::onSteinSetChanged, kLowestPriority);
}

SteinDrawer::~SteinDrawer() = default;

SteinDrawer::WriteHold::WriteHold(SteinDrawer& drawer)
    : m_drawer(drawer)
    , m_held(drawer.m_lock.LockExclusive())
{
}

SteinDrawer::WriteHold::~WriteHold()
{
    m_drawer.m_lock.Unlock(m_held);
}

void SteinDrawer::SetWindow(std::shared_ptr<SteinDrawerWindow> window)
{
    {
        const Hold hold(m_lock, true);
        m_window = std::move(window);
    }
    SetDirty();
}

void SteinDrawer::SetRenderer(Engine::IRenderer* renderer)
{
    m_renderer.store(renderer, std::memory_order_release);
    SetDirty();
}

Engine::ISprite* SteinDrawer::Sprite() const
{
    Engine::IRenderer* renderer = m_renderer.load(std::memory_order_acquire);
    if (renderer == nullptr)
        return nullptr;
    try {
        return renderer->GetSprite();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

void SteinDrawer::Update(float elapsed)
{
    bool changed = false;
    {
        const Hold hold(m_lock, true);
        for (View* view : {&m_viewScale, &m_viewOffset, &m_viewPivot, &m_depthOffset}) {
            const std::uint32_t flags = view->Update(elapsed);
            if ((flags & View::kChanged) != 0)
                changed = true;
            if ((flags & View::kReachedEnd) != 0)
                view->running = false;
        }
    }
    if (!changed)
        return;
    SetDirty();
    // A glide draws each of its steps and stops asking once it has arrived.
    std::shared_ptr<SteinDrawerWindow> window;
    {
        const Hold hold(m_lock, false);
        window = m_window;
    }
    if (window)
        window->RequestRedraw();
}

void SteinDrawer::SetView(View& value, const cml::vector2f& target, float duration)
{
    std::shared_ptr<SteinDrawerWindow> window;
    bool applied = false;
    {
        const Hold hold(m_lock, true);
        const cml::vector2f current = value.GetValue();
        const bool running = value.running;
        value.Set(current, target, current, 0.0f, false);
        if (duration == 0.0f || (duration < 0.0f && !running)) {
            value.SetPosition(1.0f);
            value.running = false;
            applied = true;
            window = m_window;
        } else {
            // A negative duration while moving keeps the pace the value moves at.
            if (duration > 0.0f)
                value.speed = 1.0f / duration;
            value.running = true;
        }
    }
    if (!applied)
        return;
    SetDirty();
    if (window)
        window->RequestRedraw();
}

void SteinDrawer::SetViewScale(const cml::vector2f& value, float& duration)
{
    SetView(m_viewScale, value, duration);
}

void SteinDrawer::SetViewOffset(const cml::vector2f& value, float& duration)
{
    SetView(m_viewOffset, value, duration);
}

void SteinDrawer::SetViewPivot(const cml::vector2f& value, float& duration)
{
    SetView(m_viewPivot, value, duration);
}

void SteinDrawer::SetDepthOffset(const cml::vector2f& value, float& duration)
{
    SetView(m_depthOffset, value, duration);
}

TileView SteinDrawer::GetView() const
{
    const Hold hold(m_lock, false);
    return {m_viewScale.GetValue(), m_viewOffset.GetValue(), m_viewPivot.GetValue(), m_depthOffset.GetValue()};
}

bool SteinDrawer::AnyDirty() const
{
    if (IsDirty())
        return true;
    return std::any_of(m_children.begin(), m_children.end(), [](const SteinDrawer* child) { return child->IsDirty(); });
}

void SteinDrawer::AddFaces(std::vector<SteinFace>& records, const TileView& view, const cml::vector4f& color) const
{
    for (const auto& tile : m_tiles)
        tile->Draw(view, color, records, this);
    for (const auto& place : m_places)
        place->Draw(view, color, records, this);
}

void SteinDrawer::Rebuild()
{
    const Hold hold(m_lock, true);
    if (!AnyDirty())
        return;
    m_dirty.store(false, std::memory_order_release);
    m_records.clear();
    m_drawList.clear();
    m_quads.clear();

    const cml::vector4f color = m_window ? m_window->RefreshColor() : cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    const TileView view{m_viewScale.GetValue(), m_viewOffset.GetValue(), m_viewPivot.GetValue(),
                        m_depthOffset.GetValue()};
    AddFaces(m_records, view, color);
    for (SteinDrawer* child : m_children) {
        child->Rebuild();
        const Hold childHold(child->m_lock, false);
        const TileView childView{child->m_viewScale.GetValue(), child->m_viewOffset.GetValue(),
                                 child->m_viewPivot.GetValue(), child->m_depthOffset.GetValue()};
        child->AddFaces(m_records, childView, color);
    }
    std::stable_sort(m_records.begin(), m_records.end(), &SteinFace::DrawsBefore);

    if (!m_window)
        return;
    BuildQuads(Sprite());
    m_window->TransformSpriteQuads(m_quads);
}

// Under the write lock. A face whose texture lives is laid out by the sprite interface, in
// pixels over the window; one without (or without a sprite interface) still gets its
// placement as a quad, so that it can be picked, and is drawn as nothing.
void SteinDrawer::BuildQuads(const Engine::ISprite* sprite)
{
    m_quads.reserve(m_records.size());
    m_drawList.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const SteinFace& face = m_records[i];
        const std::shared_ptr<Engine::Texture2D> texture = sprite != nullptr ? face.texture.lock() : nullptr;
        if (texture) {
            const Engine::Texture2D::Rect& used = texture->GetUsedRect();
            const Engine::RECTANGLE<float> part(static_cast<float>(used.L), static_cast<float>(used.T),
                                                static_cast<float>(used.R), static_cast<float>(used.B));
            m_pieces.clear();
            sprite->CreateQuads(m_pieces, face.placement, StretchedOnce(face.normalColor), part, face.texture);
            for (const Engine::SpriteDesc& piece : m_pieces) {
                m_drawList.push_back({m_quads.size(), i});
                m_quads.push_back(piece.ToSpriteQuad());
            }
            if (!m_pieces.empty())
                continue;
        }
        Engine::SpriteQuad quad = PlacementQuad(face);
        // Laid out as nothing (a texture of no extent): picked, not drawn.
        if (texture)
            quad.texture.reset();
        m_drawList.push_back({m_quads.size(), i});
        m_quads.push_back(std::move(quad));
    }
    m_laidOut.store(sprite != nullptr, std::memory_order_release);
}

void SteinDrawer::Draw()
{
    if (!IsEnabled())
        return;
    Engine::ISprite* sprite = Sprite();
    if (sprite == nullptr)
        return;
    // Quads built while there was no sprite interface are placements only.
    if (!m_laidOut.load(std::memory_order_acquire))
        SetDirty();
    Rebuild();
    const Hold hold(m_lock, false);
    const Engine::GraphicsDebugEvent section(L"RENDER_STEINE");
    if (!m_window)
        return;
    const Engine::SpriteParam saved = sprite->GetSpriteParam();
    m_window->PrepareSprite(*sprite);
    const bool showNotMoveable = m_options->GetSettings().showNotMoveable;
    const float blink = m_blinkValue.load(std::memory_order_relaxed);
    cml::vector4f color;
    for (const Entry& entry : m_drawList) {
        const Engine::SpriteQuad& quad = m_quads[entry.quad];
        // An empty texture draws nothing (the sprite interface would draw its substitute).
        if (quad.texture.expired() || !FaceColor(m_records[entry.record], showNotMoveable, blink, color))
            continue;
        m_drawn.topLeft = quad.topLeft;
        m_drawn.topRight = quad.topRight;
        m_drawn.bottomLeft = quad.bottomLeft;
        m_drawn.bottomRight = quad.bottomRight;
        m_drawn.texture = quad.texture;
        SetColor(m_drawn, color);
        sprite->DrawQuad(m_drawn, 0);
    }
    m_drawn.texture.reset();
    sprite->SetSpriteParam(saved);
}

bool SteinDrawer::PickWhere(Picked& out, const cml::vector2f& point, bool places)
{
    Rebuild();
    const Hold hold(m_lock, false);
    for (auto entry = m_drawList.rbegin(); entry != m_drawList.rend(); ++entry) {
        const SteinFace& record = m_records[entry->record];
        if (IsOverlay(record) || record.drawer != this)
            continue;
        if (places) {
            if (record.belongsToTile || record.place == nullptr)
                continue;
        } else if (!record.belongsToTile || record.tile == nullptr || record.tile->IsRemoved()) {
            continue;
        }
        const Engine::QUAD<float> quad = m_quads[entry->quad].GetQuad();
        if (quad.Contains(Engine::QUAD<float>::Point(point[0], point[1]))) {
            out.record = record;
            out.quad = quad;
            out.order = static_cast<std::size_t>(m_drawList.rend() - entry) - 1;
            return true;
        }
    }
    return false;
}

bool SteinDrawer::Pick(Picked& out, const cml::vector2f& point)
{
    return PickWhere(out, point, false);
}

bool SteinDrawer::PickPlace(Picked& out, const cml::vector2f& point)
{
    return PickWhere(out, point, true);
}

// A tile or place at (x, y) on layer E (its final pose) covers x - 0.125 E to x + 1 + 0.125 E,
// likewise in y; the union is scaled to pixels by the tile set's tile size. Tiles that are
// removed do not count when only the remaining ones are asked for, and places count then only
// when they ask to or are shown. With nothing to count the bounds stay as they were.
Engine::RECTANGLE<float> SteinDrawer::ComputeBounds(bool& onlyRemaining)
{
    constexpr float kHuge = std::numeric_limits<float>::max();
    Engine::RECTANGLE<float> area(kHuge, kHuge, -kHuge, -kHuge);
    bool any = false;
    const auto add = [&](const PosRotEbene& pose) {
        const float margin = kLayerMargin * pose.ebene;
        area.L = std::min(area.L, pose.x - margin);
        area.T = std::min(area.T, pose.y - margin);
        area.R = std::max(area.R, pose.x + 1.0f + margin);
        area.B = std::max(area.B, pose.y + 1.0f + margin);
        any = true;
    };
    for (const auto& tile : m_tiles) {
        if (!(onlyRemaining && tile->IsRemoved()))
            add(tile->GetFinalPose());
    }
    for (const auto& place : m_places) {
        if (!onlyRemaining || place->CountsForBounds() || place->GetPose().alpha != 0.0f)
            add(place->GetPose());
    }
    if (any && m_options->HasActualSteinSet()) {
        const cml::vector2f size = m_options->GetActualSteinSet()->GetSize();
        m_bounds = Engine::RECTANGLE<float>(area.L * size[0], area.T * size[1], area.R * size[0], area.B * size[1]);
        if (!m_hasBounds)
            m_initialBounds = m_bounds;
        m_hasBounds = true;
    } else if (!m_hasBounds) {
        m_initialBounds = m_bounds;
    }
    return m_bounds;
}

Engine::RECTANGLE<float> SteinDrawer::GetInitialBounds()
{
    if (!m_hasBounds) {
        bool onlyRemaining = true;
        ComputeBounds(onlyRemaining);
    }
    return m_initialBounds;
}

void SteinDrawer::AddChild(SteinDrawer* child)
{
    const Hold hold(m_lock, true);
    m_children.insert(child);
    SetDirty();
}

bool SteinDrawer::FaceColor(const SteinFace& face, bool showNotMoveable, float blinkValue, cml::vector4f& color)
{
    color = showNotMoveable ? face.alternativeColor : face.normalColor;
    switch (face.kind) {
    case SteinFace::MARK:
        return face.tile != nullptr && face.tile->IsSelected();
    case SteinFace::HOVER:
        if (face.tile != nullptr)
            return face.tile->IsHovered() && !face.tile->IsSelected();
        return face.place != nullptr && face.place->IsHovered();
    case SteinFace::TIP:
        if (blinkValue == 0.0f || face.tile == nullptr || !face.tile->IsHinted())
            return false;
        color[3] = blinkValue;
        return true;
    default:
        return true;
    }
}

int SteinDrawer::onSteinSetChanged(SteinSet&)
{
    SetDirty();
    std::shared_ptr<SteinDrawerWindow> window;
    {
        const Hold hold(m_lock, false);
        window = m_window;
    }
    if (window)
        window->RequestRedraw();
    return 0;
}

std::vector<SteinFace> SteinDrawer::GetRecords() const
{
    const Hold hold(m_lock, false);
    return m_records;
}

std::vector<SteinDrawer::Entry> SteinDrawer::GetDrawList() const
{
    const Hold hold(m_lock, false);
    return m_drawList;
}

std::vector<Engine::QUAD<float>> SteinDrawer::GetQuads() const
{
    const Hold hold(m_lock, false);
    std::vector<Engine::QUAD<float>> corners;
    corners.reserve(m_quads.size());
    for (const Engine::SpriteQuad& quad : m_quads)
        corners.push_back(quad.GetQuad());
    return corners;
}

std::vector<Engine::SpriteQuad> SteinDrawer::GetSpriteQuads() const
{
    const Hold hold(m_lock, false);
    return m_quads;
}

} // namespace Mahjongg
