#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a text layout places its lines, a flag set. RIGHT, HCENTER, HBLOCK and
// HBLOCK_IGNORE_NEWLINE are read per line (from its first part); the rest from the layout.
struct TextAlign : EnumNames<TextAlign> {
    ENGINE_ENUM_MEMBERS(LEFT = 0, TOP = 0, RIGHT = 1, BOTTOM = 2, HCENTER = 4, VCENTER = 8, CENTER = 12, HBLOCK = 16,
                        VBLOCK = 32, BLOCK = 48, TRIM_SPACE = 64, WORDBREAK = 128, CLIP = 256, NO_PIXEL_ACC = 512,
                        HBLOCK_IGNORE_NEWLINE = 1024);
};

} // namespace Engine
