/*
 * Feeds typed keys into a text state for whichever window the GUI system currently names as its
 * input window, and copies the result back when that window is left. Window signals, trigger
 * signals and start or stop all change the conditions tested by CanEdit, and updateEditing turns a
 * change into BeginEdit or EndEdit. Between those two the child is registered for key events,
 * which edit m_state and redraw the window. The input lock guards this state and is taken before
 * the GUI's frame lock, so window signals that cannot get it at once are posted to the input loop.
 */
#include "mahjongg/menus/EnterTextToSendInputActionChild.h"

#include <mutex>
#include <optional>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/internal/TextEntryWindow.h"

namespace Menues {

namespace {

constinit Engine::LogSource s_log(L"IMenuActionChild", L"MENU");

void SetVirtualKeyboard(bool on)
{
    if (Engine::IKeyInput* keys = Engine::MyEngine::Instance().GetKeyInput())
        keys->SetVirtualKeyboard(on);
}

} // namespace

EnterTextToSendInputActionChild::EnterTextToSendInputActionChild(MenuManager* manager)
    : ActionChildOf(manager)
{
    // With the trigger ignored, the base starts and stops listening without asking it and never
    // arms it. InputWindowSet and InputWindowReleased arm and disarm it instead, and CanEdit still
    // requires it to hold.
    SetIgnoreTrigger(true);
}

EnterTextToSendInputActionChild::~EnterTextToSendInputActionChild()
{
    // Signals are cut before the lock is taken, so no new work for this object is queued from them
    // while it goes away.
    m_triggerSlots.disconnect_all();
    disconnect_all();
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    // Under the input lock, which work handed to the input loop holds while it runs.
    const std::lock_guard input(controls.GetLock());
    // Posted work captures the raw this pointer. Dropping the token under the lock means such work
    // has either finished already or will find the token expired and return.
    m_alive.reset();
    if (m_keysRegistered)
        controls.RemoveKeyInputElement(this);
}

bool EnterTextToSendInputActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    m_state.Load(node);
    node.GetAttribute(m_showCursor, L"SHOW_CURSOR");
    node.GetAttribute(m_resetToTextId, L"RESET_TO_TEXT_ID");
    return true;
}

void EnterTextToSendInputActionChild::CopyFields(const EnterTextToSendInputActionChild& other)
{
    m_state = other.m_state;
    m_showCursor = other.m_showCursor;
    m_resetToTextId = other.m_resetToTextId;
    m_editing = other.m_editing;
}

// IsRunning is already true when the base calls doStart and already false when it calls doStop, so
// the answer is right inside both.
bool EnterTextToSendInputActionChild::CanEdit() const
{
    return m_current && Internal::CanChangeText(*m_current) && GetTrigger()->GetState() && IsRunning();
}

// Acts only on a change: while an edit is under way and still permitted, a further call does
// nothing, so text typed so far is not reloaded from the window.
void EnterTextToSendInputActionChild::updateEditing()
{
    const bool can = CanEdit();
    if (can && !m_editing)
        BeginEdit();
    else if (!can && m_editing)
        EndEdit();
}

void EnterTextToSendInputActionChild::BeginEdit()
{
    m_editing = true;
    if (!m_keysRegistered) {
        m_keysRegistered = true;
        Engine::MyEngine::Instance().GetInputControllerManager()->AddKeyInputElement(this);
    }
    Engine::GUIWindow& window = *m_current;
    // The reset has to come before the text is read below, or the edit would start from the old
    // text.
    if (m_resetToTextId)
        Internal::ResetToTextId(window);
    m_state.SetText(window.GetText().GetText());
    m_state.SetWindowAllowed(window.GetText().GetAllowedChars());
    Internal::ShowTextEntryState(window, m_state, m_showCursor);
    SetVirtualKeyboard(true);
}

// Writes to m_previous, not m_current, because on a release m_current is already empty. A caller
// that wants the text kept sets m_previous first; with none set, only the key registration and the
// keyboard are undone.
void EnterTextToSendInputActionChild::EndEdit()
{
    m_editing = false;
    if (m_keysRegistered) {
        m_keysRegistered = false;
        Engine::MyEngine::Instance().GetInputControllerManager()->RemoveKeyInputElement(this);
    }
    if (m_previous) {
        if (Internal::CanChangeText(*m_previous)) {
            m_previous->GetText().SetText(m_state.GetText(false), false);
            Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
                << "Menues::EnterTextToSendInputActionChild::EndEdit" << " \"" << GetName() << "\" "
                << m_previous->GetName() << ": \"" << m_state.GetText(false) << '"';
        }
        m_previous->GetText().SetShowCursor(false);
    }
    SetVirtualKeyboard(false);
}

void EnterTextToSendInputActionChild::doStart()
{
    const std::shared_ptr<MenuTriggerConstraint>& trigger = GetTrigger();
    // Disconnecting before connecting keeps one connection per signal when the child is started
    // again.
    m_triggerSlots.disconnect_all();
    trigger->StartSignal.connect(&m_triggerSlots, &TriggerSlots::onStart);
    trigger->EndSignal.connect(&m_triggerSlots, &TriggerSlots::onEnd);
    if (m_manager == nullptr || m_manager->GetGUISystem() == nullptr)
        return;
    Engine::GUISystem& gui = *m_manager->GetGUISystem();
    gui.sigInputWindowSet.disconnect(this);
    gui.sigInputWindowReleased.disconnect(this);
    gui.sigInputWindowSet.connect(this, &EnterTextToSendInputActionChild::onInputWindowSet);
    gui.sigInputWindowReleased.connect(this, &EnterTextToSendInputActionChild::onInputWindowReleased);
}

