/*
 * Keeps a window in one of two states and shows each by blending to its own animation goal.
 * Clicks, the CHECKED key and a group's unchecking all end in SetChecked, which stores the state,
 * starts the blend, unchecks the group's other boxes and then emits the signals; copying sets the
 * state directly instead. Loading runs in layers, prefab first, then the window's keys, then the
 * box's own, so later ones override. Group members are kept as names and looked up in the GUI
 * system at each check, so a box loaded later is still found.
 */
#include "engine/engine/gui/GUICheckBoxButton.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/gui/internal/GUIWindowPath.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUICheckBoxButton::Load";

// Every window of the system named as the entry of the group says, at any depth, in tree order,
// one list per entry. Plain names are all found in one walk of the system; a path looks for
// each later part below the windows the parts before it found.
std::vector<GUIWindow::WindowList> FindGroupWindows(const GUISystem& system, const std::vector<std::wstring>& group)
{
    std::vector<GUIWindow::WindowList> found(group.size());
    // Each name maps to a list of indexes because a group may hold the same name twice, or a path
    // may begin with a name that is also a plain entry.
    std::map<std::wstring, std::vector<std::size_t>, std::less<>> plain;
    std::vector<std::pair<std::size_t, std::vector<std::wstring>>> paths;
    for (std::size_t i = 0; i < group.size(); ++i) {
        std::vector<std::wstring> parts = GUIWindowPath::Split(group[i]);
        // An entry that does not split into two parts is keyed by its whole text, so parts is not
        // indexed when Split gives nothing.
        if (parts.size() < 2)
            plain[group[i]].push_back(i);
        else
            paths.emplace_back(i, std::move(parts));
    }
    // First names of the paths join the walk under an index past the group's.
    std::vector<GUIWindow::WindowList> starts(paths.size());
    // With 3 entries of which 2 are paths, the first names get indexes 3 and 4; the walk subtracts
    // 3 again and fills starts[0] and starts[1].
    for (std::size_t p = 0; p < paths.size(); ++p)
        plain[paths[p].second[0]].push_back(group.size() + p);

    // Windows are pushed in reverse so that the first is popped first. A window's children land on
    // top of its remaining siblings, which gives the order parent, children, next sibling.
    std::vector<GUIWindow::Ptr> stack;
    const std::vector<GUIWindow::Ptr> top = system.GetWindows();
    stack.assign(top.rbegin(), top.rend());
    while (!stack.empty()) {
        GUIWindow::Ptr window = std::move(stack.back());
        stack.pop_back();
        if (const auto entry = plain.find(window->GetName()); entry != plain.end()) {
            for (const std::size_t index : entry->second)
                (index < group.size() ? found[index] : starts[index - group.size()]).push_back(window);
        }
        const GUIWindow::WindowList children = window->GetSubWindows();
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }

    for (std::size_t p = 0; p < paths.size(); ++p) {
        found[paths[p].first] = GUIWindowPath::Follow(std::move(starts[p]), paths[p].second,
                                                      GUIWindowSearchParam::ByName(std::wstring(), true, true));
    }
    return found;
}

} // namespace

GUICheckBoxButton::GUICheckBoxButton(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::CHECKBOX);
}

GUICheckBoxButton::GUICheckBoxButton(const GUICheckBoxButton& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
{
    SetType(GUIWindowType::CHECKBOX);
    CopyFrom(source, withSubWindows);
}

GUICheckBoxButton::~GUICheckBoxButton() = default;

void GUICheckBoxButton::CopyFrom(const GUICheckBoxButton& source, bool withSubWindows)
{
    if (&source == this)
        return;
    m_checkState = source.m_checkState;
    m_speedCheck = source.m_speedCheck;
    m_speedUncheck = source.m_speedUncheck;
    m_goalChecked = source.m_goalChecked;
    m_goalUnchecked = source.m_goalUnchecked;
    m_oneWayClick = source.m_oneWayClick;
    m_checkGroup = source.m_checkGroup;
    applyVlg(source, withSubWindows);
}

std::unique_ptr<Object> GUICheckBoxButton::Clone() const
{
    // The constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<Object>(new GUICheckBoxButton(*this, false));
}

std::unique_ptr<GUIWindow> GUICheckBoxButton::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUICheckBoxButton(*this, true));
}

