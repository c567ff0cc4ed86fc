/*
 * Turns trigger signals into starts and stops of the action's children. SetActive arms the
 * children and then the trigger; from then on Update polls the trigger, whose start signal runs
 * startChilds at once or queues a wait for Update to count down. Signal handlers act only while
 * m_state is 1, apart from onTriggerActive, which just records the text. The trigger pointer must
 * be set and connected before the action is armed, which the constructors, Load and CopyFrom see
 * to through ConnectTrigger.
 */
#include "mahjongg/menus/MenuAction.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "mahjongg/menus/IMenuActionChild.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"MenuAction", L"MENU");

// Counts the action itself, its trigger and its children with all they nest. A total of exactly
// 4096 is still accepted.
constexpr std::size_t kMaxNested = 4096;

} // namespace

MenuAction::MenuAction(MenuManager* manager)
    : Engine::Object(std::wstring(L"MenuAction"))
    , m_manager(manager)
    , m_trigger(std::make_shared<NullMenuTriggerConstraint>(manager))
{
    ConnectTrigger();
}

// The slot base is built fresh, so the source's connections are not taken over; CopyFrom then
// clones the trigger and connects this object to the clone.
MenuAction::MenuAction(const MenuAction& other)
    : Engine::Object(std::wstring(L"p_copy"))
    , SigSlot::has_slots()
    , m_manager(other.m_manager)
{
    CopyFrom(other);
}

MenuAction::~MenuAction() = default;

void MenuAction::LogLine(const wchar_t* method) const
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L2))
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << method << " \"" << GetName() << '"';
}

std::size_t MenuAction::CountNested() const
{
    std::size_t count = 1 + (m_trigger ? m_trigger->CountNested() : 0);
    for (const auto& child : m_children)
        count += child->CountNested();
    return count;
}

// Disconnects first because Load may call this for a trigger that is already connected; a second
// connection would run each handler twice per signal. Requires a non-null trigger.
void MenuAction::ConnectTrigger()
{
    m_trigger->ActiveSignal.disconnect(this);
    m_trigger->StartSignal.disconnect(this);
    m_trigger->EndSignal.disconnect(this);
    m_trigger->ActiveSignal.connect(this, &MenuAction::onTriggerActive, SigSlot::kDefaultPriority);
    m_trigger->StartSignal.connect(this, &MenuAction::onTriggerStart, SigSlot::kDefaultPriority);
    m_trigger->EndSignal.connect(this, &MenuAction::onTriggerEnd, SigSlot::kDefaultPriority);
}

bool MenuAction::Load(const Engine::XML::Node& node)
{
    std::wstring prefab;
    // The prefab comes first, so the node's own keys are applied on top of the copied settings.
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        if (const std::shared_ptr<MenuAction> source = m_manager->GetMenuActionPrefab(prefab))
            CopyFrom(*source);
    }
    Engine::Object::Load(node);
    if (Internal::IsSet(node, L"CLEAR_CHILDS"))
        m_children.clear();
    if (const Engine::XML::Node* trigger = node.GetChild(L"TRIGGER"))
        m_trigger = MenuTriggerConstraint::CreateFromNode(m_manager, *trigger);
    // The action's name has to be loaded by now, as it forms the trigger's name: an action "OPEN"
    // gives "OPEN_TRIGGER".
    if (m_trigger->GetName() == L"UNNAMED")
        m_trigger->SetName(GetName() + L"_TRIGGER");
    ConnectTrigger();
    Internal::GetFiniteAttribute(node, m_waitTime, L"WAITTIMER", s_log, L"Menues::MenuAction::Load");
    node.GetAttribute(m_forceAll, L"FORCE_DO_ALL");
    // Children copied from a prefab are already included, so they use up part of the limit.
    std::size_t nested = CountNested();
    for (const Engine::XML::Node* child : node.GetChildren(L"ACTION_CHILD")) {
        std::shared_ptr<IMenuActionChild> made = IMenuActionChild::CreateFromNode(m_manager, *child);
        nested += made->CountNested();
        if (nested > kMaxNested) {
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Menues::MenuAction::Load" << " \"" << GetName() << "\" would hold more than " << kMaxNested
                << " triggers and children: the rest is refused";
            break;
        }
        m_children.push_back(std::move(made));
    }
    return true;
}

