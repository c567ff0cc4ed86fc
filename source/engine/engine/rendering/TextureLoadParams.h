#pragma once

#include <cstdint>
#include <limits>

namespace Engine {

// Size limits for loading images into textures. Each limit applies only while its switch is on.
struct TextureLoadParams {
    std::int32_t minSize = 0;
    std::int32_t maxSize = std::numeric_limits<std::int32_t>::max();
    bool useMinSize = false;
    bool useMaxSize = false;
    float sizeRatio = 1.0f;
    bool useSizeRatio = false;
};

} // namespace Engine
