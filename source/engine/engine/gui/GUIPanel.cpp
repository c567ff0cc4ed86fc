/*
 * Scrolls the sub windows of a named content window by moving those entries themselves, while the
 * content stays where it is. The position is a pair of fractions, 0 for the start and 1 for the
 * end of each axis. ScrollTo measures the entries against the content, shifts them and lets
 * UpdateSliders pass the result on to the sliders and blend the goals for the scroll bars in use.
 * Slider signals, cursor actions, drags on the panel and entries that move or update lead back to
 * ScrollTo. Two members guard this loop: m_busy stops signals raised by the panel's own work, and
 * m_building keeps children on the panel itself during loading and copying.
 */
#include "engine/engine/gui/GUIPanel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/internal/GUIFlagScope.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/input/Cursor.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

constexpr const wchar_t* kLoad = L"Engine::GUIPanel::Load";

// Counts the panel busy while it lives.
class BusyScope {
public:
    // A count instead of a flag lets scopes nest: the panel is free again only when the outermost
    // one ends.
    explicit BusyScope(std::int32_t& busy)
        : m_busy(busy)
    {
        ++busy;
    }
    ~BusyScope() { --m_busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::int32_t& m_busy;
};

// Limits ContentAction to the four directions; other actions leave it without being marked as
// processed.
bool IsDirection(CursorAction::Enumeration action)
{
    return action == CursorAction::ACTIONUP || action == CursorAction::ACTIONDOWN ||
           action == CursorAction::ACTIONLEFT || action == CursorAction::ACTIONRIGHT;
}

void Blend(GUIWindow& window, const std::wstring& goal)
{
    AnimGoalRequest request(goal, 1.0f, 0.0f, DelayDelType::DEL_ALL, false);
    window.BlendToAnimGoal(request);
}

// a / (n - b) when the condition holds, else -1.
float StepOf(const GUIPanel::StepPair& pair, float count, bool use)
{
    // With the pair {1, 3} and 8 entries the step is 1 / (8 - 3) = 0.2 of the slider's range. The
    // callers' conditions include count > pair[1], so the divisor is positive whenever it is used.
    return use ? pair[0] / (count - pair[1]) : -1.0f;
}

// The first point replaces the box, because a fresh rectangle would otherwise count as a point of
// its own. T takes the smaller y and B the larger: (10, 20) and (40, 5) give L 10, R 40, T 5, B
// 20.
void Include(RECTANGLE<float>& box, bool& empty, const cml::vector2f& point)
{
    if (empty) {
        box = RECTANGLE<float>(point[0], point[1], point[0], point[1]);
        empty = false;
        return;
    }
    box.L = std::min(box.L, point[0]);
    box.R = std::max(box.R, point[0]);
    box.T = std::min(box.T, point[1]);
    box.B = std::max(box.B, point[1]);
}

} // namespace

GUIPanel::GUIPanel(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::PANEL);
}

// The slot base starts fresh, so the source's connections are not taken over. CopyFrom connects
// sliders and entries but not the content's cursor signals, hence the extra ConnectContent at the
// end.
GUIPanel::GUIPanel(const GUIPanel& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
    , SigSlot::has_slots()
{
    SetType(GUIWindowType::PANEL);
    CopyFrom(source, withSubWindows);
    ConnectContent();
}

// Disconnects in the destructor body, while the members still exist, so that no signal can reach a
// slot once they are being torn down.
GUIPanel::~GUIPanel() { disconnect_all(); }

std::unique_ptr<Object> GUIPanel::Clone() const { return std::unique_ptr<Object>(new GUIPanel(*this, false)); }

std::unique_ptr<GUIWindow> GUIPanel::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUIPanel(*this, true));
}

