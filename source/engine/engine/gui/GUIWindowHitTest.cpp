// Which window lies under a screen point: sub-windows front to back first, then the window's
// own geometry, its input filters and, with CHECK_PIXELS, the alpha of its shape texture.
#include <cmath>
#include <optional>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

namespace {

bool Has(std::int32_t flags, std::int32_t flag) { return (flags & flag) != 0; }

// A polygon held by value in an optional: the polygon's destructor is not virtual, so it is
// destroyed as the member it is.
struct Clip {
    explicit Clip(const QUAD<float>& quad)
        : polygon(quad)
    {
    }
    POLYGON<float> polygon;
};

// The texel under the texture coordinates (s, t) of a draw-cache piece is opaque. Coordinates
// outside 0..1 (a tiled or mirrored piece) miss: their pixel index would run off the texture.
bool OpaqueAt(const std::weak_ptr<Texture2D>& weakTexture, const cml::vector2f& st)
{
    if (!(st[0] >= 0.0f && st[0] < 1.0f && st[1] >= 0.0f && st[1] < 1.0f))
        return false;
    const auto texture = weakTexture.lock();
    if (!texture)
        return false;
    const Texture2D::Rect& pixels = texture->GetDrawRect();
    const float x = static_cast<float>(pixels.L) + static_cast<float>(pixels.R - pixels.L) * st[0];
    const float y = static_cast<float>(pixels.T) + static_cast<float>(pixels.B - pixels.T) * st[1];
    if (!(x >= 0.0f && y >= 0.0f))
        return false;
    Texture2D::Color color(0.0f, 0.0f, 0.0f, 0.0f);
    const auto column = static_cast<std::uint32_t>(x);
    const auto row = static_cast<std::uint32_t>(y);
    if (!GUISystem::HoldsFrameLock())
        return texture->ReadPixel(color, column, row) && color[3] != 0.0f;
    switch (texture->ReadResidentPixel(color, column, row)) {
    case Texture2D::ResidentRead::Read:
        return color[3] != 0.0f;
    case Texture2D::ResidentRead::Suspended:
        // Resuming needs the graphics device, and the render step holds the device while it
        // waits for the frame lock this thread holds: the texture comes back once the lock is
        // released, and meanwhile the window's own quad decides.
        GUISystem::RunAfterFrameLock([weakTexture] {
            if (const auto suspended = weakTexture.lock())
                suspended->Resume();
        });
        return true;
    default:
        return false;
    }
}

// The screen quad as a triangulated polygon, made again only when the quad changes:
// triangulating costs far more than the walk of a whole tree that misses.
const POLYGON<float>& ScreenClip(const QUAD<float>& screen)
{
    thread_local QUAD<float> t_quad;
    thread_local std::optional<Clip> t_clip;
    if (!t_clip || !(t_quad == screen)) {
        t_clip.emplace(screen);
        t_clip->polygon.GetTriangles();
        t_quad = screen;
    }
    return t_clip->polygon;
}

bool InUnitRange(const cml::vector2f& uv) { return uv[0] >= 0.0f && uv[0] < 1.0f && uv[1] >= 0.0f && uv[1] < 1.0f; }

} // namespace

bool GUIWindow::PassesInputFilters() const
{
    if (m_guiSystem == nullptr)
        return true;
    const auto filters = m_guiSystem->GetInputFilters();
    for (const GUIWindowSearch& filter : *filters) {
        // AND without INVERT and OR with INVERT start true and AND; the other two start false
        // and OR.
        const bool conjunction = filter.all != filter.invert;
        bool value = conjunction;
        for (const GUIWindowSearchParam& condition : filter.params) {
            if (conjunction)
                value = value && MatchesSearchParam(condition);
            else
                value = value || MatchesSearchParam(condition);
        }
        if (!value)
            return false;
    }
    return true;
}

GUIWindow::Ptr GUIWindow::GetWindowAt(const cml::vector2i& point, const std::int32_t& mode)
{
    return HitTest(point, mode, ScreenClip(m_guiSystem != nullptr ? m_guiSystem->GetScreenQuad() : QUAD<float>()));
}

