#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine::AnimatedMesh2D {

// A set of effects that script the instances of an animated mesh, held by an animated-mesh
// manager under its name.
class AnimatedAnimations : public NamedObject {
public:
    AnimatedAnimations() = default;
    explicit AnimatedAnimations(const std::wstring& name);
    // Loads the set from the node.
    explicit AnimatedAnimations(const XML::Node& node);

    bool Load(const XML::Node& node) override;
    // A new set with the same content that has not been started.
    std::unique_ptr<Object> Clone() const override;
    std::shared_ptr<AnimatedAnimations> CloneAnimations() const;
};

} // namespace Engine::AnimatedMesh2D
