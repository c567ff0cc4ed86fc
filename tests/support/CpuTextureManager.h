#pragma once
// The back-end half of Engine::TextureManager for tests: a name registry of textures and
// CpuTexture2D as the 2D texture. Counts the textures it makes.

#include <memory>
#include <string>

#include "engine/engine/rendering/RegistryTextureManager.h"
#include "support/CpuTexture2D.h"

namespace TestSupport {

class CpuTextureManager : public Engine::RegistryTextureManager {
public:
    explicit CpuTextureManager(Engine::IRenderer* renderer = nullptr)
        : RegistryTextureManager(renderer)
    {
    }

    std::shared_ptr<Engine::Texture2D> NewTexture2D() override
    {
        ++newTextureCalls;
        return std::make_shared<CpuTexture2D>(GetRenderer());
    }

    // The registered CpuTexture2D of that name; null when none.
    std::shared_ptr<CpuTexture2D> Find(const std::wstring& name) const
    {
        return std::dynamic_pointer_cast<CpuTexture2D>(Registry().Get(name));
    }

    int newTextureCalls = 0;
};

} // namespace TestSupport
