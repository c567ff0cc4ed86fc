#pragma once

#include <atomic>

#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}

// Free-form deformation: the process-wide settings of the spring movers and of drawing through
// the deformation matrix texture. Set during start-up and by the console on whatever thread runs
// it, read by the loops: each value is an atomic of its own.
class FFD {
public:
    struct GlobalParams {
        // Fixed integration step of the spring movers, seconds.
        std::atomic<double> timeStep{1.0 / 60.0};
        std::atomic<float> maxAcceleration{100000.0f};
        std::atomic<float> maxVelocity{10000.0f};
        std::atomic<float> damping{5.0f};
        // Whether drawing through the matrix texture is allowed ("USE_FFD").
        std::atomic<bool> useFFD{true};

        GlobalParams() = default;
        // Value by value.
        GlobalParams(const GlobalParams& other) { *this = other; }
        GlobalParams& operator=(const GlobalParams& other);
    };

    static GlobalParams& GetGlobalParams();

    // "FFD_TIMESTEPS", "FFD_MAX_ACC", "FFD_MAX_VEL", "FFD_DAMPING" and "USE_FFD" (on unless the
    // value is exactly "0"); other keys are ignored.
    static void ApplyParams(const StartOptions& options);
    // The init file's "FFD_PARAMS" node; a missing key keeps its setting.
    static void LoadParams(const XML::Node& node);
};

} // namespace Engine
