#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/rendering/SpriteTriangle.h"

namespace Engine {

// The prepared drawing of one texture-layer slot or of one look of a window text: what the
// window's drawing built, and for which colour and animation frame. Every change of what the
// cache shows sets it dirty; the drawing rebuilds a dirty cache.
struct GUIDrawCache {
    std::vector<SpriteDesc> sprites;
    std::vector<SpriteQuad> quads;
    std::vector<SpriteTriangle> triangles;
    // Text only, parallel to the quads: the glyph's position in the text, -1 for the cursor.
    std::vector<std::int32_t> indices;
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    // The animation frame the cache was built for; -1: none yet.
    std::int32_t frame = -1;
    bool dirty = true;
};

} // namespace Engine
