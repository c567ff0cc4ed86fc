/*
 * Switches a menu on and off and runs the cascade this sets off in other menus. SetActive and
 * SetInActive share one pattern: consume the pending override, turn away re-entry in the same
 * direction, set m_state, then run the other menus, the GUIs and the menu actions. The cascade can
 * come back to the same menu, so the loops keep checking m_state and stop once it has changed.
 * Update steps the actions and GUIs and sends the activated signals when the countdown set by
 * SetActive runs out.
 */
#include "mahjongg/menus/Menu.h"

#include <algorithm>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "mahjongg/menus/MenuAction.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"
#include "mahjongg/menus/internal/MenuNesting.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"Menu", L"MENU");

using MenuList = std::vector<std::shared_ptr<Menu>>;

// Keeps the order of first appearance and skips duplicates, so a menu selected by two actions is
// changed once: [A, B] plus [B, C] gives [A, B, C].
void AppendNew(MenuList& list, const MenuList& menus)
{
    for (const auto& menu : menus) {
        if (std::find(list.begin(), list.end(), menu) == list.end())
            list.push_back(menu);
    }
}

// One erase is enough because AppendNew lets a menu into a list only once. A menu that is not in
// the list is no error.
void RemoveFirst(MenuList& list, const Menu* menu)
{
    const auto found = std::find_if(list.begin(), list.end(), [menu](const auto& entry) { return entry.get() == menu; });
    if (found != list.end())
        list.erase(found);
}

void Refuse(const Menu& menu, const wchar_t* method)
{
    Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
        << method << " \"" << menu.GetName() << "\" nested deeper than " << Internal::kMaxMenuNesting
        << " menu changes: refused";
}

} // namespace

Menu::Menu(MenuManager* manager)
    : m_manager(manager)
{
    EnsureName();
}

Menu::~Menu() = default;

// False means the GUI did not load or the manager's element budget refused it; callers then stop
// adding GUIs. The budget is charged only for a loaded GUI, and not at all without a manager.
bool Menu::AddGUI(MenuGUI gui)
{
    if (!gui.WasLoaded() || (m_manager != nullptr && !m_manager->ChargeElements(gui.CountElements())))
        return false;
    m_guis.push_back(std::move(gui));
    return true;
}

bool Menu::Load(const Engine::XML::Node& node)
{
    // The base load runs first because the default activation action below stores GetName().
    Engine::Object::Load(node);
    std::wstring prefab;
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        if (const std::shared_ptr<Menu> source = m_manager->GetMenuPrefab(prefab))
            CopyFrom(*source);
    }
    // The CLEAR keys act after the prefab copy and before the file's own children are added, so
    // they drop only what the prefab brought.
    if (Internal::IsSet(node, L"CLEAR_ON_ACTIVATE"))
        m_activateActions.clear();
    if (Internal::IsSet(node, L"CLEAR_ON_DEACTIVATE"))
        m_deactivateActions.clear();
    if (Internal::IsSet(node, L"CLEAR_GUIS"))
        m_guis.clear();
    if (Internal::IsSet(node, L"CLEAR_MENU_ACTION"))
        m_actions.clear();
    for (const Engine::XML::Node* child : node.GetChildren(L"ON_ACTIVATE"))
        m_activateActions.emplace_back(m_manager, *child);
    // Actions copied from a prefab count here, so such a menu gets no default of its own unless
    // the key asks for it or CLEAR_ON_ACTIVATE emptied the list.
    if (m_activateActions.empty() || Internal::IsSet(node, L"CREATE_DEFAULT_ON_ACTIVATEACTION")) {
        // One menu at a time: activating this one deactivates every other.
        MenuActivateAction others(m_manager);
        others.changeActivation = true;
        others.activation = -1;
        others.invert = true;
        others.names.push_back(GetName());
        m_activateActions.push_back(std::move(others));
    }
    for (const Engine::XML::Node* child : node.GetChildren(L"ON_DEACTIVATE"))
        m_deactivateActions.emplace_back(m_manager, *child);
    for (const Engine::XML::Node* child : node.GetChildren(L"GUI")) {
        if (!AddGUI(MenuGUI(m_manager, *child)))
            break;
    }
    for (const Engine::XML::Node* child : node.GetChildren(L"MENU_ACTION")) {
        auto action = std::make_shared<MenuAction>(m_manager);
        action->Load(*child);
        // The action is charged after loading, when its nested count is known. The first refusal
        // ends the loop, and the actions already added stay.
        if (m_manager != nullptr && !m_manager->ChargeElements(action->CountNested()))
            break;
        m_actions.push_back(std::move(action));
    }
    // Read after the prefab copy, so the file's id replaces the copied one.
    node.GetAttribute(m_id, L"MENU_ID");
    return true;
}

