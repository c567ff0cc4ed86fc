#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The parts of the configuration file, as flags.
struct ConfigSection : EnumNames<ConfigSection> {
    ENGINE_ENUM_MEMBERS(DISPLAY = 1, INPUT = 2, SOUND = 4, LANGUAGE = 8, ALL = 0xff);
};

} // namespace Engine
