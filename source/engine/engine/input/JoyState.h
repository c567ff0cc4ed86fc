#pragma once

#include <span>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/input/AxisPair.h"
#include "engine/engine/input/JoyButton.h"

namespace Engine {

using JoyButtonList = std::span<const JoyButton::Enumeration>;

// What a joystick plug-in knows about one joystick: the mouse state's questions on joystick
// buttons. Only the null joystick exists, so nothing fills a joystick state yet.
class JoyState : public Object {
public:
    JoyState();
    ~JoyState() override;

    virtual bool IsButtonDown(JoyButton::Enumeration button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
    virtual bool IsButtonUp(JoyButton::Enumeration button) const = 0;
    virtual bool AreAllButtonsUp() const = 0;
    virtual bool WentDown(JoyButton::Enumeration button) const = 0;
    virtual bool AnyWentDown() const = 0;
    virtual bool AreButtonsDown(JoyButtonList buttons, const bool& exact) const = 0;
    virtual bool AreButtonsDownOneWentDown(JoyButtonList buttons, const bool& exact) const = 0;
    virtual bool AreButtonsUp(JoyButtonList buttons, const bool& exact) const = 0;
    // As the mouse state's, without a position.
    virtual bool GetAxisValues(AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                               float* largestMagnitude) const = 0;
    virtual bool IsAxisMoving(AxisList axes) const = 0;

    // A joystick back-end would calibrate its axes here; the base keeps nothing and reads 0.
    virtual void SetAxisValue(AxisName::Enumeration axis, float value);
    virtual float GetAxisValue(AxisName::Enumeration axis) const;
};

} // namespace Engine
