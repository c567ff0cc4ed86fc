#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Engine {

struct FFD_ControlPoint;

// One mass of the spring net, moving one control point of the grid.
struct FFD_PointMass {
    // 0 pins the point to its rest position.
    float inverseMass = 1.0f;
    float mass = 1.0f;
    // px/s.
    cml::vector2f velocity{0.0f, 0.0f};
    // Gathered by the springs, cleared by each integration.
    cml::vector2f force{0.0f, 0.0f};
    FFD_ControlPoint* controlPoint = nullptr;

    // 1 / mass, or 0 for a mass of 0.
    void SetMass(float newMass);

    // One semi-implicit Euler step. The caps are taken together with the global ones (the
    // smaller wins); a negative damping means the global damping.
    void IntegrateForce(const double& step, const float& accelerationCap, const float& velocityCap,
                        const float& damping);
};

} // namespace Engine
