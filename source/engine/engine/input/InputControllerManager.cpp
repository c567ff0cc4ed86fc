/*
 * Routes key, mouse and joystick events to registered elements and drives the checks and updates
 * of the input controls. Each slot wraps its event in a callable for DeviceEvent, which counts it
 * and has Offer walk one element list in priority order. An event that no element takes leads to
 * CheckControls, in the same call or at the start of the next Update. Control starts, holds and
 * stops come back through the Notify methods, which use the same Offer. The element lists, both
 * check flags and the plug-in references are shared under one recursive lock, so handlers can call
 * back into the manager.
 */
#include "engine/engine/input/InputControllerManager.h"

#include <algorithm>
#include <utility>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/ActiveInputElement.h"
#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {

InputControllerManager::InputControllerManager() = default;

InputControllerManager::~InputControllerManager()
{
    // The slots use the element lists, which go before the base leaves the signals.
    disconnect_all();
}

bool InputControllerManager::Init()
{
    // Must run while the weak references still name the plug-ins of an earlier Init; once they are
    // overwritten below, Disconnect could no longer reach those signals.
    Disconnect();
    MyEngine& engine = MyEngine::Instance();
    InputManager& inputs = *engine.GetInputManager();
    // Key, mouse and joystick plug-ins must be selected before Init runs, since their signal banks
    // are used directly.
    IKeyInput* keyInput = engine.GetKeyInput();
    IMouseInput* mouseInput = engine.GetMouseInput();
    IJoyInput* joyInput = engine.GetJoyInput();
    // Disconnect passes the same false for each device; the two must agree, or the slots would
    // stay connected to the other bank.
    KeySignalBank& keys = keyInput->GetSignals(false);
    keys.KeyTyped.connect(this, &InputControllerManager::onKeyTyped);
    keys.KeyHold.connect(this, &InputControllerManager::onKeyHold);
    keys.KeyDown.connect(this, &InputControllerManager::onKeyDown);
    keys.KeyUp.connect(this, &InputControllerManager::onKeyUp);
    MouseSignalBank& mouse = mouseInput->GetSignals(false);
    mouse.Move.connect(this, &InputControllerManager::onMouseMove);
    mouse.MoveStop.connect(this, &InputControllerManager::onMouseMoveStop);
    mouse.MoveStart.connect(this, &InputControllerManager::onMouseMoveStart);
    mouse.ButtonDown.connect(this, &InputControllerManager::onMouseDown);
    mouse.ButtonUp.connect(this, &InputControllerManager::onMouseUp);
    JoySignalBank& joy = joyInput->GetSignals(false);
    joy.Move.connect(this, &InputControllerManager::onJoyMove);
    joy.MoveStop.connect(this, &InputControllerManager::onJoyMoveStop);
    joy.MoveStart.connect(this, &InputControllerManager::onJoyMoveStart);
    joy.ButtonDown.connect(this, &InputControllerManager::onJoyButtonDown);
    joy.ButtonUp.connect(this, &InputControllerManager::onJoyButtonUp);
    // Looked up before our lock: the input manager's lock is held while plug-ins connect to the
    // window's signals, whose emissions reach us under our lock.
    auto foundKeys = inputs.FindKeyInput(keyInput->GetName());
    auto foundMouse = inputs.FindMouseInput(mouseInput->GetName());
    auto foundJoy = inputs.FindJoyInput(joyInput->GetName());
    std::lock_guard guard(m_lock);
    // Only weak references are kept, so the manager does not prolong a plug-in's life.
    m_keyInput = std::move(foundKeys);
    m_mouseInput = std::move(foundMouse);
    m_joyInput = std::move(foundJoy);
    return true;
}

