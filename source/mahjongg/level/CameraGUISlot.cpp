/*
 * Scales and centres the Mahjongg board in its window, draws it and can save it as an image.
 * Setters, Update and the signal slots place nothing themselves: they set m_needsFit and
 * m_fitDuration, and the next draw step or explicit fit reads both, lets ComputeFit work out the
 * view and passes it to the drawers. A duration of 0 means a jump and wins over a glide until that
 * fit has run. The window signals only raise an atomic flag, which the locked operations turn into
 * such a jump before they do their own work.
 */
#include "mahjongg/level/CameraGUISlot.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <utility>

#include "engine/engine/core/Screenshot.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileSystems.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"CameraGUISlot", L"MAHJONGG");

constexpr std::uint32_t kLowestPriority = 2147483647u;
// The board's edges may be dragged this far (a share of the area) inside the area's border.
constexpr float kDragMargin = 0.1f;
// Without the options' border the board gets a quarter of its size around it.
constexpr float kFixedBorder = 1.25f;

// Start, end and present value are the same, so the value is defined before its first move, and
// with running cleared IsGliding does not count it.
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
    // Read before Set overwrites it, so a new target given in the middle of a glide continues from
    // the present value instead of jumping back to the old start.
    const T current = value.GetValue();
    const bool running = value.running;
    value.Set(current, target, current, 0.0f, false);
    if (duration == 0.0f || (duration < 0.0f && !running)) {
        value.SetPosition(1.0f);
        value.running = false;
        return true;
    }
    // The speed is the share of the way covered per unit of time: a duration of 0.5 gives 2, a
    // duration of 4 gives 0.25. A negative duration leaves the speed as it was.
    if (duration > 0.0f)
        value.speed = 1.0f / duration;
    value.running = true;
    return false;
}

// Bounds in either order: reversed bounds give their middle.
float ClampBetween(float value, float low, float high)
{
    // std::clamp is undefined for reversed bounds, and drag limits do reverse when the board is
    // larger than the inner area. Bounds of 30 and -10 give 10, whatever the value.
    if (low > high)
        return (low + high) * 0.5f;
    return std::clamp(value, low, high);
}

// The point mapped through the window's relative-to-screen mapping.
cml::vector2f MapPoint(SteinDrawerWindow& window, const cml::vector2f& point)
{
    const Engine::QUAD<float>::Point p(point[0], point[1]);
    // The window maps only quads, so the point travels as a quad with four equal corners and one
    // corner is read back.
    std::vector<Engine::QUAD<float>> quads{Engine::QUAD<float>(p, p, p, p)};
    window.TransformQuads(quads);
    return cml::vector2f(quads.front().c0[0], quads.front().c0[1]);
}

// The image format a file name's ending asks for, PNG when it names none.
Engine::ImageFileFormat::Enumeration FormatOf(const std::wstring& fileName)
{
    struct Ending {
        const wchar_t* text;
        Engine::ImageFileFormat::Enumeration format;
    };
    constexpr Ending kEndings[] = {{L".png", Engine::ImageFileFormat::PNG},
                                   {L".bmp", Engine::ImageFileFormat::BMP},
                                   {L".jpg", Engine::ImageFileFormat::JPG},
                                   {L".dds", Engine::ImageFileFormat::DDS}};
    std::wstring lower = fileName;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (const Ending& ending : kEndings) {
        const std::wstring text = ending.text;
        // The name must be longer than the ending, so "board.jpg" asks for JPG while a file called
        // just ".jpg" falls through to PNG.
        if (lower.size() > text.size() && lower.ends_with(text))
            return ending.format;
    }
    return Engine::ImageFileFormat::PNG;
}

void LogCaptureFault(const std::wstring& fileName, const std::wstring& reason)
{
    if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << L"Mahjongg::CameraGUISlot::SetCaptureFile " << fileName << L" not captured: " << reason;
}

} // namespace

