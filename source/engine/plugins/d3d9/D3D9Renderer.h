#pragma once

#include <atomic>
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
class D3D9Renderer final : public Engine::IRenderer {
public:
    // The engine may be null (tests); the settings must outlive the renderer.
    D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params);
    ~D3D9Renderer() override;

    bool Init(Engine::IWindow& window, const Engine::DisplayMode& mode) override;
    bool IsInitialised() const override { return m_initialised.load(); }

private:
    [[maybe_unused]] Engine::MyEngine* m_engine;
    [[maybe_unused]] Engine::DisplayBaseParams& m_params;
    std::unique_ptr<D3D9GraphicsDebugProfiler> m_profiler;
    std::atomic<bool> m_initialised{false};
};

} // namespace D3D9
