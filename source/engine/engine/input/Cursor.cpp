#include "engine/engine/input/Cursor.h"

namespace Engine {

Cursor::Cursor() = default;

Cursor::~Cursor() = default;

bool Cursor::Init()
{
    return true;
}

void Cursor::SetPosition(const cml::vector2f& position)
{
    m_x.store(position[0]);
    m_y.store(position[1]);
}

cml::vector2f Cursor::GetPosition() const
{
    return cml::vector2f(m_x.load(), m_y.load());
}

} // namespace Engine
