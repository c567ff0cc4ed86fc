/*
 * Turns a rectangle of texture pixels plus scale, shear, rotation and position into four drawable
 * corner vertices. The constructors settle the rectangle and the parameters, GetVertices sends the
 * rectangle's corners through one matrix, and ToSpriteQuad packs the result together with the
 * texture. The texture is held weakly, so it may expire between construction and drawing.
 */
#include "engine/engine/rendering/SpriteDesc.h"

#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

SpriteDesc::SpriteDesc(const cml::vector2f& position, const cml::vector2f& scale, const RECTANGLE<float>* texRect,
                       float rotation, const cml::vector2f& rotCenter, const cml::vector4f& color,
                       const cml::vector4f& ffdParams, const cml::vector4f& userParams, const cml::vector2f& shear,
                       const std::weak_ptr<Texture2D>& texture)
    : texture(texture)
    , rotation(rotation)
    , rotCenter(rotCenter)
    , scale(scale)
    , position(position)
    , shear(shear)
    , color(color)
    , ffdParams(ffdParams)
    , userParams(userParams)
{
    if (texRect) {
        // The parameter texRect hides the member, hence the explicit this.
        this->texRect = *texRect;
    } else if (const auto alive = texture.lock()) {
        const Texture2D::Rect& used = alive->GetUsedRect();
        this->texRect = RECTANGLE<float>(static_cast<float>(used.L), static_cast<float>(used.T),
                                         static_cast<float>(used.R), static_cast<float>(used.B));
    }
}

// The rectangle stays empty even while the texture lives; until the caller sets texRect, all four
// corners fall on one point.
SpriteDesc::SpriteDesc(const std::weak_ptr<Texture2D>& texture, const cml::vector4f& color)
    : texture(texture)
    , color(color)
{
}

void SpriteDesc::GetVertices(SpriteVertex& topLeft, SpriteVertex& topRight, SpriteVertex& bottomLeft,
                             SpriteVertex& bottomRight) const
{
    const cml::matrix33f transform = MyMath::BuildTransform2D(&scale, rotation, &rotCenter, &position, &shear);
    const float width = texRect.R - texRect.L;
    const float height = texRect.B - texRect.T;
    // The vertex constructor would normalise the pixel coordinates itself; one look at the
    // texture serves all four.
    cml::vector2f uvScale(1.0f, 1.0f);
    // With an expired texture the scale stays 1, so the vertices carry plain pixel coordinates.
    if (const auto alive = texture.lock())
        uvScale = alive->GetPixelToUVScale();
    // Positions start at the piece's own origin while u and v start at the texture's: L = 10, R =
    // 42 gives x 0 and 32 but u 10 and 42, which a UV scale of 1/128 turns into about 0.078 and
    // 0.328.
    const auto corner = [&](float x, float y, float u, float v) {
        return SpriteVertex(MyMath::TransformPoint<float>(transform, cml::vector2f(x, y)),
                            cml::vector2f(u * uvScale[0], v * uvScale[1]), color, false, ffdParams, userParams,
                            texture);
    };
    topLeft = corner(0.0f, 0.0f, texRect.L, texRect.T);
    topRight = corner(width, 0.0f, texRect.R, texRect.T);
    bottomLeft = corner(0.0f, height, texRect.L, texRect.B);
    bottomRight = corner(width, height, texRect.R, texRect.B);
}

SpriteQuad SpriteDesc::ToSpriteQuad() const
{
    SpriteQuad quad;
    GetVertices(quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight);
    quad.texture = texture;
    return quad;
}

} // namespace Engine
