#pragma once

#include <memory>
#include <vector>

#include "platform/window/InputScript.h"
#include "platform/window/Window.h"

namespace Platform {

// A real window on SDL2. Its events are read on the thread that made it, whenever that thread
// peeks a message, and become Windows-shaped messages behind the posted and scripted ones, in
// SDL's order and as Windows sends them: pointer moves, buttons (a second click within the
// double-click time as WM_xBUTTONDBLCLK when the class asks for it), the wheel in WHEEL_DELTA
// steps, keys with their virtual key and a lParam of repeat count, scan code, extended and
// Alt bits and the previous and transition states (Alt, keys with Alt, and F10 as system keys;
// AltGr as Ctrl and Alt), and typed text as one WM_CHAR per UTF-16 unit with its key's lParam.
// Without a display and without SDL_VIDEODRIVER it runs on SDL's "offscreen" driver. The window
// is made with OpenGL support, so the graphics device can draw into it.
class SdlWindow final : public Window {
public:
    // Null when SDL offers no video at all.
    static std::unique_ptr<SdlWindow> Create(const WindowDescription& description,
                                             std::vector<ScriptedMessage> script = {},
                                             std::vector<ScriptWait> waits = {});
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void Show(bool visible) override;
    bool IsVisible() const override;
    void SetTitle(const std::wstring& title) override;
    std::wstring GetTitle() const override;
    ClientSize GetClientSize() const override;
    void SetClientSize(ClientSize size) override;
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override;
    ClientSize GetDesktopWorkArea() const override;
    ClientSize GetDesktopSize() const override;
    void* GetNativeWindow() const override;
    // The pointer's place as the last motion over the window left it; (-1, -1) once it left.
    WindowPoint GetCursorPosition() const override;
    // Other threads' requests wait for the next pump on the window's thread, where SDL takes
    // them.
    void SetArrowCursor() override;
    void WarpCursor(WindowPoint client) override;
    // Raises the window and gives it the input focus; on the window's thread.
    void Activate() override;
    void ApplyClassStyle(std::uint32_t classStyle) override;
    // The outer corner, as Windows places windows: SDL places the client area, so the frame the
    // window manager reports (none on the offscreen driver) lies between the two.
    void SetPosition(WindowPoint position) override;
    WindowPoint GetPosition() const override;
    // A style without caption or frame (full screen) draws no decoration; a sizing frame lets
    // the user resize.
    void ApplyStyle(std::uint32_t style) override;

    bool PeekMessage(WindowMessage& message) override;
    void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;

    struct Impl;

private:
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    // Translates SDL's pending events, of every window, into their windows' queues.
    void PumpEvents();

    std::unique_ptr<Impl> m_impl;
};

// Starts SDL's video subsystem for a window or a device (counted; each successful call needs a
// ReleaseVideo). Picks the "offscreen" driver when there is no display and SDL_VIDEODRIVER is
// unset, and says so on the debug output. False when no driver works.
bool AcquireVideo();
void ReleaseVideo();

// The first display's usable bounds and desktop mode, with no window needed; false when SDL has
// no video or cannot tell.
bool QuerySdlDesktop(ClientSize& workArea, ClientSize& screen);

} // namespace Platform
