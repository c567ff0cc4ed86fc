#pragma once

#include <string>

#include "engine/engine/input/IInputPlugin.h"

namespace Engine {

// A joystick plug-in. The engine ships only the null one (NullJoyInput.h).
class IJoyInput : public IInputPlugin {
public:
    using IInputPlugin::IInputPlugin;
};

} // namespace Engine
