#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The corners of a window quad that an animator changes, as a flag set: "ANIMATE_VERTEX" names
// them ("TL TR", "ALL !BR").
struct GUICorner : EnumNames<GUICorner> {
    ENGINE_ENUM_MEMBERS(TL = 1, TR = 2, T = 3, BL = 4, L = 5, BR = 8, R = 10, B = 12, ALL = 15);
};

} // namespace Engine
