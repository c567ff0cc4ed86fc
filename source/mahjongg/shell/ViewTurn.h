#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Mahjongg {

// How far from the board a camera's view target lies after a turn.
inline constexpr float kViewTargetDistance = 1000.0f;

// A board camera's view target turned by the angle in degrees (positive turns as the engine's
// 2-D transforms do): only its direction counts, a zero target standing for (1, 0); the turned
// direction lies at the view target distance.
cml::vector2f TurnViewTarget(const cml::vector2f& target, float degrees);

} // namespace Mahjongg
