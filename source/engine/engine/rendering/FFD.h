#pragma once

#include <atomic>

namespace Engine {
namespace XML {
class Node;
}

// Free-form deformation: meshes that follow a grid of damped springs. For now it holds the
// process-wide settings that start-up and the console read and write.
class FFD {
public:
    struct Params {
        std::atomic<double> timeSteps{0.0};
        std::atomic<float> maxAcceleration{0.0f};
        std::atomic<float> maxVelocity{0.0f};
        std::atomic<float> damping{0.0f};
        std::atomic<bool> useFFD{true};
    };

    static Params& GetParams();

    // The init file's "FFD_PARAMS" node; a missing key keeps its setting.
    static void LoadParams(const XML::Node& node);
};

} // namespace Engine
