/*
 * Acts on windows through their handles and keeps two process-wide states: the pointer's display
 * count, under a mutex, and one atomic word per virtual key. NoteKeyMessage writes the key words
 * from key messages and GetAsyncKeyState reads them, clearing the pressed bit as it does.
 */
#include "platform/window/WindowFunctions.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/window/Window.h"

namespace Platform {
namespace {

constexpr std::uint16_t kDown = 0x8000;
constexpr std::uint16_t kPressedSinceLastCall = 0x0001;

std::array<std::atomic<std::uint16_t>, 256> s_keys{};

std::mutex s_cursorLock;
int s_cursorCount = 0;

} // namespace

Window* WindowFromHandle(WindowHandle handle)
{
    // A handle is the window itself; the caller may change what it names.
    return const_cast<Window*>(static_cast<const Window*>(handle));
}

bool ShowWindow(WindowHandle window, int command)
{
    Window* target = WindowFromHandle(window);
    if (target == nullptr || (command != SW_SHOW && command != SW_HIDE))
        return false;
    target->Show(command == SW_SHOW);
    return true;
}

bool UpdateWindow(WindowHandle window)
{
    return window != nullptr;
}

bool SetForegroundWindow(WindowHandle window)
{
    Window* target = WindowFromHandle(window);
    if (target == nullptr)
        return false;
    target->Activate();
    return true;
}

bool SetFocus(WindowHandle window)
{
    return SetForegroundWindow(window);
}

int ShowCursor(bool show)
{
    std::lock_guard guard(s_cursorLock);
    const int before = s_cursorCount;
    s_cursorCount += show ? 1 : -1;
    // The system pointer is touched just when the count crosses between 0 and -1; going from -1 to
    // -2 changes nothing. The call stays under the lock so that pointer and count change in the
    // same order.
    if ((before >= 0) != (s_cursorCount >= 0))
        Internal::ShowSystemCursor(s_cursorCount >= 0);
    return s_cursorCount;
}

bool IsCursorShowing()
{
    std::lock_guard guard(s_cursorLock);
    return s_cursorCount >= 0;
}

std::int16_t GetAsyncKeyState(std::uint32_t virtualKey)
{
    if (virtualKey >= s_keys.size())
        return 0;
    // fetch_and returns the value from before the clearing: a held key reads 0x8001 first, then
    // 0x8000 until another key-down message.
    const std::uint16_t state = s_keys[virtualKey].fetch_and(static_cast<std::uint16_t>(~kPressedSinceLastCall));
    return static_cast<std::int16_t>(state);
}

namespace Internal {

void NoteKeyMessage(std::uint32_t message, std::uint32_t wParam)
{
    if (wParam >= s_keys.size())
        return;
    // A key-up leaves the pressed bit, so a tap between two reads still shows as 0x0001.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        s_keys[wParam].store(kDown | kPressedSinceLastCall);
    else if (message == WM_KEYUP || message == WM_SYSKEYUP)
        s_keys[wParam].fetch_and(static_cast<std::uint16_t>(~kDown));
}

void ResetKeyStates()
{
    for (auto& key : s_keys)
        key.store(0);
}

} // namespace Internal
} // namespace Platform
