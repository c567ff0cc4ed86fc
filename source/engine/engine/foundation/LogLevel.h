#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How much of a log severity is reported: OFF, or detail levels 0 to 4.
struct LogLevel : EnumNames<LogLevel> {
    ENGINE_ENUM_MEMBERS(OFF, L0, L1, L2, L3, L4);
};

} // namespace Engine
