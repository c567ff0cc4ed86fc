#include "engine/engine/input/MouseState.h"

namespace Engine {

void MouseState::SetPosition(Position position)
{
    m_x.store(position.x);
    m_y.store(position.y);
}

MouseState::Position MouseState::GetPosition() const
{
    return Position{m_x.load(), m_y.load()};
}

bool MouseState::Press(MouseButton::Enumeration button)
{
    return IsValid(button) && !m_down[static_cast<std::size_t>(button)].exchange(true);
}

bool MouseState::Release(MouseButton::Enumeration button)
{
    return IsValid(button) && m_down[static_cast<std::size_t>(button)].exchange(false);
}

bool MouseState::IsButtonDown(MouseButton::Enumeration button) const
{
    return IsValid(button) && m_down[static_cast<std::size_t>(button)].load();
}

} // namespace Engine
