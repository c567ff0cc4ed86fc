#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/rendering/BaseTexture.h"
#include "engine/engine/rendering/TextureManager.h"

namespace Engine {

// A texture manager whose named textures live in a thread-safe name registry (renaming a
// registered texture re-keys it). Back-ends add only how they make their 2D textures. The
// registry is a member, so it goes before the manager part.
class RegistryTextureManager : public TextureManager {
public:
    explicit RegistryTextureManager(IRenderer* renderer);

    std::weak_ptr<BaseTexture> GetBaseTexture(const std::wstring& name) const override;
    std::weak_ptr<Texture2D> GetTexture2D(const std::wstring& name) const override;
    std::vector<std::weak_ptr<Texture2D>> GetAllTexture2D() const override;
    bool RegisterTexture(const std::shared_ptr<BaseTexture>& texture) override;

protected:
    BaseManagerSharedPtrMember<BaseTexture>& Registry() { return m_registry; }
    const BaseManagerSharedPtrMember<BaseTexture>& Registry() const { return m_registry; }

private:
    BaseManagerSharedPtrMember<BaseTexture> m_registry;
};

} // namespace Engine
