#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/rendering/EffectManager.h"

namespace D3D9 {

class D3D9Renderer;

// The renderer's effect manager: a registry of effects by name. Every effect it makes gets the
// default macro "D3D9" = "1" before its own.
class D3DEffectManager final : public Engine::EffectManager, public Engine::BaseManagerSharedPtr<Engine::Effect> {
public:
    // The renderer outlives the manager.
    explicit D3DEffectManager(D3D9Renderer* renderer);
    ~D3DEffectManager() override;

    using EffectManager::Load;

    std::weak_ptr<Engine::Effect> GetEffect(const std::wstring& name) override;
    bool AddEffect(const std::shared_ptr<Engine::Effect>& effect) override;
    // A D3DEffect named "New D3DEffect", not registered.
    std::shared_ptr<Engine::Effect> NewEffect() override;

    D3D9Renderer* GetD3DRenderer() const { return m_renderer; }

private:
    D3D9Renderer* m_renderer;
};

} // namespace D3D9
