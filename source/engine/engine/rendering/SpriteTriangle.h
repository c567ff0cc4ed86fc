#pragma once

#include <memory>

#include "engine/engine/rendering/SpriteVertex.h"

namespace Engine {

class Texture2D;

// Three corners drawn with one texture; an expired texture draws as the substitute texture.
struct SpriteTriangle {
    SpriteVertex a;
    SpriteVertex b;
    SpriteVertex c;
    std::weak_ptr<Texture2D> texture;
};

} // namespace Engine
