#pragma once

#include <cstdint>

namespace Engine {

struct FFD_PointMass;

// One spring of the net: between two masses, or from a mass to its own rest position.
struct FFD_SpringLink {
    FFD_PointMass* a = nullptr;
    // Null: the other end is a's rest position.
    FFD_PointMass* b = nullptr;
    // px.
    float restLength = 0.0f;
    float stiffness = 1.0f;
    float damping = 0.1f;
    // One FFDSpringType bit.
    std::int32_t type = 0;

    // Adds the spring's force to its masses. Springs only pull: a force that would push is
    // dropped.
    void Apply() const;
};

} // namespace Engine