// Sub windows come first, then the names that refer to them, then the connections, which find the
// windows by those names. The final ScrollTo needs all of it.
void GUIPanel::CopyFrom(const GUIPanel& source, bool withSubWindows)
{
    if (&source == this)
        return;
    {
        // While this is set, AddSubWindow puts children on the panel itself. Without it, copied
        // children could end up inside the content as soon as that is found.
        const GUIFlagScope building(m_building);
        applyVlg(source, withSubWindows);
    }
    m_horizontalNames = source.m_horizontalNames;
    m_verticalNames = source.m_verticalNames;
    m_contentName = source.m_contentName;
    m_scrollX = source.m_scrollX;
    m_scrollY = source.m_scrollY;
    m_scrollOnPanel = source.m_scrollOnPanel;
    m_autoScroll = source.m_autoScroll;
    m_scrollHorizontal = source.m_scrollHorizontal;
    m_scrollVertical = source.m_scrollVertical;
    // With the last state copied too, UpdateSliders sees no change and blends no goals, unless
    // m_goalsPending is set on this panel; that flag is not copied.
    m_lastHorizontal = source.m_lastHorizontal;
    m_lastVertical = source.m_lastVertical;
    m_horizontalGranularity = source.m_horizontalGranularity;
    m_verticalGranularity = source.m_verticalGranularity;
    m_horizontalPlusMinus = source.m_horizontalPlusMinus;
    m_verticalPlusMinus = source.m_verticalPlusMinus;
    m_contentGoals = source.m_contentGoals;
    m_horizontalGoals = source.m_horizontalGoals;
    m_verticalGoals = source.m_verticalGoals;
    ConnectSliders();
    ConnectContentWindows();
    ScrollTo(m_scrollX, m_scrollY);
}

void GUIPanel::ReadSliderBlock(const XML::Node& block, std::vector<std::wstring>& names, Goals& goals,
                               StepPair& granularity, StepPair& plusMinus)
{
    // The order of kGoalKeys fixes the meaning of each slot: UpdateSliders picks the goal by its
    // index.
    for (std::size_t i = 0; i < kGoalKeys.size(); ++i)
        block.GetAttribute(goals[i], kGoalKeys[i]);
    // The combined key fills both pairs and has to be read first, so that the two specific keys
    // can override it. Combined {1, 3} with SET_PLUS_MINUS {2, 3} leaves the granularity at {1, 3}
    // and plus/minus at {2, 3}.
    if (block.ReadVector2(L"SET_PLUS_MINUS_GRANULARITY", granularity))
        plusMinus = granularity;
    block.ReadVector2(L"SET_GRANULARITY", granularity);
    block.ReadVector2(L"SET_PLUS_MINUS", plusMinus);
    block.ForEachProperty(names);
}

// Applies the prefab first and the node on top of it, so the node's own settings win. The panel
// parameters are read after the sub windows, since they name sliders and content that must exist
// before they can be connected.
void GUIPanel::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        // A pattern that is itself a panel also passes on its scroll settings, names and goals;
        // any other window gives only what applyVlg covers.
        if (const auto* panel = dynamic_cast<const GUIPanel*>(pattern.get()))
            CopyFrom(*panel, true);
        else
            applyVlg(*pattern, true);
    }
    {
        const GUIFlagScope building(m_building);
        // Called with skipPrefab set, because the prefab has already been applied above.
        GUIWindow::Load(node, true, nullptr);
    }

    if (const XML::Node* params = node.GetChild(L"PANEL_PARAMS")) {
        params->GetAttribute(m_autoScroll, L"AUTO_SCROLL");
        params->GetAttribute(m_scrollVertical, L"SCROLL_VERTICAL");
        params->GetAttribute(m_scrollHorizontal, L"SCROLL_HORIZONTAL");
        params->GetAttribute(m_scrollOnPanel, L"SCROLL_ON_PANEL");
        if (const XML::Node* block = params->GetChild(L"SLIDERS_HORIZONTAL"))
            ReadSliderBlock(*block, m_horizontalNames, m_horizontalGoals, m_horizontalGranularity,
                            m_horizontalPlusMinus);
        if (const XML::Node* block = params->GetChild(L"SLIDERS_VERTICAL"))
            ReadSliderBlock(*block, m_verticalNames, m_verticalGoals, m_verticalGranularity, m_verticalPlusMinus);
        if (const XML::Node* panel = params->GetChild(L"PANEL")) {
            for (std::size_t i = 0; i < kGoalKeys.size(); ++i)
                panel->GetAttribute(m_contentGoals[i], kGoalKeys[i]);
            // The attribute gives the name first; if the block lists properties, the last one
            // replaces it.
            panel->GetAttribute(m_contentName, L"PANEL");
            std::vector<std::wstring> names;
            panel->ForEachProperty(names);
            if (!names.empty())
                m_contentName = names.back();
        }
        ConnectSliders();
    }
    ConnectContent();
    ConnectContentWindows();
    // Entries stay where the file placed them: only the sliders and goals are brought in line with
    // that position.
    UpdateSliders();
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

