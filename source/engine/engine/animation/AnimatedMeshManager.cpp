/*
 * Fills the named registries of meshes and animation sets from a mesh list and hands out copies,
 * so that the registered items serve as templates. Load may first have the renderer make a texture
 * manager for this object, then reads the texture files into whichever manager GetTextureManager
 * picks, and builds the meshes with this object as their owner. The manager made here is held
 * weakly: the renderer owns it, and the destructor gives it back.
 */
#include "engine/engine/animation/AnimatedMeshManager.h"

#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"

namespace Engine::AnimatedMesh2D {

AnimatedMeshManager::AnimatedMeshManager() = default;

AnimatedMeshManager::~AnimatedMeshManager()
{
    if (!m_createdOwnTextureManager)
        return;
    try {
        if (IRenderer* renderer = MyEngine::Instance().GetRenderer())
            TextureManagerAccess::Get().ReleaseTextureManager(*renderer, m_ownTextureManager);
    } catch (const error&) {
        // The renderer is gone, and the texture managers it made with it.
    }
}

void AnimatedMeshManager::Load(const XML::Node& node)
{
    // This has to come before the texture files below: once m_ownTextureManager is set,
    // GetTextureManager returns it instead of the renderer's.
    bool createTextureManager = false;
    node.GetAttribute(createTextureManager, L"CREATE_NEW_TEXTURE_MANAGER");
    if (createTextureManager) {
        if (IRenderer* renderer = MyEngine::Instance().GetRenderer()) {
            m_ownTextureManager = TextureManagerAccess::Get().CreateTextureManager(*renderer);
            m_createdOwnTextureManager = true;
        }
    }
    // Textures first, so that the meshes of the same list find them.
    LoadTextureFiles(node, L"TEXTURE_FILE");
    LoadTextureFiles(node, L"TEXTURES_FILE");
    for (const XML::Node* child : node.GetChildren(L"ANIMATED_MESH")) {
        auto mesh = std::make_shared<AnimatedMesh>(this);
        mesh->Load(*child);
        // A taken name keeps the first mesh; this one goes.
        m_meshes.Add(mesh);
    }
    for (const XML::Node* child : node.GetChildren(L"ANIMATED_ANIMATION"))
        m_animations.Add(std::make_shared<AnimatedAnimations>(*child));
}

void AnimatedMeshManager::LoadTextureFiles(const XML::Node& node, const wchar_t* key)
{
    for (const XML::Node* file : node.GetChildren(key)) {
        XML::Node tree;
        // A description that yields no tree is skipped, and the loop goes on with the next one.
        if (!XML::NodeFile::LoadDescribed(tree, *file))
            continue;
        // Asked for after the tree is read, because GetTextureManager throws when there is neither
        // an own manager nor a renderer; a list without readable texture files does not reach that
        // throw here.
        if (TextureManager* textures = GetTextureManager())
            TextureManagerAccess::Get().Load(*textures, tree, nullptr);
    }
}

std::shared_ptr<AnimatedMesh> AnimatedMeshManager::CloneAnimatedMesh(const std::wstring& name) const
{
    const std::shared_ptr<AnimatedMesh> found = m_meshes.Get(name);
    return found ? std::make_shared<AnimatedMesh>(*found) : nullptr;
}

std::shared_ptr<AnimatedAnimations> AnimatedMeshManager::CloneAnimatedAnimations(const std::wstring& name) const
{
    const std::shared_ptr<AnimatedAnimations> found = m_animations.Get(name);
    return found ? found->CloneAnimations() : nullptr;
}

TextureManager* AnimatedMeshManager::GetTextureManager() const
{
    if (const std::shared_ptr<TextureManager> own = m_ownTextureManager.lock())
        return own.get(); // The renderer keeps it alive.
    IRenderer* renderer = MyEngine::Instance().GetRenderer();
    if (renderer == nullptr)
        throw error(L"No Texturemanager assigned");
    return renderer->GetTextureManager();
}

} // namespace Engine::AnimatedMesh2D
