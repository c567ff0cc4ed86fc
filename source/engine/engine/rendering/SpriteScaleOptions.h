#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a sprite follows the render window's scale or a user scale (flags).
struct SpriteScaleOptions : EnumNames<SpriteScaleOptions> {
    ENGINE_ENUM_MEMBERS(NONE = 0, USE_RENDERWINDOWVERH = 1, SCALE_PARAMS = 2, SCALE_RECT_POS = 4,
                        SCALE_RECT_SIZE = 8, SCALE_RECT = 12);
};

} // namespace Engine
