/*
 * Resolves a placement's flags into a rotation centre and an origin, then transforms the unit
 * square into the sprite's four corners on the target.
 */
#include "engine/engine/rendering/SpritePlacement.h"

#include "engine/engine/foundation/MyMath.h"

namespace Engine {

SpritePlacement::SpritePlacement(const cml::vector2f& position, const cml::vector2f& size, float rotation,
                                 const cml::vector2f& rotCenter, std::int32_t flags)
    : position(position)
    , size(size)
    , rotCenter(rotCenter)
    , rotation(rotation)
    , flags(flags)
{
}

// A rectangle with R below L gives a negative width, which mirrors the quad instead of failing.
SpritePlacement::SpritePlacement(const RECTANGLE<float>& rectangle, float rotation, const cml::vector2f& rotCenter,
                                 std::int32_t flags)
    : position(rectangle.L, rectangle.T)
    , size(rectangle.R - rectangle.L, rectangle.B - rectangle.T)
    , rotCenter(rotCenter)
    , rotation(rotation)
    , flags(flags)
{
}

QUAD<float> SpritePlacement::GetQuad() const
{
    cml::vector2f center = rotCenter;
    cml::vector2f origin = position;
    // The order matters: the centre must be in pixels before a position is subtracted or the
    // origin is derived from it. Position (100, 50), size (40, 20) and a relative centre (0.5,
    // 0.5) give centre (20, 10), and MOVE_ROTCENTER_TO_POSITION then gives origin (80, 40).
    if (flags & TransformFlags::RELATIV_TO_SIZE)
        center = cml::vector2f(center[0] * size[0], center[1] * size[1]);
    if (flags & TransformFlags::FROM_SCREEN)
        center -= position;
    if (flags & TransformFlags::MOVE_ROTCENTER_TO_POSITION)
        origin = position - center;
    // The size acts as the scale because the corners come from a unit square.
    const cml::matrix33f transform = MyMath::BuildTransform2D(&size, rotation, &center, &origin);
    const auto corner = [&transform](float x, float y) {
        return MyMath::TransformPoint<float>(transform, cml::vector2f(x, y));
    };
    return {corner(0.0f, 0.0f), corner(1.0f, 0.0f), corner(1.0f, 1.0f), corner(0.0f, 1.0f)};
}

} // namespace Engine
