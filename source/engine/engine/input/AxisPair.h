#pragma once

#include <cstdint>
#include <span>

#include "engine/engine/input/AxisMode.h"
#include "engine/engine/input/AxisName.h"

namespace Engine {

// One entry of an axis list: an axis and the AxisMode flags that say which of its movements
// count.
struct AxisPair {
    AxisName::Enumeration axis = AxisName::X;
    std::int32_t mode = AxisMode::PLUS_MINUS;

    // Whether a movement by value counts: PLUS and MINUS together take any value but 0, PLUS
    // alone a value above 0, MINUS alone one below 0.
    bool Matches(std::int32_t value) const
    {
        const bool plus = (mode & AxisMode::PLUS) != 0;
        const bool minus = (mode & AxisMode::MINUS) != 0;
        return (plus && minus && value != 0) || (plus && value > 0) || (minus && value < 0);
    }
    bool IsReversed() const { return (mode & AxisMode::REVERSE) != 0; }
};

using AxisList = std::span<const AxisPair>;

} // namespace Engine
