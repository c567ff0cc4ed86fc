#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

struct VivSlot : EnumNames<VivSlot> {
    ENGINE_ENUM_MEMBERS(VIV1,VIV2,VIV3,VIV4,END);
};

} // namespace Engine
