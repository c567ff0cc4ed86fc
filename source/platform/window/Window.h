#pragma once
// The window stand-in: one top-level window with a queue of Windows-shaped messages.
//
// Back-ends: the headless window (HeadlessWindow.h), which takes injected messages and an
// optional input script, serves tests and runs with no display at all. CreateWindow picks the
// back-end; the engine only sees this interface.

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

// The window of the running program. Until a display back-end exists this is the headless
// window, fed by the input script that VERDALUNE_INPUT_SCRIPT names (InputScript.h).
std::unique_ptr<Window> CreateWindow(const WindowDescription& description);

} // namespace Platform
