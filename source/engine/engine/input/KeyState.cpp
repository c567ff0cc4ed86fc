/*
 * Defines the key state's constructor and destructor, both defaulted.
 */
#include "engine/engine/input/KeyState.h"

namespace Engine {

KeyState::KeyState() = default;

KeyState::~KeyState() = default;

} // namespace Engine
