#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Which movement of an axis counts, as flags: PLUS the positive direction, MINUS the negative
// one, REVERSE negates the reported values.
struct AxisMode : EnumNames<AxisMode> {
    ENGINE_ENUM_MEMBERS(PLUS = 1, MINUS = 2, PLUS_MINUS = 3, REVERSE = 4, PLUS_R = 5, MINUS_R = 6, PLUS_MINUS_R = 7,
                        END = 8);
};

} // namespace Engine
