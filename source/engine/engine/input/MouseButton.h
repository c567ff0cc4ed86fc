#pragma once

#include <cstddef>

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Node files may name the extra buttons by their number alone ("4" for MB_4). END is no
// button: a state knows the eight before it.
struct MouseButton : EnumNames<MouseButton> {
    ENGINE_ENUM_MEMBERS(LEFT = 0, RIGHT, MIDDLE, MB_4, MB_5, MB_6, MB_7, MB_8, END);
    static constexpr bool ShortNames = true;
    static constexpr std::size_t kCount = 8;
};

} // namespace Engine
