#pragma once

#include <cstdint>
#include <limits>

#include "engine/engine/foundation/Cml.h"

namespace Engine {
namespace XML {
class Node;
}
struct TextureLoadParams;

// The size limits of one texture description, combined with the load parameters in force.
struct TextureQuality {
    std::int32_t minSize = 0;
    std::int32_t maxSize = std::numeric_limits<std::int32_t>::max();
    // Off: the file's size stays, whatever the load parameters ask.
    bool useMinSize = true;
    // Off: no maximum applies, neither this one nor the load parameters'.
    bool useMaxSize = true;
    bool keepRatio = true;

    // Starts from the defaults and reads "MIN_SIZE", "MAX_SIZE" (as TextureLoadParams reads
    // them), "USE_MIN_SIZE", "USE_MAX_SIZE" and "KEEP_SIZE_VERH".
    void Load(const XML::Node& node);

    // Replaces the image file's size by the size to load it at and gives the scale between the
    // two per axis. Each axis is fitted on its own (ratio, then the minimum and the maximum;
    // never above the file's extent), then the larger scale is brought down to the other when
    // the ratio is kept, and an extent below 1 becomes 1.
    void FitSize(cml::vector2i& size, cml::vector2f& scale, const TextureLoadParams& params) const;
};

} // namespace Engine
