#pragma once
// The window stand-in: one top-level window with a queue of Windows-shaped messages.
//
// Back-ends: the SDL window (SdlWindow.h), a real window whose events become messages, on a
// display or on SDL's "offscreen" driver; the headless window (HeadlessWindow.h), which takes
// injected messages and an optional input script, serves unit tests and runs with no video at
// all. CreateWindow picks the back-end; the engine only sees this interface.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/WindowMessages.h"

namespace Platform {

struct WindowDescription {
    std::wstring title;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
};

struct ClientSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const ClientSize&, const ClientSize&) = default;
};

class Window {
public:
    virtual ~Window() = default;

    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual std::wstring GetTitle() const = 0;
    virtual ClientSize GetClientSize() const = 0;
    virtual void SetClientSize(ClientSize size) = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // The desktop's work area (without task bars) and its full size, in pixels.
    virtual ClientSize GetDesktopWorkArea() const = 0;
    virtual ClientSize GetDesktopSize() const = 0;
    // The SDL_Window behind this window, for the graphics device; null when there is none.
    virtual void* GetNativeWindow() const = 0;

    // Takes the oldest pending message; false when none is pending. Never blocks.
    virtual bool PeekMessage(WindowMessage& message) = 0;
    // Queues a message behind the pending ones. Any thread may post.
    virtual void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) = 0;

    void PostQuitMessage(std::int32_t exitCode)
    {
        PostMessage(WM_QUIT, static_cast<std::uint32_t>(exitCode), 0);
    }
    WindowHandle GetHandle() const { return this; }
};

// The window of the running program: an SDL window (offscreen when there is no display), or the
// headless window when SDL has no video at all. Either takes the input script that
// VERDALUNE_INPUT_SCRIPT names (InputScript.h) besides its own events.
std::unique_ptr<Window> CreateWindow(const WindowDescription& description);

} // namespace Platform
