#pragma once
// A renderer without a device whose further texture managers (CreateTextureManager) are CPU
// texture managers, kept in the renderer's list until ReleaseTextureManager.

#include <cstddef>
#include <memory>

#include "support/CpuTextureManager.h"
#include "support/NullRenderer.h"

namespace TestSupport {

class CpuRenderer : public NullRenderer {
public:
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override
    {
        auto manager = std::make_shared<CpuTextureManager>(this);
        m_textureManagers.push_back(manager);
        return manager;
    }

    std::size_t TextureManagerCount() const { return m_textureManagers.size(); }
};

} // namespace TestSupport
