#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Tutorial {

// How a page's layout changes its tutorial window's shape, and whether moving arrow goals ask
// for a new layout.
struct CheckMode : Engine::EnumNames<CheckMode> {
    ENGINE_ENUM_MEMBERS(CHANGE_POSITION = 1, CHANGE_SIZE = 2, CONTINUOUS_CHECK = 4);
};

} // namespace Tutorial
