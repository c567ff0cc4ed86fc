#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIOptions.h"

namespace Engine {
class GUIWindow;
}

namespace Mahjongg {

class BaseLevel;
class MahjonggPropertys;
class SteinDrawer;
class SteinDrawerWindow;

// Places the board in the board window: fits the tiles into the window's area with the
// player's zoom and drag and hands the view scale, offset, pivot and depth offset to its tile
// drawers. It follows moves (the view glides to the smaller board), window changes (the next
// fit is immediate) and the player's zoom and drag.
//
// The board window is reached through the drawer's window seam (its relative-to-screen mapping),
// so the fit runs without a real window. With the GUI window itself the camera draws its drawers
// at the window's PRE_SUBWINDOWS draw step and fits at once after the window's quad changed.
//
// Threads: the level sets and advances the camera on the update path, the draw step fits and
// draws on the render path. The camera's state is guarded by its own lock, taken before a
// drawer's; a change of the window's quad only raises a flag that the next fit reads.
class CameraGUISlot : public SigSlot::has_slots {
public:
    using Animated1 = Engine::LinearInterpolation<float, float>;
    using Animated2 = Engine::LinearInterpolation<cml::vector2f, float>;

    struct DrawerEntry {
        std::shared_ptr<SteinDrawer> drawer;
        bool fit = true;
        bool draw = true;
    };

    // Follows the level's moves. The window may be none: then nothing is fitted. The GUI window,
    // when given, is the board window whose draw step draws the board and whose quad changes
    // make the next fit immediate.
    CameraGUISlot(BaseLevel& level, std::shared_ptr<SteinDrawerWindow> window,
                  std::shared_ptr<MahjonggPropertys> options, std::shared_ptr<Engine::GUIWindow> boardWindow = nullptr);
    ~CameraGUISlot() override;
    CameraGUISlot(const CameraGUISlot&) = delete;
    CameraGUISlot& operator=(const CameraGUISlot&) = delete;

    // Appends an entry and gives the drawer the board window.
    void AddDrawer(bool& fit, bool& draw, const std::shared_ptr<SteinDrawer>& drawer);
    // Removes every entry of the drawer.
    void RemoveDrawer(const std::shared_ptr<SteinDrawer>& drawer);

    // Advances zoom, drag and depth direction; a value that moved asks for a fit, gliding
    // (at least 1 s) when both the fit duration and that value's transition have a length.
    void Update(float elapsed);
    // A duration of 0, or a negative one while the value is not moving, applies the target at
    // once (and fits at once); otherwise the value moves there over the duration.
    // The zoom is clamped to the smallest and largest window scale; nothing while zooming is
    // not allowed.
    void SetZoom(float zoom, float duration);
    // When dragging is allowed or the view is zoomed in; clamped to the drag limits unless
    // zoomed in.
    void SetDrag(const cml::vector2f& offset, float duration);
    // The target (true) or the present value (false).
    cml::vector2f GetDrag(bool& target) const;
    void SetDepthDirection(const cml::vector2f& direction, float duration);
    cml::vector2f GetDepthDirection(bool& target) const;
    // The point the view looks toward is the depth direction's target; the view turns there over
    // the duration.
    cml::vector2f GetViewTarget() const
    {
        bool target = true;
        return GetDepthDirection(target);
    }
    void SetViewTarget(const cml::vector2f& point, float duration) { SetDepthDirection(point, duration); }
    float GetZoom() const;

    // Fits every drawer entry with its fit flag set into the area of the board window; see
    // the .cpp. Nothing without a window. A board or area of size 0 keeps the previous view.
    void FitToBoard();
    // FitToBoard when a fit is asked for.
    void FitIfNeeded();
    // Fits when asked for, then draws every drawer entry with its draw flag set, in entry
    // order. Render path.
    void DrawBoard();
    // At PRE_SUBWINDOWS: the capture asked for, if any, then the board.
    int onDrawStep(Engine::GUIWindow* window, const Engine::GUIDrawStep::Enumeration& step, bool& handled);

    // The next fit is immediate. Any thread: it only raises a flag.
    int onWindowChanged();
    int onQuadChanged(Engine::GUIWindow* window);
    int onUpdateRequest(Engine::GUIWindow* window);
    // The next fit glides, unless the fit duration base is 0.
    int onMoveDone();

