#pragma once

#include <algorithm>

namespace Menues {

// When the blends of a menu change start and finish, in seconds from now: the latest start and
// the latest end among them; (0, 0) when there is nothing to wait for.
struct TransitionTimes {
    float start = 0.0f;
    float finish = 0.0f;

    // Combined member by member by the larger value.
    void Combine(const TransitionTimes& other)
    {
        start = std::max(start, other.start);
        finish = std::max(finish, other.finish);
    }
};

} // namespace Menues
