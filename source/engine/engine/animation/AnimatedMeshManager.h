#pragma once

#include "engine/engine/animation/AnimatedAnimations.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine::AnimatedMesh2D {

// The animated meshes and the animation sets by name. The engine keeps a default one and makes
// more on request.
class AnimatedMeshManager {
public:
    AnimatedMeshManager();
    ~AnimatedMeshManager();
    AnimatedMeshManager(const AnimatedMeshManager&) = delete;
    AnimatedMeshManager& operator=(const AnimatedMeshManager&) = delete;

    BaseManagerSharedPtrMember<AnimatedMesh>& GetMeshes() { return m_meshes; }
    const BaseManagerSharedPtrMember<AnimatedMesh>& GetMeshes() const { return m_meshes; }
    BaseManagerSharedPtrMember<AnimatedAnimations>& GetAnimations() { return m_animations; }
    const BaseManagerSharedPtrMember<AnimatedAnimations>& GetAnimations() const { return m_animations; }

private:
    BaseManagerSharedPtrMember<AnimatedMesh> m_meshes;
    BaseManagerSharedPtrMember<AnimatedAnimations> m_animations;
};

} // namespace Engine::AnimatedMesh2D
