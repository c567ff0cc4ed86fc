#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The filter a texture is scaled with when it is loaded at another size than its file's.
struct TextureFilter : EnumNames<TextureFilter> {
    ENGINE_ENUM_MEMBERS(NONE = 1, POINT = 2, LINEAR = 4, TRIANGLE = 8, BOX = 16, CATMULL = 32);
};

} // namespace Engine
