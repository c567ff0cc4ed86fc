#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine::AnimatedMesh2D {

// A skeletal 2D mesh, held by an animated-mesh manager under its name.
class AnimatedMesh : public NamedObject {
public:
    AnimatedMesh() = default;
    explicit AnimatedMesh(const std::wstring& name);
};

} // namespace Engine::AnimatedMesh2D
