#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

class GUISlider;

// A scrolling panel: a content window (a named sub-window) holds entry windows that together may
// be larger than it; the panel moves the entries so that a scroll position (x and y, each 0 to 1)
// is shown. It drives any number of horizontal and vertical sliders from that position and is
// driven by them, scrolls with the direction actions, with a left-button drag over the content
// and when an entry is dragged, brings a window into view, and blends the content and the
// sliders to goals that depend on which directions can scroll.
//
// The busy count keeps the panel's own slider updates and entry moves from scrolling again
// within one thread; it is no lock.
class GUIPanel : public GUIWindow, public SigSlot::has_slots {
public:
    static constexpr std::uint32_t kPriority = 0x7FFFFFFFu;
    // Goals by which directions scroll: none, horizontal, vertical, both.
    static constexpr std::array<const wchar_t*, 4> kGoalKeys{L"ANIM_GOAL_NO_SCROLL", L"ANIM_GOAL_HOR_SCROLL",
                                                             L"ANIM_GOAL_VER_SCROLL", L"ANIM_GOAL_ALL_SCROLL"};
    using Goals = std::array<std::wstring, 4>;
    // (a, b): a step of a / (n - b) of a slider's maximum for n entries.
    using StepPair = cml::vector2f;

    explicit GUIPanel(GUISystem* system = nullptr);
    ~GUIPanel() override;

    std::unique_ptr<Object> Clone() const override;
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;
    // Takes the source as template and its settings, connects the sliders and entries it now
    // has and shows the copied position.
    void CopyFrom(const GUIPanel& source, bool withSubWindows);

    using GUIWindow::Load;
    // "PREFAB", the window, then "PANEL_PARAMS"; connections and sliders anew.
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;

    // Shows the position: 0 puts the left (top) edge of the entries at the content's left (top)
    // edge, 1 their right (bottom) edge at its right (bottom) edge.
    void ScrollTo(float x, float y);
    // Sets the sliders and the scroll goals from the current layout.
    void UpdateSliders();
    // Scrolls the least that brings the window (inside the content) into view; bottom and right
    // first, so a window larger than the content is aligned at its bottom and right.
    void ScrollToWindow(const std::shared_ptr<GUIWindow>& window);
    // The window named first in the horizontal or vertical slider names, when it is a slider.
    std::shared_ptr<GUISlider> GetSlider(bool horizontal) const;
    // Each entry's update-request and moved signals to the panel, each connection made once.
    void ConnectContentWindows();

    // Into the content window as a new entry when there is one, else onto the panel.
    bool AddSubWindow(const Ptr& child) override;
    bool RemoveSubWindow(const Ptr& child) override;
    // The entries go; without keepOwnParts the content window, the sliders and all else too.
    void RemoveAllSubWindows(bool keepOwnParts = false) override;

    // Drag scrolling with the left button over the content.
    void onCursorMove(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed) override;
    // Ends a drag: the position snaps to the sliders' granularity again.
    bool onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action, GUICursorEventProcessed& processed,
                      bool releasedOver) override;

    int onHorizontalSlider(GUISlider& slider, float value);
    int onVerticalSlider(GUISlider& slider, float value);
    int onContentCursorStart(GUIWindow* content, Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed);
    int onContentCursorHold(GUIWindow* content, Cursor& cursor, const CursorAction::Enumeration& action,
                            GUICursorEventProcessed& processed);
    int onMovingSubW(GUIWindow* entry, const cml::vector2f& movement);
    int onContentUpdate(GUIWindow* entry);

    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    const std::vector<std::wstring>& GetHorizontalSliderNames() const { return m_horizontalNames; }
    const std::vector<std::wstring>& GetVerticalSliderNames() const { return m_verticalNames; }
    const std::wstring& GetContentName() const { return m_contentName; }
    bool IsAutoScroll() const { return m_autoScroll; }
    bool IsScrollHorizontal() const { return m_scrollHorizontal; }
    bool IsScrollVertical() const { return m_scrollVertical; }
    bool IsScrollOnPanel() const { return m_scrollOnPanel; }
    const Goals& GetContentGoals() const { return m_contentGoals; }
    const Goals& GetHorizontalGoals() const { return m_horizontalGoals; }
    const Goals& GetVerticalGoals() const { return m_verticalGoals; }
    const StepPair& GetHorizontalGranularity() const { return m_horizontalGranularity; }
    const StepPair& GetVerticalGranularity() const { return m_verticalGranularity; }
    const StepPair& GetHorizontalPlusMinus() const { return m_horizontalPlusMinus; }
    const StepPair& GetVerticalPlusMinus() const { return m_verticalPlusMinus; }
    bool IsDragging() const { return m_dragging; }
    bool IsDragMoved() const { return m_dragMoved; }
    // Whether the last applied goals had horizontal and vertical scrolling.
    bool GetLastHorizontal() const { return m_lastHorizontal; }
    bool GetLastVertical() const { return m_lastVertical; }

