#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How the CPU may reach a texture's data (a flag set).
struct CpuAccess : EnumNames<CpuAccess> {
    ENGINE_ENUM_MEMBERS(NONE = 0, CPU_READ = 4, CPU_WRITE = 8, CPU_READ_WRITE = 12);
};

} // namespace Engine
