#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Which channels of a colour are taken, and from where.
struct ColorMask : EnumNames<ColorMask> {
    ENGINE_ENUM_MEMBERS(
        USE_COLOR_VALUE = 1, USE_ALPHA_VALUE = 2, R = 4, G = 8, B = 16, A = 32, ONE = 64);
};

} // namespace Engine
