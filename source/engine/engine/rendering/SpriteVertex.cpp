/*
 * Builds sprite vertices, normalising pixel texture coordinates on request, and blends two
 * vertices component by component.
 */
#include "engine/engine/rendering/SpriteVertex.h"

#include "engine/engine/rendering/Texture2D.h"

namespace Engine {
namespace {

// With a = 10, b = 30 and t = 0.25 this gives 15. t is not clamped, so values outside 0 to 1
// extrapolate.
template <int Size>
cml::vector<float, cml::fixed<Size>> Mix(const cml::vector<float, cml::fixed<Size>>& a,
                                         const cml::vector<float, cml::fixed<Size>>& b, float t)
{
    cml::vector<float, cml::fixed<Size>> mixed;
    for (int i = 0; i < Size; ++i)
        mixed[i] = a[i] + (b[i] - a[i]) * t;
    return mixed;
}

} // namespace

SpriteVertex::SpriteVertex(const cml::vector2f& position, const cml::vector2f& texCoord, const cml::vector4f& color,
                           bool pixelTexCoord, const cml::vector4f& ffdParams, const cml::vector4f& userParams,
                           const std::weak_ptr<Texture2D>& texture)
    : position(position)
    , color(color)
    , texCoord(texCoord)
    , ffdParams(ffdParams)
    , userParams(userParams)
{
    if (!pixelTexCoord)
        return;
    if (const auto alive = texture.lock()) {
        const cml::vector2f scale = alive->GetPixelToUVScale();
        // The parameter hides the member; without this-> the constant argument would be meant.
        this->texCoord[0] *= scale[0];
        this->texCoord[1] *= scale[1];
    }
}

// Texture coordinates are blended as stored, so both vertices must hold them in the same unit,
// pixels or normalised. The result carries no texture; the caller has to keep track of which one
// the vertices belong to.
SpriteVertex SpriteVertex::Lerp(const SpriteVertex& a, const SpriteVertex& b, float t)
{
    SpriteVertex mixed;
    mixed.position = Mix(a.position, b.position, t);
    mixed.color = Mix(a.color, b.color, t);
    mixed.texCoord = Mix(a.texCoord, b.texCoord, t);
    mixed.ffdParams = Mix(a.ffdParams, b.ffdParams, t);
    mixed.userParams = Mix(a.userParams, b.userParams, t);
    return mixed;
}

} // namespace Engine
