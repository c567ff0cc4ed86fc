#pragma once

#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/rendering/SpriteVertex.h"

namespace Engine {

class Texture2D;

// One textured piece as the sprite back-end receives it: a rectangle of texture pixels scaled,
// sheared, turned about rotCenter (relative to the piece's origin, after scaling) and moved so
// that its corner (L, T) lands on position. A negative scale mirrors the piece about its
// origin.
struct SpriteDesc {
    // Without texRect the rectangle is the texture's used rectangle, or empty when the texture
    // has expired.
    SpriteDesc(const cml::vector2f& position, const cml::vector2f& scale, const RECTANGLE<float>* texRect,
               float rotation, const cml::vector2f& rotCenter, const cml::vector4f& color,
               const cml::vector4f& ffdParams, const cml::vector4f& userParams, const cml::vector2f& shear,
               const std::weak_ptr<Texture2D>& texture);
    // Unit scale, everything else 0; the caller sets userParams.
    SpriteDesc(const std::weak_ptr<Texture2D>& texture, const cml::vector4f& color);

    // Texture coordinates are normalised by the texture's pixel-to-UV scale.
    void GetVertices(SpriteVertex& topLeft, SpriteVertex& topRight, SpriteVertex& bottomLeft,
                     SpriteVertex& bottomRight) const;
    SpriteQuad ToSpriteQuad() const;

    std::weak_ptr<Texture2D> texture;
    RECTANGLE<float> texRect{0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    cml::vector2f rotCenter{0.0f, 0.0f};
    cml::vector2f scale{1.0f, 1.0f};
    cml::vector2f position{0.0f, 0.0f};
    cml::vector2f shear{0.0f, 0.0f};
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    cml::vector4f ffdParams{0.0f, 0.0f, 0.0f, 0.0f};
    cml::vector4f userParams{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Engine
