#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// When windows rebuild their draw data: ALLWAYS while drawing (every change only marks it),
// ONLY_IF_NEEDED and NEVER at once when the look changes; with NEVER the drawing rebuilds only
// what it cannot do without.
struct GUIUpdateMode : EnumNames<GUIUpdateMode> {
    ENGINE_ENUM_MEMBERS(ALLWAYS, ONLY_IF_NEEDED, NEVER);
};

} // namespace Engine
