#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The way a 2D texture was last created, which RecreateFromSource repeats.
struct TextureCreationSource : EnumNames<TextureCreationSource> {
    ENGINE_ENUM_MEMBERS(NONE = 0, BY_NODE = 1, FROM_PARENT = 2, BY_USER = 4, FROM_FILE = 8);
};

} // namespace Engine
