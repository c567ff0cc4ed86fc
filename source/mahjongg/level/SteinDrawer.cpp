#include "mahjongg/level/SteinDrawer.h"

#include <algorithm>
#include <limits>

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

} // namespace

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
    if (changed)
        SetDirty();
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
    m_quads.reserve(m_records.size());
    m_drawList.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_drawList.push_back({m_quads.size(), i});
        m_quads.push_back(m_records[i].placement.GetQuad());
    }
    m_window->TransformQuads(m_quads);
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
        const Engine::QUAD<float>& quad = m_quads[entry->quad];
        if (quad.Contains(Engine::QUAD<float>::Point(point[0], point[1]))) {
            out.record = record;
            out.quad = quad;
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
    return m_quads;
}

} // namespace Mahjongg
