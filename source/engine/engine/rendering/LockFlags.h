#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// What a pixel lock is for.
struct LockFlags : EnumNames<LockFlags> {
    ENGINE_ENUM_MEMBERS(NONE = 0, READ = 1, WRITE = 2, READ_WRITE = 3, DISCARD = 4, NOOVERWRITE = 8);
};

} // namespace Engine
