#pragma once

#include <cstdint>
#include <string>

#include "misc/StatistikChangeType.h"

namespace Misc {

// One change of a named statistic value, as it travels up the tree of statistics.
struct StatistikChange {
    std::wstring name;
    double value = 0.0;
    // A StatistikChangeType; a value outside it changes nothing but still travels on.
    std::int32_t changeType = StatistikChangeType::NONE;
    // Passed on to the parent (or held), or applied here only.
    bool forward = true;
    // A value entry that this change creates is saved.
    bool persist = true;
};

} // namespace Misc
