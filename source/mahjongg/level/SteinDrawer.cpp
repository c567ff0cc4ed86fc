#include "mahjongg/level/SteinDrawer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/Texture2D.h"
#include "platform/kernel/Clock.h"
#include "mahjongg/level/OpaqueAreas.h"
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

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The cover marks whole blocks of this many pixels square: a software rasteriser shades 4 x 4
// stamps, so cut pieces end on their edges.
constexpr std::int32_t kCoverBlock = 4;

// The quad's edges when it is an upright rectangle on screen with its texture unturned (left to
// right and top to bottom along the quad's own edges), and no window deformation moves its
// corners (a deformed quad's inside does not follow its corners linearly).
bool UprightEdges(const Engine::SpriteQuad& quad, Engine::RECTANGLE<float>& edges)
{
    for (const Engine::SpriteVertex* corner : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
        if (corner->ffdParams[2] != 0.0f || corner->ffdParams[3] != 0.0f)
            return false;
    }
    constexpr float kEpsilon = 1e-3f;
    const auto same = [](float a, float b) { return std::abs(a - b) <= kEpsilon; };
    const Engine::SpriteVertex& tl = quad.topLeft;
    const Engine::SpriteVertex& tr = quad.topRight;
    const Engine::SpriteVertex& bl = quad.bottomLeft;
    const Engine::SpriteVertex& br = quad.bottomRight;
    if (!same(tl.position[1], tr.position[1]) || !same(bl.position[1], br.position[1]) ||
        !same(tl.position[0], bl.position[0]) || !same(tr.position[0], br.position[0]) ||
        !same(tl.texCoord[1], tr.texCoord[1]) || !same(bl.texCoord[1], br.texCoord[1]) ||
        !same(tl.texCoord[0], bl.texCoord[0]) || !same(tr.texCoord[0], br.texCoord[0]))
        return false;
    edges = Engine::RECTANGLE<float>(tl.position[0], tl.position[1], br.position[0], br.position[1]);
    return edges.R > edges.L && edges.B > edges.T;
}

