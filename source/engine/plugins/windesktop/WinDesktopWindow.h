#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/rendering/IWindow.h"

namespace Engine {
class DisplayBaseParams;
class MyEngine;
}

namespace Platform {
class Window;
struct WindowMessage;
}

namespace WinDesktop {

// The game window on the platform's desktop window. Made when the plug-ins are registered and
// opened by Engine::Display::Init. Its message pump re-emits every message on SignalMessage
// before handling it: activation becomes the focus signal, closing the window posts the quit
// message, and the quit message ends the pump.
class WinDesktopWindow final : public Engine::IWindow {
public:
    // Does not open the window. The engine may be null (tests); the settings must outlive the
    // window.
    WinDesktopWindow(Engine::MyEngine* engine, Engine::DisplayBaseParams& params);
    ~WinDesktopWindow() override;

    // Opens the window with the settings' window size and the expanded title; true also when it
    // is open already.
    bool Init(const Engine::DisplayMode& mode) override;
    bool IsInitialised() const override;
    bool Show(bool visible) override;
    void SetTitle(const std::wstring& title) override;
    bool ProcessMessages(std::int32_t* exitValue) override;
    Engine::DisplayMode GetWindowSize() const override;
    // Title, fullscreen switch and size of the current mode (the desktop size for a fullscreen
    // window when the display parameters ask for it).
    bool ApplySettings() override;
    // Needs the window; false before Init.
    bool GetDesktopSize(std::int32_t& workWidth, std::int32_t& workHeight, std::int32_t& desktopWidth,
                        std::int32_t& desktopHeight) override;
    std::pair<std::int32_t, std::int32_t> GetClientSize() const override;
    Handle GetHandle() const override;

    // The title as configured, before expansion.
    std::wstring GetTitle() const;
    // The platform window; null until Init.
    Platform::Window* GetNativeWindow() const;

private:
    void HandleMessage(const Platform::WindowMessage& message);

    [[maybe_unused]] Engine::MyEngine* m_engine;
    Engine::DisplayBaseParams& m_params;
    mutable std::mutex m_lock;
    std::wstring m_title;
    std::unique_ptr<Platform::Window> m_window;
};

} // namespace WinDesktop
