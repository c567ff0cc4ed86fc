#include "engine/engine/animation/AnimatedAnimations.h"

#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

AnimatedAnimations::AnimatedAnimations(const std::wstring& name)
    : NamedObject(name)
{
}

AnimatedAnimations::AnimatedAnimations(const XML::Node& node)
{
    Load(node);
    EnsureName();
}

bool AnimatedAnimations::Load(const XML::Node& node)
{
    Object::Load(node);
    return true;
}

std::unique_ptr<Object> AnimatedAnimations::Clone() const
{
    return std::make_unique<AnimatedAnimations>(GetName());
}

std::shared_ptr<AnimatedAnimations> AnimatedAnimations::CloneAnimations() const
{
    return std::make_shared<AnimatedAnimations>(GetName());
}

} // namespace Engine::AnimatedMesh2D
