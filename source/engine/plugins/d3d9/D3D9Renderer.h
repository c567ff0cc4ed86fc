#pragma once

#include <functional>
#include <memory>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/IRenderer.h"
#include "platform/gfx/GfxTypes.h"

namespace Engine {
class DisplayBaseParams;
class MyEngine;
class RenderToTexture;
}

namespace Platform {
class Direct3D;
class GfxDevice;
}

namespace D3D9 {

class D3D9GraphicsDebugProfiler;
class D3DEffectManager;

// The renderer back-end, named "D3D9RENDERER" (the command line's plug-in name for it is
// "D3D9Renderer"). Made when the plug-ins are registered and started by Engine::Display::Init.
// It installs its graphics debug profiler in the process-wide slot and takes it out again when
// it ends, if it is still the installed one.
//
// initImpl creates the device on the display's window for the current mode; every mode change
// resets it, framed by DeviceLostSignal and DeviceResetSignal. Until the device exists its states
// apply nothing and nothing is cleared, drawn or presented. With an engine the device needs the
// window's handle (no handle: initImpl fails); without one (tests) it draws into a hidden window.
class D3D9Renderer final : public Engine::IRenderer {
public:
    // The engine may be null (tests); the settings must outlive the renderer.
    D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params);
    ~D3D9Renderer() override;

    // Just before the device is reset: holders of default-pool resources release them.
    SigSlot::signal0 DeviceLostSignal;
    // After a successful reset: the same holders create them again.
    SigSlot::signal0 DeviceResetSignal;

    // Null until initImpl succeeded.
    Platform::GfxDevice* GetDevice() const { return m_device; }
    Platform::Direct3D* GetDirect3D() const { return m_direct3D; }
    const Platform::GfxPresentParameters& GetPresentParameters() const { return m_present; }
    // The engine's debug-mode flag; false without an engine.
    bool IsDebugMode() const;
    // Throws Engine::error "No Effectmanager assigned" while there is none.
    D3DEffectManager* GetEffectManager() const;

    void CheckDevice(float& elapsed) override;
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(
        std::vector<Engine::TextureFormat::Enumeration> formatOrder,
        std::vector<Engine::TextureFormat::Enumeration> breakAfter) override;
    std::vector<Engine::DisplayMode> GetWindowSizes(std::vector<Engine::TextureFormat::Enumeration> formatOrder,
                                                    std::vector<Engine::TextureFormat::Enumeration> breakAfter) override;
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override;
    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override;
    std::weak_ptr<Engine::BlendState> CreateBlendState() override;
    std::weak_ptr<Engine::RasterizerState> CreateRasterizerState() override;
    // Without a device nothing is cleared, drawn or presented, and no format reaches vertex
    // programs.
    bool Clear(const Engine::ClearRequest& request) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    void SetFrameArea(const Engine::RECTANGLE<std::int32_t>* area) override;
    bool SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration& format) override;
    // The targets of the window pass, which everything is drawn into once it exists: made on the
    // first request from the back buffer and begun, copied to the back buffer by Present, ended
    // by a mode change and made again, of the new size, on the next request. Empty without a
    // device.
    std::weak_ptr<Engine::RenderTarget> GetWindowRenderTarget() const override;
    std::weak_ptr<Engine::RenderTarget> GetWindowDepthStencil() const override;

protected:
    bool initImpl() override;
    bool setModeImpl(Engine::DisplayModeFullscreen& mode, Engine::IWindow* window) override;
    void ApplyDefaultBlendState() override;
    void ApplyDefaultDepthStencilState() override;
    void ApplyDefaultRasterizerState() override;

private:
    // The adapter's modes for the formats that the size test accepts.
    std::vector<Engine::DisplayMode> ListAdapterModes(const std::vector<Engine::TextureFormat::Enumeration>& formatOrder,
                                                      const std::vector<Engine::TextureFormat::Enumeration>& breakAfter,
                                                      const std::function<bool(std::int32_t, std::int32_t)>& accept);
    // The window pass, made when first asked for; null without a device.
    Engine::RenderToTexture* WindowPass() const;
    void EndWindowPass() const;

    std::unique_ptr<D3D9GraphicsDebugProfiler> m_profiler;
    Platform::Direct3D* m_direct3D = nullptr;
    Platform::GfxDevice* m_device = nullptr;
    Platform::GfxPresentParameters m_present;
    // Made lazily by the const window-target accessors.
    mutable std::shared_ptr<Engine::RenderToTexture> m_windowPass;
    // The window pass holds the whole of the last frame: a frame drawn whole has gone into it
    // since it was made. Until then every frame is drawn whole.
    mutable bool m_windowPassWhole = false;
    bool m_frameAreaSet = false;
    std::shared_ptr<D3DEffectManager> m_effectManager;
};

} // namespace D3D9
