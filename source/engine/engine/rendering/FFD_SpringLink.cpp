#include "engine/engine/rendering/FFD_SpringLink.h"

#include <algorithm>

#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_PointMass.h"

namespace Engine {

void FFD_SpringLink::Apply() const
{
    if (a == nullptr)
        return;
    const cml::vector2f from = a->controlPoint->current;
    const cml::vector2f to = b != nullptr ? b->controlPoint->current : a->controlPoint->rest;
    const cml::vector2f delta = from - to;
    float length = delta.length();
    cml::vector2f direction(0.0f, 0.0f);
    if (length > 0.0001f)
        direction = delta / length;
    else
        length = 0.0f;
    const cml::vector2f relativeVelocity = b != nullptr ? a->velocity - b->velocity : a->velocity;
    const float force =
        std::min(stiffness * (restLength - length) - damping * cml::dot(relativeVelocity, direction), 0.0f);
    a->force += direction * force;
    if (b != nullptr)
        b->force -= direction * force;
}

} // namespace Engine
