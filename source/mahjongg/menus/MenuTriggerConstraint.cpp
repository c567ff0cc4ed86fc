/*
 * Arms, checks and announces the conditions that make something in a menu fire. Activate stamps
 * the current input frame, arms the sub-constraints, hooks up the windows and the input step, and
 * runs a first check. From then on the window, input and sub-constraint handlers run
 * checkDoEvents(bool), and the menu update runs checkDoEvents(double). Both keep the old m_state,
 * let Evaluate give the new one and leave the choice of signal to Emit. A constraint listens to
 * the signals of its own sub-constraints, so a change deep in the tree climbs one parent at a
 * time. Mode, windows and combos have to be in place before Activate, which connects only what
 * they hold at that moment.
 */
#include "mahjongg/menus/MenuTriggerConstraint.h"

#include <algorithm>
#include <optional>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/ToggleMenuTriggerConstraint.h"
#include "mahjongg/menus/TriggerAction.h"
#include "mahjongg/menus/internal/MenuAttributes.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

// constinit makes this a compile-time initialisation, so the source is ready even for code that
// runs during static start-up.
constinit Engine::LogSource s_log(L"MenuTriggerConstraint", L"MENU");

// The smallest 32-bit value as the input elements order priorities.
constexpr std::uint32_t kTriggerPriority = 0x80000000u;

// The clock of all the stamps here. It counts input frames, not time, so two events of one frame
// carry the same stamp and cannot be told apart by order.
std::uint64_t Now()
{
    return Engine::InputFrameCounter.load(std::memory_order_acquire);
}

Engine::InputControllerManager* Controls()
{
    return Engine::MyEngine::Instance().GetInputControllerManager();
}

} // namespace

MenuTriggerConstraint::MenuTriggerConstraint(MenuManager* manager)
    : m_manager(manager)
{
    SetPriority(kTriggerPriority);
}

MenuTriggerConstraint::~MenuTriggerConstraint()
{
    // The input manager was given a plain pointer to this object, so an element destroyed while
    // still registered has to take itself off the list or the pointer would dangle.
    if (m_registered) {
        if (Engine::InputControllerManager* controls = Controls())
            controls->RemoveActiveInputElement(this);
    }
}

std::shared_ptr<MenuTriggerConstraint> MenuTriggerConstraint::CreateFromNode(MenuManager* manager,
                                                                             const Engine::XML::Node& node)
{
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    std::shared_ptr<MenuTriggerConstraint> made;
    if (type == L"NULL")
        made = std::make_shared<NullMenuTriggerConstraint>(manager);
    else if (type == L"TOGGLE")
        made = std::make_shared<ToggleMenuTriggerConstraint>(manager);
    else
        made = std::make_shared<BaseMenuTriggerConstraint>(manager);
    // Loading comes after the kind is chosen, so the virtual call reaches that kind's own Load.
    // Load calls back here for each nested "TRIGGER", which is how the tree is built.
    made->Load(node);
    return made;
}

std::size_t MenuTriggerConstraint::CountNested() const
{
    // The constraint counts itself: one with two childless sub-constraints gives 3.
    std::size_t count = 1;
    for (const auto& sub : m_subs)
        count += sub->CountNested();
    return count;
}

void MenuTriggerConstraint::AddSub(const std::shared_ptr<MenuTriggerConstraint>& sub)
{
    // All three signals lead to the same handler, because an end below can change the parent's
    // state just as a start can.
    sub->ActiveSignal.connect(this, &MenuTriggerConstraint::onSubTriggerEvent, SigSlot::kDefaultPriority);
    sub->StartSignal.connect(this, &MenuTriggerConstraint::onSubTriggerEvent, SigSlot::kDefaultPriority);
    sub->EndSignal.connect(this, &MenuTriggerConstraint::onSubTriggerEvent, SigSlot::kDefaultPriority);
    m_subs.push_back(sub);
}

