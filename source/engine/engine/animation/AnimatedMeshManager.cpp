#include "engine/engine/animation/AnimatedMeshManager.h"

namespace Engine::AnimatedMesh2D {

AnimatedMeshManager::AnimatedMeshManager() = default;
AnimatedMeshManager::~AnimatedMeshManager() = default;

} // namespace Engine::AnimatedMesh2D
