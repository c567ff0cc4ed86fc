#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The severity of a log line.
struct LogSeverity : EnumNames<LogSeverity> {
    ENGINE_ENUM_MEMBERS(ERR, WARN, INFO, DBG);
};

} // namespace Engine