void MenuTriggerConstraint::ReadCombos(const Engine::XML::Node& node, const wchar_t* childName, std::vector<Combo>& combos)
{
    Engine::InputControllerManager* controls = Controls();
    for (const Engine::XML::Node* child : node.GetChildren(childName)) {
        std::vector<std::wstring> names;
        child->ForEachProperty(names);
        Combo combo;
        for (const std::wstring& name : names) {
            // A name without a control is left out and the rest of the combo stays: two names of
            // which one is found make a combo of one control.
            if (std::shared_ptr<Engine::InputControl> control = controls ? controls->GetInputControl(name) : nullptr)
                combo.push_back(std::move(control));
        }
        // A combo with no control left is dropped, so m_combos.empty() tells the evaluation that
        // there is no input to watch.
        if (!combo.empty())
            combos.push_back(std::move(combo));
    }
}

bool MenuTriggerConstraint::Load(const Engine::XML::Node& node)
{
    Engine::ActiveInputElement::Load(node);
    std::wstring prefab;
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        if (const std::shared_ptr<MenuTriggerConstraint> source = m_manager->GetTriggerPrefab(prefab))
            CopyFrom(*source);
    }
    // The CLEAR keys come after the prefab copy and before the node's own entries: they drop what
    // was inherited, and the entries read below are then added to what is left.
    if (Internal::IsSet(node, L"CLEAR_TRIGGERS"))
        m_subs.clear();
    if (Internal::IsSet(node, L"CLEAR_INPUTCOMBOS"))
        m_combos.clear();
    if (Internal::IsSet(node, L"CLEAR_GUIWINDOWS"))
        m_windows.clear();

    // Starts from what the prefab brought: a copy with three childless sub-constraints begins at
    // 4, counting this one. Each child is counted with its whole subtree before it is added, so
    // the one that would pass the limit is not kept.
    std::size_t nested = CountNested();
    for (const Engine::XML::Node* child : node.GetChildren(L"TRIGGER")) {
        std::shared_ptr<MenuTriggerConstraint> sub = CreateFromNode(m_manager, *child);
        nested += sub->CountNested();
        if (nested > kMaxNested) {
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Menues::MenuTriggerConstraint::Load" << " \"" << GetName() << "\" would hold more than "
                << kMaxNested << " triggers: the rest is refused";
            break;
        }
        AddSub(sub);
    }
    ReadCombos(node, L"INPUTCOMBO", m_combos);
    Internal::FindNamedWindows(node, m_manager != nullptr ? m_manager->GetGUISystem() : nullptr, m_windows);
    std::wstring mode;
    if (node.GetAttribute(mode, L"MODE"))
        m_mode = TriggerAction::FlagsFromString(mode);
    bool flag = false;
    if (node.GetAttribute(flag, L"OR"))
        m_and = !flag;
    // Read after "OR", so "AND" decides when a node gives both. With neither key, the prefab's
    // choice stays, or the default, which is or.
    node.GetAttribute(m_and, L"AND");
    node.GetAttribute(m_checkOnActiveFlank, L"CHECK_ONACTIVEFLANKE");
    Internal::GetFiniteAttribute(node, m_focusTime, L"FOCUS_TIME", s_log, L"Menues::MenuTriggerConstraint::Load");
    node.GetAttribute(m_idValue, L"ID_VALUE");
    return true;
}

void MenuTriggerConstraint::CopyFrom(const MenuTriggerConstraint& other)
{
    // Without this check a self-copy would clear m_subs below and then have nothing left to clone.
    if (&other == this)
        return;
    m_mode = other.m_mode;
    m_windows = other.m_windows;
    m_combos = other.m_combos;
    m_click1 = other.m_click1;
    m_click2 = other.m_click2;
    m_doubleClick1 = other.m_doubleClick1;
    m_doubleClick2 = other.m_doubleClick2;
    m_textStamp = other.m_textStamp;
    m_focused = other.m_focused;
    m_focusTime = other.m_focusTime;
    m_and = other.m_and;
    m_activationStamp = other.m_activationStamp;
    m_initialInputSeen = other.m_initialInputSeen;
    m_state = other.m_state;
    m_checkOnActiveFlank = other.m_checkOnActiveFlank;
    // Frame 0 stands for "not evaluated yet", so the copy works out its own answer instead of
    // reusing one made for the other object. The registration flag is not copied either, since the
    // input manager knows only the object that registered.
    m_lastEvaluationFrame = 0;
    m_subs.clear();
    for (const auto& sub : other.m_subs)
        AddSub(sub->CloneConstraint());
}

