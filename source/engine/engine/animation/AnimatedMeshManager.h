#pragma once

#include <memory>
#include <string>

#include "engine/engine/animation/AnimatedAnimations.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine {
class TextureManager;
namespace XML {
class Node;
}
} // namespace Engine

namespace Engine::AnimatedMesh2D {

// The animated meshes and the animation sets by name, as templates that GUI windows copy. The
// engine keeps a default one and makes more on request. The textures of its meshes live in the
// renderer's texture manager, or in one the renderer made for this manager.
class AnimatedMeshManager {
public:
    AnimatedMeshManager();
    // Hands a texture manager made for it back to the renderer.
    ~AnimatedMeshManager();
    AnimatedMeshManager(const AnimatedMeshManager&) = delete;
    AnimatedMeshManager& operator=(const AnimatedMeshManager&) = delete;

    // A mesh list: "CREATE_NEW_TEXTURE_MANAGER", every "TEXTURE_FILE" and then every
    // "TEXTURES_FILE" (texture lists), then every "ANIMATED_MESH" and "ANIMATED_ANIMATION". Of
    // items with one name the first registered stays.
    void Load(const XML::Node& node);
    // A copy of the registered item without instances, or empty.
    std::shared_ptr<AnimatedMesh> CloneAnimatedMesh(const std::wstring& name) const;
    // An idle clone of the registered set, or empty.
    std::shared_ptr<AnimatedAnimations> CloneAnimatedAnimations(const std::wstring& name) const;
    // The own texture manager while the renderer keeps it, else the renderer's (which throws
    // when it has none).
    TextureManager* GetTextureManager() const;

    BaseManagerSharedPtrMember<AnimatedMesh>& GetMeshes() { return m_meshes; }
    const BaseManagerSharedPtrMember<AnimatedMesh>& GetMeshes() const { return m_meshes; }
    BaseManagerSharedPtrMember<AnimatedAnimations>& GetAnimations() { return m_animations; }
    const BaseManagerSharedPtrMember<AnimatedAnimations>& GetAnimations() const { return m_animations; }

private:
    void LoadTextureFiles(const XML::Node& node, const wchar_t* key);

    BaseManagerSharedPtrMember<AnimatedMesh> m_meshes;
    BaseManagerSharedPtrMember<AnimatedAnimations> m_animations;
    std::weak_ptr<TextureManager> m_ownTextureManager;
    bool m_createdOwnTextureManager = false;
};

} // namespace Engine::AnimatedMesh2D
