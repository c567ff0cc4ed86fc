#include "mahjongg/level/CameraGUISlot.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {
namespace {

constexpr std::uint32_t kLowestPriority = 2147483647u;
// The board's edges may be dragged this far (a share of the area) inside the area's border.
constexpr float kDragMargin = 0.1f;
// Without the options' border the board gets a quarter of its size around it.
constexpr float kFixedBorder = 1.25f;

template <class T>
void Start(Engine::LinearInterpolation<T, float>& value, const T& initial)
{
    value.Set(initial, initial, initial, 1.0f, false);
    value.running = false;
}

// A duration of 0, or a negative one while the value is not moving, applies the target at
// once (true); otherwise the value moves there, a negative duration keeping the running pace.
template <class T>
bool MoveTo(Engine::LinearInterpolation<T, float>& value, const T& target, float duration)
{
    const T current = value.GetValue();
    const bool running = value.running;
    value.Set(current, target, current, 0.0f, false);
    if (duration == 0.0f || (duration < 0.0f && !running)) {
        value.SetPosition(1.0f);
        value.running = false;
        return true;
    }
    if (duration > 0.0f)
        value.speed = 1.0f / duration;
    value.running = true;
    return false;
}

// Bounds in either order: reversed bounds give their middle.
float ClampBetween(float value, float low, float high)
{
    if (low > high)
        return (low + high) * 0.5f;
    return std::clamp(value, low, high);
}

// The point mapped through the window's relative-to-screen mapping.
cml::vector2f MapPoint(SteinDrawerWindow& window, const cml::vector2f& point)
{
    const Engine::QUAD<float>::Point p(point[0], point[1]);
    std::vector<Engine::QUAD<float>> quads{Engine::QUAD<float>(p, p, p, p)};
    window.TransformQuads(quads);
    return cml::vector2f(quads.front().c0[0], quads.front().c0[1]);
}

} // namespace

CameraGUISlot::CameraGUISlot(BaseLevel& level, std::shared_ptr<SteinDrawerWindow> window,
                             std::shared_ptr<MahjonggPropertys> options)
    : m_options(std::move(options))
    , m_window(std::move(window))
    , m_level(level)
{
    Start(m_depthDirection, cml::vector2f(-1000.0f, -1000.0f));
    Start(m_zoom, 1.0f);
    Start(m_drag, cml::vector2f(0.0f, 0.0f));
    m_level.MoveDone.connect(this, &CameraGUISlot::onMoveDone, kLowestPriority);
}

CameraGUISlot::~CameraGUISlot() = default;

void CameraGUISlot::AddDrawer(bool& fit, bool& draw, const std::shared_ptr<SteinDrawer>& drawer)
{
    if (!drawer)
        return;
    m_drawers.push_back({drawer, fit, draw});
    drawer->SetWindow(m_window);
    m_needsFit = true;
}

void CameraGUISlot::RemoveDrawer(const std::shared_ptr<SteinDrawer>& drawer)
{
    std::erase_if(m_drawers, [&drawer](const DrawerEntry& entry) { return entry.drawer == drawer; });
}

void CameraGUISlot::FollowChange(float transition)
{
    m_needsFit = true;
    m_fitDuration = m_fitDuration != 0.0f && transition != 0.0f ? std::max(m_fitDuration, 1.0f) : 0.0f;
}

void CameraGUISlot::Update(float elapsed)
{
    const auto step = [this, elapsed](auto& value, float transition) {
        const std::uint32_t flags = value.Update(elapsed);
        if ((flags & std::decay_t<decltype(value)>::kReachedEnd) != 0)
            value.running = false;
        if ((flags & std::decay_t<decltype(value)>::kChanged) != 0)
            FollowChange(transition);
    };
    step(m_drag, m_dragDuration);
    step(m_zoom, m_zoomDuration);
    step(m_depthDirection, m_depthDuration);
}

float CameraGUISlot::GetMinScale() const
{
    return m_minScaleFromOptions ? m_options->GetSettings().minScaleWindow : m_ownMinScale;
}

float CameraGUISlot::GetMaxScale() const
{
    return m_maxScaleFromOptions ? m_options->GetSettings().maxScaleWindow : m_ownMaxScale;
}