// Every component a + (b - a) t, as SpriteVertex::Lerp, inline: the cuts make thousands a frame.
template <typename Vector, int Size>
void MixInto(Vector& out, const Vector& a, const Vector& b, float t)
{
    for (int i = 0; i < Size; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

Engine::SpriteVertex Mix(const Engine::SpriteVertex& a, const Engine::SpriteVertex& b, float t)
{
    Engine::SpriteVertex mixed;
    MixInto<cml::vector2f, 2>(mixed.position, a.position, b.position, t);
    MixInto<cml::vector4f, 4>(mixed.color, a.color, b.color, t);
    MixInto<cml::vector2f, 2>(mixed.texCoord, a.texCoord, b.texCoord, t);
    MixInto<cml::vector4f, 4>(mixed.ffdParams, a.ffdParams, b.ffdParams, t);
    MixInto<cml::vector4f, 4>(mixed.userParams, a.userParams, b.userParams, t);
    return mixed;
}

// The part of the quad between the fractions (0 to 1 along its edges), every vertex component
// interpolated as the rasteriser would.
Engine::SpriteQuad SubQuad(const Engine::SpriteQuad& quad, float left, float top, float right, float bottom)
{
    const Engine::SpriteVertex topAtLeft = Mix(quad.topLeft, quad.topRight, left);
    const Engine::SpriteVertex topAtRight = Mix(quad.topLeft, quad.topRight, right);
    const Engine::SpriteVertex bottomAtLeft = Mix(quad.bottomLeft, quad.bottomRight, left);
    const Engine::SpriteVertex bottomAtRight = Mix(quad.bottomLeft, quad.bottomRight, right);
    Engine::SpriteQuad part;
    part.topLeft = Mix(topAtLeft, bottomAtLeft, top);
    part.topRight = Mix(topAtRight, bottomAtRight, top);
    part.bottomLeft = Mix(topAtLeft, bottomAtLeft, bottom);
    part.bottomRight = Mix(topAtRight, bottomAtRight, bottom);
    part.texture = quad.texture;
    return part;
}

// At most this many band pictures, each as large as the render target.
constexpr std::size_t kMaxBands = 4;
// A band that changes again within this time of its last change is moving: drawn piece by
// piece rather than painted anew every frame.
constexpr std::uint32_t kMotionGapMs = 250;

// Sums up what a piece draws: its four vertices (colour included) and its texture.
class KeyMaker {
public:
    void Add(const void* bytes, std::size_t size)
    {
        const auto* at = static_cast<const unsigned char*>(bytes);
        for (; size >= 8; size -= 8, at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            Mix(word);
        }
        std::uint64_t rest = 0;
        std::memcpy(&rest, at, size);
        Mix(rest ^ (static_cast<std::uint64_t>(size) << 56));
    }
    void Add(std::uint64_t value) { Mix(value); }
    // Never 0, which stands for "no picture".
    std::uint64_t Get() const { return m_hash == 0 ? 1 : m_hash; }

private:
    void Mix(std::uint64_t word)
    {
        m_hash ^= word + 0x9e3779b97f4a7c15ull + (m_hash << 6) + (m_hash >> 2);
        m_hash *= 0xff51afd7ed558ccdull;
        m_hash ^= m_hash >> 32;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Painted into a cleared picture, the pieces leave their colours premultiplied by the coverage
// and the coverage in alpha; drawn with ONE, INV_SRC_ALPHA that picture blends exactly as the
// pieces one by one would (up to rounding).
void SetPaintBlend(Engine::BlendState& state)
{
    Engine::RenderTargetBlendState& target = state.renderTarget[0];
    target.blendEnable = true;
    target.srcBlend = Engine::BlendFactor::SRC_ALPHA;
    target.destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    target.srcBlendAlpha = Engine::BlendFactor::ONE;
    target.destBlendAlpha = Engine::BlendFactor::INV_SRC_ALPHA;
}

void SetPictureBlend(Engine::BlendState& state)
{
    Engine::RenderTargetBlendState& target = state.renderTarget[0];
    target.blendEnable = true;
    target.srcBlend = Engine::BlendFactor::ONE;
    target.destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    target.srcBlendAlpha = Engine::BlendFactor::ONE;
    target.destBlendAlpha = Engine::BlendFactor::INV_SRC_ALPHA;
}

// A state of the renderer's own, kept by the caller: the renderer's list lets go of it.
std::shared_ptr<Engine::BlendState> MakeBlend(Engine::IRenderer& renderer, void (*set)(Engine::BlendState&))
{
    const std::weak_ptr<Engine::BlendState> made = renderer.CreateBlendState();
    std::shared_ptr<Engine::BlendState> state = made.lock();
    if (!state)
        return nullptr;
    set(*state);
    renderer.ReleaseBlendState(made);
    return state;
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
    if (renderer != nullptr && renderer != m_listenedTo) {
        m_listenedTo = renderer;
        renderer->ResumeAllSignal.connect(this, &SteinDrawer::onDeviceChanged, SigSlot::kDefaultPriority);
        renderer->RendererInitialisedSignal.connect(this, &SteinDrawer::onDeviceChanged, SigSlot::kDefaultPriority);
    }
    DropBandPictures();
    SetDirty();
}

int SteinDrawer::onDeviceChanged()
{
    m_deviceGeneration.fetch_add(1, std::memory_order_acq_rel);
    DropBandPictures();
    return 0;
}

void SteinDrawer::SetBandPictures(bool on)
{
    m_bandPictures.store(on, std::memory_order_relaxed);
}

SteinDrawer::BandReport SteinDrawer::GetBandReport() const
{
    return {m_reportPictures.load(std::memory_order_relaxed), m_reportPainted.load(std::memory_order_relaxed),
            m_reportLive.load(std::memory_order_relaxed), m_reportLivePieces.load(std::memory_order_relaxed)};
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
    m_pieces.clear();
    m_bandPieces.clear();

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
    const Engine::ISprite* sprite = Sprite();
    MatchOwnerLayouts(sprite);
    BuildQuads(sprite);
    m_window->TransformSpriteQuads(m_quads);
    BuildPieces();
}

namespace {

// What a face belongs to: its tile, or the board place it marks; null for neither.
const void* OwnerOf(const SteinFace& face)
{
    return face.tile != nullptr ? static_cast<const void*>(face.tile) : face.place;
}

bool SameLayout(const SteinFace& kept, const SteinFace& face)
{
    const Engine::SpritePlacement& a = kept.placement;
    const Engine::SpritePlacement& b = face.placement;
    return kept.kind == face.kind && a.position == b.position && a.size == b.size && a.rotCenter == b.rotCenter &&
           a.rotation == b.rotation && a.flags == b.flags && kept.normalColor == face.normalColor &&
           kept.alternativeColor == face.alternativeColor && !kept.texture.owner_before(face.texture) &&
           !face.texture.owner_before(kept.texture) && !face.texture.expired();
}

} // namespace

// Under the write lock, after the faces are sorted. Marks the kept layouts whose owner has the
// same faces in the same order as then; layouts of owners that drew no face, or moved, go. What
// is kept grows a step a rebuild that finds it unchanged: an owner at rest is noted, then its
// faces kept, then its quads and where the window placed them, then its pieces. A board drawn
// once and then set moving (the level's first frame before the deal-in), or one whose faces
// change every frame while its tiles rest (a camera glide), would only pay for the copies.
void SteinDrawer::MatchOwnerLayouts(const Engine::ISprite* sprite)
{
    ++m_rebuilds;
    const LayoutKey key{sprite, m_setGeneration.load(std::memory_order_acquire), m_opaqueGeneration,
                        m_deviceGeneration.load(std::memory_order_acquire), IsCutHidden()};
    if (!(key == m_layoutKey) || sprite == nullptr) {
        m_ownerLayouts.clear();
        m_layoutKey = key;
    }
    m_recordLayout.assign(m_records.size(), nullptr);
    m_recordFace.assign(m_records.size(), 0);
    m_still.resize(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const Stein* tile = m_records[i].tile;
        m_still[i] = tile == nullptr || tile->GetPose() == tile->GetFinalPose() ? 1 : 0;
    }
    // Placements only: nothing to keep.
    if (sprite == nullptr)
        return;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const SteinFace& face = m_records[i];
        const void* owner = OwnerOf(face);
        // A tile in motion has other faces every frame: keeping them would cost a copy a frame.
        if (owner == nullptr || m_still[i] == 0)
            continue;
        const auto [kept, added] = m_ownerLayouts.try_emplace(owner);
        OwnerLayout& layout = kept->second;
        if (layout.rebuild != m_rebuilds) {
            layout.rebuild = m_rebuilds;
            layout.first = added;
            layout.sameFaces = true;
            layout.records.clear();
            layout.quadsMatched = 0;
            layout.quadsCut = 0;
        }
        const std::size_t index = layout.records.size();
        layout.sameFaces = layout.sameFaces && index < layout.faces.size() && SameLayout(layout.faces[index], face);
        layout.records.push_back(i);
        m_recordLayout[i] = layout.first ? nullptr : &layout;
        m_recordFace[i] = index;
    }
    for (auto it = m_ownerLayouts.begin(); it != m_ownerLayouts.end();) {
        OwnerLayout& layout = it->second;
        if (layout.rebuild != m_rebuilds) {
            it = m_ownerLayouts.erase(it);
            continue;
        }
        layout.sameFaces = layout.sameFaces && layout.records.size() == layout.faces.size();
        layout.samePlaces = layout.sameFaces && layout.hasQuads && layout.placed.size() == layout.quads.size();
        ++it;
    }
}

// Under the write lock. A face whose texture lives is laid out by the sprite interface, in
// pixels over the window; one without (or without a sprite interface) still gets its
// placement as a quad, so that it can be picked, and is drawn as nothing.
void SteinDrawer::BuildQuads(const Engine::ISprite* sprite)
{
    m_quads.reserve(m_records.size());
    m_drawList.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        OwnerLayout* layout = m_recordLayout[i];
        const std::size_t faceIndex = m_recordFace[i];
        // Decided at the owner's first face, which comes before its others.
        if (layout != nullptr && faceIndex == 0) {
            layout->reuseQuads = layout->sameFaces && layout->hasQuads;
            if (!layout->sameFaces) {
                layout->faces.clear();
                layout->hasQuads = false;
            } else if (!layout->reuseQuads) {
                layout->quadEnds.clear();
                layout->quads.clear();
                layout->hasQuads = true;
            }
        }
        if (layout != nullptr && layout->reuseQuads) {
            const std::size_t end = layout->quadEnds[faceIndex];
            for (std::size_t q = faceIndex > 0 ? layout->quadEnds[faceIndex - 1] : 0; q < end; ++q) {
                m_drawList.push_back({m_quads.size(), i});
                m_quads.push_back(layout->quads[q]);
            }
            continue;
        }
        const std::size_t first = m_quads.size();
        LayOut(sprite, i);
        if (layout == nullptr)
            continue;
        if (!layout->sameFaces) {
            layout->faces.push_back(m_records[i]);
            continue;
        }
        layout->quads.insert(layout->quads.end(), m_quads.begin() + static_cast<std::ptrdiff_t>(first), m_quads.end());
        layout->quadEnds.push_back(layout->quads.size());
    }
    m_laidOut.store(sprite != nullptr, std::memory_order_release);
}

void SteinDrawer::LayOut(const Engine::ISprite* sprite, std::size_t record)
{
    const SteinFace& face = m_records[record];
    const std::shared_ptr<Engine::Texture2D> texture = sprite != nullptr ? face.texture.lock() : nullptr;
    if (texture) {
        const Engine::Texture2D::Rect& used = texture->GetUsedRect();
        const Engine::RECTANGLE<float> part(static_cast<float>(used.L), static_cast<float>(used.T),
                                            static_cast<float>(used.R), static_cast<float>(used.B));
        m_facePieces.clear();
        sprite->CreateQuads(m_facePieces, face.placement, StretchedOnce(face.normalColor), part, face.texture);
        for (const Engine::SpriteDesc& piece : m_facePieces) {
            m_drawList.push_back({m_quads.size(), record});
            m_quads.push_back(piece.ToSpriteQuad());
        }
        if (!m_facePieces.empty())
            return;
    }
    Engine::SpriteQuad quad = PlacementQuad(face);
    // Laid out as nothing (a texture of no extent): picked, not drawn.
    if (texture)
        quad.texture.reset();
    m_drawList.push_back({m_quads.size(), record});
    m_quads.push_back(std::move(quad));
}

void SteinDrawer::SetCutHidden(bool cut)
{
    m_cutHidden.store(cut, std::memory_order_relaxed);
    SetDirty();
}

bool SteinDrawer::OpaqueArea(const std::shared_ptr<Engine::Texture2D>& texture, Engine::RECTANGLE<float>& area)
{
    Opaque& known = m_opaque[texture.get()];
    // A texture made where a freed one was is measured anew.
    if (known.texture.lock() != texture) {
        known = Opaque{texture, {0.0f, 0.0f, 0.0f, 0.0f}, false};
        // Measured by another drawer or while the tile set loaded: no pixels to read.
        known.measured = OpaqueAreas::Shared().Find(texture, known.area);
        if (!known.measured)
            m_unmeasured.push_back(texture);
    }
    area = known.area;
    return known.measured;
}

bool SteinDrawer::MeasureQueued()
{
    std::vector<std::weak_ptr<Engine::Texture2D>> queued;
    {
        const Hold hold(m_lock, true);
        queued.swap(m_unmeasured);
    }
    if (queued.empty())
        return false;
    std::vector<std::pair<std::shared_ptr<Engine::Texture2D>, Engine::RECTANGLE<float>>> measured;
    for (const std::weak_ptr<Engine::Texture2D>& weak : queued) {
        if (const std::shared_ptr<Engine::Texture2D> texture = weak.lock())
            measured.emplace_back(texture, OpaqueAreas::Shared().Measure(texture));
    }
    bool found = false;
    const Hold hold(m_lock, true);
    for (const auto& [texture, area] : measured) {
        Opaque& known = m_opaque[texture.get()];
        known = Opaque{texture, area, true};
        found = found || (area.R > area.L && area.B > area.T);
    }
    // The pieces kept were cut without these areas.
    if (found)
        ++m_opaqueGeneration;
    return found;
}

// Under the write lock, after the quads are mapped. Where a face is opaque (an area its texture
// covers fully, drawn at full alpha in either colour) nothing drawn before it shows, so a face is
// drawn only where the faces after it leave it visible. Going backwards through the draw order,
// the pixels the faces seen so far cover opaquely are kept as a mask, and each face is cut into
// the rectangles of its pixels the mask leaves open; a face the mask covers entirely is not drawn
// at all. On a dense board a tile's picture, its neighbours' pictures and the tiles on top hide
// most of the body slices and pictures drawn before them.
//
// A tile that moves (off its final pose) neither hides other tiles nor is cut by them: the
// pieces of the tiles at rest stay the same while it flies, so their band pictures keep. Its
// faces are cut only by its own next and last face.
void SteinDrawer::BuildPieces()
{
    m_pieces.clear();
    m_bandPieces.clear();
    // Cut faces add pieces: room for half as many again spares the first build most of its
    // copies (the lists keep their room from then on).
    m_pieces.reserve(m_drawList.size() + m_drawList.size() / 2);
    m_bandPieces.reserve(m_drawList.size() + m_drawList.size() / 2);
    // As the kept layouts were matched: read once, so that a change meanwhile waits for the
    // next rebuild.
    const bool cut = m_layoutKey.cut && m_laidOut.load(std::memory_order_acquire);
    if (!cut) {
        for (const Entry& entry : m_drawList)
            m_pieces.push_back({m_quads[entry.quad], entry.record});
        m_bandPieces = m_pieces;
        m_coverCut = true;
        return;
    }
    const std::size_t count = m_records.size();
    m_coverOf.assign(count, kNone);
    m_topOf.assign(count, kNone);
    m_firstQuad.assign(count, kNone);
    m_quadCount.assign(count, 0);
    m_lastOfOwner.clear();
    for (const Entry& entry : m_drawList) {
        if (m_firstQuad[entry.record] == kNone)
            m_firstQuad[entry.record] = entry.quad;
        ++m_quadCount[entry.record];
    }
    for (std::size_t i = count; i-- > 0;) {
        const SteinFace& face = m_records[i];
        if (face.kind != SteinFace::SLICE && face.kind != SteinFace::PLAIN && face.kind != SteinFace::SHADOW)
            continue;
        const void* owner = OwnerOf(face);
        if (owner == nullptr)
            continue;
        const auto [seen, added] = m_lastOfOwner.try_emplace(owner, OwnerFaces{i, i});
        if (!added) {
            m_coverOf[i] = seen->second.next;
            m_topOf[i] = seen->second.top;
            seen->second.next = i;
        }
    }

    MatchPlacedQuads();
    m_entryPieces.resize(m_drawList.size() + 1);
    for (std::size_t e = 0; e < m_drawList.size(); ++e) {
        const Entry& entry = m_drawList[e];
        m_entryPieces[e] = m_bandPieces.size();
        OwnerLayout* layout = m_recordLayout[entry.record];
        if (layout == nullptr) {
            CutByOwnFaces(entry);
            continue;
        }
        const std::size_t quad = layout->quadsCut++;
        // Decided at the owner's first quad, which comes before its others.
        if (quad == 0) {
            layout->reusePieces = layout->samePlaces && layout->hasPieces;
            if (!layout->reusePieces) {
                layout->placed.clear();
                layout->pieceEnds.clear();
                layout->pieces.clear();
                layout->hasPieces = layout->samePlaces;
            }
        }
        if (layout->reusePieces) {
            const std::size_t end = layout->pieceEnds[quad];
            for (std::size_t p = quad > 0 ? layout->pieceEnds[quad - 1] : 0; p < end; ++p)
                m_bandPieces.push_back({layout->pieces[p].quad, layout->records[layout->pieces[p].record]});
            continue;
        }
        CutByOwnFaces(entry);
        layout->placed.push_back(PlacedOf(m_quads[entry.quad]));
        if (!layout->hasPieces)
            continue;
        for (std::size_t p = m_entryPieces[e]; p < m_bandPieces.size(); ++p)
            layout->pieces.push_back({m_bandPieces[p].quad, m_recordFace[entry.record]});
        layout->pieceEnds.push_back(layout->pieces.size());
    }
    m_entryPieces[m_drawList.size()] = m_bandPieces.size();

    // Frames that draw the board mostly from its band pictures do not draw these pieces.
    m_coverCut = m_coverWanted.load(std::memory_order_relaxed);
    if (!m_coverCut)
        return;
    ClearCover();
    for (std::size_t e = m_drawList.size(); e-- > 0;) {
        const Entry& entry = m_drawList[e];
        // Overlays show only now and then, and hide nothing: drawn whole, as cutting costs more.
        if (IsOverlay(m_records[entry.record]) || m_still[entry.record] == 0 || !CutByCover(entry))
            m_pieces.insert(m_pieces.end(), m_bandPieces.begin() + static_cast<std::ptrdiff_t>(m_entryPieces[e]),
                            m_bandPieces.begin() + static_cast<std::ptrdiff_t>(m_entryPieces[e + 1]));
    }
    std::reverse(m_pieces.begin(), m_pieces.end());
}

SteinDrawer::PlacedCorners SteinDrawer::PlacedOf(const Engine::SpriteQuad& quad)
{
    return {{quad.topLeft.position, quad.topRight.position, quad.bottomLeft.position, quad.bottomRight.position},
            {quad.topLeft.ffdParams, quad.topRight.ffdParams, quad.bottomLeft.ffdParams, quad.bottomRight.ffdParams}};
}

// Under the write lock, after the window placed the quads: a kept layout whose faces are the
// same keeps its pieces only where the window placed every quad of it as then.
void SteinDrawer::MatchPlacedQuads()
{
    for (const Entry& entry : m_drawList) {
        OwnerLayout* layout = m_recordLayout[entry.record];
        if (layout == nullptr || !layout->samePlaces)
            continue;
        const std::size_t quad = layout->quadsMatched++;
        layout->samePlaces = quad < layout->placed.size() && layout->placed[quad] == PlacedOf(m_quads[entry.quad]);
    }
}

bool SteinDrawer::OpaqueOnScreen(std::size_t record, Engine::RECTANGLE<float>& area)
{
    if (record == kNone || m_quadCount[record] != 1)
        return false;
    const SteinFace& face = m_records[record];
    if (face.kind != SteinFace::SLICE && face.kind != SteinFace::PLAIN && face.kind != SteinFace::SHADOW)
        return false;
    if (face.normalColor[3] < 1.0f || face.alternativeColor[3] < 1.0f)
        return false;
    const Engine::SpriteQuad& quad = m_quads[m_firstQuad[record]];
    const std::shared_ptr<Engine::Texture2D> texture = quad.texture.lock();
    Engine::RECTANGLE<float> edges;
    Engine::RECTANGLE<float> opaque;
    if (!texture || !UprightEdges(quad, edges) || !OpaqueArea(texture, opaque) ||
        !(opaque.R > opaque.L && opaque.B > opaque.T))
        return false;
    const float width = edges.R - edges.L;
    const float height = edges.B - edges.T;
    area = Engine::RECTANGLE<float>(edges.L + opaque.L * width, edges.T + opaque.T * height,
                                    edges.L + opaque.R * width, edges.T + opaque.B * height);
    return true;
}

// The mask holds a bit for each block of kCoverBlock x kCoverBlock pixels (whole multiples of it
// on the target), over the blocks the quads span inside the first 8192 x 8192 pixels; blocks
// outside it count as open.
void SteinDrawer::ClearCover()
{
    constexpr float kLimit = 8192.0f / kCoverBlock;
    constexpr float kHuge = std::numeric_limits<float>::max();
    Engine::RECTANGLE<float> span(kHuge, kHuge, -kHuge, -kHuge);
    for (const Engine::SpriteQuad& quad : m_quads) {
        for (const Engine::SpriteVertex* corner : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
            span.L = std::min(span.L, corner->position[0]);
            span.T = std::min(span.T, corner->position[1]);
            span.R = std::max(span.R, corner->position[0]);
            span.B = std::max(span.B, corner->position[1]);
        }
    }
    const float block = static_cast<float>(kCoverBlock);
    const float left = std::clamp(std::floor(span.L / block), 0.0f, kLimit);
    const float top = std::clamp(std::floor(span.T / block), 0.0f, kLimit);
    const float right = std::clamp(std::ceil(span.R / block), left, kLimit);
    const float bottom = std::clamp(std::ceil(span.B / block), top, kLimit);
    m_coverLeft = static_cast<std::int32_t>(left);
    m_coverTop = static_cast<std::int32_t>(top);
    m_coverWords = (static_cast<std::int32_t>(right) - m_coverLeft + 63) / 64;
    m_coverRows = static_cast<std::int32_t>(bottom) - m_coverTop;
    m_coverBits.assign(static_cast<std::size_t>(m_coverWords) * static_cast<std::size_t>(m_coverRows), 0);
}

// Marks the blocks lying wholly inside the area.
void SteinDrawer::Cover(const Engine::RECTANGLE<float>& area)
{
    const float block = static_cast<float>(kCoverBlock);
    const auto at = [](float value, std::int32_t origin, std::int32_t high) {
        return static_cast<std::int32_t>(
            std::clamp(value - static_cast<float>(origin), 0.0f, static_cast<float>(high)));
    };
    const std::int32_t x0 = at(std::ceil(area.L / block), m_coverLeft, m_coverWords * 64);
    const std::int32_t x1 = at(std::floor(area.R / block), m_coverLeft, m_coverWords * 64);
    const std::int32_t y0 = at(std::ceil(area.T / block), m_coverTop, m_coverRows);
    const std::int32_t y1 = at(std::floor(area.B / block), m_coverTop, m_coverRows);
    if (x1 <= x0 || y1 <= y0)
        return;
    const std::int32_t firstWord = x0 / 64;
    const std::int32_t lastWord = (x1 - 1) / 64;
    for (std::int32_t y = y0; y < y1; ++y) {
        std::uint64_t* row = m_coverBits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_coverWords);
        for (std::int32_t w = firstWord; w <= lastWord; ++w) {
            std::uint64_t bits = ~std::uint64_t{0};
            if (w == firstWord)
                bits &= ~std::uint64_t{0} << (x0 % 64);
            if (w == lastWord && x1 % 64 != 0)
                bits &= ~(~std::uint64_t{0} << (x1 % 64));
            row[w] |= bits;
        }
    }
}

void SteinDrawer::CoverRow(std::int32_t y, std::int32_t x0, std::int32_t count, std::vector<std::uint64_t>& out) const
{
    const std::size_t words = static_cast<std::size_t>(count + 63) / 64;
    out.assign(words, 0);
    const std::int32_t row = y - m_coverTop;
    if (row < 0 || row >= m_coverRows)
        return;
    const std::uint64_t* bits = m_coverBits.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_coverWords);
    const auto word = [&](std::int64_t index) {
        return index >= 0 && index < m_coverWords ? bits[index] : std::uint64_t{0};
    };
    for (std::size_t k = 0; k < words; ++k) {
        const std::int64_t at = static_cast<std::int64_t>(x0) - m_coverLeft + static_cast<std::int64_t>(k) * 64;
        const std::int64_t index = at >= 0 ? at / 64 : -((-at + 63) / 64);
        const auto shift = static_cast<std::uint32_t>(at - index * 64);
        std::uint64_t value = word(index) >> shift;
        if (shift != 0)
            value |= word(index + 1) << (64 - shift);
        out[k] = value;
    }
    if (count % 64 != 0)
        out.back() &= ~(~std::uint64_t{0} << (count % 64));
}

