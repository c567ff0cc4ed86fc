#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The two screen buffers of the debug console.
struct ConsoleMode : EnumNames<ConsoleMode> {
    ENGINE_ENUM_MEMBERS(NORMAL = 0,INPUT = 1);
};

} // namespace Engine