float CameraGUISlot::GetMaxTotalScale() const
{
    return m_maxTotalFromOptions ? m_options->GetSettings().maxScaleGes : m_ownMaxTotalScale;
}

void CameraGUISlot::SetScaleLimitsFromOptions(bool minScale, bool maxScale, bool maxTotalScale)
{
    m_minScaleFromOptions = minScale;
    m_maxScaleFromOptions = maxScale;
    m_maxTotalFromOptions = maxTotalScale;
}

void CameraGUISlot::SetOwnScales(float minScale, float maxScale, float maxTotalScale)
{
    m_ownMinScale = minScale;
    m_ownMaxScale = maxScale;
    m_ownMaxTotalScale = maxTotalScale;
}

void CameraGUISlot::SetPivot(const cml::vector2f& pivot, bool throughWindow)
{
    m_ownPivot = pivot;
    m_ownPivotGiven = true;
    m_pivotThroughWindow = throughWindow;
}

// A value applied at once fits at once: no transition would ask for it later.
void CameraGUISlot::SetZoom(float zoom, float duration)
{
    if (!m_zoomAllowed || std::isnan(zoom))
        return;
    m_zoomDuration = duration;
    if (MoveTo(m_zoom, ClampBetween(zoom, GetMinScale(), GetMaxScale()), duration))
        FollowChange(0.0f);
}

void CameraGUISlot::SetDrag(const cml::vector2f& offset, float duration)
{
    if (!(m_dragAllowed || m_zoomedIn) || std::isnan(offset[0]) || std::isnan(offset[1]))
        return;
    cml::vector2f target = offset;
    if (!m_zoomedIn) {
        target[0] = ClampBetween(target[0], m_dragLimits[0], m_dragLimits[2]);
        target[1] = ClampBetween(target[1], m_dragLimits[1], m_dragLimits[3]);
    }
    m_dragDuration = duration;
    if (MoveTo(m_drag, target, duration))
        FollowChange(0.0f);
}

cml::vector2f CameraGUISlot::GetDrag(bool& target) const
{
    return target ? m_drag.end : m_drag.GetValue();
}

void CameraGUISlot::SetDepthDirection(const cml::vector2f& direction, float duration)
{
    if (!m_depthDirectionAllowed)
        return;
    m_depthDuration = duration;
    if (MoveTo(m_depthDirection, direction, duration))
        FollowChange(0.0f);
}

cml::vector2f CameraGUISlot::GetDepthDirection(bool& target) const
{
    return target ? m_depthDirection.end : m_depthDirection.GetValue();
}

int CameraGUISlot::onWindowChanged()
{
    m_needsFit = true;
    m_fitDuration = 0.0f;
    return 0;
}

int CameraGUISlot::onMoveDone()
{
    m_needsFit = true;
    m_fitDuration = m_fitDuration != 0.0f && m_fitDurationBase != 0.0f ? std::max(m_fitDuration, 1.0f) : 0.0f;
    return 0;
}

