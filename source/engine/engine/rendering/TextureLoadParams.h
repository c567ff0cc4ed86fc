#pragma once

#include <cstdint>
#include <limits>

namespace Engine {
namespace XML {
class Node;
}

// Size limits for loading images into textures. Each limit applies only while its switch is on.
struct TextureLoadParams {
    std::int32_t minSize = 0;
    std::int32_t maxSize = std::numeric_limits<std::int32_t>::max();
    bool useMinSize = false;
    bool useMaxSize = false;
    float sizeRatio = 1.0f;
    bool useSizeRatio = false;

    // Reads the node's keys over the current values; an absent key changes nothing. "MIN_SIZE"
    // and "MAX_SIZE" switch their limit on, unless a second item (a boolean) says otherwise;
    // "USE_MIN_SIZE" and "USE_MAX_SIZE" come after them and win. "SIZE_VERH" leaves its switch
    // alone.
    void Load(const XML::Node& node);

    friend bool operator==(const TextureLoadParams&, const TextureLoadParams&) = default;
};

} // namespace Engine
