#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a search across the file systems orders and thins out what it finds.
// DEFAULT is SORT_BY_NAME | SORT_BY_PRIORITY | REMOVE_DUPLICATE_NAME.
struct FileSortFlags : EnumNames<FileSortFlags> {
    ENGINE_ENUM_MEMBERS(
        SORT_BY_NAME = 1, SORT_BY_NAME_REV = 2, SORT_BY_PRIORITY = 4, SORT_BY_PRIORITY_REV = 8,
        REMOVE_DUPLICATE_NAME = 16, DEFAULT = 21);
};

} // namespace Engine
