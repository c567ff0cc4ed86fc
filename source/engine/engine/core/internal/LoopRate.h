#pragma once

#include <cmath>
#include <optional>

namespace Engine {

// The seconds between two loop steps for a rate in steps per second. A rate of 0, below 0, not
// finite or so small that its period is not finite gives none: such a period would stop the
// loop for good, so callers keep the period they have.
inline std::optional<double> PeriodOfRate(double stepsPerSecond)
{
    if (!(stepsPerSecond > 0.0) || !std::isfinite(stepsPerSecond))
        return std::nullopt;
    const double period = 1.0 / stepsPerSecond;
    if (!std::isfinite(period))
        return std::nullopt;
    return period;
}

} // namespace Engine