CameraGUISlot::CameraGUISlot(BaseLevel& level, std::shared_ptr<SteinDrawerWindow> window,
                             std::shared_ptr<MahjonggPropertys> options, std::shared_ptr<Engine::GUIWindow> boardWindow)
    : m_options(std::move(options))
    , m_window(std::move(window))
    , m_level(level)
{
    // Only the direction matters, as FitLocked divides by the length: this start gives a depth
    // offset of about -0.71 times the maximum shift on both axes.
    Start(m_depthDirection, cml::vector2f(-1000.0f, -1000.0f));
    Start(m_zoom, 1.0f);
    Start(m_drag, cml::vector2f(0.0f, 0.0f));
    // The board window asked to be placed again, or computed a new quad: the view jumps to the
    // new fit instead of gliding there.
    if (boardWindow) {
        boardWindow->sigUpdateRequest.connect(this, &CameraGUISlot::onUpdateRequest, kLowestPriority);
        boardWindow->sigQuadChanged.connect(this, &CameraGUISlot::onQuadChanged, kLowestPriority);
        boardWindow->sigDrawStep.connect(this, &CameraGUISlot::onDrawStep, kLowestPriority);
    }
    // Connected even without a board window, so moves still ask for a fit, which FitToBoard or
    // FitIfNeeded can then carry out.
    m_level.MoveDone.connect(this, &CameraGUISlot::onMoveDone, kLowestPriority);
}

CameraGUISlot::~CameraGUISlot()
{
    // The draw step may run on the render thread: no slot may start once the members go.
    disconnect_all();
}

// The flags are copied into the entry, so changing the caller's variables later has no effect. A
// drawer added twice gets two entries and is fitted and drawn for each; a null drawer is ignored.
void CameraGUISlot::AddDrawer(bool& fit, bool& draw, const std::shared_ptr<SteinDrawer>& drawer)
{
    if (!drawer)
        return;
    drawer->SetWindow(m_window);
    const std::lock_guard lock(m_lock);
    m_drawers.push_back({drawer, fit, draw});
    m_needsFit = true;
}

void CameraGUISlot::RemoveDrawer(const std::shared_ptr<SteinDrawer>& drawer)
{
    const std::lock_guard lock(m_lock);
    std::erase_if(m_drawers, [&drawer](const DrawerEntry& entry) { return entry.drawer == drawer; });
}

void CameraGUISlot::TakeWindowChange()
{
    // The exchange reads and clears the flag in one step, so a change raised by another thread is
    // either taken here or stays up for the next call.
    if (m_windowChanged.exchange(false, std::memory_order_acq_rel)) {
        m_needsFit = true;
        m_fitDuration = 0.0f;
    }
}

// Asks for a fit after zoom, drag or depth direction changed. A pending jump stays a jump: with
// m_fitDuration at 0 the result is 0 for any transition. With 1 pending, a transition of 0.3 keeps
// 1 and a transition of 0 turns it into 0.
void CameraGUISlot::FollowChange(float transition)
{
    m_needsFit = true;
    m_fitDuration = m_fitDuration != 0.0f && transition != 0.0f ? std::max(m_fitDuration, 1.0f) : 0.0f;
    // The fit comes with the next frame, which nothing else may ask for: a camera at rest asks
    // for none.
    if (m_window)
        m_window->RequestRedraw();
}

void CameraGUISlot::Update(float elapsed)
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    // Reaching the end and having changed are tested separately, so a last step that also moved
    // the value still asks for its fit.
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
    const std::lock_guard lock(m_lock);
    // The options pointer is used without a null check, here under the default flag and in each
    // ComputeFit, so the constructor must be given real options.
    return m_minScaleFromOptions ? m_options->GetSettings().minScaleWindow : m_ownMinScale;
}

float CameraGUISlot::GetMaxScale() const
{
    const std::lock_guard lock(m_lock);
    return m_maxScaleFromOptions ? m_options->GetSettings().maxScaleWindow : m_ownMaxScale;
}

// Caps the finished scale of the board, not the zoom. With the default own value of 1, a board
// that could fill the area at 1.4 is drawn at 1.
float CameraGUISlot::GetMaxTotalScale() const
{
    const std::lock_guard lock(m_lock);
    return m_maxTotalFromOptions ? m_options->GetSettings().maxScaleGes : m_ownMaxTotalScale;
}

