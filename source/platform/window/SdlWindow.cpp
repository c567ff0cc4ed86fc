#include "platform/window/SdlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>

#include "platform/kernel/DebugOutput.h"
#include "platform/window/HeadlessWindow.h"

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

// Virtual-key code of a key. Letters and digits follow the keyboard layout; the other keys go
// by their place, as a German keyboard names them (the key left of the digit row is VK_OEM_5,
// the console key).
std::uint32_t VirtualKey(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + static_cast<std::uint32_t>(key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + static_cast<std::uint32_t>(key.sym - SDLK_0);
    const SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 'A' + static_cast<std::uint32_t>(code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return '1' + static_cast<std::uint32_t>(code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<std::uint32_t>(code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<std::uint32_t>(code - SDL_SCANCODE_F13);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<std::uint32_t>(code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_GRAVE: return VK_OEM_5;
    case SDL_SCANCODE_MINUS: return VK_OEM_4;
    case SDL_SCANCODE_EQUALS: return VK_OEM_6;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_1;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_PLUS;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_3;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_2;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_MINUS;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
    }
}

// Keys for which Windows' message translation also sends a WM_CHAR; SDL sends no text for them.
std::uint32_t ControlCharacter(std::uint32_t virtualKey)
{
    switch (virtualKey) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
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

    Impl(const WindowDescription& description, std::vector<ScriptedMessage> script)
        : queue(description, std::move(script))
        , title(description.title)
    {
    }

    void Translate(const SDL_Event& event);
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
            queue.PostMessage(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queue.PostMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queue.PostMessage(WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const std::uint32_t flags = SDL_GetWindowFlags(window);
            const std::uint32_t kind = (flags & SDL_WINDOW_MINIMIZED) != 0   ? SIZE_MINIMIZED
                                       : (flags & SDL_WINDOW_MAXIMIZED) != 0 ? SIZE_MAXIMIZED
                                                                             : SIZE_RESTORED;
            queue.PostMessage(WM_SIZE, kind, MAKELPARAM(event.window.data1, event.window.data2));
            break;
        }
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::uint32_t key = VirtualKey(event.key.keysym);
        if (key == 0)
            break;
        if (event.type == SDL_KEYDOWN) {
            queue.PostMessage(WM_KEYDOWN, key, 1 | (event.key.repeat != 0 ? kKeyPreviouslyDown : 0));
            if (const std::uint32_t character = ControlCharacter(key); character != 0)
                queue.PostMessage(WM_CHAR, character, 1);
        } else {
            queue.PostMessage(WM_KEYUP, key, static_cast<std::int32_t>(0xC0000001u));
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (const std::uint16_t unit : Utf8ToUtf16(event.text.text))
            queue.PostMessage(WM_CHAR, unit, 1);
        break;
    case SDL_MOUSEMOTION:
        buttons = event.motion.state;
        queue.PostMessage(WM_MOUSEMOVE, ButtonFlags(buttons) | ModifierFlags(),
                          MAKELPARAM(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const std::uint32_t mask = SDL_BUTTON(event.button.button);
        buttons = down ? (buttons | mask) : (buttons & ~mask);
        std::uint32_t message = 0;
        std::uint32_t extra = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case SDL_BUTTON_X1:
            message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            extra = static_cast<std::uint32_t>(XBUTTON1) << 16;
            break;
        case SDL_BUTTON_X2:
            message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            extra = static_cast<std::uint32_t>(XBUTTON2) << 16;
            break;
        default: break;
        }
        if (message != 0)
            queue.PostMessage(message, ButtonFlags(buttons) | ModifierFlags() | extra,
                              MAKELPARAM(event.button.x, event.button.y));
        break;
    }
    default:
        break;
    }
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

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowDescription& description, std::vector<ScriptedMessage> script)
{
    if (!AcquireVideo())
        return nullptr;
    auto impl = std::make_unique<Impl>(description, std::move(script));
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
    if (std::this_thread::get_id() == m_impl->owner) {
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
    return m_impl->queue.PeekMessage(message);
}

void SdlWindow::PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    m_impl->queue.PostMessage(message, wParam, lParam);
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

} // namespace Platform
