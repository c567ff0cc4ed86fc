#pragma once
// A started D3D9 renderer on a window without a native one (the device draws into a hidden
// window of its own), for tests that need a real device.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/window/HeadlessWindow.h"
#include "support/InertWindow.h"

namespace D3D9Test {

class NoNativeWindow final : public TestSupport::InertWindow {
public:
    explicit NoNativeWindow(Engine::DisplayBaseParams& params)
        : InertWindow(L"NoNativeWindow", &params)
    {
    }
};

// A headless platform window of the given size under an engine window: the engine's renderer
// presents to its handle, and the device draws into a hidden window of its own.
class HeadlessGameWindow final : public TestSupport::InertWindow {
public:
    HeadlessGameWindow(Engine::DisplayBaseParams& params, std::uint32_t width, std::uint32_t height)
        : InertWindow(L"HeadlessGameWindow", &params)
        , m_native(Platform::WindowDescription{L"test", width, height})
    {
    }
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size; }
    Handle GetHandle() override { return m_native.GetHandle(); }

private:
    Platform::HeadlessWindow m_native;
};

// Starts a windowed D3D9 renderer in the display on the window, or on a new one without a native
// window when none is given. False when the display did not start or the renderer has no device.
inline bool StartWindowed(Engine::Display& display, std::shared_ptr<D3D9::D3D9Renderer>& renderer,
                          std::shared_ptr<Engine::IWindow> window = nullptr)
{
    Engine::DisplayBaseParams& params = display.GetBaseParams();
    params.actualMode.fullscreen = false;
    renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
    if (!window)
        window = std::make_shared<NoNativeWindow>(params);
    display.InstallWindow(window);
    display.InstallRenderer(renderer);
    return display.Init() && renderer->GetDevice() != nullptr;
}

// A windowed mode of the display's whose window and render resolution are width x height.
inline bool SetWindowedSize(D3D9::D3D9Renderer& renderer, const Engine::DisplayBaseParams& params, std::int32_t width,
                            std::int32_t height)
{
    Engine::DisplayModeFullscreen mode = params.actualMode;
    mode.SetWindowSize(width, height);
    mode.SetRenderResolution(width, height);
    return renderer.SetMode(mode, nullptr);
}

// Started in the constructor; check Started() before use.
struct OffscreenDevice {
    OffscreenDevice()
    {
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        params.actualMode.fullscreen = false;
        params.actualMode.SetWindowSize(320, 240);
        window = std::make_shared<NoNativeWindow>(params);
        renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
        display.InstallWindow(window);
        display.InstallRenderer(renderer);
        started = display.Init() && renderer->GetDevice() != nullptr;
    }

    // A windowed mode of another size: the device is reset.
    bool ChangeMode(std::int32_t width, std::int32_t height)
    {
        Engine::DisplayModeFullscreen request = display.GetCurrentMode();
        request.fullscreen = false;
        request.SetWindowSize(width, height);
        request.SetRenderResolution(width, height);
        return renderer->SetMode(request, window.get());
    }

    Engine::Display display;
    std::shared_ptr<NoNativeWindow> window;
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    bool started = false;
};

} // namespace D3D9Test
