#pragma once

#include <string>

#include "engine/engine/sound/Interpol.h"
#include "engine/engine/sound/SoundControlOperation.h"
#include "engine/engine/sound/SoundControlTarget.h"

namespace Engine {

// One control of a mixer: reads a variable, maps it through its curve and combines the result
// into the volume or the pitch.
struct SoundMixerControl {
    std::wstring variable;
    SoundControlTarget::Enumeration target = SoundControlTarget::VOLUME;
    SoundControlOperation::Enumeration operation = SoundControlOperation::DEFAULT;
    Interpol<1, float> curve;
};

} // namespace Engine
