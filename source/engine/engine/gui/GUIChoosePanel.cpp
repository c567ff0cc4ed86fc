/*
 * Presents the children of a content panel as a row with one selected entry, moved through by
 * buttons, direction actions or swipes. These inputs end in SetIndex, which wraps or clamps the
 * index, blends the entries before, at and after the selection to their own goals, and emits
 * signalSelected. SetIndex works on m_entries, a list of the content panel's children, so that
 * list must be filled first. Buttons and content panel are found by name, so names must be known
 * before connecting or collecting. m_building tells construction, when children belong to this
 * window itself, from later use, when they become entries.
 */
#include "engine/engine/gui/GUIChoosePanel.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/internal/GUIFlagScope.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/input/Cursor.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUIChoosePanel::Load";

// A button or the content panel: the window of the node's "GUIWINDOW", the node's text values
// appended to the goal list.
void ReadPart(const XML::Node& params, const wchar_t* key, std::wstring& name, std::vector<std::wstring>& goals)
{
    // A missing part keeps the values a prefab brought. New goals go behind those already in the
    // list, and BlendEntry takes the first goal an entry has, so earlier names win.
    const XML::Node* part = params.GetChild(key);
    if (part == nullptr)
        return;
    part->GetAttribute(name, L"GUIWINDOW");
    part->ForEachProperty(goals);
}

bool IsDirection(CursorAction::Enumeration action)
{
    return action == CursorAction::ACTIONUP || action == CursorAction::ACTIONDOWN ||
           action == CursorAction::ACTIONLEFT || action == CursorAction::ACTIONRIGHT;
}

} // namespace

GUIChoosePanel::GUIChoosePanel(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::CHOOSEPANEL);
}

GUIChoosePanel::GUIChoosePanel(const GUIChoosePanel& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
    , SigSlot::has_slots()
{
    SetType(GUIWindowType::CHOOSEPANEL);
    CopyFrom(source, withSubWindows);
    // CopyFrom makes no connections, so its callers do. The lookups need the names it has just
    // taken over.
    ConnectPanel();
    ConnectButtons();
    SetIndex(0, false);
}

// Drops the connections while the object is still complete, before its members are destroyed.
GUIChoosePanel::~GUIChoosePanel() { disconnect_all(); }

std::unique_ptr<Object> GUIChoosePanel::Clone() const
{
    return std::unique_ptr<Object>(new GUIChoosePanel(*this, false));
}

std::unique_ptr<GUIWindow> GUIChoosePanel::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUIChoosePanel(*this, true));
}

void GUIChoosePanel::CopyFrom(const GUIChoosePanel& source, bool withSubWindows)
{
    if (&source == this)
        return;
    {
        // While the flag is set, AddSubWindow and RemoveSubWindow act on this window; without it,
        // a part added during the copy could end up as an entry of the content panel.
        const GUIFlagScope building(m_building);
        applyVlg(source, withSubWindows);
    }
    m_previousName = source.m_previousName;
    m_nextName = source.m_nextName;
    m_panelName = source.m_panelName;
    m_blendSpeed = source.m_blendSpeed;
    m_loop = source.m_loop;
    m_previousGoals = source.m_previousGoals;
    m_nextGoals = source.m_nextGoals;
    m_selectedGoals = source.m_selectedGoals;
    m_swiping = source.m_swiping;
    m_swipeDistance = source.m_swipeDistance;
    m_swipeAbsolute = source.m_swipeAbsolute;
    m_swipeRelative = source.m_swipeRelative;
    m_useSwipe = source.m_useSwipe;
    // The order matters: the content panel is found through m_panelName, and SetIndex needs the
    // entries. A copy starts at the first entry, not at the source's selection.
    CollectEntries();
    SetIndex(0, false);
}

