#pragma once
// The functions of Windows' user interface that take a window handle or act for the whole
// process: showing, raising and focusing a window, the pointer's display counter and the keys'
// asynchronous state.

#include <cstdint>

#include "platform/kernel/ConsoleWindow.h"
#include "platform/window/WindowMessages.h"

namespace Platform {

class Window;

// The window a handle names (Window::GetHandle); null for a null handle. The handle must name
// a window that lives.
Window* WindowFromHandle(WindowHandle handle);

// SW_SHOW shows the window, SW_HIDE hides it; false for a null handle or another command.
bool ShowWindow(WindowHandle window, int command);
// Nothing waits to be painted here: true for a window.
bool UpdateWindow(WindowHandle window);
// Both raise the window and give it the keyboard focus.
bool SetForegroundWindow(WindowHandle window);
bool SetFocus(WindowHandle window);

// The pointer's display counter: hiding counts down, showing up; the pointer shows while the
// count is 0 or more. Returns the new count.
int ShowCursor(bool show);
bool IsCursorShowing();

// The high bit (0x8000) while the key is down, the low bit when it went down since the last
// call for it. The state follows the key messages the windows dispatch, so it is as fresh as
// the last message pump.
std::int16_t GetAsyncKeyState(std::uint32_t virtualKey);

namespace Internal {

// A dispatched message: key-down and key-up messages (also the system ones) set the key state.
void NoteKeyMessage(std::uint32_t message, std::uint32_t wParam);
// Releases every key, as after the focus went elsewhere (and between tests).
void ResetKeyStates();
// The system pointer follows the counter (SdlWindow.cpp).
void ShowSystemCursor(bool show);

} // namespace Internal
} // namespace Platform
