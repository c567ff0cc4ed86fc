#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Who reads and writes a texture's data (a flag set).
struct ResourceUsage : EnumNames<ResourceUsage> {
    ENGINE_ENUM_MEMBERS(NONE = 0, GPU_READ = 1, GPU_WRITE = 2, GPU_READ_WRITE = 3, CPU_READ = 4, CPU_WRITE = 8,
                        CPU_READ_WRITE = 12, DYNAMIC = 16);
};

} // namespace Engine
