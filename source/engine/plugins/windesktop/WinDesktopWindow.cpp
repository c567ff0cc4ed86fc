#include "engine/plugins/windesktop/WinDesktopWindow.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace WinDesktop {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"WinDesktopWindow", L"DISPLAY");

} // namespace

WinDesktopWindow::WinDesktopWindow(Engine::MyEngine* engine, Engine::DisplayBaseParams& params)
    : IWindow(L"WinDesktopWindow", &params)
    , m_engine(engine)
    , m_params(params)
{
}

WinDesktopWindow::~WinDesktopWindow() = default;

bool WinDesktopWindow::Init(const Engine::DisplayMode&)
{
    std::lock_guard guard(m_lock);
    if (m_window)
        return true;
    Platform::WindowDescription description;
    description.title = ExpandTitle(m_title);
    description.width = static_cast<std::uint32_t>(m_params.actualMode.windowWidth);
    description.height = static_cast<std::uint32_t>(m_params.actualMode.windowHeight);
    m_window = Platform::CreateWindow(description);
    if (!m_window) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "WinDesktop::WinDesktopWindow::Init"
                                                             << " the window cannot be made";
        return false;
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "WinDesktop::WinDesktopWindow::Init" << " "
                                                          << description.width << "x" << description.height;
    return true;
}

bool WinDesktopWindow::IsInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_window != nullptr;
}

bool WinDesktopWindow::Show(bool visible)
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        return false;
    m_window->Show(visible);
    return true;
}

void WinDesktopWindow::SetTitle(const std::wstring& title)
{
    // Expanded before taking the lock: the expansion reads engine state.
    const std::wstring shown = ExpandTitle(title);
    std::lock_guard guard(m_lock);
    m_title = title;
    if (m_window)
        m_window->SetTitle(shown);
}

std::wstring WinDesktopWindow::GetTitle() const
{
    std::lock_guard guard(m_lock);
    return m_title;
}

Platform::Window* WinDesktopWindow::GetNativeWindow() const
{
    std::lock_guard guard(m_lock);
    return m_window.get();
}

bool WinDesktopWindow::ProcessMessages(std::int32_t* exitValue)
{
    Platform::Window* window = GetNativeWindow();
    if (window == nullptr)
        return true;
    Platform::WindowMessage message;
    while (window->PeekMessage(message)) {
        if (message.message == Platform::WM_QUIT) {
            const auto exitCode = static_cast<std::int32_t>(message.wParam);
            if (exitValue != nullptr)
                *exitValue = exitCode;
            if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
                Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "WinDesktop::WinDesktopWindow::ProcessMessages"
                                                                  << " quit " << exitCode;
            NotifyQuit(exitCode);
            return false;
        }
        HandleMessage(message);
    }
    return true;
}

void WinDesktopWindow::HandleMessage(const Platform::WindowMessage& message)
{
    Platform::Window* window = GetNativeWindow();
    const Handle handle = window;
    SignalMessage.emit(handle, message.message, message.wParam, message.lParam);
    // While the display applies a mode, the sizes it causes are the display's own doing.
    if (m_params.modeChangeInProgress.load())
        return;

    switch (message.message) {
    case Platform::WM_ACTIVATE: {
        const bool active = Platform::LOWORD(message.wParam) != Platform::WA_INACTIVE;
        SignalFocusChanged.emit(active);
        break;
    }
    case Platform::WM_CLOSE:
        // Closing destroys the window, and a destroyed game window ends the program.
        window->PostQuitMessage(0);
        break;
    default:
        break;
    }
}

Engine::DisplayMode WinDesktopWindow::GetWindowSize() const
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        return Engine::DisplayMode(m_params.actualMode.windowWidth, m_params.actualMode.windowHeight);
    const Platform::ClientSize size = m_window->GetClientSize();
    return Engine::DisplayMode(static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height));
}

bool WinDesktopWindow::ApplySettings()
{
    const std::wstring shown = ExpandTitle(GetTitle());
    std::lock_guard guard(m_lock);
    if (!m_window)
        return false;
    const Engine::DisplayModeFullscreen& mode = m_params.actualMode;
    m_window->SetTitle(shown);
    m_window->SetFullscreen(mode.fullscreen);
    Platform::ClientSize size{static_cast<std::uint32_t>(mode.windowWidth), static_cast<std::uint32_t>(mode.windowHeight)};
    if (mode.fullscreen && m_params.desktopSize)
        size = m_window->GetDesktopSize();
    if (size.width > 0 && size.height > 0)
        m_window->SetClientSize(size);
    return true;
}

bool WinDesktopWindow::GetDesktopSize(std::int32_t& workWidth, std::int32_t& workHeight, std::int32_t& desktopWidth,
                                      std::int32_t& desktopHeight)
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        return false;
    const Platform::ClientSize work = m_window->GetDesktopWorkArea();
    const Platform::ClientSize desktop = m_window->GetDesktopSize();
    workWidth = static_cast<std::int32_t>(work.width);
    workHeight = static_cast<std::int32_t>(work.height);
    desktopWidth = static_cast<std::int32_t>(desktop.width);
    desktopHeight = static_cast<std::int32_t>(desktop.height);
    return true;
}

std::pair<std::int32_t, std::int32_t> WinDesktopWindow::GetClientSize() const
{
    const Engine::DisplayMode size = GetWindowSize();
    return {size.width, size.height};
}

Engine::IWindow::Handle WinDesktopWindow::GetHandle() const
{
    std::lock_guard guard(m_lock);
    return m_window ? m_window->GetHandle() : nullptr;
}

} // namespace WinDesktop
