#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// What a mixer control changes. Other text gives VOLUME.
struct SoundControlTarget : EnumNames<SoundControlTarget> {
    ENGINE_ENUM_MEMBERS(VOLUME, PITCH);
};

} // namespace Engine
