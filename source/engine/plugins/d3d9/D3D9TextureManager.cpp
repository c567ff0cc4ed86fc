/*
 * Keeps textures in one registry, filled by RegisterTexture, and hands them out as weak pointers,
 * so a caller has to lock one before use.
 */
#include "engine/plugins/d3d9/D3D9TextureManager.h"

#include "engine/engine/rendering/BaseTexture.h"
#include "engine/engine/rendering/Texture2D.h"

namespace D3D9 {

D3D9TextureManager::D3D9TextureManager(Engine::IRenderer* renderer)
    : TextureManager(renderer)
{
}

std::weak_ptr<Engine::BaseTexture> D3D9TextureManager::GetBaseTexture(const std::wstring& name) const
{
    return m_registry.Get(name);
}

std::weak_ptr<Engine::Texture2D> D3D9TextureManager::GetTexture2D(const std::wstring& name) const
{
    // A texture that is no Texture2D fails the cast and comes back as an empty weak pointer.
    return std::dynamic_pointer_cast<Engine::Texture2D>(m_registry.Get(name));
}

std::vector<std::weak_ptr<Engine::Texture2D>> D3D9TextureManager::GetAllTexture2D() const
{
    std::vector<std::weak_ptr<Engine::Texture2D>> textures;
    for (const auto& texture : m_registry.GetAll()) {
        // Textures of other kinds are left out, so the result can be shorter than the registry.
        if (auto texture2D = std::dynamic_pointer_cast<Engine::Texture2D>(texture))
            textures.push_back(texture2D);
    }
    return textures;
}

bool D3D9TextureManager::RegisterTexture(const std::shared_ptr<Engine::BaseTexture>& texture)
{
    return m_registry.Add(texture);
}

std::shared_ptr<Engine::Texture2D> D3D9TextureManager::NewTexture2D()
{
    return nullptr;
}

} // namespace D3D9
