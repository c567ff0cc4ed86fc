#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Kinds of springs of the spring mover (a flag set).
struct FFDSpringType : EnumNames<FFDSpringType> {
    // POINT: from a mass to its own rest position; NEXT_X, NEXT_Y: to the next mass in x or y;
    // DIAGONAL: both diagonals of every cell.
    ENGINE_ENUM_MEMBERS(NONE = 0, POINT = 1, NEXT_X = 2, NEXT_Y = 4, DIAGONAL = 8);
};

} // namespace Engine