void GUICheckBoxButton::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    const GUIWindowBuild::LoadScope build;
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        if (const auto* box = dynamic_cast<const GUICheckBoxButton*>(pattern.get()))
            CopyFrom(*box, true);
    }
    // The prefab was dealt with above, so the base is told to skip that step.
    GUIWindow::Load(node, true, nullptr);
    if (const XML::Node* params = node.GetChild(L"CHECKBOX_PARAMS"))
        LoadParams(*params);
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

void GUICheckBoxButton::LoadParams(const XML::Node& params)
{
    params.GetAttribute(m_goalChecked, L"GOAL_CHECKED");
    params.GetAttribute(m_goalUnchecked, L"GOAL_UNCHECKED");
    params.GetAttribute(m_speedCheck, L"SPEED_CHECK");
    params.GetAttribute(m_speedUncheck, L"SPEED_UNCHECK");
    // Goals and speeds must be read before this, because SetChecked builds its blend request from
    // them. If a prefab already brought the same state, SetChecked returns at once and no blend
    // starts here.
    if (bool checked = false; params.GetAttribute(checked, L"CHECKED"))
        SetChecked(checked);
    params.GetAttribute(m_oneWayClick, L"ONE_WAY_CLICK");
    if (const XML::Node* group = params.GetChild(L"CHECKGROUP"))
        group->ForEachProperty(m_checkGroup);
}

void GUICheckBoxButton::SetChecked(const bool& checked)
{
    // The unset state 0 equals neither value, so the first call goes through even for false: it
    // blends to the unchecked goal and signals.
    const std::int32_t next = checked ? 1 : -1;
    if (next == m_checkState)
        return;
    // Stored before the blend, the group and the signals, so a slot that asks for the state sees
    // the new one, and one that sets the same state again returns at once.
    m_checkState = next;
    AnimGoalRequest request(checked ? m_goalChecked : m_goalUnchecked, checked ? m_speedCheck : m_speedUncheck,
                            0.0f, DelayDelType::DEL_ALL, false);
    BlendToAnimGoal(request);
    // Only checking walks the group. Members are called with false and so do not walk their own,
    // which keeps boxes that name each other from recursing here.
    if (checked && m_oneWayClick > 0 && !m_checkGroup.empty() && GetGUISystem() != nullptr) {
        // The windows are held: a member's slot may take one out of the tree.
        for (const GUIWindow::WindowList& members : FindGroupWindows(*GetGUISystem(), m_checkGroup)) {
            for (const Ptr& window : members) {
                auto* box = dynamic_cast<GUICheckBoxButton*>(window.get());
                // A group may name this box too; it is skipped, or it would undo its own check.
                if (box != nullptr && box != this && window->GetType() == GUIWindowType::CHECKBOX)
                    box->SetChecked(false);
            }
        }
    }
    // The group's members have sent their unchecked signals by now, so listeners see the old
    // choice go off before the new one comes on.
    signalChanged.emit(*this, checked);
    if (checked)
        signalChecked.emit(*this);
    else
        signalUnchecked.emit(*this);
}

bool GUICheckBoxButton::onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action,
                                     GUICursorEventProcessed& processed, bool releasedOver)
{
    // The base goes first because its result tells whether this stop was a click.
    const bool clicked = GUIWindow::onCursorStop(cursor, action, processed, releasedOver);
    bool toggled = false;
    if (action == CursorAction::ACTION1 && clicked) {
        // The sign of m_oneWayClick limits clicks: above 0 they can only check, below 0 only
        // uncheck, at 0 both. With 1, a click on a checked box changes nothing, while states 0 and
        // -1 both take the else branch and become checked.
        if (m_checkState == 1) {
            if (m_oneWayClick <= 0) {
                SetChecked(false);
                toggled = true;
            }
        } else if (m_oneWayClick >= 0) {
            SetChecked(true);
            toggled = true;
        }
    }
    // The window's own handler took any click; the box takes exactly the stops that toggled it.
    processed.SetConsumed(GetSharedThis(), toggled);
    // A click is reported even when the one-way rule kept the state, so the return value and the
    // consumed flag can differ.
    return clicked;
}

} // namespace Engine
