/*
 * Blends a group of windows to one of two selected goals, one for activation and one for
 * deactivation, and works out when those blends begin and end across a tree of nested GUIs. Load
 * fills the windows, the map from alias to goal and the nested GUIs, then selects the goals.
 * activateDeactivate visits the nested GUIs first, since their times can decide its own start, and
 * then sends the goal through activateDeactivatePriv or queues it in m_pending. Queued changes go
 * out from Update, so they stay waiting for as long as Update is not called.
 */
#include "mahjongg/menus/MenuGUI.h"

#include <algorithm>
#include <set>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "mahjongg/menus/MenuGUIGoal.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"MenuGUI", L"MENU");

// Seconds a blended-out screen goes on updating beyond its blend once hidden: what its windows
// still do on their own after the blend (a delayed request, a sound's end) has time to finish.
constexpr float kHiddenUpdateMargin = 1.0f;

// Seconds a window needs to blend to its animation goal of that name at the blend speed; 0 when
// it has no such goal or the blend is immediate.
float WindowBlendSeconds(const Engine::GUIWindow& window, const std::wstring& goalName, double blendSpeed)
{
    const auto& goals = window.GetAnimGoals();
    const auto found = goals.find(goalName);
    if (found == goals.end() || !found->second)
        return 0.0f;
    // The two speeds multiply into blends per second: a goal speed of 2 at blend speed 2 gives a
    // rate of 4, so 0.25 seconds. A rate of zero or below is kept out of the division and counts
    // as no time.
    const double rate = static_cast<double>(found->second->GetSpeed()) * blendSpeed;
    return rate > 0.0 ? static_cast<float>(1.0 / rate) : 0.0f;
}

} // namespace

MenuGUI::MenuGUI(MenuManager* manager, const Engine::XML::Node& node)
    : m_manager(manager)
{
    // A refused GUI still leaves the constructor as an object, marked by m_loaded, so whoever
    // builds one has to ask WasLoaded before keeping it.
    m_loaded = Load(node);
    EnsureName();
}

MenuGUI::MenuGUI(const MenuGUI& other)
    : Engine::Object(other)
    , m_manager(other.m_manager)
{
    CopyFrom(other);
}

MenuGUI& MenuGUI::operator=(const MenuGUI& other)
{
    if (&other != this) {
        Engine::Object::operator=(other);
        m_manager = other.m_manager;
        CopyFrom(other);
    }
    return *this;
}

MenuGUI::~MenuGUI() = default;

std::unique_ptr<Engine::Object> MenuGUI::Clone() const
{
    return std::make_unique<MenuGUI>(*this);
}

void MenuGUI::CopyFrom(const MenuGUI& other)
{
    // Going on with itself as the source would insert m_subGUIs into itself, which std::vector
    // does not permit.
    if (&other == this)
        return;
    m_windows = other.m_windows;
    m_activateGoal = other.m_activateGoal;
    m_deactivateGoal = other.m_deactivateGoal;
    m_defaultActivateGoal = other.m_defaultActivateGoal;
    m_defaultDeactivateGoal = other.m_defaultDeactivateGoal;
    m_activateNotFoundRule = other.m_activateNotFoundRule;
    m_deactivateNotFoundRule = other.m_deactivateNotFoundRule;
    m_ignoreDelayActivate = other.m_ignoreDelayActivate;
    m_ignoreDelayDeactivate = other.m_ignoreDelayDeactivate;
    m_sleep = other.m_sleep;
    m_sleepFactor = other.m_sleepFactor;
    m_state = other.m_state;
    // Changes still waiting in the source are taken over as well, so the copy's own Update sends
    // them too, and to the same windows.
    m_pending = other.m_pending;
    m_subGUIs.insert(m_subGUIs.end(), other.m_subGUIs.begin(), other.m_subGUIs.end());
    // One new goal for each goal object, stored under all of its aliases as the original was.
    std::map<const MenuGUIGoal*, std::shared_ptr<MenuGUIGoal>> copies;
    for (const auto& [alias, goal] : other.m_goals) {
        std::shared_ptr<MenuGUIGoal>& copy = copies[goal.get()];
        if (!copy)
            copy = std::make_shared<MenuGUIGoal>(*goal);
        m_goals[alias] = copy;
    }
}

