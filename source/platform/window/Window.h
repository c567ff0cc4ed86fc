#pragma once
// The window stand-in: one top-level window with a queue of Windows-shaped messages.
//
// Back-ends: the SDL window (SdlWindow.h), a real window whose events become messages, on a
// display or on SDL's "offscreen" driver; the headless window (HeadlessWindow.h), which takes
// injected messages and an optional input script, serves unit tests and runs with no video at
// all. CreateWindow picks the back-end; the engine only sees this interface.
//
// The desktop window of the engine uses the window as Windows' user interface would
// (WindowClass.h): a window procedure that sent and dispatched messages go to, the default
// handling of the messages it leaves, a style and an outer rectangle.

#include <cstdint>
#include <memory>
#include <deque>
#include <string>

#include "platform/window/WindowMessages.h"
#include "platform/window/WindowStyle.h"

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

// POINT.
struct WindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

class Window;

// WNDPROC, given the window itself rather than its handle. Runs on the thread that sends or
// dispatches the message.
using WindowProcedure = std::int32_t (*)(Window& window, std::uint32_t message, std::uint32_t wParam,
                                         std::int32_t lParam);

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

    // The outer window's top left corner on the desktop; back-ends that cannot place windows
    // keep it at (0, 0).
    virtual void SetPosition(WindowPoint position);
    virtual WindowPoint GetPosition() const;
    // Makes the frame follow the style (SetStyle); the default draws no frame.
    virtual void ApplyStyle(std::uint32_t style);
    // The pointer in client coordinates (GetCursorPos and ScreenToClient); (-1, -1) where the
    // back-end has no pointer.
    virtual WindowPoint GetCursorPosition() const;
    // Shows the system's arrow pointer over the window (SetCursor(LoadCursor(IDC_ARROW))).
    virtual void SetArrowCursor();
    // Moves the pointer to a client position; the back-end reports the move as WM_MOUSEMOVE, as
    // a real pointer's. The default has no pointer to move.
    virtual void WarpCursor(WindowPoint client);
    // Brings the window to the front with the keyboard focus (SetForegroundWindow, SetFocus);
    // the default has nothing to raise.
    virtual void Activate();
    // Makes the back-end follow the class style (SetClassStyle); the default ignores it.
    virtual void ApplyClassStyle(std::uint32_t classStyle);
    // Whether a size set on the back-end comes back later as a queued WM_SIZE, as a real
    // window's does; the default says so.
    virtual bool ReportsSetSizeLater() const;

    void PostQuitMessage(std::int32_t exitCode)
    {
        PostMessage(WM_QUIT, static_cast<std::uint32_t>(exitCode), 0);
    }
    WindowHandle GetHandle() const { return this; }

    // The procedure of the window's class; without one DefWindowProc takes every message.
    void SetProcedure(WindowProcedure procedure) { m_procedure = procedure; }
    // SendMessage: the procedure handles the message at once, on the calling thread.
    std::int32_t SendMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    // DispatchMessage: a message taken from the queue goes to the procedure; except the
    // back-end's own later reports of the sizes SetWindowPos has sent since the user last sized
    // the window (ReportsSetSizeLater), which may come twice and after reports of sizes set later.
    // Key messages also set the key states GetAsyncKeyState reads (WindowFunctions.h).
    std::int32_t DispatchMessage(const WindowMessage& message);
    // What Windows does with a message the procedure passes on: WM_CLOSE destroys the window,
    // Alt+F4 (WM_SYSKEYDOWN of VK_F4 with the Alt bit) closes it; every other message is
    // answered with 0.
    std::int32_t DefWindowProc(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    // Hides the window and sends WM_DESTROY, once. The object stays until its owner ends it.
    void DestroyWindow();
    bool IsDestroyed() const { return m_destroyed; }

    // SetWindowLong(GWL_STYLE).
    void SetStyle(std::uint32_t style);
    std::uint32_t GetStyle() const { return m_style; }
    // The style of the window's class (CS_*); with CS_DBLCLKS the second click of a double click
    // comes as a WM_xBUTTONDBLCLK instead of a button-down.
    void SetClassStyle(std::uint32_t classStyle);
    std::uint32_t GetClassStyle() const { return m_classStyle; }
    // ClientToScreen: a client point on the desktop, through the window's place and its frame.
    WindowPoint ClientToScreen(WindowPoint client) const;
    // SetCursorPos for a desktop point over this window: moves the pointer there.
    void SetCursorPos(WindowPoint screen);
    // SetWindowPos with an outer rectangle: places the window and gives its client area the
    // outer size less the frame of its style (never below 0). A client size that changes sends
    // WM_SIZE before the call returns; SWP_SHOWWINDOW (0x40) shows the window.
    void SetWindowPos(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t flags);

private:
    WindowProcedure m_procedure = nullptr;
    std::uint32_t m_style = WS_OVERLAPPEDWINDOW;
    std::uint32_t m_classStyle = 0;
    bool m_destroyed = false;
    // Sizes SetWindowPos sent since the user's last size, whose reports by the back-end may still
    // come, oldest first; the oldest leave as newer ones push them out.
    std::deque<ClientSize> m_sentSizes;
};

// The window of the running program: an SDL window (offscreen when there is no display), or the
// headless window when SDL has no video at all. Either takes the input script that
// VERDALUNE_INPUT_SCRIPT names (InputScript.h) besides its own events.
std::unique_ptr<Window> CreateWindow(const WindowDescription& description);

// The desktop the program's window opens on, asked before it exists: the work area (without
// task bars) and the full size. The headless desktop when SDL has no video, and while tests
// choose the back-end (SetWindowFactory).
void GetDesktopSizes(ClientSize& workArea, ClientSize& screen);

// Makes the back-end window that CreateWindow wraps; null when none can be made.
using WindowFactory = std::unique_ptr<Window> (*)(const WindowDescription& description);
// Tests choose the back-end of the program's window; null restores the default. Returns the
// factory that was in place.
WindowFactory SetWindowFactory(WindowFactory factory);

} // namespace Platform
