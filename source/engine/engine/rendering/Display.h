#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/ConsoleCommandReceiver.h"

namespace Engine {

class IRenderer;
class IWindow;
class MyEngine;

// Quarter turns of the picture.
struct DisplayOrientation : EnumNames<DisplayOrientation> {
    ENGINE_ENUM_MEMBERS(DO_0DEG = 0, DO_90DEG = 1, DO_180DEG = 2, DO_270DEG = 3);
};

// The display manager: holds the installed window and renderer back-ends and the display
// parameters (whose current mode is the mode in use); builds and orders the usable modes, picks
// the one closest to a request, applies it, measures the window and lets a change be confirmed
// in time or reverts it.
//
// A mode change asked for inside the render step while the loops run on workers (countdown
// expiry, device recovery) is kept and run by the main loop's next pass (RunPendingModeChange):
// the step holds the render lock shared and the change needs it exclusively.
class Display : public ConsoleCommandReceiver {
public:
    // The engine may be null (tests): then nothing is locked.
    explicit Display(MyEngine* engine = nullptr);
    ~Display() override;

    SigSlot::signal1<bool&> InitCancelSignal;
    SigSlot::signal1<float> ConfirmTickSignal;
    SigSlot::signal0 ConfirmStartedSignal;
    SigSlot::signal1<bool> ConfirmEndedSignal;
    SigSlot::signal1<const DisplayModeFullscreen&> ModeChangedSignal;
    SigSlot::signal1<const DisplayOrientation::Enumeration&> OrientationChangedSignal;

    // Throws Engine::error when the window or the renderer is missing or no mode is usable.
    bool Init();
    bool IsInitialised() const;

    // Throws Engine::error "No Window assigned" when none is installed.
    IWindow* GetWindow() const;
    // Throws Engine::error "No Renderer assigned" when none is installed.
    IRenderer* GetRenderer() const;

    // Once per render step: the confirmation countdown, then the window's and the renderer's
    // per-frame work.
    void Update(float& elapsed);

    // False when one is installed already or the argument is empty.
    bool InstallWindow(const std::shared_ptr<IWindow>& window);
    // False unless it is the installed one.
    bool UninstallWindow(const std::shared_ptr<IWindow>& window);
    bool InstallRenderer(const std::shared_ptr<IRenderer>& renderer);
    bool UninstallRenderer(const std::shared_ptr<IRenderer>& renderer);

    DisplayBaseParams& GetBaseParams() { return m_params; }
    const DisplayBaseParams& GetBaseParams() const { return m_params; }

    std::vector<DisplayMode> GetDisplayModes() const;
    void SetMode(const DisplayModeFullscreen& request, bool confirm, bool onlyKnown);
    // Runs a change kept from inside the render step; the main loop calls it every pass.
    void RunPendingModeChange();
    void ConfirmMode(bool keep);
    bool IsConfirmRunning() const;
    bool GetCurrentModeIndex(DisplayMode& mode, std::int32_t& index) const;
    RECTANGLE<std::uint32_t> GetRenderRect() const;
    bool CanUseResolution(const std::int32_t& width, const std::int32_t& height) const;
    DisplayModeFullscreen ChooseMode(const DisplayModeFullscreen& request, bool onlyKnown) const;
    // Windowed: the window size limited to the smallest and largest window and to the work area.
    // Fullscreen: only a window size below the smallest one is raised.
    DisplayModeFullscreen ClampWindowSize(const DisplayModeFullscreen& request) const;
    // The smallest window: the smallest size the renderer offers for windows (the smallest
    // usable mode when it offers none), each side replaced by "MIN_WINDOWSIZE" where that is
    // above 0; 1 x 1 while no mode is known.
    DisplayMode GetSmallestWindowSize() const;
    // Throws Engine::error "No DisplayMode available!" when no mode is usable.
    DisplayModeFullscreen FindBestMode(const DisplayModeFullscreen& request, bool onlyKnown) const;
    void SetOrientation(DisplayOrientation::Enumeration orientation);
    DisplayOrientation::Enumeration GetOrientation() const;
    // Slot on the window's client-size signal; ignored while a mode is being applied.
    int onWindowSizeChanged(const cml::vector2i& size);

    // The desktop sizes Init found (1024 x 768 when neither back-end could tell).
    void GetWorkAreaSize(std::int32_t& width, std::int32_t& height) const;
    void GetFullDesktopSize(std::int32_t& width, std::int32_t& height) const;

    // The configured title; setting it passes it on to the installed window.
    void SetWindowTitle(const std::wstring& title);
    std::wstring GetWindowTitle() const;

    // The current mode's render resolution, format and refresh rate.
    DisplayMode GetDisplayMode() const;
    DisplayModeFullscreen GetCurrentMode() const;
    // The window's client size; the current mode's window size while no window is installed.
    DisplayMode GetWindowSize() const;

    // The process-wide keys the mode comparison reads.
    static std::vector<DisplayModeKey::Enumeration>& ModeKeys();
    // Whether a sorts before b under ModeKeys.
    static bool ModeLess(const DisplayMode& a, const DisplayMode& b);

protected:
    // The "D_" commands: each change goes through SetMode without confirmation; typed with
    // too few arguments they answer the current values.
    void onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line) override;

private:
    struct PendingModeChange {
        DisplayModeFullscreen request;
        bool confirm;
        bool onlyKnown;
    };

    void AddConsoleCommands();
    // Keeps the current mode when it is windowed, for the way back from fullscreen.
    void RememberWindowedMode();
    void SetModeNow(const DisplayModeFullscreen& request, bool confirm, bool onlyKnown);
    bool WorkersInUse() const;
    // Marks the window as created or given its mode now: MeasureWindow waits until it settled.
    void StartSettling();
    // Waits for what remains of the window's settle time and reads its client size into the
    // current mode.
    void MeasureWindow();

    std::vector<DisplayMode> m_modes;
    // The sizes a window may take (IRenderer::GetWindowSizes); empty: those of m_modes.
    std::vector<DisplayMode> m_windowSizes;
    std::shared_ptr<IWindow> m_window;
    std::shared_ptr<IRenderer> m_renderer;
    DisplayBaseParams m_params;
    // The parameters' lock: the window writes the physical size into the current mode under it.
    std::recursive_mutex& m_lock = m_params.modeLock;
    bool m_initialised = false;
    // Performance counter when the window was last created or given a mode.
    std::int64_t m_settleStart = 0;
    std::int32_t m_workWidth = 1024;
    std::int32_t m_workHeight = 768;
    std::int32_t m_desktopWidth = 1024;
    std::int32_t m_desktopHeight = 768;
    bool m_countdownRunning = false;
    float m_countdownRemaining = 15.0f;
    DisplayOrientation::Enumeration m_orientation = DisplayOrientation::DO_0DEG;
    MyEngine* m_engine;
    // The last windowed mode in use; empty while the display has only been fullscreen.
    std::optional<DisplayModeFullscreen> m_windowedMode;
    std::mutex m_pendingLock;
    std::optional<PendingModeChange> m_pending;
};

} // namespace Engine
