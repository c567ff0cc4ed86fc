#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// The kind of a level: which level class a level description builds.
struct LevelType : Engine::EnumNames<LevelType> {
    ENGINE_ENUM_MEMBERS(NORMAL,DRAGON,PHARAO,END);
};

} // namespace Mahjongg
