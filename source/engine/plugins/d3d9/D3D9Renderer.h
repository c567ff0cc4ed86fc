#pragma once

#include <memory>

#include "engine/engine/rendering/IRenderer.h"

namespace Engine {
class DisplayBaseParams;
class MyEngine;
}

namespace D3D9 {

class D3D9GraphicsDebugProfiler;

// The renderer back-end, named "D3D9Renderer". Made when the plug-ins are registered and
// started by Engine::Display::Init. It installs its graphics debug profiler in the process-wide
// slot and takes it out again when it ends, if it is still the installed one.
//
// Until the device exists it offers one mode, the desktop's size, and its states apply nothing.
class D3D9Renderer final : public Engine::IRenderer {
public:
    // The engine may be null (tests); the settings must outlive the renderer.
    D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params);
    ~D3D9Renderer() override;

    void CheckDevice(float& elapsed) override;
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(
        std::vector<Engine::TextureFormat::Enumeration> formatOrder,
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
    bool SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration& format) override;

protected:
    bool initImpl() override;
    bool setModeImpl(Engine::DisplayModeFullscreen& mode, Engine::IWindow* window) override;
    void ApplyDefaultBlendState() override {}
    void ApplyDefaultDepthStencilState() override {}
    void ApplyDefaultRasterizerState() override {}

private:
    std::unique_ptr<D3D9GraphicsDebugProfiler> m_profiler;
};

} // namespace D3D9
