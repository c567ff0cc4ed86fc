/*
 * Builds a tree of menu action children from XML nodes and decides when each one's effect runs.
 * Three inputs feed the decision: whether the menu is active, whether the action started the
 * child, and whether its trigger holds. Every change of these ends in checkRunState, which
 * compares them with m_running and calls the kind's doStart or doStop. Update counts down an
 * optional wait and then steps the running effect. Activation, starting, stopping and updating
 * reach nested children before the parent acts on its own state.
 */
#include "mahjongg/menus/IMenuActionChild.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "mahjongg/menus/ChangeMenuActionChild.h"
#include "mahjongg/menus/ChangeTimerSlotActionChild.h"
#include "mahjongg/menus/ChangeAnimGoal2ActionChild.h"
#include "mahjongg/menus/ChangeAnimGoalActionChild.h"
#include "mahjongg/menus/ChangeInputWindowActionChild.h"
#include "mahjongg/menus/CreateActionActionChild.h"
#include "mahjongg/menus/EnterTextActionChild.h"
#include "mahjongg/menus/EnterTextToSendInputActionChild.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/PlaySoundActionChild.h"
#include "mahjongg/menus/SetLanguageActionChild.h"
#include "mahjongg/menus/ThrowEventActionChild.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"IMenuActionChild", L"MENU");

} // namespace

// The null trigger lets the other methods use m_trigger without a check. Its signals are connected
// only by Load or CopyBaseFrom.
IMenuActionChild::IMenuActionChild(MenuManager* manager)
    : m_manager(manager)
    , m_trigger(std::make_shared<NullMenuTriggerConstraint>(manager))
{
}

IMenuActionChild::~IMenuActionChild() = default;

// The comparison is exact, so a missing or misspelt type gives a menu change. Load is virtual and
// creates nested children through this function again, so one call builds the whole subtree.
std::shared_ptr<IMenuActionChild> IMenuActionChild::CreateFromNode(MenuManager* manager, const Engine::XML::Node& node)
{
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    std::shared_ptr<IMenuActionChild> child;
    if (type == L"PLAY_SOUND")
        child = std::make_shared<PlaySoundActionChild>(manager);
    else if (type == L"THROW_EVENT")
        child = std::make_shared<ThrowEventActionChild>(manager);
    else if (type == L"CHANGE_TIMERSLOT")
        child = std::make_shared<ChangeTimerSlotActionChild>(manager);
    else if (type == L"SET_LANGUAGE")
        child = std::make_shared<SetLanguageActionChild>(manager);
    else if (type == L"CHANGE_ANIMGOAL")
        child = std::make_shared<ChangeAnimGoalActionChild>(manager);
    else if (type == L"CHANGE_ANIMGOAL2")
        child = std::make_shared<ChangeAnimGoal2ActionChild>(manager);
    else if (type == L"ENTER_TEXT")
        child = std::make_shared<EnterTextActionChild>(manager);
    else if (type == L"ENTER_TEXT_TO_SEND_INPUT")
        child = std::make_shared<EnterTextToSendInputActionChild>(manager);
    else if (type == L"CREATE_ACTION")
        child = std::make_shared<CreateActionActionChild>(manager);
    else if (type == L"CHANGE_SEND_INPUT")
        child = std::make_shared<ChangeInputWindowActionChild>(manager);
    else
        child = std::make_shared<ChangeMenuActionChild>(manager);
    child->Load(node);
    return child;
}

std::shared_ptr<IMenuActionChild> IMenuActionChild::FindPooled(const Engine::XML::Node& node) const
{
    std::wstring name;
    if (m_manager == nullptr || !node.GetAttribute(name, L"PREFAB"))
        return nullptr;
    return m_manager->GetActionChildPrefab(name);
}

// Counts itself as one: a leaf gives 1, and a child holding two leaves gives 3.
std::size_t IMenuActionChild::CountNested() const
{
    std::size_t count = 1;
    for (const auto& child : m_children)
        count += child->CountNested();
    return count;
}

