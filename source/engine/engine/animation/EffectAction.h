#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine::AnimatedMesh2D {

// What a mesh effect does to its instances and to its set's clock (flags).
struct EffectAction : EnumNames<EffectAction> {
    ENGINE_ENUM_MEMBERS(PLAY_INST = 1, STOP_INST = 2, REWIND_INST = 4, SET_SPEED_INST = 8, REMOVE_INST = 16,
                        ADD_INST = 32, PLAY_ADD_INST = 33, STOP_REMOVE_INST = 20, SET_PARAMS_INST = 64,
                        SET_TIME = 128, INC_LOOP = 256);
};

} // namespace Engine::AnimatedMesh2D