void GUIChoosePanel::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        // A pattern of another window kind still serves as a plain window template; only a choose
        // panel also brings names, goals and swipe settings.
        if (const auto* panel = dynamic_cast<const GUIChoosePanel*>(pattern.get()))
            CopyFrom(*panel, true);
        else
            applyVlg(*pattern, true);
    }
    {
        const GUIFlagScope building(m_building);
        GUIWindow::Load(node, true, nullptr);
    }

    if (const XML::Node* params = node.GetChild(L"CHOOSEPANEL_PARAMS")) {
        ReadPart(*params, L"PREVIOUS", m_previousName, m_previousGoals);
        ReadPart(*params, L"NEXT", m_nextName, m_nextGoals);
        ReadPart(*params, L"PANEL", m_panelName, m_selectedGoals);
        params->GetAttribute(m_loop, L"LOOP");
        params->GetAttribute(m_blendSpeed, L"BLEND_SPEED");
        params->GetAttribute(m_useSwipe, L"USE_SWIPE");
        params->ReadVector2(L"SWIPE_LR_ABS", m_swipeAbsolute);
        params->ReadVector2(L"SWIPE_LR_REL", m_swipeRelative);
    }
    // The lookups need both the loaded sub windows and the names from the parameters. Passing
    // false to SetIndex arranges the entries even though m_index may already be 0.
    ConnectPanel();
    CollectEntries();
    SetIndex(0, false);
    ConnectButtons();
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

GUIWindow::Ptr GUIChoosePanel::ContentPanel() const
{
    // Looked up anew on each call. Callers must handle null, which is the result when no panel
    // name is set.
    return m_panelName.empty() ? nullptr : FindSubWindow(m_panelName);
}

void GUIChoosePanel::CollectEntries()
{
    // Without a content panel the list stays empty. m_index and m_selected are not touched, so
    // callers follow with SetIndex.
    m_entries.clear();
    if (const Ptr panel = ContentPanel())
        m_entries = panel->GetSubWindows();
}

void GUIChoosePanel::ConnectPanel()
{
    const Ptr panel = ContentPanel();
    if (!panel)
        return;
    // Once each, however often the panel is loaded.
    panel->sigCursorStart.disconnect(this);
    panel->sigCursorHold.disconnect(this);
    panel->sigCursorStop.disconnect(this);
    panel->sigCursorMove.disconnect(this);
    panel->sigCursorStart.connect(this, &GUIChoosePanel::onPanelCursorStart, kPriority);
    panel->sigCursorHold.connect(this, &GUIChoosePanel::onPanelCursorHold, kPriority);
    panel->sigCursorStop.connect(this, &GUIChoosePanel::onPanelCursorStop, kPriority);
    panel->sigCursorMove.connect(this, &GUIChoosePanel::onPanelCursorMove, kPriority);
}

void GUIChoosePanel::ConnectButtons()
{
    // A button that is not named or not found is left out; direction actions and swipes on the
    // content panel do not depend on it.
    if (const Ptr next = m_nextName.empty() ? nullptr : FindSubWindow(m_nextName)) {
        next->sigCursorStart.disconnect(this);
        next->sigCursorStart.connect(this, &GUIChoosePanel::onNextPressed, kPriority);
    }
    if (const Ptr previous = m_previousName.empty() ? nullptr : FindSubWindow(m_previousName)) {
        previous->sigCursorStart.disconnect(this);
        previous->sigCursorStart.connect(this, &GUIChoosePanel::onPreviousPressed, kPriority);
    }
}

void GUIChoosePanel::BlendEntry(GUIWindow& entry, const std::vector<std::wstring>& goals, float speed)
{
    // The goals are alternatives: the first one the entry has is used and the rest are ignored. An
    // entry that has none of them stays as it is.
    for (const std::wstring& goal : goals) {
        if (entry.FindAnimGoal(goal) == nullptr)
            continue;
        // An entry resting at the goal already stands where a snap would put it.
        if (speed <= 0.0f && !entry.IsBlending() && entry.GetDelayedRequests().empty() &&
            entry.GetCurrentGoalName() == goal && entry.GetActiveRequest().goal == goal)
            return;
        AnimGoalRequest request(goal, speed, 0.0f, DelayDelType::DEL_ALL, false);
        entry.BlendToAnimGoal(request);
        return;
    }
}