namespace {

// The first bit at or after `from` (of `count`) that is set, or clear; `count` when none is.
std::int32_t NextBit(const std::vector<std::uint64_t>& bits, std::int32_t count, std::int32_t from, bool set)
{
    while (from < count) {
        std::uint64_t word = bits[static_cast<std::size_t>(from / 64)];
        if (!set)
            word = ~word;
        word >>= from % 64;
        if (word != 0)
            return std::min(count, from + static_cast<std::int32_t>(std::countr_zero(word)));
        from = (from / 64 + 1) * 64;
    }
    return count;
}

} // namespace

// A face at rest laid out as one upright quad: cut to the blocks the cover leaves open, block
// rows of equal open runs joined into one piece each. Inner cuts lie on block edges, so the
// pieces meet without a pixel drawn twice, and a software rasteriser, which shades whole 4 x 4
// stamps, pays for no stamp that only a sliver of a piece touches; outer edges stay the quad's.
// A face left mostly open is drawn whole: a piece costs more than the few pixels it spares.
// False when the face is not such a quad (or too large to cut), for the caller to cut it
// otherwise.
bool SteinDrawer::CutByCover(const Entry& entry)
{
    const Engine::SpriteQuad& quad = m_quads[entry.quad];
    Engine::RECTANGLE<float> edges;
    if (m_quadCount[entry.record] != 1 || quad.texture.expired() || !UprightEdges(quad, edges))
        return false;
    constexpr float kLargest = 4096.0f;
    if (edges.R - edges.L > kLargest || edges.B - edges.T > kLargest || std::abs(edges.L) > 16384.0f ||
        std::abs(edges.T) > 16384.0f)
        return false;
    const float block = static_cast<float>(kCoverBlock);
    // The blocks holding the centres of the quad's pixels.
    const auto x0 = static_cast<std::int32_t>(std::floor(std::ceil(edges.L - 0.5f) / block));
    const auto x1 = static_cast<std::int32_t>(std::ceil(std::ceil(edges.R - 0.5f) / block));
    const auto y0 = static_cast<std::int32_t>(std::floor(std::ceil(edges.T - 0.5f) / block));
    const auto y1 = static_cast<std::int32_t>(std::ceil(std::ceil(edges.B - 0.5f) / block));
    if (x1 <= x0 || y1 <= y0) {
        m_pieces.push_back({quad, entry.record});
        return true;
    }
    const std::int32_t columns = x1 - x0;
    m_openRects.clear();
    std::int32_t openBlocks = 0;
    const auto addStretch = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t open = NextBit(m_lastRowBits, columns, 0, false); open < columns;) {
            const std::int32_t shut = NextBit(m_lastRowBits, columns, open, true);
            m_openRects.push_back({open, from, shut, to});
            openBlocks += (shut - open) * (to - from);
            open = NextBit(m_lastRowBits, columns, shut, false);
        }
    };
    std::int32_t stretch = y0;
    CoverRow(y0, x0, columns, m_lastRowBits);
    for (std::int32_t y = y0 + 1; y < y1; ++y) {
        CoverRow(y, x0, columns, m_rowBits);
        if (m_rowBits == m_lastRowBits)
            continue;
        addStretch(stretch, y);
        stretch = y;
        m_rowBits.swap(m_lastRowBits);
    }
    addStretch(stretch, y1);
    if (openBlocks == 0)
        return true;

    constexpr std::int32_t kWholeAbovePercent = 75;
    if (m_openRects.size() == 1 || openBlocks * 100 > columns * (y1 - y0) * kWholeAbovePercent) {
        m_pieces.push_back({quad, entry.record});
    } else {
        const float width = edges.R - edges.L;
        const float height = edges.B - edges.T;
        for (const Engine::RECTANGLE<std::int32_t>& open : m_openRects) {
            const float left = open.L == 0 ? edges.L : static_cast<float>(x0 + open.L) * block;
            const float right = open.R == columns ? edges.R : static_cast<float>(x0 + open.R) * block;
            const float top = open.T == y0 ? edges.T : static_cast<float>(open.T) * block;
            const float bottom = open.B == y1 ? edges.B : static_cast<float>(open.B) * block;
            m_pieces.push_back({SubQuad(quad, (left - edges.L) / width, (top - edges.T) / height,
                                        (right - edges.L) / width, (bottom - edges.T) / height),
                                entry.record});
        }
    }
    Engine::RECTANGLE<float> opaque;
    if (OpaqueOnScreen(entry.record, opaque))
        Cover(opaque);
    return true;
}

