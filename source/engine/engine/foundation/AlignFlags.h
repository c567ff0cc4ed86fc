#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Horizontal and vertical alignment, combined as flags.
struct AlignFlags : EnumNames<AlignFlags> {
    ENGINE_ENUM_MEMBERS(LEFT = 1,RIGHT = 2,CENTER = 4,TOP = 8,BOTTOM = 16,VCENTER = 32);
};

} // namespace Engine
