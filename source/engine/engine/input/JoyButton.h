#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Joystick buttons by number, and the buttons of an Xbox pad under their own names. Node files
// may name them by what follows the first '_' ("1" for JB_1, "LB" for XBOX_LB).
struct JoyButton : EnumNames<JoyButton> {
    ENGINE_ENUM_MEMBERS(JB_1 = 0, JB_2, JB_3, JB_4, JB_5, JB_6, JB_7, JB_8, JB_9, JB_10, JB_11, JB_12, JB_13, JB_14,
                        JB_15, JB_16, JB_17, JB_18, JB_19, JB_20, XBOX_A = 0, XBOX_B = 1, XBOX_X = 2, XBOX_Y = 3,
                        XBOX_LB = 4, XBOX_RB = 5, XBOX_UP = 6, XBOX_DOWN = 7, XBOX_LEFT = 8, XBOX_RIGHT = 9,
                        XBOX_LS = 10, XBOX_RS = 11, XBOX_START = 12, XBOX_BACK = 13, END = 20);
    static constexpr bool ShortNames = true;
};

} // namespace Engine