// A face of a moving tile, or one the cover cannot cut: the next face of the same owner and the
// owner's last face hide all of it but a thin frame, and most of the frame's far sides on the
// lower slices.
void SteinDrawer::CutByOwnFaces(const Entry& entry)
{
    const Engine::SpriteQuad& quad = m_quads[entry.quad];
    // The screen rectangle a covering face hides of the quad, clipped to it; false for none.
    const auto hides = [this](std::size_t cover, const Engine::RECTANGLE<float>& edges,
                              Engine::RECTANGLE<float>& hidden) {
        Engine::RECTANGLE<float> opaque;
        if (!OpaqueOnScreen(cover, opaque))
            return false;
        hidden = Engine::RECTANGLE<float>(std::max(edges.L, opaque.L), std::max(edges.T, opaque.T),
                                          std::min(edges.R, opaque.R), std::min(edges.B, opaque.B));
        return hidden.R > hidden.L && hidden.B > hidden.T;
    };
    {
        Engine::RECTANGLE<float> edges;
        std::array<Engine::RECTANGLE<float>, 2> hidden;
        std::size_t hiddenCount = 0;
        if (m_quadCount[entry.record] == 1 && !quad.texture.expired() && UprightEdges(quad, edges)) {
            if (hides(m_coverOf[entry.record], edges, hidden[hiddenCount]))
                ++hiddenCount;
            const std::size_t top = m_topOf[entry.record];
            if (top != m_coverOf[entry.record] && hides(top, edges, hidden[hiddenCount]))
                ++hiddenCount;
        }
        if (hiddenCount == 0) {
            m_bandPieces.push_back({quad, entry.record});
            return;
        }
        // Bands between the hidden rectangles' top and bottom edges; in each band the parts left
        // and right of (and between) the rectangles that span it.
        std::array<float, 6> rows{edges.T, edges.B};
        std::size_t rowCount = 2;
        for (std::size_t k = 0; k < hiddenCount; ++k) {
            rows[rowCount++] = hidden[k].T;
            rows[rowCount++] = hidden[k].B;
        }
        for (std::size_t k = 1; k < rowCount; ++k) {
            for (std::size_t j = k; j > 0 && rows[j] < rows[j - 1]; --j)
                std::swap(rows[j], rows[j - 1]);
        }
        const float width = edges.R - edges.L;
        const float height = edges.B - edges.T;
        const auto emit = [&](float left, float top, float right, float bottom) {
            m_bandPieces.push_back({SubQuad(quad, (left - edges.L) / width, (top - edges.T) / height,
                                        (right - edges.L) / width, (bottom - edges.T) / height),
                                entry.record});
        };
        // The parts at the quad's left and right edges of consecutive bands are joined into one
        // piece as wide as the widest where the widening stays inside the hidden stretch next to
        // each: drawn there the face is painted over, while drawing a pixel twice would not be.
        struct Group {
            bool open = false;
            float top = 0.0f;
            float bottom = 0.0f;
            float inner = 0.0f; // where the joined piece ends towards the middle
            float limit = 0.0f; // how far it may reach inside the hidden stretches
        };
        Group leftGroup;
        Group rightGroup;
        const auto close = [&](Group& group, bool left) {
            if (!group.open)
                return;
            if (left)
                emit(edges.L, group.top, group.inner, group.bottom);
            else
                emit(group.inner, group.top, edges.R, group.bottom);
            group.open = false;
        };
        // A band's part at one edge: `inner` where it ends, `limit` the far end of the hidden
        // stretch beside it.
        const auto add = [&](Group& group, bool left, float top, float bottom, float inner, float limit) {
            if (group.open && group.bottom == top) {
                const float joined = left ? std::max(group.inner, inner) : std::min(group.inner, inner);
                const float reach = left ? std::min(group.limit, limit) : std::max(group.limit, limit);
                if (left ? joined <= reach : joined >= reach) {
                    group.bottom = bottom;
                    group.inner = joined;
                    group.limit = reach;
                    return;
                }
            }
            close(group, left);
            group = Group{true, top, bottom, inner, limit};
        };
        for (std::size_t r = 0; r + 1 < rowCount; ++r) {
            const float top = rows[r];
            const float bottom = rows[r + 1];
            if (!(bottom > top))
                continue;
            std::array<std::pair<float, float>, 2> spans;
            std::size_t spanCount = 0;
            for (std::size_t k = 0; k < hiddenCount; ++k) {
                if (hidden[k].T <= top && hidden[k].B >= bottom)
                    spans[spanCount++] = {hidden[k].L, hidden[k].R};
            }
            if (spanCount == 2 && spans[1].first < spans[0].first)
                std::swap(spans[0], spans[1]);
            if (spanCount == 2 && spans[1].first <= spans[0].second) {
                spans[0].second = std::max(spans[0].second, spans[1].second);
                spanCount = 1;
            }
            if (spanCount == 0) {
                // Nothing hidden in this band: one piece across, joined at the right edge.
                add(rightGroup, false, top, bottom, edges.L, edges.L);
                continue;
            }
            if (spans[0].first > edges.L)
                add(leftGroup, true, top, bottom, spans[0].first, spans[0].second);
            if (spanCount == 2)
                emit(spans[0].second, top, spans[1].first, bottom);
            const std::pair<float, float>& last = spans[spanCount - 1];
            if (edges.R > last.second)
                add(rightGroup, false, top, bottom, last.second, last.first);
        }
        close(leftGroup, true);
        close(rightGroup, false);
    }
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
    // Textures met for the first time are measured here, where their pixels may be read, and
    // the pieces are cut again with what was found.
    if (MeasureQueued()) {
        SetDirty();
        Rebuild();
    }
    bool paintLater = false;
    std::shared_ptr<SteinDrawerWindow> window;
    {
        const Hold hold(m_lock, false);
        const Engine::GraphicsDebugEvent section(L"RENDER_STEINE");
        if (!m_window)
            return;
        const Engine::SpriteParam saved = sprite->GetSpriteParam();
        m_window->PrepareSprite(*sprite);
        // One texture a draw. The variant with several textures a draw picks each pixel's texture
        // by its slot, and a software rasteriser samples every slot for every pixel: the board's
        // pixels cost about twice as much that way as the extra draws do.
        if (sprite->GetEffectiveSpriteParam().mode == 1)
            sprite->SetParamMode(0);
        const bool showNotMoveable = m_options->GetSettings().showNotMoveable;
        const float blink = m_blinkValue.load(std::memory_order_relaxed);
        if (!DrawBands(*sprite, showNotMoveable, blink, paintLater))
            DrawPieces(*sprite, showNotMoveable, blink);
        m_drawn.texture.reset();
        sprite->SetSpriteParam(saved);
        if (paintLater)
            window = m_window;
    }
    if (window)
        window->RequestRedraw();
}

