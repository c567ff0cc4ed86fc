#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a texture is laid out along one axis of a sprite (flags). Node files may also name each
// member by its part after the first '_' ("COUNT", "FRONT", "STRETCHFAKTOR_INV").
struct SpriteDrawType : EnumNames<SpriteDrawType> {
    static constexpr bool ShortNames = true;
    ENGINE_ENUM_MEMBERS(DEFAULT = 0, MIRROR = 1, CLAMP = 2, BORDER = 4, USE_COUNT = 8, USE_SCALE = 16,
                        USE_STRETCHFAKTOR = 32, ALIGN_FRONT = 64, ALIGN_BACK = 128, FRAME = 256,
                        USE_STRETCHFAKTOR_INV = 512);
};

} // namespace Engine
