#include "engine/engine/animation/AnimatedAnimations.h"

namespace Engine::AnimatedMesh2D {

AnimatedAnimations::AnimatedAnimations(const std::wstring& name)
    : NamedObject(name)
{
}

} // namespace Engine::AnimatedMesh2D