void MenuTriggerConstraint::SetupClone(MenuTriggerConstraint& clone) const
{
    clone.SetName(GetName());
    clone.SetPriority(GetPriority());
    clone.CopyFrom(*this);
}

bool MenuTriggerConstraint::WaitsForInitialInput() const
{
    return m_manager == nullptr || m_manager->GetTriggersWaitForInitialInput();
}

void MenuTriggerConstraint::ConnectWindows(bool connect)
{
    // Connecting and disconnecting both go by m_mode and m_windows as they are now. Changing
    // either between Activate and Deactivate would leave the old connections in place.
    const bool clicks = (m_mode & (TriggerAction::GUI_ACTION1 | TriggerAction::GUI_ACTION2)) != 0;
    const bool doubleClicks = (m_mode & (TriggerAction::GUI_ACTION1_DBL | TriggerAction::GUI_ACTION2_DBL)) != 0;
    const bool focus = (m_mode & TriggerAction::GUI_FOCUS) != 0;
    const bool text = (m_mode & TriggerAction::GUI_TEXT_CHANGED) != 0;
    constexpr std::uint32_t priority = SigSlot::kDefaultPriority;
    for (const auto& window : m_windows) {
        // Disconnecting first: arming twice never connects twice.
        if (clicks) {
            window->sigClick.disconnect(this);
            if (connect)
                window->sigClick.connect(this, &MenuTriggerConstraint::onClick, priority);
        }
        if (doubleClicks) {
            window->sigDoubleClick.disconnect(this);
            if (connect)
                window->sigDoubleClick.connect(this, &MenuTriggerConstraint::onDBLClick, priority);
        }
        if (focus) {
            window->sigFocusGained.disconnect(this);
            window->sigFocusLost.disconnect(this);
            if (connect) {
                window->sigFocusGained.connect(this, &MenuTriggerConstraint::onGetFocus, priority);
                window->sigFocusLost.connect(this, &MenuTriggerConstraint::onLoseFocus, priority);
            }
        }
        if (text) {
            window->GetText().SignalTextChanged.disconnect(this);
            if (connect)
                window->GetText().SignalTextChanged.connect(this, &MenuTriggerConstraint::onTextChanged, priority);
        }
    }
}

void MenuTriggerConstraint::Activate()
{
    m_initialInputSeen = !WaitsForInitialInput();
    // Stamped before the sub-constraints are armed: one that starts at once signals this object
    // during the loop, and the base evaluation answers false while the stamp still says disarmed.
    m_activationStamp = Now();
    for (const auto& sub : m_subs)
        sub->Activate();
    ConnectWindows(true);
    // m_registered keeps a second Activate without a Deactivate from adding the element twice.
    if ((m_mode & TriggerAction::INPUT_CONTROL) != 0 && !m_combos.empty() && !m_registered) {
        if (Engine::InputControllerManager* controls = Controls()) {
            controls->AddActiveInputElement(this);
            m_registered = true;
        }
    }
    // The first check runs with everything armed, so a condition that already holds is announced
    // now and does not wait for an event.
    checkDoEvents(true);
}