void MenuAction::CopyFrom(const MenuAction& other)
{
    if (&other == this)
        return;
    m_trigger = other.m_trigger->CloneConstraint();
    ConnectTrigger();
    m_pendingWaits = other.m_pendingWaits;
    m_waitTime = other.m_waitTime;
    m_state = other.m_state;
    m_forceAll = other.m_forceAll;
    m_started = other.m_started;
    // Children are appended, not replaced, and cloned so that the two actions share none.
    for (const auto& child : other.m_children)
        m_children.push_back(child->CloneChild());
}

void MenuAction::SetActive()
{
    if (m_state == 1)
        return;
    LogLine(L"Menues::MenuAction::SetActive");
    const Engine::LogIndentScope indent;
    // Set before the trigger is activated, because onTriggerStart ignores signals unless the state
    // is 1. The children are armed first for the same reason: the trigger may fire straight away.
    m_state = 1;
    for (const auto& child : m_children)
        child->SetActive();
    m_trigger->Activate();
}

void MenuAction::SetInActive()
{
    if (m_state == -1)
        return;
    LogLine(L"Menues::MenuAction::SetInActive");
    const Engine::LogIndentScope indent;
    // Set before the trigger is deactivated, so a start or end signal it raises on the way out no
    // longer reaches the children.
    m_state = -1;
    // Dropping the waits keeps a delayed start from surviving into the next arming.
    m_pendingWaits.clear();
    for (const auto& child : m_children)
        child->SetInActive();
    m_trigger->Deactivate();
}

void MenuAction::Update(double elapsed)
{
    if (m_state != 1)
        return;
    if (m_trigger)
        m_trigger->checkDoEvents(elapsed);
    // Indexed with a fresh size check each round, as an update may change the list.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Update(elapsed);
    // Waits queued by the trigger check or the child updates above are already in the list and
    // lose this step's time too.
    if (m_pendingWaits.empty())
        return;
    // Only the waits pending when this step began count down in it: children that start the
    // trigger again queue a new wait for the next step, so a wait that restarts itself cannot
    // keep one step going.
    std::vector<double> waits;
    waits.swap(m_pendingWaits);
    std::size_t due = 0;
    for (double& wait : waits) {
        wait -= elapsed;
        // Fires only below zero, so a wait of 0.5 with steps of 0.25 stands at 0 after two steps
        // and starts the children on the third.
        if (wait < 0.0)
            ++due;
        else
            m_pendingWaits.push_back(wait);
    }
    // Several waits can fall due in one step and each gives its own start. The state check ends
    // the loop if a start disarms the action.
    for (; due > 0 && m_state == 1; --due)
        startChilds();
}

int MenuAction::onTriggerActive(const std::wstring& id)
{
    m_lastId = id;
    return 0;
}

int MenuAction::onTriggerStart(const std::wstring& id)
{
    LogLine(L"Menues::MenuAction::onTriggerStart");
    if (m_state != 1)
        return 0;
    m_lastId = id;
    // The default of -1 and a value of 0 both mean no delay.
    if (m_waitTime > 0.0)
        m_pendingWaits.push_back(m_waitTime);
    else
        startChilds();
    return 0;
}

int MenuAction::onTriggerEnd(const std::wstring&)
{
    LogLine(L"Menues::MenuAction::onTriggerEnd");
    if (m_state == 1)
        stopChilds();
    return 0;
}

void MenuAction::startChilds()
{
    m_started = true;
    // Handlers get m_started along with the name and can clear it to cancel this start. It then
    // stays false, so a later trigger end stops nothing.
    if (m_manager != nullptr)
        m_manager->SignalActionStartRequest.emit(GetName(), m_started);
    if (!m_started) {
        if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L2))
            Log(s_log, LogSeverity::DBG, LogLevel::L2).Get()
                << "Menues::MenuAction::startChilds" << " User canceled start " << '"' << GetName() << '"';
        return;
    }
    LogLine(L"Menues::MenuAction::startChilds");
    const std::int32_t force = m_forceAll ? Engine::TriState::T_TRUE : Engine::TriState::T_NONE;
    // Each child is fetched anew: an earlier child may have changed the menu.
    const std::wstring startText = m_lastId;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const std::shared_ptr<IMenuActionChild> child = m_children[i];
        child->startChild(startText, force);
    }
}

void MenuAction::stopChilds()
{
    if (!m_started)
        return;
    LogLine(L"Menues::MenuAction::stopChilds");
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const std::shared_ptr<IMenuActionChild> child = m_children[i];
        child->stopChild();
    }
}

} // namespace Menues