// Looked up by name on each call and never cached, so a replaced content window is picked up at
// once. Callers have to cope with null, be it from an empty name or a window that is not found.
GUIWindow::Ptr GUIPanel::ContentWindow() const
{
    return m_contentName.empty() ? nullptr : FindSubWindow(m_contentName);
}

// Returned by value: the caller's list and its shared pointers stay valid even if the content's
// own list changes during a loop.
std::vector<GUIWindow::Ptr> GUIPanel::Entries() const
{
    const Ptr content = ContentWindow();
    return content ? content->GetSubWindows() : std::vector<Ptr>();
}

// Builds the bounding box over all four corners of each entry, since a quad need not be aligned to
// the axes. Without entries the extent stays marked empty.
GUIPanel::Extent GUIPanel::ExtentOf(const GUIWindow& content, const std::vector<Ptr>& entries)
{
    Extent extent;
    // Every entry is placed in the content's quad: worked out once, not once per entry up the
    // whole chain of parents (an add measures every entry).
    std::optional<QUAD<float>> contentQuad;
    for (const Ptr& entry : entries) {
        QUAD<float> quad;
        if (entry->GetParent() == &content) {
            if (!contentQuad)
                contentQuad = CalcQuad(content, false);
            entry->GetActualState().Shape().ComputeQuad(quad, *contentQuad);
        } else {
            // An entry whose parent is not this content cannot use the shared quad, so its own
            // chain is calculated.
            quad = CalcQuad(*entry, false);
        }
        for (const cml::vector2f& corner : {quad.c0, quad.c1, quad.c2, quad.c3})
            Include(extent.box, extent.empty, corner);
    }
    return extent;
}

GUIPanel::Layout GUIPanel::Measure(const GUIWindow& content, const std::vector<Ptr>& entries) const
{
    Layout layout;
    const QUAD<float>& quad = content.GetQuad();
    // Opposite edges may differ in a distorted quad, so their mean counts: 200 and 210 give a
    // width of 205.
    layout.width = (quad.GetEdgeLength(0) + quad.GetEdgeLength(2)) * 0.5f;
    layout.height = (quad.GetEdgeLength(1) + quad.GetEdgeLength(3)) * 0.5f;
    layout.centre = quad.GetRelPoint(cml::vector2f(0.5f, 0.5f));
    layout.extent = ExtentOf(content, entries);
    const float ew = layout.extent.Width();
    const float eh = layout.extent.Height();
    // The visible share of the entries: a content 200 wide over an extent of 800 gives 0.25. An
    // extent of 200.5 gives a fraction just under 1 but differs by only 0.5, so that axis does not
    // scroll.
    layout.fractionX = layout.width / ew;
    layout.fractionY = layout.height / eh;
    // Within a unit of the content's size counts as fitting.
    layout.scrollsX = !entries.empty() && layout.fractionX <= 1.0f && std::fabs(layout.width - ew) > 1.0f;
    layout.scrollsY = !entries.empty() && layout.fractionY <= 1.0f && std::fabs(layout.height - eh) > 1.0f;
    return layout;
}

// Both callers hold a BusyScope, so signals the entries send because of this move return early in
// onMovingSubW and onContentUpdate.
void GUIPanel::MoveEntries(GUIWindow& content, const std::vector<Ptr>& entries, const cml::vector2f& shift)
{
    // Shifts of at most 0.01 on both axes are dropped, as is any shift with an infinite or NaN
    // part, which would ruin the shapes for good.
    if (!(std::fabs(shift[0]) > 0.01f || std::fabs(shift[1]) > 0.01f) || !std::isfinite(shift[0]) ||
        !std::isfinite(shift[1]))
        return;
    // Refreshed before the quad is read, as the move is worked out relative to it. The copy then
    // stays the same for all entries.
    content.UpdateCachedValues();
    const QUAD<float> parent = content.GetQuad();
    for (const Ptr& entry : entries) {
        entry->GetActualState().Shape().Move(parent, shift);
        entry->SetDirty(true, true, true, true);
    }
}

