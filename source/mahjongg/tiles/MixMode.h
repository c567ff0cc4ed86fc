#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// Which tiles a shuffle exchanges.
struct MixMode : Engine::EnumNames<MixMode> {
    ENGINE_ENUM_MEMBERS(ALL,ONLY_NORMAL,GOAL_NORMAL_SEPARATE);
};

} // namespace Mahjongg