void MenuTriggerConstraint::Deactivate()
{
    m_initialInputSeen = !WaitsForInitialInput();
    // The largest 64-bit value, so no event stamp can be greater than it. m_state is kept and
    // nothing is emitted here: the check in the next Activate compares against the old state.
    m_activationStamp = kDisarmed;
    m_click1 = 0;
    m_click2 = 0;
    for (const auto& sub : m_subs)
        sub->Deactivate();
    ConnectWindows(false);
    if (m_registered) {
        if (Engine::InputControllerManager* controls = Controls())
            controls->RemoveActiveInputElement(this);
        m_registered = false;
    }
}

void MenuTriggerConstraint::LogEvent(const wchar_t* method) const
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << method << " \"" << GetName() << '"';
}

// Picks the signal from the old and the new state. False to true is a start, true to false an end,
// false to false is silent. True to true is active, except in the check that Activate makes, where
// it is sent as a start so that listeners hear one for the new arming.
void MenuTriggerConstraint::Emit(bool before, bool onActivate, bool updateForm)
{
    const auto logged = [this](const wchar_t* what) {
        if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
            Log(s_log, LogSeverity::DBG, LogLevel::L4).Get()
                << "Menues::MenuTriggerConstraint::checkDoEvents" << what << '"' << GetName() << '"';
    };
    // The signals carry a copy: a listener may change the last id while it runs.
    const std::wstring id = m_lastId;
    if (!before && m_state) {
        logged(L" Start ");
        StartSignal.emit(id);
    } else if (before && !m_state) {
        logged(L" End ");
        EndSignal.emit(id);
    } else if (before && m_state) {
        if (updateForm || !onActivate) {
            ActiveSignal.emit(id);
        } else {
            logged(L" StartOnActivate ");
            StartSignal.emit(id);
        }
    }
}

void MenuTriggerConstraint::checkDoEvents(double step)
{
    // A sub-constraint clears its click stamps in its own check, yet the parent still sees the
    // click: within the same frame its Evaluate returns the stored state and not a new reading of
    // the stamps.
    for (const auto& sub : m_subs)
        sub->checkDoEvents(step);
    const bool before = m_state;
    // The last id is the out id: what the evaluation writes is what the signal carries.
    m_state = Evaluate(m_lastId);
    Emit(before, false, true);
    // Cleared only after the signal is out. A click in frame 10 gives a start in the handler and
    // an active in that frame's update; in frame 11 the stamp is 0, the condition fails and the
    // end follows.
    m_click1 = 0;
    m_click2 = 0;
    m_textStamp = 0;
}

// The overloads differ only in parameter type: pass a real bool here and a double for the update,
// as an int would be ambiguous. The stamps stay, so the coming update still finds them.
void MenuTriggerConstraint::checkDoEvents(bool onActivate)
{
    const bool before = m_state;
    m_state = Evaluate(m_lastId);
    Emit(before, onActivate, false);
}

