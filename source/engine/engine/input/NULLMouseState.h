#pragma once

#include "engine/engine/input/MouseState.h"

namespace Engine {

// The state of the null mouse: no button was ever pressed and nothing ever moved.
class NULLMouseState final : public MouseState {
public:
    bool IsButtonDown(MouseButton::Enumeration) const override { return false; }
    bool IsAnyButtonDown() const override { return false; }
    bool IsButtonUp(MouseButton::Enumeration) const override { return true; }
    bool AreAllButtonsUp() const override { return true; }
    bool WentDown(MouseButton::Enumeration) const override { return false; }
    bool AnyWentDown() const override { return false; }
    bool AreButtonsDown(MouseButtonList, const bool&) const override { return false; }
    bool AreButtonsDownOneWentDown(MouseButtonList, const bool&) const override { return false; }
    bool AreButtonsUp(MouseButtonList, const bool&) const override { return true; }
    bool GetAxisValues(AxisList, float*, float*, float*, float*, float*) const override { return false; }
    bool IsAxisMoving(AxisList) const override { return false; }
};

} // namespace Engine
