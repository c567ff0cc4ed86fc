#pragma once

#include "engine/engine/input/IJoyInput.h"

namespace Engine {

// Stands in while no joystick back-end is installed: starts and never sends anything.
class NullJoyInput final : public IJoyInput {
public:
    NullJoyInput();

    bool Init() override { return true; }
};

} // namespace Engine