void EnterTextToSendInputActionChild::doStop()
{
    m_triggerSlots.disconnect_all();
    if (m_manager != nullptr && m_manager->GetGUISystem() != nullptr) {
        m_manager->GetGUISystem()->sigInputWindowSet.disconnect(this);
        m_manager->GetGUISystem()->sigInputWindowReleased.disconnect(this);
    }
    // An edit left running would keep taking keys and showing its cursor with nobody to end it.
    if (m_editing) {
        // The window is still the input window here, so it is lent to m_previous for the
        // write-back and stays in m_current.
        m_previous = m_current;
        EndEdit();
        m_previous.reset();
    }
}

template <class Work>
void EnterTextToSendInputActionChild::UnderInputLock(Work&& work)
{
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    {
        // The lock is held for the direct call to work and released on return. The frame lock is
        // left as the caller has it on this path.
        std::unique_lock input(controls.GetLock(), std::try_to_lock);
        if (input.owns_lock()) {
            work();
            return;
        }
    }
    // Another thread holds the input lock, and this one may hold the frame lock that comes after
    // it: waiting here could deadlock. The input loop does the work at its next step instead.
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    // The closure keeps its own copy of work, including any shared window pointer in it, so the
    // window lives until the input loop gets there.
    Engine::LoopChanges::Input().Post([alive = std::weak_ptr<const bool>(m_alive), &controls, gui, work] {
        const std::lock_guard input(controls.GetLock());
        if (alive.expired())
            return;
        // Input lock first, frame lock second, the same order as in EditWindow; reversing it could
        // deadlock the two threads.
        std::optional<Engine::GUISystem::FrameLock> frame;
        if (gui != nullptr)
            frame.emplace(*gui);
        work();
    });
}

int EnterTextToSendInputActionChild::onInputWindowSet(std::shared_ptr<Engine::GUIWindow>& window)
{
    UnderInputLock([this, window] { InputWindowSet(window); });
    return 0;
}

int EnterTextToSendInputActionChild::onInputWindowReleased()
{
    UnderInputLock([this] { InputWindowReleased(); });
    return 0;
}

void EnterTextToSendInputActionChild::InputWindowSet(const std::shared_ptr<Engine::GUIWindow>& window)
{
    // For a new window the old one is released first, which ends its edit before m_current
    // changes. Setting the same window again only rechecks the condition.
    if (window != m_current) {
        InputWindowReleased();
        m_current = window;
        GetTrigger()->Activate();
    }
    // Needed even after Activate, since the trigger may have been holding already and then has no
    // change to report.
    updateEditing();
}

void EnterTextToSendInputActionChild::InputWindowReleased()
{
    // The window moves to m_previous before the check: CanEdit must see no current window, while
    // EndEdit still needs the one being left.
    m_previous = m_current;
    m_current.reset();
    GetTrigger()->Deactivate();
    updateEditing();
    m_previous.reset();
}

int EnterTextToSendInputActionChild::onEditTriggerStart(const std::wstring&)
{
    updateEditing();
    return 0;
}

int EnterTextToSendInputActionChild::onEditTriggerEnd(const std::wstring&)
{
    // The input window has not changed, only the trigger, so m_current is kept and a later trigger
    // start can resume editing in it.
    m_previous = m_current;
    updateEditing();
    m_previous.reset();
    return 0;
}

template <class Edit>
bool EnterTextToSendInputActionChild::EditWindow(Engine::ProcessedList& processed, Edit&& edit)
{
    // A nonzero count means another receiver has already consumed this key, so it must not be
    // typed here too.
    if (processed.GetCount(L"ALL") != 0)
        return false;
    std::optional<Engine::GUISystem::FrameLock> frame;
    if (m_manager != nullptr && m_manager->GetGUISystem() != nullptr)
        frame.emplace(*m_manager->GetGUISystem());
    // A key the entry refuses (a line break it does not take) goes on to the menus' triggers,
    // so Return can confirm what was typed.
    if (!m_current || !Internal::CanChangeText(*m_current) || !edit(m_state))
        return false;
    // Marked only after the edit was accepted, and before the window shows the new state.
    processed.MarkProcessed(L"ALL");
    Internal::ShowTextEntryState(*m_current, m_state, m_showCursor);
    return true;
}

bool EnterTextToSendInputActionChild::onKeyTyped(Engine::KeyState&, const wchar_t& character,
                                                 Engine::ProcessedList& processed)
{
    return EditWindow(processed, [character](TextEntryState& state) { return state.InsertChar(character); });
}

bool EnterTextToSendInputActionChild::onKeyHold(Engine::KeyState& keyState, Engine::VirtualKeyCode::Enumeration key,
                                                Engine::ProcessedList& processed)
{
    return EditWindow(processed, [&keyState, key](TextEntryState& state) { return state.HandleKey(key, &keyState); });
}

} // namespace Menues