void SteinDrawer::DrawPieces(Engine::ISprite& sprite, bool showNotMoveable, float blink)
{
    cml::vector4f color;
    m_coverWanted.store(true, std::memory_order_relaxed);
    std::size_t drawn = 0;
    for (const Piece& piece : LivePieces()) {
        const Engine::SpriteQuad& quad = piece.quad;
        // An empty texture draws nothing (the sprite interface would draw its substitute).
        if (quad.texture.expired() || !FaceColor(m_records[piece.record], showNotMoveable, blink, color))
            continue;
        m_drawn.topLeft = quad.topLeft;
        m_drawn.topRight = quad.topRight;
        m_drawn.bottomLeft = quad.bottomLeft;
        m_drawn.bottomRight = quad.bottomRight;
        m_drawn.texture = quad.texture;
        SetColor(m_drawn, color);
        sprite.DrawQuad(m_drawn, 0);
        ++drawn;
    }
    m_reportPictures.store(0, std::memory_order_relaxed);
    m_reportPainted.store(0, std::memory_order_relaxed);
    m_reportLive.store(0, std::memory_order_relaxed);
    m_reportLivePieces.store(drawn, std::memory_order_relaxed);
}

// Band limits fall on whole depths, so a tile layer's slices stay together, and split the
// visible pieces into about equal parts: a change repaints a quarter of the board, not all of
// it. They are chosen again only when no picture is left to keep and nothing moves, or when
// they were chosen while tiles moved and every tile has come to rest.
void SteinDrawer::SplitBands()
{
    std::vector<std::size_t> perDepth;
    for (const Visible& visible : m_visible) {
        const float depth = m_records[m_bandPieces[visible.piece].record].depth;
        const auto whole = static_cast<std::size_t>(std::clamp(std::floor(depth), 0.0f, 255.0f));
        if (whole >= perDepth.size())
            perDepth.resize(whole + 1, 0);
        ++perDepth[whole];
    }
    m_bands.clear();
    const std::size_t total = m_visible.size();
    std::size_t sum = 0;
    for (std::size_t depth = 0; depth < perDepth.size(); ++depth) {
        sum += perDepth[depth];
        if (m_bands.size() + 1 < kMaxBands && sum * kMaxBands >= (m_bands.size() + 1) * total && sum < total) {
            m_bands.emplace_back();
            m_bands.back().below = static_cast<float>(depth + 1);
        }
    }
    m_bands.emplace_back();
    m_bands.back().below = std::numeric_limits<float>::infinity();
    m_bandsWhileMoving = AnyVisibleMoving();
}

