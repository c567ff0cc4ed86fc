#include "platform/window/Window.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "platform/kernel/DebugOutput.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/InputScript.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/TerminationSignals.h"

namespace Platform {
namespace {

std::mutex s_programWindowLock;
Window* s_programWindow = nullptr;
// A real window takes a while to open; a termination signal meanwhile closes it once it is there.
bool s_programWindowOpening = false;
bool s_closeWhenOpen = false;

// The program's window as the termination signals find it: registered for its whole life.
class ProgramWindow final : public Window {
public:
    explicit ProgramWindow(std::unique_ptr<Window> window)
        : m_window(std::move(window))
    {
        std::lock_guard guard(s_programWindowLock);
        s_programWindow = this;
        s_programWindowOpening = false;
        if (s_closeWhenOpen) {
            s_closeWhenOpen = false;
            m_window->PostMessage(WM_CLOSE, 0, 0);
        }
    }
    ~ProgramWindow() override
    {
        std::lock_guard guard(s_programWindowLock);
        if (s_programWindow == this)
            s_programWindow = nullptr;
    }

    void Show(bool visible) override { m_window->Show(visible); }
    bool IsVisible() const override { return m_window->IsVisible(); }
    void SetTitle(const std::wstring& title) override { m_window->SetTitle(title); }
    std::wstring GetTitle() const override { return m_window->GetTitle(); }
    ClientSize GetClientSize() const override { return m_window->GetClientSize(); }
    void SetClientSize(ClientSize size) override { m_window->SetClientSize(size); }
    void SetFullscreen(bool fullscreen) override { m_window->SetFullscreen(fullscreen); }
    bool IsFullscreen() const override { return m_window->IsFullscreen(); }
    ClientSize GetDesktopWorkArea() const override { return m_window->GetDesktopWorkArea(); }
    ClientSize GetDesktopSize() const override { return m_window->GetDesktopSize(); }
    void* GetNativeWindow() const override { return m_window->GetNativeWindow(); }
    bool PeekMessage(WindowMessage& message) override { return m_window->PeekMessage(message); }
    void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override
    {
        m_window->PostMessage(message, wParam, lParam);
    }

private:
    std::unique_ptr<Window> m_window;
};

sigset_t TerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void WatchTerminationSignals()
{
    const sigset_t signals = TerminationSignals();
    for (;;) {
        int received = 0;
        if (sigwait(&signals, &received) != 0)
            continue;
        std::lock_guard guard(s_programWindowLock);
        if (s_programWindow == nullptr && s_programWindowOpening) {
            s_closeWhenOpen = true;
            continue;
        }
        if (s_programWindow == nullptr)
            std::_Exit(128 + received);
        s_programWindow->PostMessage(WM_CLOSE, 0, 0);
    }
}

} // namespace

std::unique_ptr<Window> CreateWindow(const WindowDescription& description)
{
    std::vector<ScriptedMessage> script = LoadInputScriptFromEnvironment();
    {
        std::lock_guard guard(s_programWindowLock);
        s_programWindowOpening = true;
    }
    std::unique_ptr<Window> window = SdlWindow::Create(description, script);
    if (!window) {
        OutputDebugString(L"Platform::CreateWindow no video: the window is headless\n");
        window = std::make_unique<HeadlessWindow>(description, std::move(script));
    }
    return std::make_unique<ProgramWindow>(std::move(window));
}

void CloseWindowOnTerminationSignals()
{
    const sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WatchTerminationSignals).detach();
}

} // namespace Platform
