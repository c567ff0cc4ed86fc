#include "engine/engine/animation/AnimatedMesh.h"

namespace Engine::AnimatedMesh2D {

AnimatedMesh::AnimatedMesh(const std::wstring& name)
    : NamedObject(name)
{
}

} // namespace Engine::AnimatedMesh2D
