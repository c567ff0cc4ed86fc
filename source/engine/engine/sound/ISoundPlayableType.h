#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The kind of a playable, passed with each of its signals.
struct ISoundPlayableType : EnumNames<ISoundPlayableType> {
    ENGINE_ENUM_MEMBERS(CUE = 0, WAVE = 1);
};

} // namespace Engine
