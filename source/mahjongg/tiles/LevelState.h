#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// Where a running level stands.
struct LevelState : Engine::EnumNames<LevelState> {
    ENGINE_ENUM_MEMBERS(PLAYING = 1, MIX_NEEDED = 2, WON = 4, LOST = 8);
};

} // namespace Mahjongg