// Disconnects first because Load may run on a child whose trigger is already connected, for
// example after a prefab copy; a second connection would deliver each signal twice.
void IMenuActionChild::ConnectTrigger()
{
    m_trigger->StartSignal.disconnect(this);
    m_trigger->EndSignal.disconnect(this);
    m_trigger->StartSignal.connect(this, &IMenuActionChild::onTriggerStart, SigSlot::kDefaultPriority);
    m_trigger->EndSignal.connect(this, &IMenuActionChild::onTriggerEnd, SigSlot::kDefaultPriority);
}

bool IMenuActionChild::Load(const Engine::XML::Node& node)
{
    Engine::ActiveInputElement::Load(node);
    // Runs before the nested nodes are read, so it drops children already held, such as those
    // copied from a prefab, and keeps the ones this node adds.
    if (Internal::IsSet(node, L"CLEAR_CHILDS"))
        m_children.clear();
    if (const Engine::XML::Node* trigger = node.GetChild(L"TRIGGER"))
        m_trigger = MenuTriggerConstraint::CreateFromNode(m_manager, *trigger);
    if (!m_trigger)
        m_trigger = std::make_shared<NullMenuTriggerConstraint>(m_manager);
    // A child called "OK" gets a trigger called "OK_TRIGGER"; a name the trigger already has is
    // kept.
    if (m_trigger->GetName() == L"UNNAMED")
        m_trigger->SetName(GetName() + L"_TRIGGER");
    ConnectTrigger();
    Internal::GetFiniteAttribute(node, m_waitTime, L"WAITTIMER", s_log, L"Menues::IMenuActionChild::Load");
    node.GetAttribute(m_stopAnyway, L"STOP_ANYWAY");
    node.GetAttribute(m_ignoreTrigger, L"IGNORE_TRIGGER");
    std::size_t nested = CountNested();
    for (const Engine::XML::Node* child : node.GetChildren(L"ACTION_CHILD")) {
        std::shared_ptr<IMenuActionChild> made = CreateFromNode(m_manager, *child);
        nested += made->CountNested();
        // The total includes this child and those it already holds. At 4000, a subtree of 96 still
        // fits and makes 4096, while one of 97 is refused and no later sibling is read.
        if (nested > kMaxNested) {
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Menues::IMenuActionChild::Load" << " \"" << GetName() << "\" would hold more than " << kMaxNested
                << " children: the rest is refused";
            break;
        }
        m_children.push_back(std::move(made));
    }
    return true;
}

void IMenuActionChild::CopyBaseFrom(const IMenuActionChild& other)
{
    // Copying from itself would append to m_children while the loop below walks it.
    if (&other == this)
        return;
    m_menuActive = other.m_menuActive;
    m_startedByAction = other.m_startedByAction;
    m_ignoreTrigger = other.m_ignoreTrigger;
    m_running = other.m_running;
    m_waitTime = other.m_waitTime;
    m_remainingWait = other.m_remainingWait;
    m_stopAnyway = other.m_stopAnyway;
    m_waiting = other.m_waiting;
    // The trigger is cloned, not shared, so arming one child leaves the other's trigger alone. The
    // clone then needs its own connections to this child.
    m_trigger = other.m_trigger->CloneConstraint();
    ConnectTrigger();
    // Clones are appended to the children already here, not put in their place.
    for (const auto& child : other.m_children)
        m_children.push_back(child->CloneChild());
}

void IMenuActionChild::SetupClone(IMenuActionChild& clone) const
{
    clone.SetName(GetName());
    clone.SetPriority(GetPriority());
    clone.CopyBaseFrom(*this);
}