// Brings the index into range, snaps the entries to the arrangement of the old index, then blends
// them to that of the new one. The result tells whether the index changed, which the direction
// handler uses to decide if it consumed the event.
bool GUIChoosePanel::SetIndex(std::int32_t index, bool onlyIfChanged)
{
    // Signed 64-bit values let a negative index be compared with the count and keep the sums below
    // from overflowing.
    const auto count = static_cast<std::int64_t>(m_entries.size());
    const std::uint32_t old = m_index;
    // A remainder, not a step per lap: a far index from a bad caller costs no more than a near one.
    std::int64_t wanted = index;
    bool wrappedForwards = false;
    bool wrappedBackwards = false;
    if (wanted < 0) {
        if (m_loop && count > 0) {
            // The remainder keeps the sign of the dividend, so count is added. With 5 entries, -1
            // gives -1 + 5 = 4, and -5 gives 0 + 5 = 5, which the second remainder turns into 0.
            wanted = (wanted % count + count) % count;
            wrappedBackwards = true;
        } else {
            wanted = 0;
        }
    } else if (wanted >= count) {
        if (count > 0 && m_loop) {
            // With 5 entries, index 5 becomes 0 and 12 becomes 2.
            wanted %= count;
            wrappedForwards = true;
        } else {
            // Without looping the row ends at the last entry; an empty list gives 0.
            wanted = count > 0 ? count - 1 : 0;
        }
    }
    const auto chosen = static_cast<std::uint32_t>(wanted);
    // Stepping past an end without looping, or looping over a single entry, lands on the old index
    // and stops here, with no blend and no signal.
    if (onlyIfChanged && chosen == old)
        return false;

    // The old arrangement at once: blends still running end where they were going.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // With 5 entries and old at 2, entries 0 and 1 take the previous goals, 2 the selected
        // goals, 3 and 4 the next goals.
        const std::vector<std::wstring>& goals = i == old ? m_selectedGoals : i < old ? m_previousGoals : m_nextGoals;
        BlendEntry(*m_entries[i], goals, 0.0f);
    }
    // With 3 entries and old at 2, a step forwards asks for 3 and wraps to 0. Entry 0 is snapped
    // to the next side and blends in from there. The main loop sends entry 2 to the next side,
    // since it lies after 0, and the final step redirects it to the previous side.
    const bool wrapped = wrappedForwards || wrappedBackwards;
    // A wrapped entry enters from the side the movement comes from.
    if (wrapped && chosen < m_entries.size())
        BlendEntry(*m_entries[chosen], wrappedForwards ? m_nextGoals : m_previousGoals, 0.0f);

    // Cleared first, so an empty list ends with no selection and index 0.
    m_selected.reset();
    m_index = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i == chosen) {
            m_selected = m_entries[i];
            m_index = chosen;
            BlendEntry(*m_entries[i], m_selectedGoals, m_blendSpeed);
        } else {
            BlendEntry(*m_entries[i], i < chosen ? m_previousGoals : m_nextGoals, m_blendSpeed);
        }
    }
    // The entry left behind by a wrap leaves towards the side it goes to.
    if (wrapped && old < m_entries.size() && old != chosen)
        BlendEntry(*m_entries[old], wrappedForwards ? m_previousGoals : m_nextGoals, m_blendSpeed);

    // With onlyIfChanged false this is emitted for an unchanged index too, so listeners can
    // receive the same selection again, for example after AddSubWindow.
    signalSelected.emit(this, m_selected, m_index);
    return old != m_index;
}

void GUIChoosePanel::SelectWindow(const std::shared_ptr<GUIWindow>& window)
{
    // A null window or one that is not an entry is ignored.
    const auto found = std::find(m_entries.begin(), m_entries.end(), window);
    if (window && found != m_entries.end())
        SetIndex(static_cast<std::int32_t>(found - m_entries.begin()), true);
}

bool GUIChoosePanel::SelectByName(const std::wstring& name)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The first entry of that name wins. The result tells whether the name was found, not
        // whether the selection moved.
        if (m_entries[i]->GetName() == name) {
            SetIndex(static_cast<std::int32_t>(i), true);
            return true;
        }
    }
    return false;
}