void CameraGUISlot::SetScaleLimitsFromOptions(bool minScale, bool maxScale, bool maxTotalScale)
{
    // Only stored: the limits are read again by the next SetZoom and the next fit, and no fit is
    // asked for here.
    const std::lock_guard lock(m_lock);
    m_minScaleFromOptions = minScale;
    m_maxScaleFromOptions = maxScale;
    m_maxTotalFromOptions = maxTotalScale;
}

void CameraGUISlot::SetOwnScales(float minScale, float maxScale, float maxTotalScale)
{
    const std::lock_guard lock(m_lock);
    m_ownMinScale = minScale;
    m_ownMaxScale = maxScale;
    m_ownMaxTotalScale = maxTotalScale;
}

// Takes effect with the next fit. Without a pivot window, a pivot mapped through a window uses the
// camera's own one.
void CameraGUISlot::SetPivot(const cml::vector2f& pivot, bool throughWindow,
                             std::shared_ptr<SteinDrawerWindow> pivotWindow)
{
    const std::lock_guard lock(m_lock);
    m_ownPivot = pivot;
    m_ownPivotGiven = true;
    m_pivotThroughWindow = throughWindow;
    m_pivotWindow = std::move(pivotWindow);
}

// A value applied at once fits at once: no transition would ask for it later.
void CameraGUISlot::SetZoom(float zoom, float duration)
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    // A zoom that is not a number is dropped here, because clamping would let it through into the
    // scale.
    if (!m_zoomAllowed || std::isnan(zoom))
        return;
    m_zoomDuration = duration;
    // When the value starts to move instead, nothing is asked for yet: Update asks for a fit at
    // each step that changes it.
    if (MoveTo(m_zoom, ClampBetween(zoom, GetMinScale(), GetMaxScale()), duration))
        FollowChange(0.0f);
}

void CameraGUISlot::SetDrag(const cml::vector2f& offset, float duration)
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    if (!(m_dragAllowed || m_zoomedIn) || std::isnan(offset[0]) || std::isnan(offset[1]))
        return;
    cml::vector2f target = offset;
    // The limits are those of the last successful fit. Before the first one they are all 0, so a
    // target is pulled to (0, 0).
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
    const std::lock_guard lock(m_lock);
    // The flag is only read, although it is passed by reference: true gives the end of the glide,
    // false the value on the way there.
    return target ? m_drag.end : m_drag.GetValue();
}

void CameraGUISlot::SetDepthDirection(const cml::vector2f& direction, float duration)
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    if (!m_depthDirectionAllowed)
        return;
    m_depthDuration = duration;
    if (MoveTo(m_depthDirection, direction, duration))
        FollowChange(0.0f);
}

cml::vector2f CameraGUISlot::GetDepthDirection(bool& target) const
{
    const std::lock_guard lock(m_lock);
    return target ? m_depthDirection.end : m_depthDirection.GetValue();
}

int CameraGUISlot::onWindowChanged()
{
    // Takes no lock, so a signal never waits for a fit in progress. Several changes before the
    // next locked operation count as one.
    m_windowChanged.store(true, std::memory_order_release);
    return 0;
}

int CameraGUISlot::onQuadChanged(Engine::GUIWindow*)
{
    return onWindowChanged();
}

int CameraGUISlot::onUpdateRequest(Engine::GUIWindow*)
{
    return onWindowChanged();
}