// T_NONE uses the menu's active flag, T_TRUE stands in for it, and any other value counts as
// inactive. Force replaces nothing else: the child must still be started by its action and its
// trigger must hold or be ignored. It is not remembered either, so a later check with T_NONE goes
// by the menu again.
void IMenuActionChild::checkRunState(std::int32_t force)
{
    const bool condition = force == Engine::TriState::T_NONE   ? m_menuActive
                           : force == Engine::TriState::T_TRUE ? true
                                                               : false;
    if (condition && (m_ignoreTrigger || m_trigger->GetState()) && m_startedByAction) {
        if (m_running)
            return;
        // Set before doStart so that a nested check during it returns early and does not start the
        // effect twice.
        m_running = true;
        if (m_waitTime <= 0.0f) {
            doStart();
        } else {
            m_remainingWait = m_waitTime;
            m_waiting = true;
        }
    } else if (m_running) {
        m_running = false;
        m_waiting = false;
        // Skips doStop when the effect never began. With a wait of 2 seconds stopped after 0.5,
        // 1.5 remain, so doStop runs only if m_stopAnyway is set.
        if (m_waitTime <= 0.0f || m_remainingWait <= 0.0f || m_stopAnyway)
            doStop();
    }
}

void IMenuActionChild::Update(double step)
{
    if (!m_menuActive)
        return;
    for (const auto& child : m_children)
        child->Update(step);
    // The trigger may signal from here and change m_running through checkRunState, so that flag is
    // tested afterwards.
    m_trigger->checkDoEvents(step);
    if (!m_running)
        return;
    if (m_remainingWait > 0.0f && m_waiting) {
        // With a wait of 0.5 and steps of 0.2 the rest goes 0.3, 0.1, then below zero, so the
        // effect starts on the third step and gets its first doUpdate in that same step.
        m_remainingWait -= static_cast<float>(step);
        if (m_remainingWait <= 0.0f) {
            doStart();
            checkRunState(Engine::TriState::T_NONE);
        }
    }
    if (m_remainingWait <= 0.0f)
        doUpdate();
}

// Activation alone starts nothing: checkRunState also wants m_startedByAction, which startChild
// sets.
void IMenuActionChild::SetActive()
{
    m_menuActive = true;
    for (const auto& child : m_children)
        child->SetActive();
    checkRunState(Engine::TriState::T_NONE);
}

void IMenuActionChild::SetInActive()
{
    m_menuActive = false;
    // Clearing this means that reactivating the menu does not resume the effect; the action has to
    // start the child again.
    m_startedByAction = false;
    for (const auto& child : m_children)
        child->SetInActive();
    checkRunState(Engine::TriState::T_NONE);
}

void IMenuActionChild::startChild(const std::wstring& startText, std::int32_t force)
{
    m_startedByAction = true;
    // Stored before checkRunState, which may call doStart at once, so the effect can already read
    // the text.
    m_startText = startText;
    for (const auto& child : m_children)
        child->startChild(startText, force);
    // Armed before the check, so a trigger that holds immediately starts the effect in this call.
    // One that holds later gets there through onTriggerStart.
    if (!m_ignoreTrigger)
        m_trigger->Activate();
    checkRunState(force);
}

void IMenuActionChild::stopChild()
{
    // This alone makes the run condition fail, so the effect ends even when the trigger is ignored
    // or still holds.
    m_startedByAction = false;
    for (const auto& child : m_children)
        child->stopChild();
    if (!m_ignoreTrigger)
        m_trigger->Deactivate();
    checkRunState(Engine::TriState::T_NONE);
}

int IMenuActionChild::onTriggerStart(const std::wstring&)
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get()
            << "Menues::IMenuActionChild::onTriggerStart" << " \"" << GetName() << '"';
    // The signal only prompts a fresh check that reads the trigger's state itself, so it cannot
    // start a child its action has not started.
    checkRunState(Engine::TriState::T_NONE);
    return 0;
}

int IMenuActionChild::onTriggerEnd(const std::wstring&)
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get()
            << "Menues::IMenuActionChild::onTriggerEnd" << " \"" << GetName() << '"';
    checkRunState(Engine::TriState::T_NONE);
    return 0;
}

} // namespace Menues