std::size_t MenuGUI::CountElements() const
{
    // A goal counts once for each alias it is stored under: a GUI with one goal under three
    // aliases and one bare sub-GUI gives 1 + 3 + 1 = 5.
    std::size_t count = 1 + m_goals.size();
    for (const MenuGUI& sub : m_subGUIs)
        count += sub.CountElements();
    return count;
}

void MenuGUI::AddGoal(const std::shared_ptr<MenuGUIGoal>& goal)
{
    // All aliases share one goal object. An alias that is already taken passes to the new goal,
    // while the older goal stays reachable under its other aliases.
    for (const std::wstring& alias : goal->GetAliases())
        m_goals[alias] = goal;
}

bool MenuGUI::Load(const Engine::XML::Node& node)
{
    Engine::Object::Load(node);
    // Needed before the rest, because the refusal message at the end prints the name.
    EnsureName();
    std::wstring prefab;
    // The prefab comes first so that the clearing keys can drop what it brought and the node's own
    // keys are applied on top of it.
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        if (const std::shared_ptr<MenuGUI> source = m_manager->GetGUIPrefab(prefab))
            CopyFrom(*source);
    }
    if (Internal::IsSet(node, L"CLEAR_GUIWINDOWS"))
        m_windows.clear();
    if (Internal::IsSet(node, L"CLEAR_GOALS"))
        m_goals.clear();
    if (Internal::IsSet(node, L"CLEAR_SUB_GUIS"))
        m_subGUIs.clear();
    node.GetAttribute(m_sleep, L"SET_TO_SLEEP");
    Internal::GetFiniteAttribute(node, m_sleepFactor, L"SET_TO_SLEEP_MULT", s_log, L"Menues::MenuGUI::Load");
    // Drops what the prefab supplied but keeps its other settings, such as default goal names and
    // delay flags. It has to run before the node's own windows, goals and sub-GUIs are added, or
    // it would remove those as well.
    if (Internal::IsSet(node, L"CLEAR_ALL")) {
        m_windows.clear();
        m_goals.clear();
        m_subGUIs.clear();
    }

    Internal::FindNamedWindows(node, m_manager != nullptr ? m_manager->GetGUISystem() : nullptr, m_windows);

    // Counted as the GUI grows, so a file cannot make it build far past the bound first.
    const std::size_t subElements = CountElements() - 1 - m_goals.size();
    std::size_t elements = CountElements();
    for (const Engine::XML::Node* child : node.GetChildren(L"GUI_GOAL")) {
        auto goal = std::make_shared<MenuGUIGoal>(m_manager, *child);
        if (goal->GetAliases().empty()) {
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << "Menues::MenuGUI::Load" << " MenuGUIGoal unnamed!";
            continue;
        }
        AddGoal(goal);
        // Recounted from the map rather than added up, because an alias that is already present
        // replaces its entry and leaves the map no larger.
        elements = 1 + m_goals.size() + subElements;
        if (elements > kMaxElements)
            break;
    }
    if (elements <= kMaxElements) {
        for (const Engine::XML::Node* child : node.GetChildren(L"GUI")) {
            MenuGUI sub(m_manager, *child);
            elements += sub.CountElements();
            // A refused sub-GUI pushes the count over the bound, so the refusal travels up through
            // every enclosing GUI. WasLoaded has to be asked here, since a copy does not take over
            // m_loaded and starts out as true.
            if (!sub.WasLoaded() || elements > kMaxElements) {
                elements = kMaxElements + 1;
                break;
            }
            // This still copies, since the declared copy constructor leaves the class without a
            // move constructor; the stored sub-GUI therefore has goal objects of its own.
            m_subGUIs.push_back(std::move(sub));
        }
    }
    if (elements > kMaxElements) {
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << "Menues::MenuGUI::Load" << " \"" << GetName() << "\" would hold more than " << kMaxElements
            << " GUIs and goals: refused";
        return false;
    }

    node.GetAttribute(m_defaultActivateGoal, L"DEFAULT_GOAL_ACTIVATE");
    node.GetAttribute(m_defaultDeactivateGoal, L"DEFAULT_GOAL_DEACTIVATE");
    std::wstring rule;
    if (node.GetAttribute(rule, L"DEFAULT_NF_ACTIVATE"))
        m_activateNotFoundRule = Engine::TriState::FromString(rule);
    if (node.GetAttribute(rule, L"DEFAULT_NF_DEACTIVATE"))
        m_deactivateNotFoundRule = Engine::TriState::FromString(rule);
    bool ignore = false;
    // Sets both directions at once; the two keys read after it can then change one direction
    // alone.
    if (node.GetAttribute(ignore, L"PARENT_IGNORE_DELAY"))
        m_ignoreDelayActivate = m_ignoreDelayDeactivate = ignore;
    node.GetAttribute(m_ignoreDelayActivate, L"PARENT_IGNORE_DELAY_ACTIVATE");
    node.GetAttribute(m_ignoreDelayDeactivate, L"PARENT_IGNORE_DELAY_DEACTIVATE");

    // Also reaches the sub-GUIs loaded above: one that has a goal under this name switches to it,
    // and one without it follows its own not-found rule. That is why the selection waits until
    // goals, sub-GUIs and rules are in place.
    SetActivateGoal(m_defaultActivateGoal, 0, false);
    SetDeActivateGoal(m_defaultDeactivateGoal, 0, false);
    return true;
}

