#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// What a level's points change for; the game options hold the points of each under "POINTS_"
// followed by its name.
struct PointsEvent : Engine::EnumNames<PointsEvent> {
    ENGINE_ENUM_MEMBERS(NORMAL = 0, BONUS = 1, GOAL = 2, AT_START, AT_WIN, AT_LOSE, DOWN_MULT, UNDO, MIX, TIPP, END);
};

} // namespace Mahjongg
