#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The axes of a mouse or joystick. The mouse has X, Y and its wheel, which is axis Z.
struct AxisName : EnumNames<AxisName> {
    ENGINE_ENUM_MEMBERS(X = 0, Y, Z, WHEEL = 2, W, A, B, C, D, XBOX_LSTICK_X = 0, XBOX_LSTICK_Y = 1,
                        XBOX_RSTICK_X = 4, XBOX_RSTICK_Y = 5, XBOX_LT = 2, XBOX_RT = 6, END = 8);
};

} // namespace Engine
