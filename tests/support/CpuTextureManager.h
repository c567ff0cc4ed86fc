#pragma once
// The back-end half of Engine::TextureManager for tests: a name registry of textures and
// CpuTexture2D as the 2D texture. Counts the textures it makes.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/rendering/TextureManager.h"
#include "support/CpuTexture2D.h"

namespace TestSupport {

class CpuTextureManager : public Engine::TextureManager {
public:
    explicit CpuTextureManager(Engine::IRenderer* renderer = nullptr)
        : TextureManager(renderer)
    {
    }

    std::weak_ptr<Engine::BaseTexture> GetBaseTexture(const std::wstring& name) const override
    {
        return m_registry.Get(name);
    }

    std::weak_ptr<Engine::Texture2D> GetTexture2D(const std::wstring& name) const override
    {
        return std::dynamic_pointer_cast<Engine::Texture2D>(m_registry.Get(name));
    }

    std::vector<std::weak_ptr<Engine::Texture2D>> GetAllTexture2D() const override
    {
        std::vector<std::weak_ptr<Engine::Texture2D>> textures;
        for (const auto& texture : m_registry.GetAll()) {
            if (auto texture2D = std::dynamic_pointer_cast<Engine::Texture2D>(texture))
                textures.push_back(texture2D);
        }
        return textures;
    }

    bool RegisterTexture(const std::shared_ptr<Engine::BaseTexture>& texture) override
    {
        return m_registry.Add(texture);
    }

    std::shared_ptr<Engine::Texture2D> NewTexture2D() override
    {
        ++newTextureCalls;
        return std::make_shared<CpuTexture2D>(GetRenderer());
    }

    // The registered CpuTexture2D of that name; null when none.
    std::shared_ptr<CpuTexture2D> Find(const std::wstring& name) const
    {
        return std::dynamic_pointer_cast<CpuTexture2D>(m_registry.Get(name));
    }

    int newTextureCalls = 0;

private:
    Engine::BaseManagerSharedPtrMember<Engine::BaseTexture> m_registry;
};

} // namespace TestSupport
