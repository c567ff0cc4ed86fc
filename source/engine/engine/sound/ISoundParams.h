#pragma once

#include <string>

#include "engine/engine/foundation/Object.h"

namespace Engine {

// The settings object of a sound back-end, registered with the sound parameters under its name:
// it loads from, and saves into, the child of its name of the "SOUND" configuration part.
class ISoundParams : public Object {
public:
    explicit ISoundParams(const std::wstring& name)
        : Object(name)
    {
    }
};

} // namespace Engine
