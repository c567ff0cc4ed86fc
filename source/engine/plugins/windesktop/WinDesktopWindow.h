#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/IWindow.h"
#include "platform/window/Window.h"

namespace Engine {
class DisplayBaseParams;
class MyEngine;
}

namespace WinDesktop {

class WinDesktopParams;

// The game window: a desktop window of the platform, made by Engine::Display::Init and sized,
// styled and placed for the display's current mode by ApplySettings. Its window procedure hands
// every message to WindowsMessage, which re-emits it on SignalMessage (the mouse and key
// plug-ins listen there) and turns size, activation, title-bar and size-move messages into the
// size and focus signals; sizes that answer the window's own request and every size in full
// screen are no player's and leave the mode alone. ProcessMessages pumps without waiting, only
// what was queued when it began; the quit message, which the window's destruction posts, stops
// the engine with the message's exit value.
//
// Everything but UpdateCursor runs on the thread that made the window (the main thread).
// Log: "Logs\WinDesktopWindow.log", category "DISPLAY".
class WinDesktopWindow final : public Engine::IWindow {
public:
    // (window, message, wParam, lParam).
    using MessageSignal = SigSlot::signal4<const Handle&, const std::uint32_t&, const std::uint32_t&, const std::int32_t&>;

    // Registers the window's settings block with the display parameters, which outlive the
    // window. The engine may be null (tests): titles then stay unexpanded, the debug console
    // counts as hidden and the quit message stops nothing. Only one desktop window gets the
    // messages of its native window: the one made last.
    WinDesktopWindow(Engine::MyEngine* engine, Engine::DisplayBaseParams& params);
    ~WinDesktopWindow() override;
    WinDesktopWindow(const WinDesktopWindow&) = delete;
    WinDesktopWindow& operator=(const WinDesktopWindow&) = delete;

    // Sets the arrow pointer, at most every 100 ms, while the window is active and the pointer
    // is strictly inside the physical window size. Called by the display's per-frame update,
    // possibly on the render worker.
    void UpdateCursor(float elapsed) override;
    // Registers the window class "MYWINDOWCLASS", makes the native window (256 x 256 at (0, 0))
    // and applies the settings; true also when made already. Throws Engine::error
    // "RegisterClassEx failed! Error: <n>" or "CreateWindow failed! Error: <n>" with the
    // platform's last error.
    bool Init() override;
    // Windowed: the configured style, the mode's window size as client size, centred in the
    // desktop's work area until the player moves or sizes it and where the player put it from
    // then on (kept inside the work area), or at (0, 0) while the debug console shows, never at
    // a negative place. Full screen: no frame at (0, 0), the screen's size during Init's own apply and the
    // mode's window size later. Writes the client size back as the physical window size.
    // False without a native window; true at once when called from within itself.
    bool ApplySettings() override;
    void Show(bool show) override;
    // Keeps the text as the display's title and shows it with its text macros expanded.
    void SetTitle(const std::wstring& title) override;
    // The work area less a caption (the client area of a maximised window) and the screen;
    // before Init those of the desktop the window will open on.
    bool GetDesktopSize(cml::vector2i& usable, cml::vector2i& screen) override;
    cml::vector2i& GetClientSize(cml::vector2i& size) override;
    Handle GetHandle() override;
    bool ProcessMessages(std::uint32_t& exitValue) override;

    // The window procedure's first stop for every message of the native window.
    void WindowsMessage(Handle& window, std::uint32_t& message, std::uint32_t& wParam, std::int32_t& lParam);

    std::shared_ptr<WinDesktopParams> GetParams() const { return m_params; }
    // The native window; null until Init.
    Platform::Window* GetNativeWindow() const { return m_window.get(); }

    // Every message that reaches the window procedure, before anything else happens to it.
    MessageSignal SignalMessage;

private:
    static std::int32_t WindowProcedure(Platform::Window& window, std::uint32_t message, std::uint32_t wParam,
                                        std::int32_t lParam);
    std::wstring ExpandTitle() const;
    bool IsDebugConsoleShown() const;
    void EmitFocus(bool focus);
    void EmitSize();
    // Before an apply: a windowed window the player moved or sized since the last apply keeps
    // its place.
    void NotePlayerPlacement();

    Engine::MyEngine* m_engine;
    Engine::DisplayBaseParams& m_displayParams;
    std::shared_ptr<WinDesktopParams> m_params;
    std::unique_ptr<Platform::Window> m_window;
    bool m_classRegistered = false;
    // While the native window is being made and not yet stored.
    bool m_creating = false;
    // The title shown, macros expanded.
    std::wstring m_title;
    bool m_inSizeMove = false;
    bool m_applying = false;
    // Written by the procedure, read by UpdateCursor.
    std::atomic<bool> m_active{true};
    bool m_captionPressed = false;
    cml::vector2i m_currentSize;
    std::atomic<std::uint32_t> m_cursorTick{0};
    bool m_firstApply = true;
    // Where the last apply put the window, and whether it was windowed then.
    Platform::WindowPoint m_placedAt;
    bool m_placedWindowed = false;
    // A size the player gave the window, not yet seen by an apply.
    bool m_resizedByPlayer = false;
    // The client size the last apply asked for; a report of it is no size of the player's.
    cml::vector2i m_requestedSize{-1, -1};
    // A quit message was taken from the queue.
    bool m_quitTaken = false;
    // Where the player put the window; empty until the player moves or sizes it.
    std::optional<Platform::WindowPoint> m_playerPlace;
};

} // namespace WinDesktop