private:
    GUIPanel(const GUIPanel& source, bool withSubWindows);

    // The bounding rectangle of the entries' quads computed from their shapes in the content's
    // quad; empty without entries.
    struct Extent {
        RECTANGLE<float> box{0.0f, 0.0f, 0.0f, 0.0f};
        bool empty = true;
        float Width() const { return box.R - box.L; }
        float Height() const { return box.B - box.T; }
    };
    // What the layout says: the content's size and centre, the entries' extent, the visible
    // fractions and whether each direction scrolls.
    struct Layout {
        float width = 0.0f;
        float height = 0.0f;
        cml::vector2f centre{0.0f, 0.0f};
        Extent extent;
        float fractionX = 1.0f;
        float fractionY = 1.0f;
        bool scrollsX = false;
        bool scrollsY = false;
    };

    Ptr ContentWindow() const;
    std::vector<Ptr> Entries() const;
    static Extent ExtentOf(const GUIWindow& content, const std::vector<Ptr>& entries);
    Layout Measure(const GUIWindow& content, const std::vector<Ptr>& entries) const;
    // Moves every entry by the shift within the content's quad, flagging each changed.
    void MoveEntries(GUIWindow& content, const std::vector<Ptr>& entries, const cml::vector2f& shift);
    // The first name of the list whose window is a slider.
    std::shared_ptr<GUISlider> FirstSlider(bool horizontal) const;
    std::shared_ptr<GUISlider> FindSlider(const std::wstring& name) const;
    void ConnectSliders();
    void ConnectContent();
    void ConnectEntry(GUIWindow& entry);
    void DisconnectEntry(GUIWindow& entry);
    void ReadSliderBlock(const XML::Node& block, std::vector<std::wstring>& names, Goals& goals,
                         StepPair& granularity, StepPair& plusMinus);
    // The scroll position a movement in screen units gives; 0 for a direction that does not
    // scroll.
    cml::vector2f RelativeMovement(const Layout& layout, const cml::vector2f& movement) const;
    int ContentAction(Cursor& cursor, const CursorAction::Enumeration& action, GUICursorEventProcessed& processed,
                      bool hold);

    std::vector<std::wstring> m_horizontalNames;
    std::vector<std::wstring> m_verticalNames;
    std::wstring m_contentName;
    std::int32_t m_busy = 0;
    bool m_autoScroll = true;
    bool m_scrollHorizontal = true;
    bool m_scrollVertical = true;
    Goals m_contentGoals;
    Goals m_horizontalGoals;
    Goals m_verticalGoals;
    StepPair m_horizontalGranularity{0.0f, 0.0f};
    StepPair m_verticalGranularity{0.0f, 0.0f};
    StepPair m_horizontalPlusMinus{3.4028235e38f, 3.4028235e38f};
    StepPair m_verticalPlusMinus{3.4028235e38f, 3.4028235e38f};
    bool m_goalsPending = true;
    bool m_lastHorizontal = false;
    bool m_lastVertical = false;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    bool m_scrollOnPanel = true;
    bool m_dragging = false;
    bool m_dragMoved = false;
    // While the window part is loaded or copied, sub-windows are the panel's own.
    bool m_building = false;
};

} // namespace Engine