int CameraGUISlot::onMoveDone()
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    m_needsFit = true;
    // The base only decides between gliding and jumping; its length is not used. As in
    // FollowChange, a pending jump is kept.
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

    // A board 800 wide counts as 1000, so at zoom 1 it fills 80 % of the area on its tighter axis.
    // That leaves 10 % on each side, the same share as kDragMargin.
    float boardW = w * kFixedBorder;
    float boardH = h * kFixedBorder;
    if (m_extraBorderFromOptions) {
        const bool perspective = settings.usePerspective;
        const cml::vector2f& rel = perspective ? settings.extraScaleRel3D : settings.extraScaleRelOrth;
        const cml::vector2f& abs = perspective ? settings.extraScaleAbs3D : settings.extraScaleAbsOrth;
        const cml::vector2f& least = perspective ? settings.extraScaleMinAbs3D : settings.extraScaleMinAbsOrth;
        // The border grows with the board but has a least size. For example, a width of 800 with a
        // relative part of 0.1 and an absolute part of 20 gets 100 more, or 150 if that is the
        // minimum.
        boardW = w + std::max(w * rel[0] + abs[0], least[0]);
        boardH = h + std::max(h * rel[1] + abs[1], least[1]);
    }

    const Engine::RECTANGLE<float>& margins = drawer.GetMargins();
    std::vector<Engine::QUAD<float>> quads{Engine::QUAD<float>(margins)};
    m_window->TransformQuads(quads);
    const Engine::QUAD<float>& area = quads.front();
    // The mapping may return a quad that is no exact rectangle, so opposite edges are averaged.
    // From here on the area counts as upright, with c0 as its top left corner.
    const float areaW = (area.GetEdgeLength(0) + area.GetEdgeLength(2)) * 0.5f;
    const float areaH = (area.GetEdgeLength(3) + area.GetEdgeLength(1)) * 0.5f;
    const float left = area.c0[0];
    const float top = area.c0[1];

    // Anything of no size (or no number) would make the scale infinite or not a number.
    if (!(boardW > 0.0f && boardH > 0.0f && areaW > 0.0f && areaH > 0.0f))
        return false;

    // Clamped again although SetZoom did so, since the limits may have changed in between.
    const float zoom = ClampBetween(m_zoom.GetValue(), GetMinScale(), GetMaxScale());
    // Remembered for SetDrag and FitLocked, which treat a zoomed-in view differently. A zoom of
    // exactly 1 does not count as zoomed in.
    m_zoomedIn = zoom > 1.0f;
    // The smaller ratio lets both axes fit: an area of 1000 x 600 and a board of 1000 x 500 give
    // 1.0 and 1.2, so 1.0 is used.
    float scale = std::min(areaW / boardW, areaH / boardH) * zoom;
    scale = std::min(scale, GetMaxTotalScale());
    if (!(std::isfinite(scale) && scale > 0.0f))
        return false;

    fit.scale = scale;
    // Puts the board's centre on the area's centre. With left 100, area width 1000, board width
    // 800 starting at 50 and scale 0.5, x is 600 - 450 * 0.5 = 375, so the board covers 400 to 800
    // on screen.
    fit.offset = cml::vector2f(left + areaW * 0.5f - (w * 0.5f + bounds.L) * scale,
                               top + areaH * 0.5f - (h * 0.5f + bounds.T) * scale);
    const float right = left + areaW;
    const float bottom = top + areaH;
    // Distances the board can move until an edge meets the inner border. In the example above the
    // border lies at 200 and 1000, so x may go from -200 to 200.
    fit.dragLimits = cml::vector4f((left + kDragMargin * areaW) - (fit.offset[0] + scale * bounds.L),
                                   (top + kDragMargin * areaH) - (fit.offset[1] + scale * bounds.T),
                                   (right - kDragMargin * areaW) - (fit.offset[0] + scale * bounds.R),
                                   (bottom - kDragMargin * areaH) - (fit.offset[1] + scale * bounds.B));

    const cml::vector2f pivot = m_ownPivotGiven ? m_ownPivot : cml::vector2f(0.5f, 0.5f);
    // Placed inside the area, the pivot spans only the part within the drag margins: with left 100
    // and width 1000, 0 gives 200, 0.25 gives 400 and 1 gives 1000.
    if (m_pivotThroughWindow)
        fit.pivot = MapPoint(m_pivotWindow ? *m_pivotWindow : *m_window, pivot);
    else
        fit.pivot = cml::vector2f(left + kDragMargin * areaW + (areaW - 2.0f * kDragMargin * areaW) * pivot[0],
                                  top + kDragMargin * areaH + (areaH - 2.0f * kDragMargin * areaH) * pivot[1]);
    return true;
}

void CameraGUISlot::FitToBoard()
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    // Runs even when no fit is pending, with whatever duration is set at that moment.
    FitLocked();
}