const MenuGUIGoal* MenuGUI::GetGoal(bool activate) const
{
    // Tries the selected name and then the default one. The returned pointer belongs to m_goals,
    // so it must not be kept past a change of the map.
    for (const std::wstring* name : {activate ? &m_activateGoal : &m_deactivateGoal,
                                     activate ? &m_defaultActivateGoal : &m_defaultDeactivateGoal}) {
        if (const auto found = m_goals.find(*name); found != m_goals.end())
            return found->second.get();
    }
    return nullptr;
}

double MenuGUI::ResolveSpeed(double speed) const
{
    // Zero passes through unchanged and means an immediate blend; without a manager a negative
    // speed is returned as it is.
    return speed < 0.0 && m_manager != nullptr ? m_manager->GetDefaultSpeed() : speed;
}

float MenuGUI::GetBlendDuration(bool activate, double blendSpeed) const
{
    const MenuGUIGoal* goal = GetGoal(activate);
    if (goal == nullptr)
        return 0.0f;
    // A negative product, as when no manager resolved a negative speed, is measured as blend speed
    // 1.
    if (blendSpeed < 0.0)
        blendSpeed = 1.0;
    float longest = 0.0f;
    // The windows blend side by side, so the slowest one decides: 0.2, 0.5 and 0.3 seconds give
    // 0.5.
    for (const auto& window : m_windows)
        longest = std::max(longest, WindowBlendSeconds(*window, goal->GetAnimGoal(), blendSpeed));
    return longest;
}

void MenuGUI::ClearPending()
{
    m_pending.clear();
    for (MenuGUI& sub : m_subGUIs)
        sub.ClearPending();
}