    // At the next draw step the board is also drawn into an off-screen target of the window's
    // size and format, which is written as an image file under exactly that name (a ".bmp",
    // ".jpg" or ".dds" ending asks for that format, anything else for PNG; the image library
    // writes no DDS, which is logged) through the first writable file system. One capture per call; a later call before the draw step replaces the name.
    void SetCaptureFile(const std::wstring& fileName);
    bool IsCapturePending() const { return m_capturePending.load(std::memory_order_acquire); }

    bool NeedsFit() const;
    // A zoom, drag or view glide is under way.
    bool IsGliding() const;
    float GetFitDuration() const;
    bool IsZoomedIn() const;
    // Minimum x, minimum y, maximum x, maximum y of the drag.
    cml::vector4f GetDragLimits() const;
    std::vector<DrawerEntry> GetDrawers() const;

    void SetFitDurationBase(float base)
    {
        const std::lock_guard lock(m_lock);
        m_fitDurationBase = base;
    }
    void SetZoomAllowed(bool allowed)
    {
        const std::lock_guard lock(m_lock);
        m_zoomAllowed = allowed;
    }
    void SetDragAllowed(bool allowed)
    {
        const std::lock_guard lock(m_lock);
        m_dragAllowed = allowed;
    }
    void SetDepthDirectionAllowed(bool allowed)
    {
        const std::lock_guard lock(m_lock);
        m_depthDirectionAllowed = allowed;
    }
    // Which limits come from the game options instead of the camera's own values.
    void SetScaleLimitsFromOptions(bool minScale, bool maxScale, bool maxTotalScale);
    void SetOwnScales(float minScale, float maxScale, float maxTotalScale);
    void SetExtraBorderFromOptions(bool fromOptions)
    {
        const std::lock_guard lock(m_lock);
        m_extraBorderFromOptions = fromOptions;
    }
    // The pivot point (relative to the window) and whether it is mapped through the window's
    // quad instead of placed inside the area; through the pivot window's when one is given
    // (the board window, for a camera of a smaller window inside it).
    void SetPivot(const cml::vector2f& pivot, bool throughWindow,
                  std::shared_ptr<SteinDrawerWindow> pivotWindow = nullptr);

    float GetMinScale() const;
    float GetMaxScale() const;
    float GetMaxTotalScale() const;

private:
    // What one entry's fit gives; false when the board or the area has no size.
    struct Fit {
        float scale = 0.0f;
        cml::vector2f offset;
        cml::vector2f pivot;
        cml::vector4f dragLimits;
    };
    bool ComputeFit(SteinDrawer& drawer, Fit& fit);
    void FollowChange(float transition);
    // Under the lock.
    void FitLocked();
    void TakeWindowChange();
    // Draws the board into an off-screen target and writes it; false (logged) when it could not.
    bool Capture(const std::wstring& fileName);

    float m_fitDurationBase = 1.0f;
    bool m_zoomAllowed = true;
    bool m_dragAllowed = true;
    bool m_depthDirectionAllowed = true;
    bool m_maxTotalFromOptions = false;
    bool m_minScaleFromOptions = true;
    bool m_maxScaleFromOptions = false;
    bool m_extraBorderFromOptions = true;
    float m_ownMinScale = 0.5f;
    float m_ownMaxScale = 1.0f;
    float m_ownMaxTotalScale = 1.0f;
    bool m_pivotThroughWindow = false;
    std::shared_ptr<SteinDrawerWindow> m_pivotWindow;
    bool m_ownPivotGiven = false;
    cml::vector2f m_ownPivot{0.5f, 0.5f};
    std::shared_ptr<MahjonggPropertys> m_options;
    bool m_needsFit = true;
    float m_fitDuration = 0.0f;
    cml::vector4f m_dragLimits{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_zoomedIn = false;
    Animated2 m_depthDirection;
    Animated1 m_zoom;
    Animated2 m_drag;
    // The transition lengths the values were last set with.
    float m_depthDuration = 0.0f;
    float m_zoomDuration = 0.0f;
    float m_dragDuration = 0.0f;
    std::shared_ptr<SteinDrawerWindow> m_window;
    BaseLevel& m_level;
    std::vector<DrawerEntry> m_drawers;
    std::wstring m_captureFile;
    std::atomic<bool> m_capturePending{false};
    // The window's quad changed since the last fit.
    std::atomic<bool> m_windowChanged{false};
    // Recursive: the public getters are also used inside the locked operations.
    mutable std::recursive_mutex m_lock;
};

} // namespace Mahjongg
