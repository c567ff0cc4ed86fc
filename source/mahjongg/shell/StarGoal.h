#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// The three goals of a level as bits: the goals reached in one game and those ever beaten.
struct StarGoal : Engine::EnumNames<StarGoal> {
    ENGINE_ENUM_MEMBERS(TIME = 1,UNDO_MIX_TIPP = 2,WIN = 4);
};

} // namespace Mahjongg
