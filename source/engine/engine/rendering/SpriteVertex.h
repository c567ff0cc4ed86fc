#pragma once

#include <memory>

#include "engine/engine/foundation/Cml.h"

namespace Engine {

class Texture2D;

// One corner of a 2D piece as the sprite back-end draws it: 16 floats, copied by value.
// Positions are render-target pixels, y down; colours RGBA with 1 as full.
struct SpriteVertex {
    SpriteVertex() = default;
    // With pixelTexCoord the texture coordinates are texture pixels and are normalised by the
    // texture's pixel-to-UV scale while the texture lives; otherwise they are taken as they are.
    SpriteVertex(const cml::vector2f& position, const cml::vector2f& texCoord, const cml::vector4f& color,
                 bool pixelTexCoord, const cml::vector4f& ffdParams, const cml::vector4f& userParams,
                 const std::weak_ptr<Texture2D>& texture);

    // Every component a + (b - a) t.
    static SpriteVertex Lerp(const SpriteVertex& a, const SpriteVertex& b, float t);

    cml::vector2f position{0.0f, 0.0f};
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    cml::vector2f texCoord{0.0f, 0.0f};
    // Passed through to the batcher: free-form deformation and effect parameters.
    cml::vector4f ffdParams{0.0f, 0.0f, 0.0f, 0.0f};
    cml::vector4f userParams{0.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(SpriteVertex) == 16 * sizeof(float));

} // namespace Engine