// Shifts the entries so that the point belonging to the fractions lies at the content's centre. A
// call made while the panel is busy is dropped whole: the fractions are not stored either.
void GUIPanel::ScrollTo(float x, float y)
{
    const Ptr content = ContentWindow();
    if (m_busy != 0 || !content)
        return;
    {
        const BusyScope busy(m_busy);
        m_scrollX = x;
        m_scrollY = y;
        const std::vector<Ptr> entries = Entries();
        const Layout layout = Measure(*content, entries);
        const RECTANGLE<float>& box = layout.extent.box;
        // For a box from 100 to 900, a width of 200 and x = 0.5, the target is (100 + 100) + 0.5 *
        // 600 = 500. With the content's centre at 300 the entries shift by -200. At x = 0 the left
        // edges meet, at x = 1 the right ones.
        const float targetX = (box.L + layout.width / 2.0f) + x * (layout.extent.Width() - layout.width);
        const float targetY = (box.T + layout.height / 2.0f) + y * (layout.extent.Height() - layout.height);
        MoveEntries(*content, entries, cml::vector2f(layout.centre[0] - targetX, layout.centre[1] - targetY));
    }
    // Measures afresh, since the entries have just moved.
    UpdateSliders();
}

void GUIPanel::UpdateSliders()
{
    // Setting slider values below can signal back into the slider handlers; their ScrollTo then
    // returns at once instead of moving entries again.
    const BusyScope busy(m_busy);
    const Ptr content = ContentWindow();
    if (!content)
        return;
    const std::vector<Ptr> entries = Entries();
    const Layout layout = Measure(*content, entries);
    const RECTANGLE<float>& box = layout.extent.box;
    // The inverse of the target formula in ScrollTo. A box from -100 to 700, size 200 and centre
    // 300 give 300 / 600 = 0.5. A zero divisor is replaced by 1 to avoid dividing by it.
    const auto position = [](float centre, float low, float high, float size) {
        const float divisor = (high - size / 2.0f) - (low + size / 2.0f);
        return (centre - (low + size / 2.0f)) / (divisor == 0.0f ? 1.0f : divisor);
    };
    // An axis that does not scroll shows a full-size slider resting in the middle.
    const float fractionX = layout.scrollsX ? layout.fractionX : 1.0f;
    const float fractionY = layout.scrollsY ? layout.fractionY : 1.0f;
    const float positionX = layout.scrollsX ? position(layout.centre[0], box.L, box.R, layout.width) : 0.5f;
    const float positionY = layout.scrollsY ? position(layout.centre[1], box.T, box.B, layout.height) : 0.5f;

    const auto count = static_cast<float>(entries.size());
    struct Direction {
        const std::vector<std::wstring>& names;
        float granularity;
        float plusMinus;
        float fraction;
        float position;
    };
    // During a drag the granularity becomes -1, so the sliders follow smoothly; plus/minus is not
    // affected by dragging.
    const Direction directions[] = {
        {m_horizontalNames, StepOf(m_horizontalGranularity, count, m_horizontalGranularity[1] < count && !m_dragging),
         StepOf(m_horizontalPlusMinus, count, count > m_horizontalPlusMinus[1]), fractionX, positionX},
        {m_verticalNames, StepOf(m_verticalGranularity, count, m_verticalGranularity[1] < count && !m_dragging),
         StepOf(m_verticalPlusMinus, count, count > m_verticalPlusMinus[1]), fractionY, positionY},
    };
    for (const Direction& direction : directions) {
        for (const std::wstring& name : direction.names) {
            const std::shared_ptr<GUISlider> slider = FindSlider(name);
            if (!slider)
                continue;
            const float maximum = slider->GetMaxValue();
            // With a positive maximum, the -1 from StepOf fails this test and the slider keeps its
            // own plus/minus step.
            if (direction.plusMinus * maximum >= 0.0f)
                slider->SetPlusMinusChange(direction.plusMinus * maximum);
            const float granularity = direction.granularity * maximum;
            // Only a real change gets here. Setting the same value again puts it through the new
            // granularity.
            if (granularity != slider->GetGranularity()) {
                slider->SetGranularity(granularity);
                slider->SetValue(slider->GetValue());
            }
            slider->SetSliderSize(direction.fraction);
            slider->SetValue(direction.position * maximum);
        }
    }

    // With auto scroll, a direction counts as active only if it is allowed and the entries
    // overflow; without it, the two settings alone decide.
    bool horizontal = layout.scrollsX && m_scrollHorizontal;
    bool vertical = layout.scrollsY && m_scrollVertical;
    if (!m_autoScroll) {
        horizontal = m_scrollHorizontal;
        vertical = m_scrollVertical;
    }
    // Goals are blended only when the state changes, or once while they are pending. Otherwise
    // every scroll step would start them again.
    if (!m_goalsPending && horizontal == m_lastHorizontal && vertical == m_lastVertical)
        return;
    m_lastHorizontal = horizontal;
    m_lastVertical = vertical;
    m_goalsPending = false;
    // 0 stands for no direction, 1 for horizontal, 2 for vertical and 3 for both. Content and both
    // slider groups use the same number, so a horizontal slider can also react to the vertical one
    // appearing.
    const std::size_t kind = (horizontal ? 1u : 0u) + (vertical ? 2u : 0u);
    Blend(*content, m_contentGoals[kind]);
    for (const std::wstring& name : m_horizontalNames) {
        if (const Ptr window = FindSubWindow(name))
            Blend(*window, m_horizontalGoals[kind]);
    }
    for (const std::wstring& name : m_verticalNames) {
        if (const Ptr window = FindSubWindow(name))
            Blend(*window, m_verticalGoals[kind]);
    }
}

