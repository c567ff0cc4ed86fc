#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine::AnimatedMesh2D {

// A set of animations of animated meshes, held by an animated-mesh manager under its name.
class AnimatedAnimations : public NamedObject {
public:
    AnimatedAnimations() = default;
    explicit AnimatedAnimations(const std::wstring& name);
};

} // namespace Engine::AnimatedMesh2D