bool GUIChoosePanel::AddSubWindow(const Ptr& child)
{
    if (!m_building) {
        // If there is no content panel, or it refuses the child, the child goes to this window
        // instead.
        if (const Ptr panel = ContentPanel(); panel && panel->AddSubWindow(child)) {
            m_entries.push_back(child);
            // The selection keeps its index, but the arrangement is redone so that the new last
            // entry gets its goal. With nothing selected before, as in an empty row, entry 0
            // becomes the selection.
            SetIndex(m_selected ? static_cast<std::int32_t>(m_index) : 0, false);
            return true;
        }
    }
    return GUIWindow::AddSubWindow(child);
}

bool GUIChoosePanel::RemoveSubWindow(const Ptr& child)
{
    const Ptr panel = m_building ? nullptr : ContentPanel();
    // A child the content panel does not hold may be a part of this window itself, so the base
    // gets to try.
    if (!panel || !panel->RemoveSubWindow(child))
        return GUIWindow::RemoveSubWindow(child);
    const auto found = std::find(m_entries.begin(), m_entries.end(), child);
    if (found == m_entries.end())
        return true;
    const auto removed = static_cast<std::int64_t>(found - m_entries.begin());
    m_entries.erase(found);
    // Removing an entry after the selection leaves the index valid and needs no new one. Removing
    // entry 0 while 2 is selected asks for -1, which SetIndex turns into the last entry when
    // looping and into 0 otherwise.
    const auto current = static_cast<std::int64_t>(m_index);
    // The index rules keep what callers rely on: the entry before the removed one is selected
    // when the removed one stood before or at the selection.
    if (removed < current || (removed == current && removed > 0))
        SetIndex(static_cast<std::int32_t>(removed - 1), false);
    else if (removed == current)
        SetIndex(0, false);
    return true;
}

void GUIChoosePanel::RemoveAllSubWindows(bool keepOwnParts)
{
    if (!keepOwnParts) {
        GUIWindow::RemoveAllSubWindows(false);
        return;
    }
    // A copy is walked because RemoveSubWindow erases from m_entries. Only entries go; the buttons
    // and the content panel itself stay.
    const std::vector<Ptr> entries = m_entries;
    for (const Ptr& entry : entries)
        RemoveSubWindow(entry);
}

void GUIChoosePanel::AddSelf(GUICursorEventProcessed& processed, bool consumed)
{
    // The choose panel itself is recorded, not the button or content panel whose signal is being
    // handled.
    processed.Add(GetSharedThis(), consumed);
}

int GUIChoosePanel::onPreviousPressed(GUIWindow* /*button*/, Cursor& /*cursor*/,
                                      const CursorAction::Enumeration& action, GUICursorEventProcessed& processed)
{
    if (action != CursorAction::ACTION1 || processed.IsProcessed())
        return 0;
    // The press is consumed even at the end of the row, where SetIndex may change nothing. From
    // index 0 the request is -1, which wraps to the last entry or is clamped to 0.
    AddSelf(processed, true);
    SetIndex(static_cast<std::int32_t>(m_index) - 1, true);
    return 0;
}

int GUIChoosePanel::onNextPressed(GUIWindow* /*button*/, Cursor& /*cursor*/, const CursorAction::Enumeration& action,
                                  GUICursorEventProcessed& processed)
{
    if (action != CursorAction::ACTION1 || processed.IsProcessed())
        return 0;
    AddSelf(processed, true);
    // The cap keeps the sum at or below 0x7FFFFFFF, the largest signed 32-bit value, so adding 1
    // cannot overflow.
    SetIndex(static_cast<std::int32_t>(std::min<std::uint32_t>(m_index, 0x7FFFFFFEu)) + 1, true);
    return 0;
}

