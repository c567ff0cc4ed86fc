#include "engine/plugins/windesktop/WinDesktopWindow.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TextMacros.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/plugins/windesktop/WinDesktopParams.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ConsoleWindow.h"
#include "platform/kernel/LastError.h"
#include "platform/window/Window.h"
#include "platform/window/WindowClass.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowStyle.h"

namespace WinDesktop {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"WinDesktopWindow", L"DISPLAY");

constexpr const wchar_t* kClassName = L"MYWINDOWCLASS";
constexpr std::uint32_t kCursorInterval = 100;
// Posted behind what a pump found queued: what comes after it waits for the next pump. A number
// of the application range (WM_APP) that nothing else posts to the window.
constexpr std::uint32_t kPumpEnd = 0xBF10;

// The window the procedure hands its messages to.
std::atomic<WinDesktopWindow*> s_current{nullptr};

void LogSize(std::int32_t severity, std::int32_t detail, const wchar_t* text, const cml::vector2i& size)
{
    if (s_log.IsEnabled(severity, detail))
        Log(s_log, severity, detail).Get() << "WinDesktop::WinDesktopWindow::WindowsMessage" << text << size[0] << "x"
                                           << size[1];
}

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

WinDesktopWindow::WinDesktopWindow(Engine::MyEngine* engine, Engine::DisplayBaseParams& params)
    : IWindow(L"WinDesktopWindow", &params)
    , m_engine(engine)
    , m_displayParams(params)
    , m_params(std::make_shared<WinDesktopParams>())
{
    m_displayParams.AddWindowParams(m_params);
    s_current.store(this);
}

WinDesktopWindow::~WinDesktopWindow()
{
    // The settings block leaves the display's settings by itself as it ends: the display that
    // holds them may have gone first.
    WinDesktopWindow* self = this;
    s_current.compare_exchange_strong(self, nullptr);
    m_title.clear();
    // The native window ends with its desktop window; a later desktop window registers the
    // class anew.
    m_window.reset();
    m_params->window = nullptr;
    if (m_classRegistered)
        Platform::UnregisterClass(kClassName);
}

void WinDesktopWindow::UpdateCursor(float)
{
    if (!m_active.load() || !m_window)
        return;
    const std::uint32_t now = Platform::GetTickCount();
    // Unsigned difference: the tick count wraps.
    if (now - m_cursorTick.load() <= kCursorInterval)
        return;
    m_cursorTick.store(now);
    const Platform::WindowPoint cursor = m_window->GetCursorPosition();
    const Engine::DisplayModeFullscreen& mode = m_displayParams.actualMode;
    if (cursor.x > 0 && cursor.y > 0 && cursor.x < mode.physicalWidth && cursor.y < mode.physicalHeight)
        m_window->SetArrowCursor();
}

