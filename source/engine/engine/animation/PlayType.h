#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How an animation runs through its steps; a flag set. WITH_CARRY_OVER matters to animated
// meshes only: frame animations store it and leave it alone.
struct PlayType : EnumNames<PlayType> {
    ENGINE_ENUM_MEMBERS(ONCE = 0, LOOP = 1,FORWARD_BACKWARD = 2,WITH_CARRY_OVER = 4);
};

} // namespace Engine
