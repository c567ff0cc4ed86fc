#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine::AnimatedMesh2D {

// What a mesh effect condition looks at (flags): the instances' play events, times and loops,
// and the effect set's own clock.
struct ConditionEvent : EnumNames<ConditionEvent> {
    ENGINE_ENUM_MEMBERS(ON_INST_PLAY = 1, ON_INST_STOP = 2, ON_INST_LOOP = 4, ON_INST_LOOP_REACHED = 8,
                        ON_INST_TIME = 16, ON_INST_TIME_REACHED = 32, ON_INST = 63, ON_LOOP = 64,
                        ON_LOOP_REACHED = 128, ON_TIME = 256, ON_TIME_REACHED = 512);
};

} // namespace Engine::AnimatedMesh2D