bool WinDesktopWindow::Init()
{
    if (IsInitialised())
        return true;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "WinDesktop::WinDesktopWindow::Init";
    const std::wstring title = ExpandTitle();
    {
        const Engine::LogIndentScope indent;
        Platform::WindowClass windowClass;
        windowClass.style = Platform::CS_VREDRAW | Platform::CS_HREDRAW | Platform::CS_DBLCLKS | Platform::CS_OWNDC;
        windowClass.procedure = &WinDesktopWindow::WindowProcedure;
        windowClass.instance = m_params->instance;
        windowClass.icon = m_params->icon;
        windowClass.smallIcon = m_params->icon;
        windowClass.name = kClassName;
        // Registered once per window: an Init after a failed creation only tries the window again.
        if (!m_classRegistered && !Platform::RegisterClassEx(windowClass))
            throw Engine::error(L"RegisterClassEx failed! Error: " + std::to_wstring(Platform::GetLastError()));
        m_classRegistered = true;

        {
            const FlagScope creating(m_creating);
            m_window = Platform::CreateWindowEx(0, kClassName, title, m_params->style, 0, 0, 256, 256);
        }
        m_params->window = m_window ? m_window->GetHandle() : nullptr;
        if (!m_window)
            throw Engine::error(L"CreateWindow failed! Error: " + std::to_wstring(Platform::GetLastError()));
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "WinDesktop::WinDesktopWindow::Init" << " succeded!";

    SetInitialised(true);
    m_firstApply = true;
    ApplySettings();
    m_firstApply = false;
    m_title = title;
    return true;
}

bool WinDesktopWindow::ApplySettings()
{
    if (!IsInitialised() || !m_window)
        return false;
    if (m_applying)
        return true;
    const FlagScope applying(m_applying);
    NotePlayerPlacement();

    const std::wstring title = ExpandTitle();
    if (title != m_title)
        m_window->SetTitle(title);

    const Engine::DisplayModeFullscreen& mode = m_displayParams.actualMode;
    const bool fullscreen = mode.fullscreen;
    const std::uint32_t style = fullscreen ? 0 : m_params->style;
    Platform::WindowRect rect;
    if (fullscreen && (m_firstApply || m_displayParams.desktopSize)) {
        const Platform::ClientSize screen = m_window->GetDesktopSize();
        rect.right = static_cast<std::int32_t>(screen.width);
        rect.bottom = static_cast<std::int32_t>(screen.height);
    } else {
        rect.right = mode.windowWidth;
        rect.bottom = mode.windowHeight;
    }
    m_requestedSize = cml::vector2i(rect.right, rect.bottom);
    Platform::AdjustWindowRect(rect, style, false);
    const std::int32_t width = rect.Width();
    const std::int32_t height = rect.Height();
    m_window->SetStyle(style);

    Platform::WindowPoint position;
    if (fullscreen) {
        position = Platform::WindowPoint{rect.left, rect.top};
    } else if (!IsDebugConsoleShown()) {
        const Platform::ClientSize work = m_window->GetDesktopWorkArea();
        const auto workWidth = static_cast<std::int32_t>(work.width);
        const auto workHeight = static_cast<std::int32_t>(work.height);
        if (m_playerPlace) {
            // Where the player put it, as far as it stays in the work area.
            position.x = std::max(std::min(m_playerPlace->x, workWidth - width), 0);
            position.y = std::max(std::min(m_playerPlace->y, workHeight - height), 0);
        } else {
            // Centred in the work area; its own left and top are not added.
            const std::int32_t x = (workWidth - width) / 2;
            const std::int32_t y = (workHeight - height) / 2;
            position = Platform::WindowPoint{x > 0 ? x : 0, y > 0 ? y : 0};
        }
    }
    m_window->SetWindowPos(position.x, position.y, width, height, Platform::SWP_SHOWWINDOW | Platform::SWP_FRAMECHANGED);
    m_placedAt = position;
    m_placedWindowed = !fullscreen;
    m_title = title;

    cml::vector2i client;
    GetClientSize(client);
    {
        std::lock_guard guard(m_displayParams.modeLock);
        m_displayParams.actualMode.SetPhysicalWindowSize(client[0], client[1]);
    }
    return true;
}

void WinDesktopWindow::NotePlayerPlacement()
{
    const bool resized = std::exchange(m_resizedByPlayer, false);
    // Only a window that was windowed and placed by this object can have been moved since.
    if (m_firstApply || !m_placedWindowed)
        return;
    const Platform::WindowPoint now = m_window->GetPosition();
    if (resized || now != m_placedAt)
        m_playerPlace = now;
}

void WinDesktopWindow::Show(bool show)
{
    if (!m_window)
        return;
    const FlagScope applying(m_applying);
    m_window->Show(show);
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << "WinDesktop::WinDesktopWindow::Show"
                                                          << (show ? " Show Window!" : " Hide Window!");
}

void WinDesktopWindow::SetTitle(const std::wstring& title)
{
    if (&title != &m_displayParams.windowTitle)
        m_displayParams.windowTitle = title;
    if (!m_window)
        return;
    m_title = ExpandTitle();
    m_window->SetTitle(m_title);
}

bool WinDesktopWindow::GetDesktopSize(cml::vector2i& usable, cml::vector2i& screen)
{
    // The display asks before the window exists, to choose the mode the window opens with.
    Platform::ClientSize work;
    Platform::ClientSize full;
    if (m_window) {
        work = m_window->GetDesktopWorkArea();
        full = m_window->GetDesktopSize();
    } else {
        Platform::GetDesktopSizes(work, full);
    }
    usable = cml::vector2i(static_cast<int>(work.width), static_cast<int>(work.height) - Platform::kCaptionHeight);
    screen = cml::vector2i(static_cast<int>(full.width), static_cast<int>(full.height));
    return true;
}

cml::vector2i& WinDesktopWindow::GetClientSize(cml::vector2i& size)
{
    if (m_window) {
        const Platform::ClientSize client = m_window->GetClientSize();
        size = cml::vector2i(static_cast<int>(client.width), static_cast<int>(client.height));
    } else {
        size = cml::vector2i(m_displayParams.actualMode.windowWidth, m_displayParams.actualMode.windowHeight);
    }
    return size;
}

Engine::IWindow::Handle WinDesktopWindow::GetHandle()
{
    return m_params->window;
}

bool WinDesktopWindow::ProcessMessages(std::uint32_t& exitValue)
{
    if (!m_window)
        return true;
    bool result = true;
    Platform::WindowMessage message;
    bool endPosted = false;
    bool pastEnd = false;
    // Characters arrive translated already, so there is no TranslateMessage step. Only what was
    // there when the pump began is handled: messages that handling brings about (a mode change
    // makes the back-end report sizes) wait for the next pump, so the loop that pumps gets its
    // turn, and sees a stop, however long they keep coming.
    while (m_window->PeekMessage(message)) {
        if (message.message == kPumpEnd) {
            // The quit message of a window destroyed in this pump belongs to it.
            if (!m_window->IsDestroyed() || m_quitTaken)
                break;
            pastEnd = true;
            continue;
        }
        if (!endPosted) {
            m_window->PostMessage(kPumpEnd, 0, 0);
            endPosted = true;
        }
        if (message.message == Platform::WM_QUIT) {
            exitValue = message.wParam;
            if (m_engine != nullptr)
                m_engine->Stop(static_cast<int>(message.wParam));
            result = false;
            m_quitTaken = true;
        }
        m_window->DispatchMessage(message);
        if (pastEnd && m_quitTaken)
            break;
    }
    return result;
}

void WinDesktopWindow::WindowsMessage(Handle& window, std::uint32_t& message, std::uint32_t& wParam,
                                      std::int32_t& lParam)
{
    SignalMessage.emit(window, message, wParam, lParam);
    if (m_displayParams.modeChangeInProgress)
        return;

    switch (message) {
    case Platform::WM_SIZE:
        // A minimised window keeps its mode; restored, it has its size again.
        if (m_applying || wParam == Platform::SIZE_MINIMIZED)
            break;
        m_currentSize = cml::vector2i(Platform::LOWORD(static_cast<std::uint32_t>(lParam)),
                                      Platform::HIWORD(static_cast<std::uint32_t>(lParam)));
        // Full screen has no frame to size: whatever the desktop reports (late answers to the
        // program's own changes among them) changes no mode.
        if (m_displayParams.actualMode.fullscreen) {
            LogSize(LogSeverity::DBG, LogLevel::L3, L" WM_SIZE in fullscreen: ", m_currentSize);
            break;
        }
        if (m_inSizeMove) {
            LogSize(LogSeverity::DBG, LogLevel::L3, L" WM_SIZE: ", m_currentSize);
            break;
        }
        // The size the last apply asked for, reported again or late: the program's own.
        if (m_currentSize == m_requestedSize) {
            LogSize(LogSeverity::DBG, LogLevel::L3, L" WM_SIZE as requested: ", m_currentSize);
            break;
        }
        LogSize(LogSeverity::DBG, LogLevel::L0, L"WM_SIZE: ", m_currentSize);
        m_resizedByPlayer = true;
        EmitSize();
        break;
    case Platform::WM_ACTIVATE:
        m_active.store(Platform::LOWORD(wParam) != 0);
        EmitFocus(m_active.load());
        break;
    case Platform::WM_NCLBUTTONDOWN:
        EmitFocus(false);
        m_captionPressed = true;
        break;
    case Platform::WM_NCLBUTTONUP:
        EmitFocus(m_active.load());
        break;
    case Platform::WM_NCMOUSEMOVE:
        if (m_captionPressed) {
            if (m_active.load())
                EmitFocus(true);
            m_captionPressed = false;
        }
        break;
    case Platform::WM_ENTERSIZEMOVE:
        m_currentSize = cml::vector2i(m_displayParams.actualMode.windowWidth, m_displayParams.actualMode.windowHeight);
        LogSize(LogSeverity::DBG, LogLevel::L1, L" WM_ENTERSIZEMOVE: ", m_currentSize);
        m_inSizeMove = true;
        break;
    case Platform::WM_EXITSIZEMOVE:
        m_inSizeMove = false;
        // The player moved or sized the window: wherever it is now is where it stays.
        m_resizedByPlayer = true;
        if (!m_displayParams.actualMode.fullscreen &&
            (m_currentSize[0] != m_displayParams.actualMode.windowWidth ||
             m_currentSize[1] != m_displayParams.actualMode.windowHeight)) {
            LogSize(LogSeverity::DBG, LogLevel::L1, L" WM_EXITSIZEMOVE: ", m_currentSize);
            EmitSize();
        }
        break;
    default:
        break;
    }
}

std::int32_t WinDesktopWindow::WindowProcedure(Platform::Window& window, std::uint32_t message, std::uint32_t wParam,
                                               std::int32_t lParam)
{
    WinDesktopWindow* current = s_current.load();
    // The native window is not stored yet while it is being made (WM_CREATE).
    if (current != nullptr && !current->m_creating && current->m_window.get() != &window)
        current = nullptr;
    Handle handle = window.GetHandle();
    if (current != nullptr)
        current->WindowsMessage(handle, message, wParam, lParam);

    switch (message) {
    case Platform::WM_CREATE:
        return 0;
    case Platform::WM_DESTROY:
        window.PostQuitMessage(0);
        return 0;
    case Platform::WM_PAINT:
        return 0;
    case Platform::WM_SYSKEYDOWN:
    case Platform::WM_SYSKEYUP:
        // Alt alone reaches the key input as an ordinary key and never opens the system menu.
        if (wParam == Platform::VK_MENU) {
            std::uint32_t keyMessage = message == Platform::WM_SYSKEYDOWN ? Platform::WM_KEYDOWN : Platform::WM_KEYUP;
            if (current != nullptr)
                current->WindowsMessage(handle, keyMessage, wParam, lParam);
            return 0;
        }
        break;
    default:
        break;
    }
    return window.DefWindowProc(message, wParam, lParam);
}

std::wstring WinDesktopWindow::ExpandTitle() const
{
    const std::wstring& title = m_displayParams.windowTitle;
    return m_engine != nullptr ? Engine::ExpandTextMacros(title) : title;
}

bool WinDesktopWindow::IsDebugConsoleShown() const
{
    return m_engine != nullptr && m_engine->GetShowConsole();
}

void WinDesktopWindow::EmitFocus(bool focus)
{
    SignalFocusChanged.emit(focus);
}

void WinDesktopWindow::EmitSize()
{
    const cml::vector2i size = m_currentSize;
    SignalSizeChanged.emit(size);
}

} // namespace WinDesktop