// The two activation lists are replaced, while menu actions and GUIs are appended to those already
// here. Copies are charged to the budget like loaded elements, so a refusal can leave a partial
// copy. The name is not copied.
void Menu::CopyFrom(const Menu& other)
{
    if (&other == this)
        return;
    m_id = other.m_id;
    m_activateActions = other.m_activateActions;
    m_deactivateActions = other.m_deactivateActions;
    m_state = other.m_state;
    m_transition = other.m_transition;
    m_countdown = other.m_countdown;
    for (const auto& action : other.m_actions) {
        if (m_manager != nullptr && !m_manager->ChargeElements(action->CountNested()))
            break;
        m_actions.push_back(std::make_shared<MenuAction>(*action));
    }
    for (const MenuGUI& gui : other.m_guis) {
        if (!AddGUI(gui))
            break;
    }
}

TransitionTimes Menu::SetActive(double speed, bool skipIfAlready)
{
    // The flag is consumed before any early return, so an override serves one call at most, even
    // one that ends up doing nothing.
    const bool override = m_pendingActivateOverride;
    m_pendingActivateOverride = false;
    // Only re-entry in the same direction stops here. An activation that arrives while the menu is
    // deactivating goes through, and its new m_state ends the loops of the deactivation.
    if (m_transition == 1)
        return {};
    const Internal::NestingScope nesting;
    if (!nesting.Allowed()) {
        Refuse(*this, L"Menues::Menu::SetActive");
        return {};
    }
    TransitionTimes result;
    // Already active: the other menus and the menu actions are left alone, and a pending override
    // only sends the GUIs to their goals again.
    if (m_state == 1 && skipIfAlready) {
        if (!override)
            return {};
        m_transition = 1;
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << "Menues::Menu::SetActive" << " Override" << '"' << GetName() << '"';
        result = RunGUIs(true, false, {}, speed, 1);
    } else {
        m_transition = 1;
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Menues::Menu::SetActive" << " \"" << GetName() << '"';
        // Must be set before RunActivation, whose loops stop at once unless m_state is 1.
        m_state = 1;
        result = RunActivation(speed, !skipIfAlready);
    }
    m_transition = 0;
    // Arms the countdown that Update runs down. A finish of 0 makes the signals go out at the next
    // Update.
    m_countdown = result.finish;
    return result;
}

TransitionTimes Menu::SetInActive(double speed, bool skipIfAlready)
{
    // Cleared before any early return, so a deactivation request drops activated signals that are
    // still waiting.
    m_countdown = -1.0f;
    const bool override = m_pendingDeactivateOverride;
    m_pendingDeactivateOverride = false;
    if (m_transition == -1)
        return {};
    const Internal::NestingScope nesting;
    if (!nesting.Allowed()) {
        Refuse(*this, L"Menues::Menu::SetInActive");
        return {};
    }
    TransitionTimes result;
    if (m_state == -1 && skipIfAlready) {
        if (!override)
            return {};
        m_transition = -1;
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << "Menues::Menu::SetInActive" << " Override" << '"' << GetName() << '"';
        result = RunGUIs(false, false, {}, speed, -1);
    } else {
        m_transition = -1;
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Menues::Menu::SetInActive" << " \"" << GetName() << '"';
        m_state = -1;
        result = RunDeactivation(speed, !skipIfAlready);
    }
    m_transition = 0;
    return result;
}