GUIWindow::Ptr GUIWindow::HitTest(const cml::vector2i& point, const std::int32_t& mode, const POLYGON<float>& clip)
{
    const GUIOptions& options = m_actual.Options();
    const cml::vector2f at(static_cast<float>(point[0]), static_cast<float>(point[1]));
    bool walkSubs = true;
    // Whether the point lies in the bounding rectangle, read ahead under the same hold as the
    // visibility: the sub-windows compute this quad anyway, and a point outside it (the common
    // case) then needs no second hold.
    bool inBounds = false;
    {
        const LookLock look(*this, false);
        if (mode != 0) {
            if (!IsVisibleForUser())
                return nullptr;
            walkSubs = options.GetDrawSubwindows(0);
        }
        GetQuad();
        inBounds = m_state.boundingRect.Contains(at);
    }
    if (mode == 1 && Has(options.GetFocusFlags(0), GUIEventPropagation::IGNORE_SUBS))
        walkSubs = false;

    if (walkSubs) {
        std::optional<Clip> ownClip;
        bool anyArea = true;
        if (options.GetDrawInClientAreaOnly(0)) {
            ownClip.emplace(GetQuad());
            const POLYGON<float> quad = ownClip->polygon;
            ownClip->polygon.ClearPoints();
            POLYGON<float>::Intersection(ownClip->polygon, clip, quad);
            // Nothing of the window inside the clip: none of its sub-windows can be hit.
            anyArea = !ownClip->polygon.GetPoints().empty();
            ownClip->polygon.GetTriangles();
        }
        if (anyArea) {
            SortSubWindows();
            const POLYGON<float>& subClip = ownClip ? ownClip->polygon : clip;
            // From a snapshot: what a test calls may take this window's child lock again.
            Ptr hit;
            const auto hits = [&](GUIWindow& child) {
                hit = child.HitTest(point, mode, subClip);
                return hit != nullptr;
            };
            if (ForEachSubWindowFrontFirst(hits))
                return hit;
        }
    }

    if (!inBounds)
        return nullptr;
    const QUAD<float>& quad = GetQuad();
    if (!m_state.boundingRect.Contains(at) || !clip.Contains(at) || !quad.Contains(at))
        return nullptr;
    if (mode == 1 && Has(options.GetFocusFlags(0), GUIEventPropagation::IGNORE_THIS))
        return nullptr;
    if (!IsEnabled() || !PassesInputFilters())
        return nullptr;
    if (options.GetCheckPixels(0) && !PixelHit(at))
        return nullptr;
    return GetSharedThis();
}

bool GUIWindow::PixelHit(const cml::vector2f& point)
{
    const GUITextures& shapeLayer = m_actual.Layer(GUIAnimKind::SHAPE);
    const bool ownShape = shapeLayer.GetAnimations(0)[0] || shapeLayer.GetMeshes(0)[0];
    const auto kind = ownShape ? GUIAnimKind::SHAPE : GUIAnimKind::NORMAL;
    if (m_actual.Layer(kind).NeedsRecache(0))
        BuildLayerCache(kind, 0, 1.0f);

    const LookLock lock(*this, false);
    const GUIDrawCache& cache = m_actual.Layer(kind).GetDrawCache(0);
    for (const SpriteQuad& piece : cache.quads) {
        const QUAD<float> screen = piece.GetQuad();
        if (!screen.Contains(point))
            continue;
        const cml::vector2f uv = screen.GetRelCoords(point);
        if (piece.texture.expired() || !InUnitRange(uv))
            continue;
        const QUAD<float> texCoords(piece.topLeft.texCoord, piece.topRight.texCoord, piece.bottomRight.texCoord,
                                    piece.bottomLeft.texCoord);
        if (OpaqueAt(piece.texture, texCoords.GetRelPoint(uv)))
            return true;
    }
    for (const SpriteTriangle& piece : cache.triangles) {
        const TRIANGLE<float> screen(piece.a.position, piece.b.position, piece.c.position);
        if (!screen.Contains(point))
            continue;
        const cml::vector2f uv = screen.GetRelCoords(point);
        if (piece.texture.expired() || !InUnitRange(uv))
            continue;
        const TRIANGLE<float> texCoords(piece.a.texCoord, piece.b.texCoord, piece.c.texCoord);
        if (OpaqueAt(piece.texture, texCoords.GetRelPoint(uv)))
            return true;
    }
    return false;
}

} // namespace Engine
