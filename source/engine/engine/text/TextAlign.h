#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a text lies in its rectangle, as a flag set; node files write it as member names
// ("HCENTER VCENTER WORDBREAK").
struct TextAlign : EnumNames<TextAlign> {
    ENGINE_ENUM_MEMBERS(LEFT = 0, TOP = 0, RIGHT = 1, BOTTOM = 2, HCENTER = 4, VCENTER = 8, CENTER = 12, HBLOCK = 16,
                        VBLOCK = 32, BLOCK = 48, TRIM_SPACE = 64, WORDBREAK = 128, CLIP = 256, NO_PIXEL_ACC = 512,
                        HBLOCK_IGNORE_NEWLINE = 1024);
};

} // namespace Engine