// Brings a window at any depth below the content into view by the smallest shift that does so. The
// search starts at its parent, so the content itself does not qualify.
void GUIPanel::ScrollToWindow(const std::shared_ptr<GUIWindow>& window)
{
    const Ptr content = ContentWindow();
    if (!content || !window)
        return;
    const GUIWindow* ancestor = window->GetParent();
    while (ancestor != nullptr && ancestor != content.get())
        ancestor = ancestor->GetParent();
    if (ancestor == nullptr)
        return;
    {
        const BusyScope busy(m_busy);
        const RECTANGLE<float> area = content->GetQuad().GetBoundingRect();
        const RECTANGLE<float> shown = window->GetQuad().GetBoundingRect();
        float dy = 0.0f;
        // With an area from 0 to 100 and a window from 120 to 150, dy is -50 and the window ends
        // at 70 to 100. A window sticking out on both sides is aligned at its bottom, as that test
        // comes first; the right edge has the same priority below.
        if (shown.B > area.B)
            dy = -(shown.B - area.B);
        else if (area.T > shown.T)
            dy = area.T - shown.T;
        float dx = 0.0f;
        if (shown.R > area.R)
            dx = -(shown.R - area.R);
        else if (area.L > shown.L)
            dx = area.L - shown.L;
        MoveEntries(*content, Entries(), cml::vector2f(dx, dy));
    }
    UpdateSliders();
}

// Null both when the name is not found and when the window found is not a slider.
std::shared_ptr<GUISlider> GUIPanel::FindSlider(const std::wstring& name) const
{
    return std::dynamic_pointer_cast<GUISlider>(FindSubWindow(name));
}

// Looks at the first name only, unlike FirstSlider, which goes on until a name yields a slider.
std::shared_ptr<GUISlider> GUIPanel::GetSlider(bool horizontal) const
{
    const std::vector<std::wstring>& names = horizontal ? m_horizontalNames : m_verticalNames;
    return names.empty() ? nullptr : FindSlider(names.front());
}

std::shared_ptr<GUISlider> GUIPanel::FirstSlider(bool horizontal) const
{
    for (const std::wstring& name : horizontal ? m_horizontalNames : m_verticalNames) {
        if (std::shared_ptr<GUISlider> slider = FindSlider(name))
            return slider;
    }
    return nullptr;
}