void CameraGUISlot::FitLocked()
{
    // Returns with m_needsFit still set, so the request is not lost.
    if (!m_window)
        return;
    for (const DrawerEntry& entry : m_drawers) {
        if (!entry.fit)
            continue;
        Fit fit;
        if (!ComputeFit(*entry.drawer, fit))
            continue;
        // One set of limits serves the whole camera: with several fitted entries, the last one
        // that could be computed decides.
        m_dragLimits = fit.dragLimits;
        if (!m_zoomedIn) {
            const float x = fit.dragLimits[0] > fit.dragLimits[2] ? (fit.dragLimits[0] + fit.dragLimits[2]) * 0.5f : 0.0f;
            const float y = fit.dragLimits[1] > fit.dragLimits[3] ? (fit.dragLimits[1] + fit.dragLimits[3]) * 0.5f : 0.0f;
            MoveTo(m_drag, cml::vector2f(x, y), 0.0f);
        }
        const cml::vector2f drag = m_drag.GetValue();
        float duration = m_fitDuration;
        // Scale, offset and pivot get the same duration so that they arrive together. The drag is
        // added to the offset unscaled, as it is measured on screen.
        entry.drawer->SetViewScale(cml::vector2f(fit.scale, fit.scale), duration);
        entry.drawer->SetViewOffset(fit.offset + drag, duration);
        entry.drawer->SetViewPivot(fit.pivot, duration);

        const cml::vector2f direction = m_depthDirection.GetValue();
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
        const float shift = m_options->GetMaxShift().current;
        // A direction of length 0, or one that is infinite or not a number, gives no depth offset
        // instead of a division that would spoil the view.
        const cml::vector2f depth = length > 0.0f && std::isfinite(length)
                                        ? cml::vector2f(direction[0] / length * shift, direction[1] / length * shift)
                                        : cml::vector2f(0.0f, 0.0f);
        // Applied at once, because the turning already comes from m_depthDirection, which Update
        // moves step by step.
        float now = 0.0f;
        entry.drawer->SetDepthOffset(depth, now);
    }
    // Cleared even if an entry was skipped for lack of size. From now on fits glide over 1 until
    // something asks for a jump.
    m_needsFit = false;
    m_fitDuration = 1.0f;
}

void CameraGUISlot::FitIfNeeded()
{
    const std::lock_guard lock(m_lock);
    TakeWindowChange();
    if (m_needsFit)
        FitLocked();
}

void CameraGUISlot::DrawBoard()
{
    // The drawers are copied under the lock and drawn after it is released. The shared pointers
    // keep a drawer alive even if RemoveDrawer runs in the meantime.
    std::vector<std::shared_ptr<SteinDrawer>> drawn;
    {
        const std::lock_guard lock(m_lock);
        TakeWindowChange();
        if (m_needsFit)
            FitLocked();
        for (const DrawerEntry& entry : m_drawers) {
            if (entry.draw)
                drawn.push_back(entry.drawer);
        }
    }
    for (const std::shared_ptr<SteinDrawer>& drawer : drawn)
        drawer->Draw();
}

int CameraGUISlot::onDrawStep(Engine::GUIWindow*, const Engine::GUIDrawStep::Enumeration& step, bool&)
{
    if (step != Engine::GUIDrawStep::PRE_SUBWINDOWS)
        return 0;
    // Clearing the flag first means each request is served once, and a SetCaptureFile call during
    // the capture raises it again for a later draw step.
    if (m_capturePending.exchange(false, std::memory_order_acq_rel)) {
        std::wstring fileName;
        {
            const std::lock_guard lock(m_lock);
            fileName = m_captureFile;
        }
        Capture(fileName);
    }
    DrawBoard();
    return 0;
}

void CameraGUISlot::SetCaptureFile(const std::wstring& fileName)
{
    {
        const std::lock_guard lock(m_lock);
        m_captureFile = fileName;
    }
    // Raised after the name is stored, so a draw step that sees the flag also finds the name. The
    // redraw is needed because a resting view may not be drawn by itself.
    m_capturePending.store(true, std::memory_order_release);
    if (m_window)
        m_window->RequestRedraw();
}