bool MenuTriggerConstraint::EvaluateCondition(std::wstring& id, const std::vector<Combo>& combos)
{
    const std::uint64_t now = Now();
    std::wstring working = m_idValue;
    m_lastEvaluationFrame = now;
    // With the flank, an event of the arming frame counts too; a constraint armed in frame 0 has
    // nothing before it (no event carries 0: the counter advances before an event is stamped).
    std::uint64_t reference = m_activationStamp;
    // Armed in frame 100, an event of frame 100 is ignored and one of 101 counts. With the flank
    // the reference is 99, so frame 100 counts as well.
    if (m_checkOnActiveFlank && reference > 0)
        --reference;
    // Bits with nothing behind them are taken out of a local copy, m_mode itself stays. If no bit
    // is left, the own condition is true and the sub-constraints alone decide.
    std::int32_t mode = m_mode;
    if (m_combos.empty())
        mode &= ~TriggerAction::INPUT_CONTROL;
    if (m_windows.empty())
        mode &= ~TriggerAction::kGUIBits;
    bool state = mode == 0;

    const std::pair<std::int32_t, std::uint64_t> stamps[] = {
        {TriggerAction::GUI_ACTION1, m_click1},           {TriggerAction::GUI_ACTION2, m_click2},
        {TriggerAction::GUI_ACTION1_DBL, m_doubleClick1}, {TriggerAction::GUI_ACTION2_DBL, m_doubleClick2},
        {TriggerAction::GUI_TEXT_CHANGED, m_textStamp}};
    // Any one watched event is enough. A stamp of 0 cannot pass, since it is not greater than any
    // reference.
    for (const auto& [bit, stamp] : stamps) {
        if ((mode & bit) != 0)
            state = state || stamp > reference;
    }
    if ((mode & TriggerAction::GUI_FOCUS) != 0 && m_focused) {
        bool held = false;
        // The window is asked before held is tested, so every window refreshes its values even
        // after one has qualified. With a focus time of 0 the condition holds as soon as focus is
        // gained; with a longer one a later update finds it true.
        for (const auto& window : m_windows)
            held = window->UpdateCachedValues().focusTime >= m_focusTime || held;
        state = state || held;
    }
    if ((mode & TriggerAction::INPUT_CONTROL) != 0) {
        bool any = false;
        for (const Combo& combo : combos) {
            bool all = !combo.empty();
            for (const auto& control : combo) {
                // Silent: the input step reports starts and stops; a check from here must not
                // call back into this evaluation.
                control->Check(false);
                const Engine::InputControlState& controlState = control->GetState();
                // Every control of the combo must be active and have started after the reference,
                // so a key held down since before the arming does not count until it is pressed
                // again.
                all = all && controlState.active && controlState.startFrame > reference;
            }
            any = any || all;
        }
        // Combos are examined in any case but count only once the initial-input gate is open.
        state = state || (m_initialInputSeen && any);
    }

    // No short cut: every sub-constraint is asked, and the last that holds gives the id.
    if (state && !m_subs.empty()) {
        // The own condition has to hold before the sub-constraints are asked at all; "OR" only
        // joins them to each other. So the or starts from false, while the and goes on from true.
        if (!m_and)
            state = false;
        for (const auto& sub : m_subs) {
            const bool result = sub->Evaluate(working);
            state = m_and ? (state && result) : (state || result);
        }
    }
    id = working;
    return state;
}

std::shared_ptr<MenuTriggerConstraint> NullMenuTriggerConstraint::CloneConstraint() const
{
    // The manager goes in through the constructor because SetupClone does not carry it over.
    auto clone = std::make_shared<NullMenuTriggerConstraint>(m_manager);
    SetupClone(*clone);
    return clone;
}

bool NullMenuTriggerConstraint::Evaluate(std::wstring& id)
{
    id = m_idValue;
    return true;
}

std::shared_ptr<MenuTriggerConstraint> BaseMenuTriggerConstraint::CloneConstraint() const
{
    auto clone = std::make_shared<BaseMenuTriggerConstraint>(m_manager);
    SetupClone(*clone);
    return clone;
}

bool BaseMenuTriggerConstraint::Evaluate(std::wstring& id)
{
    if (!IsArmed())
        return false;
    // A second request in the same frame gets the stored answer, whatever has changed since. A
    // handler that needs a new reading sets m_lastEvaluationFrame to 0 first.
    if (Now() == m_lastEvaluationFrame) {
        if (m_state)
            id = m_lastId;
        return m_state;
    }
    // checkDoEvents passes m_lastId itself as id, and EvaluateCondition writes its id even when
    // the result is false. The local keeps the last id that held, which the end signal then
    // carries.
    std::wstring working;
    const bool state = EvaluateCondition(working, m_combos);
    if (state) {
        id = working;
        m_lastId = working;
    }
    return state;
}

int MenuTriggerConstraint::onClick(Engine::GUIWindow*, const Engine::CursorAction::Enumeration& action)
{
    if (!IsArmed())
        return 0;
    if (action == Engine::CursorAction::ACTION1 && (m_mode & TriggerAction::GUI_ACTION1) != 0)
        m_click1 = Now();
    else if (action == Engine::CursorAction::ACTION2 && (m_mode & TriggerAction::GUI_ACTION2) != 0)
        m_click2 = Now();
    else
        return 0;
    LogEvent(L"Menues::MenuTriggerConstraint::onClick");
    // If this frame was already evaluated, the stored answer would hide the click, and the update
    // would clear the stamp before the next evaluation could see it.
    m_lastEvaluationFrame = 0;
    checkDoEvents(false);
    return 0;
}

