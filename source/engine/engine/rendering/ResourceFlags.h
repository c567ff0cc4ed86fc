#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Extra resource options (a flag set).
struct ResourceFlags : EnumNames<ResourceFlags> {
    ENGINE_ENUM_MEMBERS(NONE = 0, GENERATE_MIPS = 1);
};

} // namespace Engine
