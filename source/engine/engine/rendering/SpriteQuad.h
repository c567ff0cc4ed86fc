#pragma once

#include <memory>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/rendering/SpriteVertex.h"

namespace Engine {

class Texture2D;

// Four corners drawn with one texture, in row order: top-left, top-right, bottom-left,
// bottom-right.
struct SpriteQuad {
    // The corners clockwise from the top-left, as QUAD orders them.
    QUAD<float> GetQuad() const;

    SpriteVertex topLeft;
    SpriteVertex topRight;
    SpriteVertex bottomLeft;
    SpriteVertex bottomRight;
    std::weak_ptr<Texture2D> texture;
};

} // namespace Engine
