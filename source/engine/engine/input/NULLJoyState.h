#pragma once

#include "engine/engine/input/JoyState.h"

namespace Engine {

// The state of the null joystick: no button was ever pressed and nothing ever moved.
class NULLJoyState final : public JoyState {
public:
    bool IsButtonDown(JoyButton::Enumeration) const override { return false; }
    bool IsAnyButtonDown() const override { return false; }
    bool IsButtonUp(JoyButton::Enumeration) const override { return true; }
    bool AreAllButtonsUp() const override { return true; }
    bool WentDown(JoyButton::Enumeration) const override { return false; }
    bool AnyWentDown() const override { return false; }
    bool AreButtonsDown(JoyButtonList, const bool&) const override { return false; }
    bool AreButtonsDownOneWentDown(JoyButtonList, const bool&) const override { return false; }
    bool AreButtonsUp(JoyButtonList, const bool&) const override { return true; }
    bool GetAxisValues(AxisList, float*, float*, float*, float*) const override { return false; }
    bool IsAxisMoving(AxisList) const override { return false; }
};

} // namespace Engine
