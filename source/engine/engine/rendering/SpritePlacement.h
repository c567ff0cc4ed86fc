#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/TransformFlags.h"

namespace Engine {

// Where a sprite goes on the render target: its unrotated rectangle and its turn. The flags
// (TransformFlags) say how rotCenter reads: RELATIV_TO_SIZE in units of the size, FROM_SCREEN
// in screen pixels rather than from the position, and MOVE_ROTCENTER_TO_POSITION moves the
// sprite so that its rotation centre lands on the position.
struct SpritePlacement {
    SpritePlacement() = default;
    SpritePlacement(const cml::vector2f& position, const cml::vector2f& size, float rotation,
                    const cml::vector2f& rotCenter, std::int32_t flags);
    // Position (L, T), size (R - L, B - T).
    SpritePlacement(const RECTANGLE<float>& rectangle, float rotation, const cml::vector2f& rotCenter,
                    std::int32_t flags);

    // The placed corners of the unit square (0, 0), (1, 0), (1, 1), (0, 1).
    QUAD<float> GetQuad() const;

    cml::vector2f position{0.0f, 0.0f};
    cml::vector2f size{0.0f, 0.0f};
    cml::vector2f rotCenter{0.0f, 0.0f};
    float rotation = 0.0f;
    std::int32_t flags = 0;
};

} // namespace Engine
