#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/JoyButton.h"
#include "engine/engine/input/MouseButton.h"

namespace Engine {

class ActiveInputElement;
class IJoyInput;
class IKeyInput;
class IMouseInput;
class JoyState;
class KeyState;
class MouseState;
class ProcessedList;

// Owns the input controls by name and runs them. It listens to bank 0 of the selected key,
// mouse and joystick plug-ins: every device event is first offered to the elements registered
// for it, in priority order, and unless one consumes it the controls are checked, at once or
// (with "CHECK_ON_EVENT" 0) at the next input step. Every input step updates the controls. Each
// start, hold and stop of a control goes to the control elements.
//
// Device events arrive on the thread that pumps the window, the input step may run on the input
// worker: one recursive lock of the manager serialises events, checks and steps. Elements run
// under it; an element may add and remove elements and check controls from its handler.
//
// Input files ("input*.put"): "CHECK_ON_EVENT" (0 or 1) on the root, and one "CONTROL" child
// per control.
class InputControllerManager : public BaseManagerSharedPtr<InputControl> {
public:
    using ControlSignal = SigSlot::signal2<InputControl&, ProcessedList&>;

    InputControllerManager();
    ~InputControllerManager() override;

    // Connects to the fourteen bank-0 signals of the engine's selected plug-ins, leaving those it
    // was connected to before. Returns true.
    bool Init();
    // Leaves the plug-ins' signals.
    void Disconnect();
    // Reads an input file's root node; a control whose name is taken is dropped.
    bool Load(const XML::Node& node);

    // Empty when there is none.
    std::shared_ptr<InputControl> GetInputControl(const std::wstring& name) const;

    // The input step: a pending check, the counter, then every control's update in name order.
    void Update(const float& elapsed);
    // Checks every control in name order, with emit and the list (none: each its own).
    void CheckControls(ProcessedList* processed = nullptr);

    // A control started, holds or stopped: the manager's signal, then the control elements.
    void NotifyControlStart(InputControl& control, ProcessedList& processed);
    void NotifyControlHold(InputControl& control, ProcessedList& processed);
    void NotifyControlStop(InputControl& control, ProcessedList& processed);

    // A null element and a second registration are ignored, as is removing one that is not
    // registered. An element is removed before it is destroyed.
    void AddActiveInputElement(ActiveInputElement* element);
    void RemoveActiveInputElement(ActiveInputElement* element);
    void AddKeyInputElement(ActiveInputElement* element);
    void RemoveKeyInputElement(ActiveInputElement* element);
    void AddMouseInputElement(ActiveInputElement* element);
    void RemoveMouseInputElement(ActiveInputElement* element);
    void AddJoyInputElement(ActiveInputElement* element);
    void RemoveJoyInputElement(ActiveInputElement* element);

    // Held by every event, check and step; a control checked from elsewhere takes it too.
    std::recursive_mutex& GetLock() const { return m_lock; }

    bool GetCheckOnEvent() const;
    void SetCheckOnEvent(bool checkOnEvent);
    bool IsCheckPending() const;

    // The device event slots; each returns 0 so that the plug-in's signal goes on.
    int onKeyTyped(KeyState& state, const wchar_t& character, ProcessedList& processed);
    int onKeyHold(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onKeyUp(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onMouseMove(MouseState& state, ProcessedList& processed);
    int onMouseMoveStop(MouseState& state, ProcessedList& processed);
    int onMouseMoveStart(MouseState& state, ProcessedList& processed);
    int onMouseDown(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed);
    int onMouseUp(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed);
    int onJoyMove(JoyState& state, ProcessedList& processed);
    int onJoyMoveStop(JoyState& state, ProcessedList& processed);
    int onJoyMoveStart(JoyState& state, ProcessedList& processed);
    int onJoyButtonDown(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed);
    int onJoyButtonUp(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed);

    ControlSignal ControlStartSignal;
    ControlSignal ControlHoldSignal;
    ControlSignal ControlStopSignal;

private:
    // Elements in registration order, and the same sorted stably by priority with the priority
    // each had then; the sorted copy is made again only when the list or a priority changed, so
    // an event allocates nothing.
    struct ElementList {
        using Sorted = std::vector<std::pair<ActiveInputElement*, std::uint32_t>>;
        std::vector<ActiveInputElement*> live;
        std::shared_ptr<const Sorted> sorted;
    };

    void AddElement(ElementList& list, ActiveInputElement* element);
    void RemoveElement(ElementList& list, ActiveInputElement* element);
    std::shared_ptr<const ElementList::Sorted> SortedElements(ElementList& list);
    // Offers the event to the list's elements until one consumes it; true when one did.
    template <class Call>
    bool Offer(ElementList& list, Call&& call);
    // A device event: the counter, the elements, then the check unless one consumed it.
    template <class Call>
    void DeviceEvent(ElementList& list, ProcessedList& processed, Call&& call);

    mutable std::recursive_mutex m_lock;
    // The plug-ins Init connected to; a plug-in that goes first leaves its signals by itself.
    std::weak_ptr<IKeyInput> m_keyInput;
    std::weak_ptr<IMouseInput> m_mouseInput;
    std::weak_ptr<IJoyInput> m_joyInput;
    ElementList m_controlElements;
    ElementList m_keyElements;
    ElementList m_joyElements;
    ElementList m_mouseElements;
    bool m_checkOnEvent = true;
    bool m_checkPending = false;
};

} // namespace Engine