// Moves the references out of the members first, so a second call finds them empty and does
// nothing. A plug-in that is already gone yields a null pointer and its block is skipped.
void InputControllerManager::Disconnect()
{
    std::shared_ptr<IKeyInput> keyInput;
    std::shared_ptr<IMouseInput> mouseInput;
    std::shared_ptr<IJoyInput> joyInput;
    {
        // This guard covers only the exchange and is released before the signals are touched. The
        // local shared pointers keep the plug-ins alive until the function returns.
        std::lock_guard guard(m_lock);
        keyInput = std::exchange(m_keyInput, {}).lock();
        mouseInput = std::exchange(m_mouseInput, {}).lock();
        joyInput = std::exchange(m_joyInput, {}).lock();
    }
    // The registry's connections to its controls stay.
    if (keyInput) {
        KeySignalBank& keys = keyInput->GetSignals(false);
        keys.KeyTyped.disconnect(this);
        keys.KeyHold.disconnect(this);
        keys.KeyDown.disconnect(this);
        keys.KeyUp.disconnect(this);
    }
    if (mouseInput) {
        MouseSignalBank& mouse = mouseInput->GetSignals(false);
        // The braced list needs a single signal type, which the three movement signals share. The
        // button signals carry an extra argument, so they are left one by one.
        for (auto* signal : {&mouse.Move, &mouse.MoveStop, &mouse.MoveStart})
            signal->disconnect(this);
        mouse.ButtonDown.disconnect(this);
        mouse.ButtonUp.disconnect(this);
    }
    if (joyInput) {
        JoySignalBank& joy = joyInput->GetSignals(false);
        for (auto* signal : {&joy.Move, &joy.MoveStop, &joy.MoveStart})
            signal->disconnect(this);
        joy.ButtonDown.disconnect(this);
        joy.ButtonUp.disconnect(this);
    }
}

bool InputControllerManager::Load(const XML::Node& node)
{
    // Held for the whole file, so no event or input step sees a half-loaded set of controls.
    std::lock_guard guard(m_lock);
    node.GetAttribute(m_checkOnEvent, L"CHECK_ON_EVENT");
    for (const XML::Node* child : node.GetChildren(L"CONTROL")) {
        auto control = std::make_shared<InputControl>(this);
        control->Load(*child);
        // Added only after its own Load, so the registry receives a filled control, and one at a
        // time, so that a later CONTROL can find an earlier one through GetInputControl.
        BaseManagerSharedPtr::Add(control);
    }
    return true;
}

std::shared_ptr<InputControl> InputControllerManager::GetInputControl(const std::wstring& name) const
{
    return Get(name);
}

void InputControllerManager::Update(const float& elapsed)
{
    std::lock_guard guard(m_lock);
    // However many events were deferred since the last step, they lead to one check. It runs
    // before the counter advances and so carries the number of the last event: after deferred
    // events 7, 8 and 9 the check runs at 9 and the step becomes 10.
    if (m_checkPending) {
        CheckControls(nullptr);
        m_checkPending = false;
    }
    ++InputFrameCounter;
    const double step = elapsed;
    // Walked through the registry in name order without a copy of it; an inactive control only
    // counts its time, so the walk looks up its place again only after an active one.
    WalkItems([step](InputControl& control) { return control.CountInactive(step); },
              [step](InputControl& control) { control.Update(step); });
}

void InputControllerManager::CheckControls(ProcessedList* processed)
{
    // Update and DeviceEvent already hold the lock when they come here, which works only because
    // it is recursive.
    std::lock_guard guard(m_lock);
    // With no controls the walk ends before the engine is asked for any device state.
    ItemPtr control = GetItemAfter(nullptr);
    if (!control)
        return;
    // Fetched once for the whole walk. The structure holds pointers, not copies, so the controls
    // read the live device states.
    const InputKombo::States states = InputKombo::FetchStates(MyEngine::Instance());
    const bool emit = true;
    while (control) {
        control->Check(states, emit, processed);
        // Looked up by name only after the check, so the walk tolerates a registry that changes
        // meanwhile: if the check of "A" adds "B", "B" comes next even when "C" followed before.
        // The current pointer is replaced last because its name is still needed for the lookup.
        ItemPtr next = GetItemAfter(&control->GetName());
        control = std::move(next);
    }
}

void InputControllerManager::NotifyControlStart(InputControl& control, ProcessedList& processed)
{
    std::lock_guard guard(m_lock);
    // The signal goes first and its outcome is not looked at, so its receivers cannot keep the
    // event from the elements.
    ControlStartSignal.emit(control, processed);
    // The result of Offer is dropped: an element that returns true only hides the start from the
    // elements after it.
    Offer(m_controlElements, [&](ActiveInputElement& element) { return element.onControlStart(control, processed); });
}

void InputControllerManager::NotifyControlHold(InputControl& control, ProcessedList& processed)
{
    std::lock_guard guard(m_lock);
    ControlHoldSignal.emit(control, processed);
    // The elements get the same list as the signal's receivers, so what was recorded there during
    // the emission is visible here.
    Offer(m_controlElements, [&](ActiveInputElement& element) { return element.onControlHold(control, processed); });
}

void InputControllerManager::NotifyControlStop(InputControl& control, ProcessedList& processed)
{
    std::lock_guard guard(m_lock);
    ControlStopSignal.emit(control, processed);
    Offer(m_controlElements, [&](ActiveInputElement& element) { return element.onControlStop(control, processed); });
}

