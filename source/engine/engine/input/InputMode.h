#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// When a key or button combination holds: while its keys are down, when one of them has just
// gone down, while they are up, or (keys) when a character was typed; mouse and joystick
// buttons take TYPED as PRESSED.
struct InputMode : EnumNames<InputMode> {
    ENGINE_ENUM_MEMBERS(DOWN, PRESSED, UP, TYPED);
};

} // namespace Engine