TransitionTimes MenuGUI::activateDeactivate(bool activate, bool skipIfAlready, float parentStart, float parentFinish,
                                            double speed, float parentDelay, float parentEnd)
{
    const std::int32_t newState = activate ? 1 : -1;
    // Leaves before anything is touched, so a change to this state that is still waiting keeps its
    // remaining delay, and the sub-GUIs are not visited.
    if (m_state == newState && skipIfAlready)
        return {};
    // The newest change wins: a deactivation still waiting out its delay would otherwise hide the
    // windows after they had been activated again.
    ClearPending();

    double timeScale = 0.0;
    // Delays shrink as the speed grows: a goal delay of 1 second at speed 2 is scaled by 0.5 and
    // becomes 0.5 seconds. Speed 0 leaves the scale at 0, which removes the goal's own delay.
    if (speed < 0.0) {
        const double defaultSpeed = m_manager != nullptr ? m_manager->GetDefaultSpeed() : 1.0;
        timeScale = defaultSpeed > 0.0 ? 1.0 / defaultSpeed : 0.0;
    } else if (speed > 0.0) {
        timeScale = 1.0 / speed;
    }
    const MenuGUIGoal* goal = GetGoal(activate);
    const auto ownDelay = static_cast<float>((goal != nullptr ? goal->GetDelay() : 0.0f) * timeScale);
    // The goal's speed and the requested one multiply, so 1.5 at speed 2 blends at 3; without a
    // goal the value is 0 and no blend time results.
    const double blendSpeed = (goal != nullptr ? goal->GetSpeed() : 0.0) * ResolveSpeed(speed);
    const float blendTime = GetBlendDuration(activate, blendSpeed);

    TransitionTimes result{parentStart, 0.0f};
    // The sub-GUIs have to run before the start is chosen, because the two child delay types read
    // the times combined here.
    for (MenuGUI& sub : m_subGUIs) {
        result.Combine(sub.activateDeactivate(activate, skipIfAlready, parentStart + ownDelay, parentStart + ownDelay,
                                              speed, ownDelay, blendTime + ownDelay));
    }

    float start = ownDelay;
    // With CHILDS_FINISHED, sub-GUIs that finish at 0.8 and an own delay of 0.25 put the start at
    // 1.05 seconds. A GUI without a goal starts at 0, since its own delay is 0 too.
    switch (goal != nullptr ? goal->GetDelayType() : DelayType::NO_WAIT) {
    case DelayType::CHILDS_STARTED: start = result.start + ownDelay; break;
    case DelayType::CHILDS_FINISHED: start = result.finish + ownDelay; break;
    case DelayType::PARENT_STARTED: start = parentStart + ownDelay + parentDelay; break;
    case DelayType::PARENT_FINISHED: start = parentFinish + ownDelay + parentEnd; break;
    default: break;
    }

    const auto clampToNow = [&result] {
        result.start = std::max(result.start, 0.0f);
        result.finish = std::max(result.finish, 0.0f);
    };
    // The windows already rest at this goal, so it is sent again without waiting and adds no time
    // to the result beyond what the sub-GUIs reported.
    if (m_state == newState && !skipIfAlready && IsGoalReached(activate)) {
        clampToNow();
        activateDeactivatePriv(activate, speed);
    } else {
        // Ignoring the delay affects just the times reported to the parent: these windows still
        // wait for their start below, but the parent does not count them in.
        const bool ignoreDelay = (activate ? m_ignoreDelayActivate : m_ignoreDelayDeactivate) ||
                                 (goal != nullptr && goal->IsParentIgnoreDelay());
        if (ignoreDelay) {
            clampToNow();
        } else {
            result.start = std::max(result.start, start);
            result.finish = std::max(result.finish, start + blendTime);
        }
        // A start of zero or less goes out within this call; a later one waits for Update to count
        // it down.
        if (start <= 0.0f)
            activateDeactivatePriv(activate, speed);
        else
            m_pending.push_back({start, speed, activate});
    }
    // Set even while the change is still waiting, so a repeated call with skipIfAlready does not
    // restart the delay.
    m_state = newState;
    return result;
}