// Disconnecting first keeps repeated calls, such as CopyFrom followed by Load, from connecting a
// slider twice.
void GUIPanel::ConnectSliders()
{
    for (const std::wstring& name : m_horizontalNames) {
        if (const std::shared_ptr<GUISlider> slider = FindSlider(name)) {
            slider->signalChanged.disconnect(this);
            slider->signalChanged.connect(this, &GUIPanel::onHorizontalSlider, kPriority);
        }
    }
    for (const std::wstring& name : m_verticalNames) {
        if (const std::shared_ptr<GUISlider> slider = FindSlider(name)) {
            slider->signalChanged.disconnect(this);
            slider->signalChanged.connect(this, &GUIPanel::onVerticalSlider, kPriority);
        }
    }
}

// Called after the content name is known; without a content window nothing is connected.
void GUIPanel::ConnectContent()
{
    const Ptr content = ContentWindow();
    if (!content)
        return;
    content->sigCursorStart.disconnect(this);
    content->sigCursorHold.disconnect(this);
    content->sigCursorStart.connect(this, &GUIPanel::onContentCursorStart, kPriority);
    content->sigCursorHold.connect(this, &GUIPanel::onContentCursorHold, kPriority);
}

// Disconnects first, so an entry that is already connected does not call the slots twice.
void GUIPanel::ConnectEntry(GUIWindow& entry)
{
    DisconnectEntry(entry);
    entry.sigUpdateRequest.connect(this, &GUIPanel::onContentUpdate, kPriority);
    entry.sigMoved.connect(this, &GUIPanel::onMovingSubW, kPriority);
}

void GUIPanel::DisconnectEntry(GUIWindow& entry)
{
    entry.sigUpdateRequest.disconnect(this);
    entry.sigMoved.disconnect(this);
}

void GUIPanel::ConnectContentWindows()
{
    for (const Ptr& entry : Entries())
        ConnectEntry(*entry);
}

// Once the panel is built, children go to the content. During building, without a content, or if
// the content refuses the child, they become the panel's own. The new entry keeps its place; only
// sliders and goals adjust.
bool GUIPanel::AddSubWindow(const Ptr& child)
{
    if (!m_building) {
        if (const Ptr content = ContentWindow(); content && content->AddSubWindow(child)) {
            ConnectEntry(*child);
            UpdateSliders();
            return true;
        }
    }
    return GUIWindow::AddSubWindow(child);
}

// Tries the content first and falls back to the panel's own children. A removal may shrink the
// extent, so the stored fractions are applied again to the remaining entries.
bool GUIPanel::RemoveSubWindow(const Ptr& child)
{
    const Ptr content = m_building ? nullptr : ContentWindow();
    if (!content || !content->RemoveSubWindow(child))
        return GUIWindow::RemoveSubWindow(child);
    DisconnectEntry(*child);
    ScrollTo(m_scrollX, m_scrollY);
    return true;
}

void GUIPanel::RemoveAllSubWindows(bool keepOwnParts)
{
    if (const Ptr content = ContentWindow()) {
        ScrollTo(0.0f, 0.0f);
        // Disconnected before the content drops them, so that signals from windows being removed
        // no longer reach the panel.
        for (const Ptr& entry : Entries())
            DisconnectEntry(*entry);
        content->RemoveAllSubWindows(false);
        ScrollTo(0.0f, 0.0f);
    }
    // The panel's own children include the sliders and the content, so keepOwnParts decides
    // whether the panel can still scroll afterwards.
    if (!keepOwnParts)
        GUIWindow::RemoveAllSubWindows(false);
}

int GUIPanel::onHorizontalSlider(GUISlider& slider, float value)
{
    // A slider without a range shows the start.
    const float maximum = slider.GetMaxValue();
    // A value of 25 with a maximum of 100 gives 0.25. The fraction is stored before ScrollTo, so
    // it follows the slider even when ScrollTo returns because the panel is busy.
    m_scrollX = maximum != 0.0f ? value / maximum : 0.0f;
    ScrollTo(m_scrollX, m_scrollY);
    return 0;
}

