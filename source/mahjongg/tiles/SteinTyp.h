#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// The role of a tile on the board: it picks the face and body textures of the tile's kind and
// the points of its pair, and takes no part in matching. LEER is a place without a tile.
struct SteinTyp : Engine::EnumNames<SteinTyp> {
    ENGINE_ENUM_MEMBERS(NORMAL = 0,BONUS = 1,GOAL = 2,LEER = 3,END);
};

} // namespace Mahjongg
