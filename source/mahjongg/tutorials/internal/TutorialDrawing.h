#pragma once
// What the arrows and the darkening hand the sprite.

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"

namespace Tutorial::Internal {

// One copy of the texture over the destination in the colour, unscaled and undivided.
inline Engine::SpriteDrawParams PlainDrawParams(const cml::vector4f& color, std::int32_t drawTypeX, std::int32_t drawTypeY)
{
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    return Engine::SpriteDrawParams(color, drawTypeX, drawTypeY, cml::vector2f(1.0f, 1.0f), zero, zero,
                                    Engine::SpriteScaleOptions::NONE, cml::vector2f(1.0f, 1.0f), cml::vector2i(1, 1),
                                    zero);
}

} // namespace Tutorial::Internal