bool SteinDrawer::AnyVisibleMoving() const
{
    if (m_still.size() != m_records.size())
        return false;
    return std::any_of(m_visible.begin(), m_visible.end(),
                       [this](const Visible& visible) { return m_still[m_bandPieces[visible.piece].record] == 0; });
}

// Under the shared lock. A band is drawn as its picture while its key is the picture's; it is
// painted anew in the frame after it changed after a pause (a selection, a removal), or once it
// has kept still for a while; a band that keeps changing (a tile flying through it) is drawn
// piece by piece until it settles. False when the pictures are off or cannot be used: the
// caller draws every piece.
bool SteinDrawer::DrawBands(Engine::ISprite& sprite, bool showNotMoveable, float blink, bool& paintLater)
{
    paintLater = false;
    Engine::IRenderer* renderer = sprite.GetRenderer();
    const bool drop = m_dropPictures.exchange(false, std::memory_order_acq_rel);
    if (drop)
        m_bands.clear();
    if (!m_bandPictures.load(std::memory_order_relaxed))
        return false;
    if (renderer == nullptr) {
        m_bands.clear();
        return false;
    }
    const cml::vector2i size = sprite.GetTargetSize();
    if (size[0] <= 0 || size[1] <= 0 || size[0] > 16384 || size[1] > 16384) {
        m_bands.clear();
        return false;
    }
    if (size != m_pictureSize) {
        m_bands.clear();
        m_pictureSize = size;
    }
    if (!m_paintBlend)
        m_paintBlend = MakeBlend(*renderer, &SetPaintBlend);
    if (!m_pictureBlend)
        m_pictureBlend = MakeBlend(*renderer, &SetPictureBlend);
    if (!m_paintBlend || !m_pictureBlend)
        return false;

    m_visible.clear();
    cml::vector4f color;
    for (std::size_t i = 0; i < m_bandPieces.size(); ++i) {
        const Piece& piece = m_bandPieces[i];
        if (piece.quad.texture.expired() || !FaceColor(m_records[piece.record], showNotMoveable, blink, color))
            continue;
        // A deformed window moves the vertices through its lattice, which may change with no
        // change to the pieces: not kept as a picture.
        for (const Engine::SpriteVertex* corner :
             {&piece.quad.topLeft, &piece.quad.topRight, &piece.quad.bottomLeft, &piece.quad.bottomRight}) {
            if (corner->ffdParams[2] != 0.0f || corner->ffdParams[3] != 0.0f) {
                m_bands.clear();
                return false;
            }
        }
        m_visible.push_back({i, color});
    }
    const std::uint32_t now = Platform::GetTickCount();
    // A picture of what the band no longer shows is not one to keep. A band waiting for its
    // picture is not quiet: split again before the next frame paints it, it would wait anew in
    // every frame that comes later than the motion gap.
    const auto quiet = [now](const Band& band) {
        return !band.Shows(band.last) && !band.settling &&
               static_cast<std::uint32_t>(now - band.changedAt) >= kMotionGapMs;
    };
    if (m_bands.empty()) {
        SplitBands();
    } else if (std::all_of(m_bands.begin(), m_bands.end(), quiet) || (m_bandsWhileMoving && !AnyVisibleMoving())) {
        // Bands split anew after a rest are painted as still ones, from the next frame on. So
        // are those split while tiles moved (the level's first frame comes before they fly in,
        // at other depths than they come to rest at) once every tile is at rest.
        SplitBands();
        for (Band& band : m_bands) {
            band.last = 1;
            band.changedAt = now - kMotionGapMs;
        }
    }

    // Each band's pieces and key.
    m_bandEnds.assign(m_bands.size(), 0);
    m_bandKeys.assign(m_bands.size(), 0);
    m_bandMoving.assign(m_bands.size(), 0);
    const bool stillKnown = m_still.size() == m_records.size();
    const std::uint32_t generation = m_setGeneration.load(std::memory_order_acquire);
    {
        std::size_t at = 0;
        for (std::size_t b = 0; b < m_bands.size(); ++b) {
            KeyMaker key;
            key.Add(generation);
            key.Add((static_cast<std::uint64_t>(size[0]) << 32) | static_cast<std::uint32_t>(size[1]));
            for (; at < m_visible.size(); ++at) {
                const Visible& visible = m_visible[at];
                const Piece& piece = m_bandPieces[visible.piece];
                if (b + 1 < m_bands.size() && !(m_records[piece.record].depth < m_bands[b].below))
                    break;
                if (stillKnown && m_still[piece.record] == 0)
                    m_bandMoving[b] = 1;
                Engine::SpriteQuad quad = piece.quad;
                SetColor(quad, visible.color);
                key.Add(&quad.topLeft, sizeof(Engine::SpriteVertex));
                key.Add(&quad.topRight, sizeof(Engine::SpriteVertex));
                key.Add(&quad.bottomLeft, sizeof(Engine::SpriteVertex));
                key.Add(&quad.bottomRight, sizeof(Engine::SpriteVertex));
                key.Add(reinterpret_cast<std::uintptr_t>(quad.texture.lock().get()));
            }
            m_bandEnds[b] = at;
            m_bandKeys[b] = key.Get();
        }
    }

    // Pictures to paint first, with nothing of this drawer batched yet. A band that changed
    // within the motion gap is moving (frames come for other reasons too while it moves). One
    // that changes after a pause (a click's selection) is drawn piece by piece in the frame that
    // shows the change and painted in the next: painting costs about twice the pieces, and the
    // frame that answers an input is the one to keep short. Nothing is painted in a frame that
    // shows such a change, and at most one band a frame, so that no later frame is the long one.
    std::size_t pictures = 0;
    std::size_t painted = 0;
    std::size_t live = 0;
    std::size_t piecesDrawn = 0;
    bool showsChange = false;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        Band& band = m_bands[b];
        const std::uint64_t key = m_bandKeys[b];
        // A band never drawn is drawn piece by piece too: the first frame of a level comes
        // before its tiles fly in, and painting would only lengthen the start.
        const bool moving = band.last == 0 || static_cast<std::uint32_t>(now - band.changedAt) < kMotionGapMs;
        // The tiles moving in the band have left it or come to rest: it keeps still from now on
        // as much as one that changed after a pause.
        // Not while the bands are split on the depths tiles fly at: they are split anew once
        // all rest, and the pictures painted before would go unseen.
        const bool stopped = band.heldMovingTile && m_bandMoving[b] == 0 && !m_bandsWhileMoving;
        band.heldMovingTile = m_bandMoving[b] != 0;
        band.paint = false;
        if (key != band.last) {
            band.last = key;
            band.changedAt = now;
            // Back to its picture: nothing to paint.
            band.settling = (!moving || stopped) && !band.Shows(key);
            showsChange = showsChange || band.settling;
        } else if (!band.Shows(key)) {
            band.paint = !moving || band.settling;
        }
    }
    bool flushed = false;
    bool deferred = false;
    bool failed = false;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        Band& band = m_bands[b];
        if (!band.paint)
            continue;
        if (showsChange || painted > 0 || failed) {
            deferred = true;
            continue;
        }
        if (!flushed) {
            sprite.Flush();
            flushed = true;
        }
        band.settling = false;
        // The old picture goes first: two at once would only raise the peak.
        band.picture.reset();
        band.shown = 0;
        if (PaintBand(sprite, band, b == 0 ? 0 : m_bandEnds[b - 1], m_bandEnds[b])) {
            band.shown = m_bandKeys[b];
            ++painted;
        } else {
            failed = true;
        }
    }
    // A band still waiting for its picture is painted by the next frame, which the caller asks
    // for; not after a picture could not be made, which frames asked for would only try again.
    paintLater = !failed && (deferred || std::any_of(m_bands.begin(), m_bands.end(),
                                                     [](const Band& band) { return band.settling; }));

    // Where the band being drawn starts in the pieces cut by all later faces.
    const std::vector<Piece>& livePieces = LivePieces();
    std::size_t livePiece = 0;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        const Band& band = m_bands[b];
        if (band.Shows(m_bandKeys[b])) {
            // Skips the band's pieces.
            for (; livePiece < livePieces.size() && (b + 1 == m_bands.size() ||
                                                     m_records[livePieces[livePiece].record].depth < band.below);
                 ++livePiece) {
            }
            ShowPicture(sprite, band);
            ++pictures;
            continue;
        }
        ++live;
        // Drawn piece by piece with the faces cut by everything drawn after them, which the
        // bands after it (pictures or pieces) draw over it opaquely all the same.
        for (; livePiece < livePieces.size(); ++livePiece) {
            const Piece& piece = livePieces[livePiece];
            const SteinFace& face = m_records[piece.record];
            if (b + 1 < m_bands.size() && !(face.depth < band.below))
                break;
            if (piece.quad.texture.expired() || !FaceColor(face, showNotMoveable, blink, color))
                continue;
            m_drawn.topLeft = piece.quad.topLeft;
            m_drawn.topRight = piece.quad.topRight;
            m_drawn.bottomLeft = piece.quad.bottomLeft;
            m_drawn.bottomRight = piece.quad.bottomRight;
            m_drawn.texture = piece.quad.texture;
            SetColor(m_drawn, color);
            sprite.DrawQuad(m_drawn, 0);
            ++piecesDrawn;
        }
    }
    m_reportPictures.store(pictures - std::min(pictures, painted), std::memory_order_relaxed);
    m_reportPainted.store(painted, std::memory_order_relaxed);
    m_reportLive.store(live, std::memory_order_relaxed);
    m_reportLivePieces.store(piecesDrawn, std::memory_order_relaxed);
    // The pieces cut by every later face pay for themselves when most of the board is drawn
    // piece by piece (a camera glide, the deal-in); one tile changing (a selection, a flying pair)
    // draws one band so, and the cut would only lengthen each rebuild. The next rebuild follows.
    m_coverWanted.store(live * 2 > m_bands.size(), std::memory_order_relaxed);
    return true;
}

