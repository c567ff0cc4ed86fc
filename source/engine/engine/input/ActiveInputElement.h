#pragma once

#include <cstdint>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/JoyButton.h"
#include "engine/engine/input/MouseButton.h"

namespace Engine {

class InputControl;
class JoyState;
class KeyState;
class MouseState;
class ProcessedList;

// A receiver of the input controller manager's events: control starts, holds and stops, and the
// device events of the lists it is registered in. Elements with smaller priorities receive an
// event first; one that answers true consumes the event, which then goes no further. The base
// consumes nothing.
//
// Node form: "NAME" and "PRIORITY" (unsigned decimal).
class ActiveInputElement : public Object {
public:
    static constexpr std::uint32_t kDefaultPriority = 0xFFFFFFFFu;

    ActiveInputElement();
    ~ActiveInputElement() override;

    void Save(XML::Node& node) const override;
    bool Load(const XML::Node& node) override;

    virtual bool onControlStart(InputControl& control, ProcessedList& processed);
    virtual bool onControlHold(InputControl& control, ProcessedList& processed);
    virtual bool onControlStop(InputControl& control, ProcessedList& processed);
    virtual bool onKeyTyped(KeyState& state, const wchar_t& character, ProcessedList& processed);
    virtual bool onKeyHold(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    virtual bool onKeyUp(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    virtual bool onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    virtual bool onMouseMove(MouseState& state, ProcessedList& processed);
    virtual bool onMouseMoveStop(MouseState& state, ProcessedList& processed);
    virtual bool onMouseMoveStart(MouseState& state, ProcessedList& processed);
    virtual bool onMouseDown(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed);
    virtual bool onMouseUp(MouseState& state, MouseButton::Enumeration button, ProcessedList& processed);
    virtual bool onJoyMove(JoyState& state, ProcessedList& processed);
    virtual bool onJoyMoveStart(JoyState& state, ProcessedList& processed);
    virtual bool onJoyMoveStop(JoyState& state, ProcessedList& processed);
    virtual bool onJoyButtonDown(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed);
    virtual bool onJoyButtonUp(JoyState& state, JoyButton::Enumeration button, ProcessedList& processed);

    std::uint32_t GetPriority() const { return m_priority; }
    void SetPriority(std::uint32_t priority) { m_priority = priority; }

private:
    std::uint32_t m_priority = kDefaultPriority;
};

} // namespace Engine