int GUIChoosePanel::onPanelCursorStart(GUIWindow* /*panel*/, Cursor& /*cursor*/,
                                       const CursorAction::Enumeration& action, GUICursorEventProcessed& processed)
{
    if (processed.IsProcessed())
        return 0;
    bool consumed = false;
    const auto current = static_cast<std::int32_t>(std::min<std::uint32_t>(m_index, 0x7FFFFFFEu));
    // Unlike a button press, a direction is consumed only if the index changed; at an end without
    // looping it is recorded as not consumed.
    if (action == CursorAction::ACTIONLEFT || action == CursorAction::ACTIONUP)
        consumed = SetIndex(current - 1, true);
    else if (action == CursorAction::ACTIONRIGHT || action == CursorAction::ACTIONDOWN)
        consumed = SetIndex(current + 1, true);
    if (action == CursorAction::ACTION1 && m_useSwipe) {
        // The distance starts at zero so that leftovers of an earlier swipe do not count. The
        // press is consumed before anything has moved.
        m_swiping = true;
        m_swipeDistance = cml::vector2f(0.0f, 0.0f);
        consumed = true;
    }
    AddSelf(processed, consumed);
    return 0;
}

int GUIChoosePanel::onPanelCursorHold(GUIWindow* /*panel*/, Cursor& /*cursor*/,
                                      const CursorAction::Enumeration& action, GUICursorEventProcessed& processed)
{
    // Holding a direction does not step again; it is only recorded as consumed.
    if (!processed.IsProcessed())
        AddSelf(processed, IsDirection(action));
    return 0;
}

int GUIChoosePanel::onPanelCursorStop(GUIWindow* /*panel*/, Cursor& /*cursor*/,
                                      const CursorAction::Enumeration& action, GUICursorEventProcessed& processed)
{
    // IsProcessed is not asked here, unlike in the other handlers: the swipe has to end even if
    // something else took the stop, or later moves would continue it.
    if (action == CursorAction::ACTION1 && m_useSwipe) {
        m_swiping = false;
        m_swipeDistance = cml::vector2f(0.0f, 0.0f);
        AddSelf(processed, true);
    }
    return 0;
}

int GUIChoosePanel::onPanelCursorMove(GUIWindow* panel, Cursor& cursor, const cml::vector2f& /*position*/,
                                      GUICursorEventProcessed& processed)
{
    if (!m_swiping || !m_useSwipe || processed.IsProcessed() || panel == nullptr)
        return 0;
    const QUAD<float>& quad = panel->GetQuad();
    // Opposite edges are averaged, so a skewed quad still gives one width and one height: edges of
    // 200 and 220 count as 210.
    const float width = (quad.GetEdgeLength(0) + quad.GetEdgeLength(2)) * 0.5f;
    const float height = (quad.GetEdgeLength(1) + quad.GetEdgeLength(3)) * 0.5f;
    m_swipeDistance += cursor.GetDelta();
    // The movement that makes one step, a fixed part plus a share of the panel's size. Absolute
    // (50, 0) and relative (0.25, 0) on a width of 200 give (100, 0).
    const cml::vector2f step =
        m_swipeAbsolute + cml::vector2f(m_swipeRelative[0] * width, m_swipeRelative[1] * height);
    const float length = step[0] * step[0] + step[1] * step[1];
    // Projects the gathered movement onto the step, so sideways drift does not count: (60, 10)
    // against (100, 0) gives 6000 / 10000 = 0.6. A zero step would divide by zero; it counts as 1
    // instead, so each handled move asks for the next entry.
    const float along =
        length == 0.0f ? 1.0f : (m_swipeDistance[0] * step[0] + m_swipeDistance[1] * step[1]) / length;
    if (std::fabs(along) >= 1.0f) {
        // Movement along the step vector selects the next entry, movement against it the previous
        // one, so the signs in the swipe settings decide which way is forwards.
        const auto current = static_cast<std::int32_t>(std::min<std::uint32_t>(m_index, 0x7FFFFFFEu));
        SetIndex(along >= 1.0f ? current + 1 : current - 1, true);
        // One event moves one entry at most: at 2.5 steps the index still changes by 1 and the
        // excess is dropped.
        m_swipeDistance = cml::vector2f(0.0f, 0.0f);
    }
    // Moves below the threshold are consumed as well, since they belong to the running swipe.
    AddSelf(processed, true);
    return 0;
}

} // namespace Engine
