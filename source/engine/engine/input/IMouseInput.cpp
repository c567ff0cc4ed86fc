#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

IMouseInput::IMouseInput(const std::wstring& name)
    : IInputPlugin(name)
{
}

IMouseInput::~IMouseInput() = default;

MouseState& IMouseInput::GetMouseState()
{
    return m_state;
}

void IMouseInput::MouseMoved(MouseState::Position position)
{
    if (m_state.GetPosition() == position)
        return;
    m_state.SetPosition(position);
    ProcessedList processed;
    SelectedBank().SignalMove.emit(m_state, processed);
}

void IMouseInput::ButtonPressed(MouseButton::Enumeration button, MouseState::Position position)
{
    MouseMoved(position);
    if (!m_state.Press(button))
        return;
    ProcessedList processed;
    SelectedBank().SignalButtonDown.emit(m_state, button, processed);
}

void IMouseInput::ButtonReleased(MouseButton::Enumeration button, MouseState::Position position)
{
    MouseMoved(position);
    if (!m_state.Release(button))
        return;
    ProcessedList processed;
    SelectedBank().SignalButtonUp.emit(m_state, button, processed);
}

} // namespace Engine
