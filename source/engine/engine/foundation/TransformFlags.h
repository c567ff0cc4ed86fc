#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a placement reads its rotation centre: relative to the size, from the screen origin,
// and whether the centre is moved onto the position.
struct TransformFlags : EnumNames<TransformFlags> {
    ENGINE_ENUM_MEMBERS(RELATIV_TO_SIZE = 1,FROM_SCREEN = 2, MOVE_ROTCENTER_TO_POSITION = 4);
};

} // namespace Engine