void InputControllerManager::AddElement(ElementList& list, ActiveInputElement* element)
{
    std::lock_guard guard(m_lock);
    if (element == nullptr || std::find(list.live.begin(), list.live.end(), element) != list.live.end())
        return;
    list.live.push_back(element);
    // Needed because the test in SortedElements compares only the priorities of entries it already
    // has and would not notice a new element.
    list.sorted.reset();
}

void InputControllerManager::RemoveElement(ElementList& list, ActiveInputElement* element)
{
    std::lock_guard guard(m_lock);
    const auto found = std::find(list.live.begin(), list.live.end(), element);
    if (found == list.live.end())
        return;
    // Erasing in place keeps the others in registration order, which decides between equal
    // priorities.
    list.live.erase(found);
    // Has to go together with the erase: SortedElements calls GetPriority on every cached entry,
    // which would otherwise reach a removed and perhaps destroyed element.
    list.sorted.reset();
}

// Called with the lock held. The result is never null; an empty list gives an empty vector, so
// Offer can dereference it without a test.
std::shared_ptr<const InputControllerManager::ElementList::Sorted>
InputControllerManager::SortedElements(ElementList& list)
{
    if (list.sorted) {
        // Elements may change their priority while registered.
        const bool current = std::all_of(list.sorted->begin(), list.sorted->end(),
                                         [](const auto& entry) { return entry.first->GetPriority() == entry.second; });
        if (current)
            return list.sorted;
    }
    auto sorted = std::make_shared<ElementList::Sorted>();
    sorted->reserve(list.live.size());
    // The priority is read once and stored beside the element, so the sort compares fixed numbers
    // and the next call can tell whether one has changed.
    for (ActiveInputElement* element : list.live)
        sorted->emplace_back(element, element->GetPriority());
    // Lower numbers come first and equal ones keep their registration order: A with 5, B with 1
    // and C with 5 are offered as B, A, C.
    std::stable_sort(sorted->begin(), sorted->end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    list.sorted = std::move(sorted);
    return list.sorted;
}

// The caller holds the lock. Handlers may change the list during the walk.
template <class Call>
bool InputControllerManager::Offer(ElementList& list, Call&& call)
{
    // The walk keeps its own sorted copy: elements added meanwhile wait for the next event, and
    // one removed meanwhile is skipped.
    const std::shared_ptr<const ElementList::Sorted> sorted = SortedElements(list);
    for (const auto& entry : *sorted) {
        // Compared by address before the entry is used, because an earlier handler may have
        // removed the element and its owner may have destroyed it since.
        if (std::find(list.live.begin(), list.live.end(), entry.first) == list.live.end())
            continue;
        // The first true ends the walk: if the second of three elements consumes the event, the
        // third is not called.
        if (call(*entry.first))
            return true;
    }
    return false;
}

template <class Call>
void InputControllerManager::DeviceEvent(ElementList& list, ProcessedList& processed, Call&& call)
{
    std::lock_guard guard(m_lock);
    // Counted before the elements run and even when one consumes the event, so a check made from a
    // handler already carries this event's number.
    ++InputFrameCounter;
    // A consumed event leaves m_checkPending alone, so a check still due from an earlier event is
    // not lost.
    if (Offer(list, call))
        return;
    // An immediate check shares the event's list. A deferred one runs from Update without it,
    // since only the flag outlives this call.
    if (m_checkOnEvent)
        CheckControls(&processed);
    else
        m_checkPending = true;
}

// The four lists are independent: an element may be in several, and removing it from one leaves
// its other registrations in place.
void InputControllerManager::AddActiveInputElement(ActiveInputElement* element) { AddElement(m_controlElements, element); }
void InputControllerManager::RemoveActiveInputElement(ActiveInputElement* element) { RemoveElement(m_controlElements, element); }
void InputControllerManager::AddKeyInputElement(ActiveInputElement* element) { AddElement(m_keyElements, element); }
void InputControllerManager::RemoveKeyInputElement(ActiveInputElement* element) { RemoveElement(m_keyElements, element); }
void InputControllerManager::AddMouseInputElement(ActiveInputElement* element) { AddElement(m_mouseElements, element); }
void InputControllerManager::RemoveMouseInputElement(ActiveInputElement* element) { RemoveElement(m_mouseElements, element); }
void InputControllerManager::AddJoyInputElement(ActiveInputElement* element) { AddElement(m_joyElements, element); }
void InputControllerManager::RemoveJoyInputElement(ActiveInputElement* element) { RemoveElement(m_joyElements, element); }

bool InputControllerManager::GetCheckOnEvent() const
{
    std::lock_guard guard(m_lock);
    return m_checkOnEvent;
}

void InputControllerManager::SetCheckOnEvent(bool checkOnEvent)
{
    std::lock_guard guard(m_lock);
    // Switching to immediate checks does not cancel a deferred one; Update still makes it, as it
    // looks only at m_checkPending.
    m_checkOnEvent = checkOnEvent;
}

bool InputControllerManager::IsCheckPending() const
{
    std::lock_guard guard(m_lock);
    return m_checkPending;
}

int InputControllerManager::onKeyTyped(KeyState& state, const wchar_t& character, ProcessedList& processed)
{
    // Capturing by reference is enough because DeviceEvent finishes with the callable before it
    // returns.
    DeviceEvent(m_keyElements, processed, [&](ActiveInputElement& e) { return e.onKeyTyped(state, character, processed); });
    // Returned for a consumed event as well: consuming stops the later elements and the control
    // check, not the plug-in's signal.
    return 0;
}

int InputControllerManager::onKeyHold(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed)
{
    DeviceEvent(m_keyElements, processed, [&](ActiveInputElement& e) { return e.onKeyHold(state, key, processed); });
    return 0;
}

int InputControllerManager::onKeyUp(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed)
{
    DeviceEvent(m_keyElements, processed, [&](ActiveInputElement& e) { return e.onKeyUp(state, key, processed); });
    return 0;
}

int InputControllerManager::onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed)
{
    DeviceEvent(m_keyElements, processed, [&](ActiveInputElement& e) { return e.onKeyDown(state, key, processed); });
    return 0;
}

