/*
 * Reorders the row-wise corners clockwise by swapping the bottom pair.
 */
#include "engine/engine/rendering/SpriteQuad.h"

namespace Engine {

QUAD<float> SpriteQuad::GetQuad() const
{
    return {topLeft.position, topRight.position, bottomRight.position, bottomLeft.position};
}

} // namespace Engine
