#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The loops that may run on worker threads of their own.
struct EngineThreads : EnumNames<EngineThreads> {
    ENGINE_ENUM_MEMBERS(RENDER = 1, UPDATE = 2, INPUT = 4);
};

} // namespace Engine