// With m_checkOnEvent set, each move that no element takes checks all controls. With it clear, the
// moves between two steps share one check.
int InputControllerManager::onMouseMove(MouseState& state, ProcessedList& processed)
{
    DeviceEvent(m_mouseElements, processed, [&](ActiveInputElement& e) { return e.onMouseMove(state, processed); });
    return 0;
}

int InputControllerManager::onMouseMoveStop(MouseState& state, ProcessedList& processed)
{
    DeviceEvent(m_mouseElements, processed, [&](ActiveInputElement& e) { return e.onMouseMoveStop(state, processed); });
    return 0;
}

int InputControllerManager::onMouseMoveStart(MouseState& state, ProcessedList& processed)
{
    DeviceEvent(m_mouseElements, processed, [&](ActiveInputElement& e) { return e.onMouseMoveStart(state, processed); });
    return 0;
}

int InputControllerManager::onMouseDown(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed)
{
    DeviceEvent(m_mouseElements, processed,
                [&](ActiveInputElement& e) { return e.onMouseDown(state, button, processed); });
    return 0;
}

// A release is offered without regard to who took the press, so an element that consumes only one
// of the two leaves the other to the controls.
int InputControllerManager::onMouseUp(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed)
{
    DeviceEvent(m_mouseElements, processed, [&](ActiveInputElement& e) { return e.onMouseUp(state, button, processed); });
    return 0;
}

int InputControllerManager::onJoyMove(JoyState& state, ProcessedList& processed)
{
    DeviceEvent(m_joyElements, processed, [&](ActiveInputElement& e) { return e.onJoyMove(state, processed); });
    return 0;
}

int InputControllerManager::onJoyMoveStop(JoyState& state, ProcessedList& processed)
{
    DeviceEvent(m_joyElements, processed, [&](ActiveInputElement& e) { return e.onJoyMoveStop(state, processed); });
    return 0;
}

// Counts as an event of its own beside onJoyMove: if a plug-in emits both for one motion, the
// counter advances by two.
int InputControllerManager::onJoyMoveStart(JoyState& state, ProcessedList& processed)
{
    DeviceEvent(m_joyElements, processed, [&](ActiveInputElement& e) { return e.onJoyMoveStart(state, processed); });
    return 0;
}

int InputControllerManager::onJoyButtonDown(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed)
{
    DeviceEvent(m_joyElements, processed,
                [&](ActiveInputElement& e) { return e.onJoyButtonDown(state, button, processed); });
    return 0;
}

// The state passed in reaches only the elements. The control check reads the device states afresh
// through FetchStates.
int InputControllerManager::onJoyButtonUp(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed)
{
    DeviceEvent(m_joyElements, processed, [&](ActiveInputElement& e) { return e.onJoyButtonUp(state, button, processed); });
    return 0;
}

} // namespace Engine