TransitionTimes Menu::ShowGUIsAgain(double speed)
{
    if (m_state != 1 || m_transition != 0)
        return {};
    const Internal::NestingScope nesting;
    if (!nesting.Allowed()) {
        Refuse(*this, L"Menues::Menu::ShowGUIsAgain");
        return {};
    }
    // Marks the menu as changing, so a SetActive that comes back here during the GUI run returns
    // at once.
    m_transition = 1;
    const TransitionTimes result = RunGUIs(true, false, {}, speed, 1);
    m_transition = 0;
    return result;
}

TransitionTimes Menu::RunActivation(double speed, bool skipGUIs)
{
    Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << "BEGIN ACT" << " \"" << GetName() << '"';
    TransitionTimes result;
    {
        const Engine::LogIndentScope indent;
        // The other menus go first because their combined start and finish times are handed to
        // this menu's GUIs. The result holds only the GUIs' times.
        const TransitionTimes others = ApplyActions(m_activateActions, speed, 1);
        result = RunGUIs(true, skipGUIs, others, speed, 1);
        SetActionsState(1);
    }
    Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << "END ACT" << " \"" << GetName() << '"';
    return result;
}

TransitionTimes Menu::RunDeactivation(double speed, bool skipGUIs)
{
    Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << "BEGIN DEACT" << " \"" << GetName() << '"';
    TransitionTimes result;
    {
        const Engine::LogIndentScope indent;
        // The reverse order of activation: the menu actions are disarmed before the GUIs leave,
        // and other menus change last. Their times are combined into the result, as no GUI run
        // follows to take them in.
        SetActionsState(-1);
        result = RunGUIs(false, skipGUIs, {}, speed, -1);
        result.Combine(ApplyActions(m_deactivateActions, speed, -1));
    }
    Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << "END DEACT" << " \"" << GetName() << '"';
    return result;
}

TransitionTimes Menu::RunGUIs(bool activate, bool skip, const TransitionTimes& others, double speed,
                              std::int32_t whileState)
{
    TransitionTimes result;
    for (MenuGUI& gui : m_guis) {
        // Checked before each GUI, since running one may lead to a change of this menu; the
        // remaining GUIs then belong to the newer change.
        if (m_state != whileState)
            break;
        result.Combine(gui.activateDeactivate(activate, skip, others.start, others.finish, speed, 0.0f, 0.0f));
    }
    return result;
}

// Works in two phases: first all selections are gathered and the lists sorted, then the menus are
// changed. The lists hold shared pointers, which keep the menus alive through the cascade.
TransitionTimes Menu::ApplyActions(const std::vector<MenuActivateAction>& actions, double speed,
                                   std::int32_t whileState)
{
    MenuList toActivate;
    MenuList toDeactivate;
    MenuList neutral;
    if (m_manager != nullptr) {
        MenuList selection;
        for (const MenuActivateAction& action : actions) {
            selection.clear();
            m_manager->CollectMenus(selection, action.names, action.ids, action.invert);
            if (action.changeActivation) {
                // An activation of 0 is a veto: the menu goes to the neutral list and is taken out
                // of both others below, whatever the order of the actions.
                MenuList& list = action.activation > 0 ? toActivate : action.activation < 0 ? toDeactivate : neutral;
                AppendNew(list, selection);
            }
            // Goals are set before any menu on the lists changes, so the blends that follow can
            // use them. A target of 1 sets the activation goal, any other nonzero value the
            // deactivation goal.
            if (action.goalTarget != 0) {
                for (const auto& menu : selection)
                    menu->SetGoal(action.goalTarget == 1, action.goalName, action.notFoundRule, action.goalTime);
            }
            if (action.overrideActions) {
                for (const auto& menu : selection)
                    menu->SetActionsState(action.actionsValue);
            }
        }
    }
    for (const auto& menu : neutral) {
        RemoveFirst(toActivate, menu.get());
        RemoveFirst(toDeactivate, menu.get());
    }
    // A menu's own change never turns it back: a prefab's copied default action names the
    // prefab's menu, and an inverted selection may hold the menu itself.
    RemoveFirst(whileState == 1 ? toDeactivate : toActivate, this);

    // A state of 0, never changed, counts as on, so such a menu is sorted with the active ones.
    const auto isOn = [](const std::shared_ptr<Menu>& menu) { return menu->GetState() != -1; };
    // Menus that are on come first, then lower object ids. With 7 on, 3 off and 5 on the order is
    // 5, 7, 3.
    std::stable_sort(toDeactivate.begin(), toDeactivate.end(), [&isOn](const auto& a, const auto& b) {
        if (isOn(a) != isOn(b))
            return isOn(a);
        return a->Engine::Object::GetID() < b->Engine::Object::GetID();
    });
    // The mirror order: menus that are off come first, then higher object ids. With 3 off, 5 on
    // and 7 off the order is 7, 3, 5.
    std::stable_sort(toActivate.begin(), toActivate.end(), [&isOn](const auto& a, const auto& b) {
        if (isOn(a) != isOn(b))
            return !isOn(a);
        return a->Engine::Object::GetID() > b->Engine::Object::GetID();
    });

    TransitionTimes others;
    // Deactivations run before activations, so a menu on both lists is turned off and then on
    // again.
    for (const auto& menu : toDeactivate) {
        if (m_state != whileState)
            break;
        others.Combine(menu->SetInActive(speed, true));
    }
    for (const auto& menu : toActivate) {
        if (m_state != whileState)
            break;
        others.Combine(menu->SetActive(speed, true));
    }
    return others;
}