// Render path, the sprite flushed: the band's pieces into a new picture as large as the render
// target, through a render-to-texture pass made and given back here, where the context lives.
bool SteinDrawer::PaintBand(Engine::ISprite& sprite, Band& band, std::size_t from, std::size_t to)
{
    Engine::IRenderer* renderer = sprite.GetRenderer();
    Engine::RenderTargetManager* targets = nullptr;
    std::shared_ptr<Engine::RenderToTexture> pass;
    try {
        targets = renderer->GetRenderTargetManager();
        pass = targets->CreateRenderToTexture().lock();
    } catch (const Engine::error&) {
        return false;
    }
    if (!pass)
        return false;
    // No depth/stencil target of its own: the window's stays bound, so a stencil clip of the
    // board window cuts the picture as it cuts the pieces.
    if (!pass->Create(true, Engine::TextureFormat::ARGB8_U, m_pictureSize, Engine::TextureFormat::UNKNOWN) ||
        !pass->Begin()) {
        targets->RemoveRenderToTexture(pass);
        return false;
    }
    Engine::ClearRequest clear;
    clear.clearColor = true;
    clear.color[0] = clear.color[1] = clear.color[2] = clear.color[3] = 0.0f;
    renderer->Clear(clear);
    const std::shared_ptr<Engine::BlendState> previous = renderer->GetBlendState();
    renderer->SetBlendState(m_paintBlend);
    constexpr float kHuge = std::numeric_limits<float>::max();
    Engine::RECTANGLE<float> area(kHuge, kHuge, -kHuge, -kHuge);
    for (std::size_t at = from; at < to; ++at) {
        const Visible& visible = m_visible[at];
        const Engine::SpriteQuad& quad = m_bandPieces[visible.piece].quad;
        for (const Engine::SpriteVertex* corner : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
            area.L = std::min(area.L, corner->position[0]);
            area.T = std::min(area.T, corner->position[1]);
            area.R = std::max(area.R, corner->position[0]);
            area.B = std::max(area.B, corner->position[1]);
        }
        m_drawn.topLeft = quad.topLeft;
        m_drawn.topRight = quad.topRight;
        m_drawn.bottomLeft = quad.bottomLeft;
        m_drawn.bottomRight = quad.bottomRight;
        m_drawn.texture = quad.texture;
        SetColor(m_drawn, visible.color);
        sprite.DrawQuad(m_drawn, 0);
    }
    sprite.Flush();
    renderer->SetBlendState(previous);
    pass->End();
    // Whole pixels, one more on every side for the filtered edges, inside the target.
    const float width = static_cast<float>(m_pictureSize[0]);
    const float height = static_cast<float>(m_pictureSize[1]);
    band.area = Engine::RECTANGLE<float>(std::clamp(std::floor(area.L) - 1.0f, 0.0f, width),
                                         std::clamp(std::floor(area.T) - 1.0f, 0.0f, height),
                                         std::clamp(std::ceil(area.R) + 1.0f, 0.0f, width),
                                         std::clamp(std::ceil(area.B) + 1.0f, 0.0f, height));
    band.picture = pass->GetTextureAt(0).lock();
    targets->RemoveRenderToTexture(pass);
    return band.picture != nullptr;
}

