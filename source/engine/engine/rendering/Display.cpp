#include "engine/engine/rendering/Display.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"Display", L"DISPLAY");

std::wostream& operator<<(std::wostream& out, const DisplayMode& mode)
{
    return out << mode.width << L'x' << mode.height;
}

DisplayMode ChooseMode(const DisplayMode& wanted, const std::vector<DisplayMode>& offered)
{
    if (offered.empty() || std::find(offered.begin(), offered.end(), wanted) != offered.end())
        return wanted;
    const auto area = [](const DisplayMode& mode) {
        return static_cast<std::int64_t>(mode.width) * static_cast<std::int64_t>(mode.height);
    };
    const std::int64_t wantedArea = area(wanted);
    return *std::min_element(offered.begin(), offered.end(), [&](const DisplayMode& a, const DisplayMode& b) {
        return std::abs(area(a) - wantedArea) < std::abs(area(b) - wantedArea);
    });
}

void LogInfo(const char* method, const std::wstring& text)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << method << " " << text;
}

void LogWarning(const char* method, const std::wstring& text)
{
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << method << " " << text;
}

} // namespace

Display::Display() = default;

Display::~Display() = default;

bool Display::Init()
{
    std::lock_guard guard(m_lock);
    IWindow& window = *GetWindow();
    IRenderer& renderer = *GetRenderer();

    m_mode = ChooseMode(m_params.resolution, renderer.GetDisplayModes());
    m_modeChosen = true;
    // The window's own reaction to the messages its making causes waits until the mode stands;
    // the flag comes down also when the window throws.
    struct ModeChange {
        explicit ModeChange(bool& flag) : inProgress(flag) { inProgress = true; }
        ~ModeChange() { inProgress = false; }
        bool& inProgress;
    };
    bool windowOpened = false;
    {
        const ModeChange modeChange(m_params.modeChangeInProgress);
        windowOpened = window.Init();
    }
    if (!windowOpened) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "Engine::Display::Init" << " window \"" << window.GetName()
                                                             << "\" cannot be opened";
        return false;
    }
    if (!renderer.IsInitialised() && !renderer.Init(window, m_mode)) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "Engine::Display::Init" << " renderer \""
                                                             << renderer.GetName() << "\" cannot be started";
        return false;
    }
    m_initialised = true;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Engine::Display::Init" << " " << m_mode;
    return true;
}

bool Display::IsInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_initialised;
}

IWindow* Display::GetWindow() const
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        throw error(L"No Window assigned");
    return m_window.get();
}

IRenderer* Display::GetRenderer() const
{
    std::lock_guard guard(m_lock);
    if (!m_renderer)
        throw error(L"No Renderer assigned");
    return m_renderer.get();
}

void Display::Update(const float& step)
{
    std::shared_ptr<IWindow> window;
    std::shared_ptr<IRenderer> renderer;
    {
        std::lock_guard guard(m_lock);
        if (!m_initialised)
            return;
        window = m_window;
        renderer = m_renderer;
    }
    // Outside the lock: a back-end's step may reach back into the display.
    window->UpdateCursor(step);
    renderer->Update(step);
}

void Display::InstallWindow(const std::shared_ptr<IWindow>& window)
{
    if (!window)
        return;
    std::shared_ptr<IWindow> previous;
    std::wstring title;
    {
        std::lock_guard guard(m_lock);
        LogInfo("Engine::Display::InstallWindow", window->GetName());
        previous = std::exchange(m_window, window);
        m_initialised = false;
        title = m_windowTitle;
    }
    if (!title.empty())
        window->SetTitle(title);
}

void Display::UninstallWindow(const std::shared_ptr<IWindow>& window)
{
    std::shared_ptr<IWindow> removed;
    std::lock_guard guard(m_lock);
    const std::wstring name = window ? window->GetName() : std::wstring();
    if (!window || window != m_window) {
        LogWarning("Engine::Display::UninstallWindow", L"\"" + name + L"\" is not the installed window");
        return;
    }
    LogInfo("Engine::Display::UninstallWindow", name);
    removed = std::move(m_window);
    m_initialised = false;
}

void Display::InstallRenderer(const std::shared_ptr<IRenderer>& renderer)
{
    if (!renderer)
        return;
    std::shared_ptr<IRenderer> previous;
    std::lock_guard guard(m_lock);
    LogInfo("Engine::Display::InstallRenderer", renderer->GetName());
    previous = std::exchange(m_renderer, renderer);
    m_initialised = false;
}

void Display::UninstallRenderer(const std::shared_ptr<IRenderer>& renderer)
{
    std::shared_ptr<IRenderer> removed;
    std::lock_guard guard(m_lock);
    const std::wstring name = renderer ? renderer->GetName() : std::wstring();
    if (!renderer || renderer != m_renderer) {
        LogWarning("Engine::Display::UninstallRenderer", L"\"" + name + L"\" is not the installed renderer");
        return;
    }
    LogInfo("Engine::Display::UninstallRenderer", name);
    removed = std::move(m_renderer);
    m_initialised = false;
}

void Display::SetWindowTitle(const std::wstring& title)
{
    std::shared_ptr<IWindow> window;
    {
        std::lock_guard guard(m_lock);
        m_windowTitle = title;
        window = m_window;
    }
    if (window)
        window->SetTitle(title);
}

std::wstring Display::GetWindowTitle() const
{
    std::lock_guard guard(m_lock);
    return m_windowTitle;
}

DisplayMode Display::GetDisplayMode() const
{
    std::lock_guard guard(m_lock);
    return m_modeChosen ? m_mode : m_params.resolution;
}

DisplayMode Display::GetWindowSize() const
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        return m_params.dimensions;
    cml::vector2i size;
    m_window->GetClientSize(size);
    return DisplayMode{static_cast<std::uint32_t>(std::max(size[0], 0)), static_cast<std::uint32_t>(std::max(size[1], 0))};
}

} // namespace Engine