int MenuTriggerConstraint::onDBLClick(Engine::GUIWindow*, const Engine::CursorAction::Enumeration& action)
{
    if (!IsArmed())
        return 0;
    if (action == Engine::CursorAction::ACTION1 && (m_mode & TriggerAction::GUI_ACTION1_DBL) != 0)
        m_doubleClick1 = Now();
    else if (action == Engine::CursorAction::ACTION2 && (m_mode & TriggerAction::GUI_ACTION2_DBL) != 0)
        m_doubleClick2 = Now();
    else
        return 0;
    LogEvent(L"Menues::MenuTriggerConstraint::onDBLClick");
    m_lastEvaluationFrame = 0;
    checkDoEvents(false);
    return 0;
}

int MenuTriggerConstraint::onGetFocus(Engine::GUIWindow*)
{
    if (!IsArmed())
        return 0;
    m_focused = true;
    LogEvent(L"Menues::MenuTriggerConstraint::onGetFocus");
    // No reset of the evaluation frame: m_focused is a lasting flag, so if this frame's answer is
    // already stored, the next frame's update picks it up.
    checkDoEvents(false);
    return 0;
}

int MenuTriggerConstraint::onLoseFocus(Engine::GUIWindow*)
{
    LogEvent(L"Menues::MenuTriggerConstraint::onLoseFocus");
    // Cleared whether armed or not, so that a focus already lost is not carried into a later
    // arming.
    m_focused = false;
    if (IsArmed())
        checkDoEvents(false);
    return 0;
}

int MenuTriggerConstraint::onTextChanged(Engine::GUIWindow*)
{
    LogEvent(L"Menues::MenuTriggerConstraint::onTextChanged");
    m_textStamp = Now();
    if (IsArmed())
        checkDoEvents(false);
    return 0;
}

int MenuTriggerConstraint::onSubTriggerEvent(const std::wstring& id)
{
    // Stored before the check, so an end, or an answer already stored for this frame, goes out
    // with the sub-constraint's id. A new base evaluation that holds replaces it.
    m_lastId = id;
    checkDoEvents(false);
    return 0;
}

bool MenuTriggerConstraint::InputControlEvent(bool opensGate, Engine::ProcessedList& processed)
{
    // The input lock is held by the caller; the GUI's frame lock comes next, as every entry into
    // the menus takes it.
    std::optional<Engine::GUISystem::FrameLock> frame;
    if (m_manager != nullptr && m_manager->GetGUISystem() != nullptr)
        frame.emplace(*m_manager->GetGUISystem());
    const bool before = m_state;
    checkDoEvents(false);
    // Only a flip of the state marks the list as changed; an active signal on its own does not.
    if (m_state != before)
        processed.SetChanged(true);
    // Opened after the check, so the first control start after the arming is still judged with the
    // gate closed. If the control stays active, a later frame's evaluation can count it.
    if (opensGate)
        m_initialInputSeen = true;
    return false;
}

bool MenuTriggerConstraint::onControlStart(Engine::InputControl&, Engine::ProcessedList& processed)
{
    return InputControlEvent(true, processed);
}

// Holding or releasing a control leads to a check but does not open the gate, so a key still down
// from the previous menu cannot open it by being held or let go.
bool MenuTriggerConstraint::onControlHold(Engine::InputControl&, Engine::ProcessedList& processed)
{
    return InputControlEvent(false, processed);
}

bool MenuTriggerConstraint::onControlStop(Engine::InputControl&, Engine::ProcessedList& processed)
{
    return InputControlEvent(false, processed);
}

} // namespace Menues
