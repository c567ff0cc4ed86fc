#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// A sound back-end. Its name is what the statistics overlay shows as the sound API.
class ISound : public NamedObject {
public:
    explicit ISound(const std::wstring& name)
        : NamedObject(name)
    {
    }

    // Opens the device. False when the back-end cannot play; the sound manager then falls back
    // to the null back-end.
    virtual bool Init() = 0;
    // Whether the game window has the focus.
    virtual void SetFocus(const bool& hasFocus) = 0;
};

} // namespace Engine