bool Menu::SetActionsState(std::int32_t value)
{
    if (value == 0)
        value = m_state;
    if (value == m_actionsState)
        return false;
    // Stored before the loop, so a nested call with the same value returns false instead of
    // running the actions twice.
    m_actionsState = value;
    const std::int32_t state = m_state;
    for (std::size_t i = 0; i < m_actions.size() && m_state == state; ++i) {
        // The local pointer keeps the action alive while it runs, even if the list changes
        // meanwhile.
        const std::shared_ptr<MenuAction> action = m_actions[i];
        if (value == 1)
            action->SetActive();
        else
            action->SetInActive();
    }
    return true;
}

void Menu::SetGoal(bool activate, const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time)
{
    const std::int32_t state = activate ? 1 : -1;
    // The flag makes the next SetActive or SetInActive run the GUIs even if the menu is already in
    // that state.
    if (time == ActivateTime::FORCE_SET_LATER)
        (activate ? m_pendingActivateOverride : m_pendingDeactivateOverride) = true;
    // The goal is applied at once only if the menu has settled in the matching state; otherwise
    // the GUIs are told to take it without acting now.
    const bool now = time == ActivateTime::SET_NOW_IF_POSSIBLE && m_state == state && m_transition == 0;
    for (MenuGUI& gui : m_guis) {
        if (activate)
            gui.SetActivateGoal(goal, notFoundRule, now);
        else
            gui.SetDeActivateGoal(goal, notFoundRule, now);
    }
}

void Menu::SetActivateGoal(const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time)
{
    SetGoal(true, goal, notFoundRule, time);
}

void Menu::SetDeActivateGoal(const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time)
{
    SetGoal(false, goal, notFoundRule, time);
}

void Menu::Update(double step)
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        const std::shared_ptr<MenuAction> action = m_actions[i];
        action->Update(step);
    }
    for (MenuGUI& gui : m_guis)
        gui.Update(step);
    // A negative countdown means nothing is waiting.
    if (m_state != 1 || m_countdown < 0.0f)
        return;
    m_countdown -= static_cast<float>(step);
    // Reaching exactly 0 counts as done: 0.5 with steps of 0.25 signals on the second step.
    if (m_countdown > 0.0f)
        return;
    // Reset before the signals, so a countdown started by one of their handlers is not
    // overwritten.
    m_countdown = -1.0f;
    if (m_manager != nullptr) {
        m_manager->SignalMenuActivated.emit(*this);
        m_manager->SignalMenuActivatedName.emit(GetName());
    }
}

} // namespace Menues