void MenuGUI::activateDeactivatePriv(bool activate, double speed)
{
    const MenuGUIGoal* goal = GetGoal(activate);
    // Without a goal the windows stay as they are, although activateDeactivate still records the
    // new state.
    if (goal == nullptr)
        return;
    Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << "Menues::MenuGUI::activateDeactivatePriv"
                                                     << (activate ? " ACTIVATE " : " DEACTIVATE ") << " \""
                                                     << goal->GetAnimGoal() << '"';
    const double blendSpeed = goal->GetSpeed() * ResolveSpeed(speed);
    for (const auto& window : m_windows) {
        float sleepTime = 0.0f;
        // The countdown follows the blend: a sleep factor of 1.5 and a blend of 0.5 seconds give
        // 0.75. Activating passes -1 instead.
        if (!activate && m_sleep)
            sleepTime = m_sleepFactor * WindowBlendSeconds(*window, goal->GetAnimGoal(), blendSpeed);
        Engine::AnimGoalRequest request(goal->GetAnimGoal(), static_cast<float>(blendSpeed), 0.0f,
                                        Engine::DelayDelType::DEL_ALL, false);
        window->BlendToAnimGoal(request);
        if (m_sleep)
            window->SetSleepCountdown(activate ? -1.0f : sleepTime);
        // A screen blended out stops updating once hidden for its blend's length and a margin;
        // one blended in updates for ever again.
        window->SetHiddenUpdateTime(activate ? -1.0f
                                             : WindowBlendSeconds(*window, goal->GetAnimGoal(), blendSpeed) +
                                                   kHiddenUpdateMargin);
        if (goal->IsBringToFront())
            window->BringToFront(nullptr);
    }
}

bool MenuGUI::IsGoalReached(bool activate) const
{
    const MenuGUIGoal* goal = GetGoal(activate);
    if (goal == nullptr)
        return false;
    // A GUI that has a goal but no windows counts as having reached it. Sub-GUIs are not looked
    // at.
    return std::all_of(m_windows.begin(), m_windows.end(), [goal](const auto& window) {
        return !window->IsBlending() && window->GetCurrentGoalName() == goal->GetAnimGoal();
    });
}

void MenuGUI::Update(double step)
{
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        // A change runs once its rest is zero or less: 0.05 seconds at steps of 0.02 leaves 0.03,
        // then 0.01, and goes out on the third update.
        pending->delayLeft -= static_cast<float>(step);
        if (pending->delayLeft > 0.0f) {
            ++pending;
            continue;
        }
        // Copied first because erase destroys the element. The entry holds a direction and no
        // goal, so a goal selected during the delay is the one that gets sent.
        const PendingChange due = *pending;
        pending = m_pending.erase(pending);
        activateDeactivatePriv(due.activate, due.speed);
    }
    for (MenuGUI& sub : m_subGUIs)
        sub.Update(step);
}

void MenuGUI::SetGoalName(bool activate, const std::wstring& name, std::int32_t notFoundRule, bool now)
{
    Log(s_log, LogSeverity::DBG, LogLevel::L2).Get()
        << (activate ? "Menues::MenuGUI::SetActivateGoal" : "Menues::MenuGUI::SetDeActivateGoal") << " \"" << name
        << '"';
    const std::int32_t rule =
        notFoundRule != 0 ? notFoundRule : (activate ? m_activateNotFoundRule : m_deactivateNotFoundRule);
    std::wstring& current = activate ? m_activateGoal : m_deactivateGoal;
    const std::wstring& fallback = activate ? m_defaultActivateGoal : m_defaultDeactivateGoal;
    // An unknown name falls back to the default if the rule is T_TRUE and that default exists;
    // otherwise the current selection stays.
    if (m_goals.contains(name))
        current = name;
    else if (rule == Engine::TriState::T_TRUE && m_goals.contains(fallback))
        current = fallback;
    // Hands on the rule as it was passed in, not the resolved one, so that with 0 each sub-GUI
    // applies its own.
    for (MenuGUI& sub : m_subGUIs)
        sub.SetGoalName(activate, name, notFoundRule, now);
    // Speed 0 makes the windows change without a blend. Neither m_state nor the waiting changes
    // are touched.
    if (now)
        activateDeactivatePriv(activate, 0.0);
}

void MenuGUI::SetActivateGoal(const std::wstring& name, std::int32_t notFoundRule, bool now)
{
    SetGoalName(true, name, notFoundRule, now);
}

void MenuGUI::SetDeActivateGoal(const std::wstring& name, std::int32_t notFoundRule, bool now)
{
    SetGoalName(false, name, notFoundRule, now);
}

} // namespace Menues
