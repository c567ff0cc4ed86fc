#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Menues {

// What a GUI goal's delay counts from: the change itself, the start or the end of the sub-GUIs'
// blends, or the start or the end of the parent's.
struct DelayType : Engine::EnumNames<DelayType> {
    ENGINE_ENUM_MEMBERS(NO_WAIT,CHILDS_STARTED,CHILDS_FINISHED,PARENT_STARTED,PARENT_FINISHED);
};

} // namespace Menues
