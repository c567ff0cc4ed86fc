#pragma once

#include <memory>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/SigSlot.h"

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
// so the fit runs without a real window. Update path only.
class CameraGUISlot : public SigSlot::has_slots {
public:
    using Animated1 = Engine::LinearInterpolation<float, float>;
    using Animated2 = Engine::LinearInterpolation<cml::vector2f, float>;

    struct DrawerEntry {
        std::shared_ptr<SteinDrawer> drawer;
        bool fit = true;
        bool draw = true;
    };

    // Follows the level's moves. The window may be none: then nothing is fitted.
    CameraGUISlot(BaseLevel& level, std::shared_ptr<SteinDrawerWindow> window,
                  std::shared_ptr<MahjonggPropertys> options);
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
    float GetZoom() const { return m_zoom.GetValue(); }

    // Fits every drawer entry with its fit flag set into the area of the board window; see
    // the .cpp. Nothing without a window. A board or area of size 0 keeps the previous view.
    void FitToBoard();
    // FitToBoard when a fit is asked for.
    void FitIfNeeded();

    // The next fit is immediate.
    int onWindowChanged();
    // The next fit glides, unless the fit duration base is 0.
    int onMoveDone();

    bool NeedsFit() const { return m_needsFit; }
    float GetFitDuration() const { return m_fitDuration; }
    bool IsZoomedIn() const { return m_zoomedIn; }
    // Minimum x, minimum y, maximum x, maximum y of the drag.
    const cml::vector4f& GetDragLimits() const { return m_dragLimits; }
    const std::vector<DrawerEntry>& GetDrawers() const { return m_drawers; }

    void SetFitDurationBase(float base) { m_fitDurationBase = base; }
    void SetZoomAllowed(bool allowed) { m_zoomAllowed = allowed; }
    void SetDragAllowed(bool allowed) { m_dragAllowed = allowed; }
    void SetDepthDirectionAllowed(bool allowed) { m_depthDirectionAllowed = allowed; }
    // Which limits come from the game options instead of the camera's own values.
    void SetScaleLimitsFromOptions(bool minScale, bool maxScale, bool maxTotalScale);
    void SetOwnScales(float minScale, float maxScale, float maxTotalScale);
    void SetExtraBorderFromOptions(bool fromOptions) { m_extraBorderFromOptions = fromOptions; }
    // The pivot point (relative to the window) and whether it is mapped through the window's
    // quad instead of placed inside the area.
    void SetPivot(const cml::vector2f& pivot, bool throughWindow);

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
};

} // namespace Mahjongg
