#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManager.h"

namespace D3D9 {

class D3D9Renderer;
class D3DRenderTargetManagerState;

// The render-target manager of the device back-end: pushes bindings to the device, saves and
// restores binding states and keeps a registry of targets by name.
//
// The device's own surfaces and viewport are captured only while it shows them (nothing
// applied); nested passes carry them along in their saved states, so the outermost End gives
// the window's back buffer, depth/stencil surface and viewport back.
class D3DRenderTargetManager final : public Engine::RenderTargetManager,
                                     public Engine::BaseManagerSharedPtr<Engine::RenderTarget> {
public:
    explicit D3DRenderTargetManager(D3D9Renderer* renderer);
    // Gives the device its own surfaces back when something is bound.
    ~D3DRenderTargetManager() override;

    std::weak_ptr<Engine::RenderTarget> GetRenderTarget(const std::wstring& name) const override;
    std::weak_ptr<Engine::RenderTarget> GetRenderTargetInSlot(std::int32_t slot) const override;
    bool RemoveRenderTarget(std::shared_ptr<Engine::RenderTarget> target) override;
    std::shared_ptr<Engine::RenderTargetManagerState> SaveState() override;
    bool RestoreState(std::shared_ptr<Engine::RenderTargetManagerState> state) override;
    bool AddRenderTarget(std::shared_ptr<Engine::RenderTarget> target) override;
    std::unique_ptr<Engine::RenderTarget> NewRenderTarget() override;
    void ApplyState() override;

private:
    D3DRenderTargetManagerState* CurrentState() const;
    // The device's own surfaces and viewport into the state.
    void Capture(D3DRenderTargetManagerState& state);
    void Push(D3DRenderTargetManagerState& state);

    D3D9Renderer* m_d3dRenderer;
};

} // namespace D3D9
