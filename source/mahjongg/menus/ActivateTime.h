#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Menues {

// When an activation action's goal change reaches the windows: at once where the menu already
// rests in that state, only at the next change, or at the next change even of a menu already in
// that state.
struct ActivateTime : Engine::EnumNames<ActivateTime> {
    ENGINE_ENUM_MEMBERS(SET_NOW_IF_POSSIBLE, SET_LATER,FORCE_SET_LATER);
};

} // namespace Menues
