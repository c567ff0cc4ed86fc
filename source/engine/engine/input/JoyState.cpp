/*
 * Supplies the joystick state's base part, whose axis accessors do nothing unless overridden.
 */
#include "engine/engine/input/JoyState.h"

namespace Engine {

JoyState::JoyState()
    : Object(L"JoyState")
{
}

JoyState::~JoyState() = default;

void JoyState::SetAxisValue(AxisName::Enumeration, float) {}

float JoyState::GetAxisValue(AxisName::Enumeration) const
{
    return 0.0f;
}

} // namespace Engine
