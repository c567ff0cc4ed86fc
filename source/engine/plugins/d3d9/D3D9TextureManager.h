#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/rendering/BaseTexture.h"
#include "engine/engine/rendering/TextureManager.h"

namespace D3D9 {

// The renderer's texture managers: a registry of textures by name. Device textures come with
// the device; until then NewTexture2D makes none, so lists register nothing.
class D3D9TextureManager final : public Engine::TextureManager {
public:
    explicit D3D9TextureManager(Engine::IRenderer* renderer);

    std::weak_ptr<Engine::BaseTexture> GetBaseTexture(const std::wstring& name) const override;
    std::weak_ptr<Engine::Texture2D> GetTexture2D(const std::wstring& name) const override;
    std::vector<std::weak_ptr<Engine::Texture2D>> GetAllTexture2D() const override;
    bool RegisterTexture(const std::shared_ptr<Engine::BaseTexture>& texture) override;
    std::shared_ptr<Engine::Texture2D> NewTexture2D() override;

private:
    Engine::BaseManagerSharedPtrMember<Engine::BaseTexture> m_registry;
};

} // namespace D3D9
