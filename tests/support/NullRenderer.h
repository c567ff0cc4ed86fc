/*
 * Stands in for a real back-end by overriding the renderer's device calls with fixed answers, so
 * that code driving a renderer runs without graphics hardware.
 */
#pragma once
// A renderer without a device, for tests: every back-end call succeeds and does nothing, and
// it makes no texture managers and no states. Tests derive from it and override what they
// watch.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/rendering/IRenderer.h"

namespace TestSupport {

class NullRenderer : public Engine::IRenderer {
public:
    // The engine may stay null, and comes last here although the base class takes it first.
    explicit NullRenderer(const std::wstring& name = L"NullRenderer", Engine::DisplayBaseParams* params = nullptr,
                          Engine::MyEngine* engine = nullptr)
        : IRenderer(engine, name, params)
    {
    }

    void CheckDevice(float&) override {}
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(std::vector<Engine::TextureFormat::Enumeration>,
                                                              std::vector<Engine::TextureFormat::Enumeration>) override
    {
        // No modes are offered; a test that switches modes uses ModesRenderer, which overrides
        // this.
        return {};
    }
    // The pointer is empty, so lock() on it gives null; the state creators below answer alike.
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override { return {}; }
    bool Clear(const Engine::ClearRequest&) override { return true; }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    bool Present() override { return true; }
    // The one yes-or-no answer here that is no: vertex textures count as unsupported for every
    // format.
    bool SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration&) override { return false; }
    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override { return {}; }
    std::weak_ptr<Engine::BlendState> CreateBlendState() override { return {}; }
    std::weak_ptr<Engine::RasterizerState> CreateRasterizerState() override { return {}; }

protected:
    bool initImpl() override
    {
        // SpriteRenderer sets this flag in its constructor instead, and so is marked initialised
        // without this call.
        m_initialised = true;
        return true;
    }
    bool setModeImpl(Engine::DisplayModeFullscreen&, Engine::IWindow*) override { return true; }
    void ApplyDefaultBlendState() override {}
    void ApplyDefaultDepthStencilState() override {}
    void ApplyDefaultRasterizerState() override {}
};

} // namespace TestSupport
