#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// How a curve runs from a control point to the next: NONE holds the point's value, the LINEAR
// kinds blend linearly, the CATMULL kinds follow a Catmull-Rom spline. Other text gives NONE.
struct InterpolType : EnumNames<InterpolType> {
    ENGINE_ENUM_MEMBERS(NONE, LINEAR, LINEAR_PLUS, CATMULL, CATMULL_PLUS);
};

} // namespace Engine
