#include "platform/window/SdlWindow.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/LoopWake.h"
#include "platform/window/DisplayConnection.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowClass.h"

namespace Platform {
namespace {

std::mutex s_videoLock;
int s_videoUsers = 0;

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::wstring Widen(const char* text)
{
    std::wstring result;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
        result += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return result;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string result;
    for (const wchar_t wide : text) {
        auto c = static_cast<std::uint32_t>(wide);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// UTF-8 as SDL delivers typed text, into UTF-16 code units; malformed bytes become U+FFFD.
std::vector<std::uint16_t> Utf8ToUtf16(const char* text)
{
    std::vector<std::uint16_t> units;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        std::uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        ++p;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    return units;
}

// The character a key types with SDL's key map: printable key codes only, letters in upper case
// while Shift is held, nothing while Ctrl is (SDL takes the control characters that makes for
// no text).
std::uint32_t TypedCharacter(SDL_Keycode key, std::uint16_t modifiers)
{
    const auto code = static_cast<std::uint32_t>(key);
    if ((modifiers & KMOD_CTRL) != 0 || code < 0x20 || code == 0x7F || code > 0x10FFFF)
        return 0;
    if ((modifiers & KMOD_SHIFT) != 0 && code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    return code;
}

std::uint32_t ModifierFlags()
{
    const SDL_Keymod modifiers = SDL_GetModState();
    std::uint32_t flags = 0;
    if ((modifiers & KMOD_SHIFT) != 0)
        flags |= MK_SHIFT;
    if ((modifiers & KMOD_CTRL) != 0)
        flags |= MK_CONTROL;
    return flags;
}

std::uint32_t ButtonFlags(std::uint32_t sdlButtons)
{
    std::uint32_t flags = 0;
    if ((sdlButtons & SDL_BUTTON_LMASK) != 0)
        flags |= MK_LBUTTON;
    if ((sdlButtons & SDL_BUTTON_RMASK) != 0)
        flags |= MK_RBUTTON;
    if ((sdlButtons & SDL_BUTTON_MMASK) != 0)
        flags |= MK_MBUTTON;
    if ((sdlButtons & SDL_BUTTON_X1MASK) != 0)
        flags |= MK_XBUTTON1;
    if ((sdlButtons & SDL_BUTTON_X2MASK) != 0)
        flags |= MK_XBUTTON2;
    return flags;
}

} // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    std::uint32_t id = 0;
    std::thread::id owner;
    // Posted, scripted and translated messages share one queue, in the order they arrived.
    HeadlessWindow queue;
    mutable std::mutex lock;
    std::wstring title;
    bool visible = false;
    std::uint32_t buttons = 0;
    // The window's class asks for double clicks (CS_DBLCLKS).
    std::atomic<bool> doubleClicks{false};
    // The pointer's client position while it is over the window, (-1, -1) while it is not;
    // read by the cursor update on any thread.
    std::atomic<std::int32_t> cursorX{-1};
    std::atomic<std::int32_t> cursorY{-1};
    // Pointer requests from other threads, carried out by the next pump.
    std::atomic<bool> arrowWanted{false};
    std::atomic<bool> warpWanted{false};
    std::atomic<std::int32_t> warpX{0};
    std::atomic<std::int32_t> warpY{0};
    SDL_Cursor* arrow = nullptr;
    // The modifier keys held (KMOD_* bits) as the key events told; events that were pushed
    // rather than typed carry no modifier state of their own.
    std::uint16_t heldModifiers = 0;
    // AltGr of a layout that has one: Windows reports it as Ctrl and Alt together.
    bool altGrDown = false;
    // The lParam of the last key-down: the characters typed carry its scan code.
    std::int32_t lastKeyDownLParam = 1;
    // While a scripted key is handed through SDL, what SDL reports goes here, ahead of the
    // messages queued after the script's line. Only the window's thread touches it.
    bool translateAhead = false;
    std::deque<WindowMessage> ahead;

    Impl(const WindowDescription& description, std::vector<ScriptedMessage> script, std::vector<ScriptWait> waits)
        : queue(description, std::move(script), std::move(waits))
        , title(description.title)
    {
        queue.KeepScriptedKeyPresses();
    }

    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
    {
        if (translateAhead)
            ahead.push_back(WindowMessage{message, wParam, lParam, static_cast<std::uint32_t>(SDL_GetTicks())});
        else
            queue.PostReport(message, wParam, lParam);
    }
    void Translate(const SDL_Event& event);
    void TranslateKey(const SDL_KeyboardEvent& event);
    void PostKey(bool down, bool system, std::uint32_t virtualKey, std::uint32_t scanCode, bool extended, bool repeat,
                 bool altHeld);
    // Runs on the owner thread: the pointer requests of other threads.
    void ApplyPointerRequests();
    void ApplyArrow();
    void Warp(std::int32_t x, std::int32_t y);
    // A scripted key press, as SDL would report the key.
    void PushScriptedKey(const WindowMessage& message);
    // A scripted resize, as the player's would be made.
    void ResizeAsThePlayer(const WindowMessage& message);
};

namespace {

// Windows by SDL id: the pumping window hands other windows' events to them.
std::mutex s_windowsLock;
std::map<std::uint32_t, SdlWindow::Impl*> s_windows;

std::uint32_t EventWindowId(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

} // namespace

void SdlWindow::Impl::Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Post(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Post(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // SDL lets go of the keys it knew; what was pushed to it is let go of here.
            heldModifiers = 0;
            altGrDown = false;
            Post(WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            cursorX.store(-1);
            cursorY.store(-1);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const std::uint32_t flags = SDL_GetWindowFlags(window);
            const std::uint32_t kind = (flags & SDL_WINDOW_MINIMIZED) != 0   ? SIZE_MINIMIZED
                                       : (flags & SDL_WINDOW_MAXIMIZED) != 0 ? SIZE_MAXIMIZED
                                                                             : SIZE_RESTORED;
            Post(WM_SIZE, kind, MAKELPARAM(event.window.data1, event.window.data2));
            break;
        }
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT: {
        // Characters typed with Alt (and without Ctrl) are system characters, as are the keys.
        const bool system = (heldModifiers & KMOD_ALT) != 0 && (heldModifiers & KMOD_CTRL) == 0;
        for (const std::uint16_t unit : Utf8ToUtf16(event.text.text))
            Post(system ? WM_SYSCHAR : WM_CHAR, unit, lastKeyDownLParam);
        break;
    }
    case SDL_MOUSEMOTION:
        buttons = event.motion.state;
        cursorX.store(event.motion.x);
        cursorY.store(event.motion.y);
        Post(WM_MOUSEMOVE, ButtonFlags(buttons) | ModifierFlags(),
                          MAKELPARAM(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        std::int32_t x = event.wheel.x;
        std::int32_t y = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            x = -x;
            y = -y;
        }
        // The wheel messages carry the pointer's place on the desktop.
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        const std::int32_t lParam = MAKELPARAM(left + std::max(cursorX.load(), 0), top + std::max(cursorY.load(), 0));
        const std::uint32_t flags = ButtonFlags(buttons) | ModifierFlags();
        const auto turn = [](std::int32_t notches) {
            const std::int32_t limit = 32767 / WHEEL_DELTA;
            const std::int32_t delta = std::clamp(notches, -limit, limit) * WHEEL_DELTA;
            return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
        };
        if (y != 0)
            Post(WM_MOUSEWHEEL, turn(y) | flags, lParam);
        if (x != 0)
            Post(WM_MOUSEHWHEEL, turn(x) | flags, lParam);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const std::uint32_t mask = SDL_BUTTON(event.button.button);
        buttons = down ? (buttons | mask) : (buttons & ~mask);
        // SDL counts the clicks within the double-click time; every second one is a double
        // click, as Windows starts counting afresh after one.
        const bool twice = down && doubleClicks.load() && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
        std::uint32_t message = 0;
        std::uint32_t extra = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = twice ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = twice ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = twice ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2:
            message = twice ? WM_XBUTTONDBLCLK : down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            extra = static_cast<std::uint32_t>(event.button.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2) << 16;
            break;
        default: break;
        }
        if (message != 0)
            Post(message, ButtonFlags(buttons) | ModifierFlags() | extra,
                              MAKELPARAM(event.button.x, event.button.y));
        break;
    }
    default:
        break;
    }
}

void SdlWindow::Impl::TranslateKey(const SDL_KeyboardEvent& event)
{
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keysym& symbol = event.keysym;
    const Internal::KeyCode key = Internal::TranslateSdlKey(symbol.scancode, symbol.sym, (symbol.mod & KMOD_NUM) != 0);

    // The modifiers held besides this key, as the event and the earlier events tell.
    std::uint16_t ownBit = 0;
    switch (symbol.scancode) {
    case SDL_SCANCODE_LCTRL: ownBit = KMOD_LCTRL; break;
    case SDL_SCANCODE_RCTRL: ownBit = KMOD_RCTRL; break;
    case SDL_SCANCODE_LALT: ownBit = KMOD_LALT; break;
    case SDL_SCANCODE_RALT: ownBit = KMOD_RALT; break;
    case SDL_SCANCODE_LSHIFT: ownBit = KMOD_LSHIFT; break;
    case SDL_SCANCODE_RSHIFT: ownBit = KMOD_RSHIFT; break;
    default: break;
    }
    const auto others = static_cast<std::uint16_t>((symbol.mod | heldModifiers) & ~ownBit & ~KMOD_MODE);
    const bool ctrlHeld = (others & KMOD_CTRL) != 0 || altGrDown;
    const bool altHeld = (others & KMOD_ALT) != 0 || altGrDown;
    if (ownBit != 0)
        heldModifiers = static_cast<std::uint16_t>(down ? (heldModifiers | ownBit) : (heldModifiers & ~ownBit));

    if (key.virtualKey == 0)
        return;
    const bool repeat = down && event.repeat != 0;

    // AltGr, where the layout has one (SDL names it the mode key): Ctrl and right Alt, as
    // Windows sends it; ordinary keys pressed with it are no system keys.
    if (symbol.scancode == SDL_SCANCODE_RALT && (symbol.sym == SDLK_MODE || altGrDown)) {
        if (down) {
            if (!repeat)
                PostKey(true, false, VK_CONTROL, 0x1D, false, false, false);
            PostKey(true, false, VK_MENU, key.scanCode, key.extended, repeat || altGrDown, true);
            altGrDown = true;
        } else {
            altGrDown = false;
            PostKey(false, false, VK_MENU, key.scanCode, key.extended, false, false);
            PostKey(false, false, VK_CONTROL, 0x1D, false, false, false);
        }
        return;
    }

    const bool isAlt = key.virtualKey == VK_MENU;
    // Alt itself, keys while Alt is held and F10 are system keys; not with Ctrl held.
    const bool system = !ctrlHeld && (isAlt || altHeld || key.virtualKey == VK_F10);
    // The context bit: Alt is down while the key changes (Alt's own release: no more).
    const bool altContext = isAlt ? down : altHeld;
    PostKey(down, system, key.virtualKey, key.scanCode, key.extended, repeat, altContext);
    if (down) {
        if (const std::uint32_t character = Internal::ControlCharacter(key.virtualKey); character != 0)
            Post(system ? WM_SYSCHAR : WM_CHAR, character, lastKeyDownLParam);
    }
}

void SdlWindow::Impl::PostKey(bool down, bool system, std::uint32_t virtualKey, std::uint32_t scanCode, bool extended,
                              bool repeat, bool altHeld)
{
    std::int32_t lParam = 1 | static_cast<std::int32_t>((scanCode & 0xFF) << 16);
    if (extended)
        lParam |= kKeyExtended;
    if (altHeld)
        lParam |= kKeyAltDown;
    if (!down)
        lParam |= kKeyPreviouslyDown | kKeyReleased;
    else if (repeat)
        lParam |= kKeyPreviouslyDown;
    const std::uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (down)
        lastKeyDownLParam = lParam;
    Post(message, virtualKey, lParam);
}

void SdlWindow::Impl::ApplyPointerRequests()
{
    if (arrowWanted.exchange(false))
        ApplyArrow();
    if (warpWanted.exchange(false))
        Warp(warpX.load(), warpY.load());
}

void SdlWindow::Impl::ApplyArrow()
{
    if (arrow == nullptr)
        arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // A driver without system pointers keeps its own. The pointer already shown is not set
    // again: on X11 each set is a request and a flush to the server, and the desktop window
    // asks for the arrow every tenth of a second.
    if (arrow != nullptr && SDL_GetCursor() != arrow)
        SDL_SetCursor(arrow);
}

void SdlWindow::Impl::Warp(std::int32_t x, std::int32_t y)
{
    SDL_WarpMouseInWindow(window, x, y);
}

void SdlWindow::Impl::ResizeAsThePlayer(const WindowMessage& message)
{
    // A window manager keeps a window between one pixel and the screen.
    const auto lParam = static_cast<std::uint32_t>(message.lParam);
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode screen{};
    if (SDL_GetDesktopDisplayMode(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0)
        screen.w = screen.h = 1;
    SDL_SetWindowSize(window, std::clamp(static_cast<int>(LOWORD(lParam)), 1, screen.w),
                      std::clamp(static_cast<int>(HIWORD(lParam)), 1, screen.h));
}

void SdlWindow::Impl::PushScriptedKey(const WindowMessage& message)
{
    const int scancode = Internal::SdlScancodeOf(message.wParam & 0xFF, (message.wParam & kScriptedKeyExtended) != 0);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return;
    SDL_Event event{};
    event.type = message.message == kScriptedKeyPress ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = id;
    event.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = (message.wParam & kScriptedKeyRepeat) != 0 ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = static_cast<std::uint16_t>(SDL_GetModState());
    SDL_PushEvent(&event);

    // While SDL takes text input (its default), a keyboard types the key's character as well.
    if (event.type != SDL_KEYDOWN || !SDL_IsTextInputActive())
        return;
    const std::uint32_t character = TypedCharacter(event.key.keysym.sym, heldModifiers);
    if (character == 0)
        return;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.timestamp = event.key.timestamp;
    text.text.windowID = id;
    const std::string utf8 = ToUtf8(std::wstring(1, static_cast<wchar_t>(character)));
    utf8.copy(text.text.text, sizeof(text.text.text) - 1);
    SDL_PushEvent(&text);
}

bool AcquireVideo()
{
    std::lock_guard guard(s_videoLock);
    if (s_videoUsers > 0) {
        ++s_videoUsers;
        return true;
    }
    // SIGINT and SIGTERM belong to the program (TerminationSignals.h); closing the last window
    // is the program's decision too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = requested != nullptr && *requested != '\0';
    if (!chosen && !HasDisplay()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        OutputDebugString(L"Platform::AcquireVideo no display: using the \"offscreen\" video driver\n");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::wstring message = L"Platform::AcquireVideo SDL video failed: " + Widen(SDL_GetError()) + L"\n";
        OutputDebugString(message);
        if (chosen)
            return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        OutputDebugString(L"Platform::AcquireVideo falling back to the \"offscreen\" video driver\n");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            OutputDebugString(L"Platform::AcquireVideo offscreen video failed: " + Widen(SDL_GetError()) + L"\n");
            return false;
        }
    }
    s_videoUsers = 1;
    return true;
}

void ReleaseVideo()
{
    std::lock_guard guard(s_videoLock);
    if (s_videoUsers == 0)
        return;
    if (--s_videoUsers == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

// An event SDL queues (pushed from any thread, or read from the display) ends a loop's rest at
// once, so input is not left waiting for a rest's longer sleep.
int WakeTheLoop(void*, SDL_Event*)
{
    LoopWake::Wake();
    return 0;
}

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowDescription& description, std::vector<ScriptedMessage> script,
                                             std::vector<ScriptWait> waits)
{
    if (!AcquireVideo())
        return nullptr;
    auto impl = std::make_unique<Impl>(description, std::move(script), std::move(waits));
    const int width = static_cast<int>(std::max<std::uint32_t>(description.width, 1));
    const int height = static_cast<int>(std::max<std::uint32_t>(description.height, 1));
    impl->window = SDL_CreateWindow(ToUtf8(description.title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (impl->window == nullptr) {
        OutputDebugString(L"Platform::SdlWindow::Create SDL_CreateWindow failed: " + Widen(SDL_GetError()) + L"\n");
        ReleaseVideo();
        return nullptr;
    }
    impl->id = SDL_GetWindowID(impl->window);
    impl->owner = std::this_thread::get_id();
    SDL_AddEventWatch(WakeTheLoop, nullptr);
    // Events SDL has not read yet (X11 keeps them on its connection until the pump) wake it too.
    LoopWake::Watch(DisplayConnection(impl->window));
    EndProgramOnDisplayLoss(impl->window);
    {
        std::lock_guard guard(s_windowsLock);
        s_windows[impl->id] = impl.get();
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

SdlWindow::~SdlWindow()
{
    {
        std::lock_guard guard(s_windowsLock);
        s_windows.erase(m_impl->id);
    }
    SDL_DelEventWatch(WakeTheLoop, nullptr);
    LoopWake::Watch(-1);
    if (m_impl->arrow != nullptr)
        SDL_FreeCursor(m_impl->arrow);
    SDL_DestroyWindow(m_impl->window);
    ReleaseVideo();
}

void SdlWindow::Show(bool visible)
{
    std::lock_guard guard(m_impl->lock);
    if (visible)
        SDL_ShowWindow(m_impl->window);
    else
        SDL_HideWindow(m_impl->window);
    m_impl->visible = visible;
}

bool SdlWindow::IsVisible() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->visible;
}

void SdlWindow::SetTitle(const std::wstring& title)
{
    std::lock_guard guard(m_impl->lock);
    m_impl->title = title;
    SDL_SetWindowTitle(m_impl->window, ToUtf8(title).c_str());
}

std::wstring SdlWindow::GetTitle() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->title;
}

ClientSize SdlWindow::GetClientSize() const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    return ClientSize{static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

void SdlWindow::SetClientSize(ClientSize size)
{
    SDL_SetWindowSize(m_impl->window, static_cast<int>(std::max<std::uint32_t>(size.width, 1)),
                      static_cast<int>(std::max<std::uint32_t>(size.height, 1)));
}

void SdlWindow::SetFullscreen(bool fullscreen)
{
    SDL_SetWindowFullscreen(m_impl->window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
}

bool SdlWindow::IsFullscreen() const
{
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

ClientSize SdlWindow::GetDesktopWorkArea() const
{
    const int display = std::max(SDL_GetWindowDisplayIndex(m_impl->window), 0);
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return GetDesktopSize();
    return ClientSize{static_cast<std::uint32_t>(bounds.w), static_cast<std::uint32_t>(bounds.h)};
}

ClientSize SdlWindow::GetDesktopSize() const
{
    const int display = std::max(SDL_GetWindowDisplayIndex(m_impl->window), 0);
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return kHeadlessDesktopSize;
    return ClientSize{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h)};
}

void* SdlWindow::GetNativeWindow() const
{
    return m_impl->window;
}

namespace {

// The decoration's left and top sizes; (0, 0) where the video driver cannot tell.
WindowPoint FrameOffset(SDL_Window* window)
{
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0)
        return WindowPoint{};
    return WindowPoint{std::max(left, 0), std::max(top, 0)};
}

} // namespace

void SdlWindow::SetPosition(WindowPoint position)
{
    const WindowPoint frame = FrameOffset(m_impl->window);
    SDL_SetWindowPosition(m_impl->window, position.x + frame.x, position.y + frame.y);
}

WindowPoint SdlWindow::GetPosition() const
{
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(m_impl->window, &x, &y);
    const WindowPoint frame = FrameOffset(m_impl->window);
    return WindowPoint{x - frame.x, y - frame.y};
}

void SdlWindow::ApplyStyle(std::uint32_t style)
{
    const bool framed = (style & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER)) != 0;
    SDL_SetWindowBordered(m_impl->window, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_impl->window, (style & WS_THICKFRAME) != 0 ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindow::PeekMessage(WindowMessage& message)
{
    // SDL reads events only on the thread that made the window; other threads see what is queued.
    if (std::this_thread::get_id() != m_impl->owner)
        return m_impl->queue.PeekMessage(message);
    m_impl->ApplyPointerRequests();
    for (;;) {
        if (!m_impl->ahead.empty()) {
            message = m_impl->ahead.front();
            m_impl->ahead.pop_front();
            return true;
        }
        PumpEvents();
        if (!m_impl->queue.PeekMessage(message))
            return false;
        if (message.message != kScriptedKeyPress && message.message != kScriptedKeyRelease &&
            message.message != kScriptedResize)
            return true;
        // A scripted key or resize goes through SDL, as a real one does, and what SDL makes of it
        // comes in its place.
        if (message.message == kScriptedResize)
            m_impl->ResizeAsThePlayer(message);
        else
            m_impl->PushScriptedKey(message);
        m_impl->translateAhead = true;
        PumpEvents();
        m_impl->translateAhead = false;
    }
}

void SdlWindow::PumpEvents()
{
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        const int count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0)
            break;
        std::lock_guard guard(s_windowsLock);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t id = EventWindowId(events[i]);
            const auto found = s_windows.find(id == 0 ? m_impl->id : id);
            if (found != s_windows.end())
                found->second->Translate(events[i]);
        }
    }
}

WindowPoint SdlWindow::GetCursorPosition() const
{
    return WindowPoint{m_impl->cursorX.load(), m_impl->cursorY.load()};
}

void SdlWindow::SetArrowCursor()
{
    if (std::this_thread::get_id() == m_impl->owner)
        m_impl->ApplyArrow();
    else
        m_impl->arrowWanted.store(true);
}

void SdlWindow::WarpCursor(WindowPoint client)
{
    if (std::this_thread::get_id() == m_impl->owner) {
        m_impl->Warp(client.x, client.y);
        return;
    }
    m_impl->warpX.store(client.x);
    m_impl->warpY.store(client.y);
    m_impl->warpWanted.store(true);
}

void SdlWindow::Activate()
{
    std::lock_guard guard(m_impl->lock);
    SDL_RaiseWindow(m_impl->window);
}

void SdlWindow::ApplyClassStyle(std::uint32_t classStyle)
{
    m_impl->doubleClicks.store((classStyle & CS_DBLCLKS) != 0);
}

void SdlWindow::PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    m_impl->queue.PostMessage(message, wParam, lParam);
    // The window's own thread posts while it pumps; it reads the message without sleeping.
    if (std::this_thread::get_id() != m_impl->owner)
        LoopWake::Wake();
}

bool QuerySdlDesktop(ClientSize& workArea, ClientSize& screen)
{
    if (!AcquireVideo())
        return false;
    SDL_DisplayMode mode{};
    SDL_Rect bounds{};
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (known) {
        screen = ClientSize{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h)};
        workArea = screen;
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
            workArea = ClientSize{static_cast<std::uint32_t>(bounds.w), static_cast<std::uint32_t>(bounds.h)};
    }
    ReleaseVideo();
    return known;
}

namespace Internal {

void ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace Internal
} // namespace Platform