int GUIPanel::onVerticalSlider(GUISlider& slider, float value)
{
    const float maximum = slider.GetMaxValue();
    // As in onHorizontalSlider, a maximum of 0 means the start instead of a division by zero.
    m_scrollY = maximum != 0.0f ? value / maximum : 0.0f;
    ScrollTo(m_scrollX, m_scrollY);
    return 0;
}

// An entry's size or place may have changed, so the same fractions are applied to the new extent.
int GUIPanel::onContentUpdate(GUIWindow* /*entry*/)
{
    if (m_busy == 0)
        ScrollTo(m_scrollX, m_scrollY);
    return 0;
}

int GUIPanel::ContentAction(Cursor& cursor, const CursorAction::Enumeration& action,
                            GUICursorEventProcessed& processed, bool hold)
{
    if (!IsDirection(action) || processed.IsProcessed())
        return 0;
    // Only the size of the value is used; the action sets the sign. Up and left stay positive and
    // lower the slider value, down and right raise it.
    float c = std::fabs(cursor.GetTimeScaledActionValue(action));
    if (action == CursorAction::ACTIONDOWN || action == CursorAction::ACTIONRIGHT)
        c = -c;
    // Up and down use the vertical slider if that direction is active, else the horizontal one.
    // Left and right switch to the vertical slider only when it is the sole active direction.
    const bool vertical = action == CursorAction::ACTIONUP || action == CursorAction::ACTIONDOWN
                              ? m_lastVertical
                              : m_lastVertical && !m_lastHorizontal;
    const std::shared_ptr<GUISlider> slider = FirstSlider(!vertical);
    bool changed = false;
    // A held action without a value has no direction to step in.
    if (slider && c != 0.0f) {
        const float value = slider->GetValue();
        const float granularity = slider->GetGranularity();
        // Without granularity the step is a share of the maximum: value 50, maximum 100 and c =
        // -0.1 give 60. With a granularity of 20, a held action moves exactly one step by sign,
        // from 40 to 60, and the start of an action moves nothing.
        if (granularity <= 0.0f)
            changed = slider->SetValue(value - slider->GetMaxValue() * c);
        else if (hold)
            changed = slider->SetValue(value - (c / std::fabs(c)) * granularity);
    }
    // Recorded even if there was no slider to move; changed tells whether the value was altered.
    processed.Add(GetSharedThis(), changed);
    return 0;
}

int GUIPanel::onContentCursorStart(GUIWindow* /*content*/, Cursor& cursor, const CursorAction::Enumeration& action,
                                   GUICursorEventProcessed& processed)
{
    return ContentAction(cursor, action, processed, false);
}

int GUIPanel::onContentCursorHold(GUIWindow* /*content*/, Cursor& cursor, const CursorAction::Enumeration& action,
                                  GUICursorEventProcessed& processed)
{
    return ContentAction(cursor, action, processed, true);
}

// Converts a distance into a change of the scroll fraction. Moving 60 with an extent of 800 and k
// = 0.25 gives 60 / 800 / 0.75 = 0.1, the same as 60 of the 600 hidden units. An axis that does
// not scroll gives 0, which also avoids dividing by 1 - 1.
cml::vector2f GUIPanel::RelativeMovement(const Layout& layout, const cml::vector2f& movement) const
{
    const float kx = layout.scrollsX ? layout.fractionX : 1.0f;
    const float ky = layout.scrollsY ? layout.fractionY : 1.0f;
    return cml::vector2f(kx == 1.0f ? 0.0f : movement[0] / layout.extent.Width() / (1.0f - kx),
                         ky == 1.0f ? 0.0f : movement[1] / layout.extent.Height() / (1.0f - ky));
}

