#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// A yes/no that may also be left open. Node files may write FALSE, NONE and TRUE.
struct TriState : EnumNames<TriState> {
    ENGINE_ENUM_MEMBERS(T_FALSE = -1, T_NONE = 0, T_TRUE = 1);
    static constexpr bool ShortNames = true;
};

} // namespace Engine
