#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/ConsoleCommandReceiver.h"

namespace Engine {

class IRenderer;
class IWindow;

// The display manager: holds the installed window and renderer back-ends, the display settings
// they are made from, the window title and the current display mode. It answers console
// commands of its own (the "D_" commands), connecting to the current console command manager
// when it is made.
class Display : public ConsoleCommandReceiver {
public:
    Display();
    ~Display() override;

    // Chooses the display mode (the settings' resolution; when the renderer lists its modes and
    // that one is not among them, the listed one closest in area), opens the window and starts
    // the renderer unless it runs already. Throws Engine::error when the window or the renderer
    // is not installed.
    bool Init();
    bool IsInitialised() const;

    // Throws Engine::error "No Window assigned" when none is installed.
    IWindow* GetWindow() const;
    // Throws Engine::error "No Renderer assigned" when none is installed.
    IRenderer* GetRenderer() const;

    // The per-frame step of every render step: once the display is initialised, the window and
    // the renderer get it.
    void Update(const float& step);

    // Replaces the installed one; the window is given the display's title. Each writes a log line.
    void InstallWindow(const std::shared_ptr<IWindow>& window);
    // Detaches the window only when it is the installed one.
    void UninstallWindow(const std::shared_ptr<IWindow>& window);
    void InstallRenderer(const std::shared_ptr<IRenderer>& renderer);
    void UninstallRenderer(const std::shared_ptr<IRenderer>& renderer);

    // The settings the window and renderer back-ends are made from; they keep a reference.
    DisplayBaseParams& GetBaseParams() { return m_params; }
    const DisplayBaseParams& GetBaseParams() const { return m_params; }

    // The configured title; setting it passes it on to the installed window.
    void SetWindowTitle(const std::wstring& title);
    std::wstring GetWindowTitle() const;

    // The mode chosen by Init; the settings' resolution until then.
    DisplayMode GetDisplayMode() const;
    // The window's client size; the settings' window size while no window is installed.
    DisplayMode GetWindowSize() const;

private:
    mutable std::recursive_mutex m_lock;
    DisplayBaseParams m_params;
    std::shared_ptr<IWindow> m_window;
    std::shared_ptr<IRenderer> m_renderer;
    std::wstring m_windowTitle;
    DisplayMode m_mode;
    bool m_modeChosen = false;
    bool m_initialised = false;
};

} // namespace Engine
