#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a mixer control combines its curve's value x with its target. DEFAULT multiplies a
// volume and adds to a pitch. Other text gives SET.
struct SoundControlOperation : EnumNames<SoundControlOperation> {
    ENGINE_ENUM_MEMBERS(DEFAULT, ADD, MULTIPLY, MINIMIZE, MAXIMIZE, SET);
};

} // namespace Engine