void GUIPanel::onCursorMove(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed)
{
    GUIWindow::onCursorMove(cursor, position, processed);
    if (!m_scrollOnPanel)
        return;
    const Ptr content = ContentWindow();
    // A drag counts only if the content took part in this event, nobody has processed it yet and
    // ACTION1 is held.
    if (!content || processed.Find(content.get()) == nullptr || processed.IsProcessed() ||
        cursor.GetActionValue(CursorAction::ACTION1) == 0.0f)
        return;
    const cml::vector2f relative = RelativeMovement(Measure(*content, Entries()), cursor.GetDelta());
    // Subtracted, because dragging the entries to the right leads back towards the start. The
    // clamp stops the drag at both ends.
    const float x = std::clamp(m_scrollX - relative[0], 0.0f, 1.0f);
    const float y = std::clamp(m_scrollY - relative[1], 0.0f, 1.0f);
    if (x != m_scrollX || y != m_scrollY)
        m_dragMoved = true;
    // Must be set before ScrollTo, since UpdateSliders reads it to switch the granularity off.
    m_dragging = true;
    ScrollTo(x, y);
    processed.Add(GetSharedThis(), true);
}

bool GUIPanel::onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action, GUICursorEventProcessed& processed,
                            bool releasedOver)
{
    const bool result = GUIWindow::onCursorStop(cursor, action, processed, releasedOver);
    // Cleared before the ScrollTo calls below, so that UpdateSliders restores the granularity
    // there. This happens even when scrolling on the panel is turned off.
    if (action == CursorAction::ACTION1)
        m_dragging = false;
    if (m_scrollOnPanel && ContentWindow() && !processed.IsProcessed() && action == CursorAction::ACTION1) {
        // A click that never changed the position skips the snapping.
        if (m_dragMoved) {
            // The granularity is back: the sliders snap, and the position follows them.
            ScrollTo(m_scrollX, m_scrollY);
            if (const std::shared_ptr<GUISlider> slider = FirstSlider(true))
                m_scrollX = slider->GetMaxValue() != 0.0f ? slider->GetValue() / slider->GetMaxValue() : 0.0f;
            if (const std::shared_ptr<GUISlider> slider = FirstSlider(false))
                m_scrollY = slider->GetMaxValue() != 0.0f ? slider->GetValue() / slider->GetMaxValue() : 0.0f;
            // Moves the entries to the snapped position: if a slider with maximum 10 settles on 4,
            // the fraction is 0.4.
            ScrollTo(m_scrollX, m_scrollY);
        }
        m_dragMoved = false;
    }
    return result;
}

// Follows an entry moved from outside by changing the scroll fractions, but only if the extent
// kept its size. The panel's own moves are ignored through m_busy.
int GUIPanel::onMovingSubW(GUIWindow* entry, const cml::vector2f& movement)
{
    const Ptr content = ContentWindow();
    if (m_busy != 0 || !content || entry == nullptr)
        return 0;
    const std::vector<Ptr> entries = Entries();
    const Layout layout = Measure(*content, entries);
    // The extent again from the cached quads, with the moved entry where it was before.
    Extent before;
    for (const Ptr& one : entries) {
        const QUAD<float>& quad = one->GetQuad();
        const cml::vector2f shift = one.get() == entry ? movement : cml::vector2f(0.0f, 0.0f);
        for (const cml::vector2f& corner : {quad.c0, quad.c1, quad.c2, quad.c3})
            Include(before.box, before.empty, corner + shift);
    }
    // A difference of 0.1 or more means the entry changed the extent's size, so its move is not
    // treated as scrolling. A lone entry that is merely shifted passes, as its extent moves along
    // at the same size.
    if (std::fabs(layout.extent.Width() - before.Width()) >= 0.1f ||
        std::fabs(layout.extent.Height() - before.Height()) >= 0.1f)
        return 0;
    const cml::vector2f relative = RelativeMovement(layout, movement);
    // Added here, whereas onCursorMove subtracts the relative movement.
    const float x = std::clamp(m_scrollX + relative[0], 0.0f, 1.0f);
    const float y = std::clamp(m_scrollY + relative[1], 0.0f, 1.0f);
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L2))
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get()
            << L"Engine::GUIPanel::onMovingSubW" << L" Single Window Moved: " << entry->GetName() << L" Absolut: "
            << movement[0] << L" " << movement[1] << L" Relativ: " << relative[0] << L" " << relative[1];
    ScrollTo(x, y);
    return 0;
}

} // namespace Engine