// One entry: the board's bounds (remaining tiles with "AUTO_CENTER", else the first bounds)
// with a border, the area between the drawer's margins on screen, the zoom clamped to the
// window scales, one scale for both axes capped by the total scale, the offset that centres
// the board, and drag limits that keep the board's edges within 10 % of the area.
bool CameraGUISlot::ComputeFit(SteinDrawer& drawer, Fit& fit)
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    bool onlyRemaining = true;
    const Engine::RECTANGLE<float> bounds =
        settings.autoCenter ? drawer.ComputeBounds(onlyRemaining) : drawer.GetInitialBounds();
    const float w = bounds.R - bounds.L;
    const float h = bounds.B - bounds.T;

    float boardW = w * kFixedBorder;
    float boardH = h * kFixedBorder;
    if (m_extraBorderFromOptions) {
        const bool perspective = settings.usePerspective;
        const cml::vector2f& rel = perspective ? settings.extraScaleRel3D : settings.extraScaleRelOrth;
        const cml::vector2f& abs = perspective ? settings.extraScaleAbs3D : settings.extraScaleAbsOrth;
        const cml::vector2f& least = perspective ? settings.extraScaleMinAbs3D : settings.extraScaleMinAbsOrth;
        boardW = w + std::max(w * rel[0] + abs[0], least[0]);
        boardH = h + std::max(h * rel[1] + abs[1], least[1]);
    }

    const Engine::RECTANGLE<float>& margins = drawer.GetMargins();
    std::vector<Engine::QUAD<float>> quads{Engine::QUAD<float>(margins)};
    m_window->TransformQuads(quads);
    const Engine::QUAD<float>& area = quads.front();
    const float areaW = (area.GetEdgeLength(0) + area.GetEdgeLength(2)) * 0.5f;
    const float areaH = (area.GetEdgeLength(3) + area.GetEdgeLength(1)) * 0.5f;
    const float left = area.c0[0];
    const float top = area.c0[1];

    // Anything of no size (or no number) would make the scale infinite or not a number.
    if (!(boardW > 0.0f && boardH > 0.0f && areaW > 0.0f && areaH > 0.0f))
        return false;

    const float zoom = ClampBetween(m_zoom.GetValue(), GetMinScale(), GetMaxScale());
    m_zoomedIn = zoom > 1.0f;
    float scale = std::min(areaW / boardW, areaH / boardH) * zoom;
    scale = std::min(scale, GetMaxTotalScale());
    if (!(std::isfinite(scale) && scale > 0.0f))
        return false;

    fit.scale = scale;
    fit.offset = cml::vector2f(left + areaW * 0.5f - (w * 0.5f + bounds.L) * scale,
                               top + areaH * 0.5f - (h * 0.5f + bounds.T) * scale);
    const float right = left + areaW;
    const float bottom = top + areaH;
    fit.dragLimits = cml::vector4f((left + kDragMargin * areaW) - (fit.offset[0] + scale * bounds.L),
                                   (top + kDragMargin * areaH) - (fit.offset[1] + scale * bounds.T),
                                   (right - kDragMargin * areaW) - (fit.offset[0] + scale * bounds.R),
                                   (bottom - kDragMargin * areaH) - (fit.offset[1] + scale * bounds.B));

    const cml::vector2f pivot = m_ownPivotGiven ? m_ownPivot : cml::vector2f(0.5f, 0.5f);
    if (m_pivotThroughWindow)
        fit.pivot = MapPoint(*m_window, pivot);
    else
        fit.pivot = cml::vector2f(left + kDragMargin * areaW + (areaW - 2.0f * kDragMargin * areaW) * pivot[0],
                                  top + kDragMargin * areaH + (areaH - 2.0f * kDragMargin * areaH) * pivot[1]);
    return true;
}

void CameraGUISlot::FitToBoard()
{
    if (!m_window)
        return;
    for (const DrawerEntry& entry : m_drawers) {
        if (!entry.fit)
            continue;
        Fit fit;
        if (!ComputeFit(*entry.drawer, fit))
            continue;
        m_dragLimits = fit.dragLimits;
        if (!m_zoomedIn) {
            const float x = fit.dragLimits[0] > fit.dragLimits[2] ? (fit.dragLimits[0] + fit.dragLimits[2]) * 0.5f : 0.0f;
            const float y = fit.dragLimits[1] > fit.dragLimits[3] ? (fit.dragLimits[1] + fit.dragLimits[3]) * 0.5f : 0.0f;
            MoveTo(m_drag, cml::vector2f(x, y), 0.0f);
        }
        const cml::vector2f drag = m_drag.GetValue();
        float duration = m_fitDuration;
        entry.drawer->SetViewScale(cml::vector2f(fit.scale, fit.scale), duration);
        entry.drawer->SetViewOffset(fit.offset + drag, duration);
        entry.drawer->SetViewPivot(fit.pivot, duration);

        const cml::vector2f direction = m_depthDirection.GetValue();
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
        const float shift = m_options->GetMaxShift().current;
        const cml::vector2f depth = length > 0.0f && std::isfinite(length)
                                        ? cml::vector2f(direction[0] / length * shift, direction[1] / length * shift)
                                        : cml::vector2f(0.0f, 0.0f);
        float now = 0.0f;
        entry.drawer->SetDepthOffset(depth, now);
    }
    m_needsFit = false;
    m_fitDuration = 1.0f;
}

void CameraGUISlot::FitIfNeeded()
{
    if (m_needsFit)
        FitToBoard();
}

} // namespace Mahjongg
