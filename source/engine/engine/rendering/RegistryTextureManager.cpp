#include "engine/engine/rendering/RegistryTextureManager.h"

#include "engine/engine/rendering/BaseTexture.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

RegistryTextureManager::RegistryTextureManager(IRenderer* renderer)
    : TextureManager(renderer)
{
}

std::weak_ptr<BaseTexture> RegistryTextureManager::GetBaseTexture(const std::wstring& name) const
{
    return m_registry.Get(name);
}

std::weak_ptr<Texture2D> RegistryTextureManager::GetTexture2D(const std::wstring& name) const
{
    return std::dynamic_pointer_cast<Texture2D>(m_registry.Get(name));
}

std::vector<std::weak_ptr<Texture2D>> RegistryTextureManager::GetAllTexture2D() const
{
    std::vector<std::weak_ptr<Texture2D>> textures;
    for (const auto& texture : m_registry.GetAll()) {
        if (auto texture2D = std::dynamic_pointer_cast<Texture2D>(texture))
            textures.push_back(texture2D);
    }
    return textures;
}

bool RegistryTextureManager::RegisterTexture(const std::shared_ptr<BaseTexture>& texture)
{
    return texture != nullptr && m_registry.Add(texture);
}

} // namespace Engine
