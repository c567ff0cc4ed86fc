#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"

namespace Engine {
namespace XML {
class Node;
}

// How one texture is spread over a sprite's placement (SpriteDrawType and SpriteScaleOptions
// flags, counts, frame borders) and what its vertices carry.
struct SpriteDrawParams {
    SpriteDrawParams(const cml::vector4f& colorKey, std::int32_t drawTypeX, std::int32_t drawTypeY,
                     const cml::vector2f& number, const cml::vector4f& numberFrames, const cml::vector4f& ffdParams,
                     std::int32_t scaleOptions, const cml::vector2f& userScale, const cml::vector2i& subdivide,
                     const cml::vector4f& userParams);

    // Reads "COLORKEY", "NUMBER", "NUMBER_FRAMES", "FFDPARAMS", "USERPARAMS",
    // "USERPARAMS_COLOR", "DRAWTYPE_X", "DRAWTYPE_Y", "SCALE_OPTIONS", "USERSCALE" and
    // "SUBDIVIDE"; a missing attribute leaves its field alone.
    void Load(const XML::Node& node);

    // Every field but subdivide, compared exactly.
    bool operator==(const SpriteDrawParams& other) const;

    std::int32_t drawTypeX;
    std::int32_t drawTypeY;
    // Per axis: the tile count with USE_COUNT, the texture scale with USE_SCALE.
    cml::vector2f number;
    // Screen width of the left/right border, screen height of the top/bottom border, then the
    // same two in texture pixels.
    cml::vector4f numberFrames;
    cml::vector4f colorKey;
    cml::vector4f ffdParams;
    cml::vector4f userParams;
    std::int32_t scaleOptions;
    // The scale without USE_RENDERWINDOWVERH.
    cml::vector2f userScale;
    // Pieces per tile on x and y; 0 and 1 mean none.
    cml::vector2i subdivide;
};

} // namespace Engine
