#pragma once

#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}

// Free-form deformation: the process-wide settings of the spring movers and of drawing through
// the deformation matrix texture. Plain values without a lock, set during start-up and by the
// console.
class FFD {
public:
    struct GlobalParams {
        // Fixed integration step of the spring movers, seconds.
        double timeStep = 1.0 / 60.0;
        float maxAcceleration = 100000.0f;
        float maxVelocity = 10000.0f;
        float damping = 5.0f;
        // Whether drawing through the matrix texture is allowed ("USE_FFD").
        bool useFFD = true;
    };

    static GlobalParams& GetGlobalParams();

    // "FFD_TIMESTEPS", "FFD_MAX_ACC", "FFD_MAX_VEL", "FFD_DAMPING" and "USE_FFD" (on unless the
    // value is exactly "0"); other keys are ignored.
    static void ApplyParams(const StartOptions& options);
    // The init file's "FFD_PARAMS" node; a missing key keeps its setting.
    static void LoadParams(const XML::Node& node);
};

} // namespace Engine