// The board alone, drawn as on screen into a target of the window target's size and format;
// what the window drew before this step stays on screen and out of the image.
bool CameraGUISlot::Capture(const std::wstring& fileName)
{
    Engine::IRenderer* renderer = m_level.GetRenderer();
    if (renderer == nullptr) {
        LogCaptureFault(fileName, L"no renderer");
        return false;
    }
    std::shared_ptr<Engine::RenderToTexture> pass;
    Engine::RenderTargetManager* targets = nullptr;
    bool written = false;
    try {
        Engine::ISprite* sprite = renderer->GetSprite();
        targets = renderer->GetRenderTargetManager();
        const std::shared_ptr<Engine::RenderTarget> screen = renderer->GetWindowRenderTarget().lock();
        if (!screen) {
            LogCaptureFault(fileName, L"no window render target");
            return false;
        }
        const Engine::Texture2DInfo info = screen->GetTextureInfo();
        pass = targets->CreateRenderToTexture().lock();
        if (!pass || !pass->Create(true, info.actualFormat, cml::vector2i(info.width, info.height),
                                   Engine::TextureFormat::UNKNOWN)) {
            LogCaptureFault(fileName, L"the off-screen target could not be made");
        } else {
            // Sends the sprites collected so far to the window's target; otherwise they could end
            // up in the image. The flush before End does the same for the board's sprites and the
            // off-screen target.
            sprite->Flush();
            // Kept because drawing the board may change the sprite state, which the window's
            // further drawing relies on.
            const Engine::SpriteParam saved = sprite->GetSpriteParam();
            if (pass->Begin()) {
                Engine::ClearRequest clear;
                clear.clearColor = true;
                renderer->Clear(clear);
                DrawBoard();
                sprite->Flush();
                pass->End();
            }
            sprite->SetSpriteParam(saved);
            const std::shared_ptr<Engine::Texture2D> image = pass->GetTextureAt(0).lock();
            written = Engine::WriteImageFile(image.get(), FormatOf(fileName), fileName, false,
                                             L"Mahjongg::CameraGUISlot::SetCaptureFile", Engine::ImageLibrary::Instance(),
                                             Engine::FileSystems::Instance()) == Engine::ScreenshotResult::Saved;
        }
    } catch (const Engine::error& failure) {
        LogCaptureFault(fileName, failure.message);
    }
    // Placed after the catch so that the target is also released when an engine error interrupted
    // the capture.
    if (pass && targets != nullptr)
        targets->RemoveRenderToTexture(pass);
    return written;
}

bool CameraGUISlot::IsGliding() const
{
    const std::lock_guard lock(m_lock);
    // Covers only the camera's own three values; a glide that the drawers make after a fit is not
    // included.
    return m_zoom.running || m_drag.running || m_depthDirection.running;
}

bool CameraGUISlot::NeedsFit() const
{
    const std::lock_guard lock(m_lock);
    // Includes a window change that no locked operation has taken yet; GetFitDuration likewise
    // already reports 0 for it.
    return m_needsFit || m_windowChanged.load(std::memory_order_acquire);
}

float CameraGUISlot::GetFitDuration() const
{
    const std::lock_guard lock(m_lock);
    return m_windowChanged.load(std::memory_order_acquire) ? 0.0f : m_fitDuration;
}

bool CameraGUISlot::IsZoomedIn() const
{
    const std::lock_guard lock(m_lock);
    return m_zoomedIn;
}

cml::vector4f CameraGUISlot::GetDragLimits() const
{
    const std::lock_guard lock(m_lock);
    return m_dragLimits;
}

std::vector<CameraGUISlot::DrawerEntry> CameraGUISlot::GetDrawers() const
{
    const std::lock_guard lock(m_lock);
    // A copy: changing its flags does not alter the camera's entries, but the drawers themselves
    // are shared.
    return m_drawers;
}

float CameraGUISlot::GetZoom() const
{
    const std::lock_guard lock(m_lock);
    return m_zoom.GetValue();
}

} // namespace Mahjongg
