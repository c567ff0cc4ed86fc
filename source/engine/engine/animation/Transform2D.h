#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Engine::XML {
class Node;
}

namespace Engine::AnimatedMesh2D {

// A pose: the placement of a bone at a key, or of a whole mesh.
struct Transform2D {
    // "CENTER" sets both centres (read only); the keys after it override it.
    void Load(const XML::Node& node);
    // Only what differs from the default pose.
    void Save(XML::Node& node) const;

    // Scaled and turned about the pivot, then moved by the position; the pose's own centres
    // take no part (they place whole meshes).
    cml::matrix33f GetMatrix(const cml::vector2f& pivot) const;
    // Every value a + (b - a) t; degrees blend plainly, without wrapping.
    static Transform2D Lerp(const Transform2D& a, const Transform2D& b, float t);

    cml::vector2f position{0.0f, 0.0f};
    cml::vector2f rotationCenter{0.0f, 0.0f};
    // Degrees.
    float rotation = 0.0f;
    cml::vector2f scale{1.0f, 1.0f};
    cml::vector2f scaleCenter{0.0f, 0.0f};
};

} // namespace Engine::AnimatedMesh2D