// Only the rectangle the band's pieces cover: a software rasteriser pays for every pixel of the
// picture it blends, empty or not.
void SteinDrawer::ShowPicture(Engine::ISprite& sprite, const Band& band)
{
    if (!(band.area.R > band.area.L && band.area.B > band.area.T))
        return;
    sprite.Flush();
    Engine::IRenderer* renderer = sprite.GetRenderer();
    const std::shared_ptr<Engine::BlendState> previous = renderer->GetBlendState();
    renderer->SetBlendState(m_pictureBlend);
    const cml::vector2f toUV = band.picture->GetPixelToUVScale();
    const auto corner = [&](float x, float y) {
        Engine::SpriteVertex vertex;
        vertex.position = cml::vector2f(x, y);
        vertex.texCoord = cml::vector2f(x * toUV[0], y * toUV[1]);
        vertex.color = cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        return vertex;
    };
    m_drawn.topLeft = corner(band.area.L, band.area.T);
    m_drawn.topRight = corner(band.area.R, band.area.T);
    m_drawn.bottomLeft = corner(band.area.L, band.area.B);
    m_drawn.bottomRight = corner(band.area.R, band.area.B);
    m_drawn.texture = band.picture;
    sprite.DrawQuad(m_drawn, 0);
    sprite.Flush();
    renderer->SetBlendState(previous);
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
    m_setGeneration.fetch_add(1, std::memory_order_acq_rel);
    std::shared_ptr<SteinDrawerWindow> window;
    {
        const Hold hold(m_lock, true);
        m_opaque.clear();
        m_unmeasured.clear();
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

std::vector<SteinDrawer::Piece> SteinDrawer::GetBandPieces() const
{
    const Hold hold(m_lock, false);
    return m_bandPieces;
}

std::vector<SteinDrawer::Piece> SteinDrawer::GetPieces() const
{
    const Hold hold(m_lock, false);
    return LivePieces();
}

} // namespace Mahjongg
