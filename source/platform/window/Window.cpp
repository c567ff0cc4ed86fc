/*
 * Creates the program's window, carries messages to its procedure, and converts between outer and
 * client sizes and positions. CreateWindow takes a back-end from the installed factory, or from
 * SDL with a headless fallback, and wraps it in a ProgramWindow that forwards to it. The wrapper
 * registers itself under s_programWindowLock, where the signal watcher thread finds it and posts
 * WM_CLOSE. Queued messages go through DispatchMessage to SendMessage, and to DefWindowProc when
 * no procedure is set. SetWindowPos announces a new size itself, so DispatchMessage uses
 * m_sentSizes to drop the back-end's later reports of it.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "platform/kernel/ConsoleWindow.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/InputScript.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/TerminationSignals.h"
#include "platform/window/WindowFunctions.h"

namespace Platform {
namespace {

// Guards the three variables below. The watcher also posts while holding it, so a window cannot go
// away between being found and being posted to.
std::mutex s_programWindowLock;
Window* s_programWindow = nullptr;
// A real window takes a while to open; a termination signal meanwhile closes it once it is there.
bool s_programWindowOpening = false;
bool s_closeWhenOpen = false;

std::atomic<WindowFactory> s_windowFactory{nullptr};

// An SDL window, or the headless one when SDL has no video at all.
std::unique_ptr<Window> MakeDefaultWindow(const WindowDescription& description)
{
    InputScript script = LoadInputScriptFromEnvironment();
    // The script is passed by copy because a null result leaves the headless window to play the
    // same one; only that last use may move it.
    std::unique_ptr<Window> window = SdlWindow::Create(description, script.messages, script.waits);
    if (!window) {
        OutputDebugString(L"Platform::CreateWindow no video: the window is headless\n");
        window = std::make_unique<HeadlessWindow>(description, std::move(script.messages), std::move(script.waits));
    }
    return window;
}

// The program's window as the termination signals find it: registered for its whole life.
class ProgramWindow final : public Window {
public:
    explicit ProgramWindow(std::unique_ptr<Window> window)
        : m_window(std::move(window))
    {
        // Registering, ending the opening state and taking a pending close happen under one lock,
        // so a signal either left its flag for this constructor or finds the registered window.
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
        // This body runs before m_window is destroyed, so once the lock is released the watcher
        // can no longer reach the back-end. A newer window may hold the slot by then, and its
        // registration must stay.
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
    void SetPosition(WindowPoint position) override { m_window->SetPosition(position); }
    WindowPoint GetPosition() const override { return m_window->GetPosition(); }
    void ApplyStyle(std::uint32_t style) override { m_window->ApplyStyle(style); }
    WindowPoint GetCursorPosition() const override { return m_window->GetCursorPosition(); }
    void SetArrowCursor() override { m_window->SetArrowCursor(); }
    void WarpCursor(WindowPoint client) override { m_window->WarpCursor(client); }
    void Activate() override { m_window->Activate(); }
    void ApplyClassStyle(std::uint32_t classStyle) override { m_window->ApplyClassStyle(classStyle); }
    // SetWindowPos runs on this wrapper, so without forwarding it would see the base class's true
    // instead of the back-end's answer.
    bool ReportsSetSizeLater() const override { return m_window->ReportsSetSizeLater(); }
    bool PeekMessage(WindowMessage& message) override { return m_window->PeekMessage(message); }
    void PostMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override
    {
        m_window->PostMessage(message, wParam, lParam);
    }

private:
    std::unique_ptr<Window> m_window;
};

// One source for both the blocked mask and the awaited set: sigwait needs the signals it waits for
// to be blocked.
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
        // Follows the shell convention for death by signal: SIGINT (2) gives 130, SIGTERM (15)
        // gives 143. _Exit runs no exit handlers or static destructors, which other threads could
        // still depend on.
        if (s_programWindow == nullptr)
            std::_Exit(128 + received);
        s_programWindow->PostMessage(WM_CLOSE, 0, 0);
    }
}

} // namespace

void Window::SetPosition(WindowPoint) {}

WindowPoint Window::GetPosition() const
{
    return WindowPoint{};
}

void Window::ApplyStyle(std::uint32_t) {}

WindowPoint Window::GetCursorPosition() const
{
    return WindowPoint{-1, -1};
}

void Window::SetArrowCursor() {}

void Window::WarpCursor(WindowPoint) {}

void Window::Activate() {}

void Window::ApplyClassStyle(std::uint32_t) {}

bool Window::ReportsSetSizeLater() const
{
    return true;
}

std::int32_t Window::SendMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    // Runs at once on the caller's thread, past the queue and past the size filter in
    // DispatchMessage.
    if (m_procedure == nullptr)
        return DefWindowProc(message, wParam, lParam);
    return m_procedure(*this, message, wParam, lParam);
}

std::int32_t Window::DispatchMessage(const WindowMessage& message)
{
    Internal::NoteKeyMessage(message.message, message.wParam);
    // Windows reports a size set by SetWindowPos once, at once. A back-end that resizes later
    // tells it again through the queue, perhaps only for the last of several sizes, perhaps
    // twice (SDL at once, then the X server's answer) and perhaps late: an X server answers a
    // size set before the newest one after that one was reported. So every report of a size
    // set since the user's last size is the back-end's; the user's own size passes and ends
    // that list.
    if (message.message == WM_SIZE && message.wParam == SIZE_RESTORED && !m_sentSizes.empty()) {
        // Width is in the low word and height in the high word: 0x02580320 is 800 by 600.
        const auto lParam = static_cast<std::uint32_t>(message.lParam);
        const ClientSize reported{LOWORD(lParam), HIWORD(lParam)};
        // A match stays in the list, since the same size may be reported again. After 800x600 and
        // 1024x768 were set, late reports of either are dropped; a user's 900x700 clears the list
        // and passes on.
        if (std::find(m_sentSizes.begin(), m_sentSizes.end(), reported) != m_sentSizes.end())
            return 0;
        m_sentSizes.clear();
    }
    return SendMessage(message.message, message.wParam, message.lParam);
}

std::int32_t Window::DefWindowProc(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 is sent as WM_CLOSE rather than destroying directly, so the window's procedure
        // can still refuse to close.
        if (wParam == VK_F4 && (lParam & kKeyAltDown) != 0)
            SendMessage(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

void Window::DestroyWindow()
{
    // The flag is set before anything is sent, so a WM_DESTROY handler that calls back in returns
    // here and the message goes out once. The object itself lives until its owner frees it.
    if (m_destroyed)
        return;
    m_destroyed = true;
    Show(false);
    SendMessage(WM_DESTROY, 0, 0);
}

void Window::SetStyle(std::uint32_t style)
{
    // Kept because ClientToScreen and SetWindowPos work out the frame from it.
    m_style = style;
    ApplyStyle(style);
}

void Window::SetClassStyle(std::uint32_t classStyle)
{
    m_classStyle = classStyle;
    ApplyClassStyle(classStyle);
}

WindowPoint Window::ClientToScreen(WindowPoint client) const
{
    WindowRect frame;
    AdjustWindowRect(frame, m_style, false);
    const WindowPoint origin = GetPosition();
    // The frame's left and top are offsets from the client corner, hence subtracted: with -8 and
    // -31, a window at (100, 50) has its client corner at (108, 81).
    return WindowPoint{origin.x - frame.left + client.x, origin.y - frame.top + client.y};
}

void Window::SetCursorPos(WindowPoint screen)
{
    const WindowPoint origin = ClientToScreen(WindowPoint{});
    WarpCursor(WindowPoint{screen.x - origin.x, screen.y - origin.y});
}

void Window::SetWindowPos(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t flags)
{
    WindowRect frame;
    AdjustWindowRect(frame, m_style, false);
    // Takes the frame off the outer size: 816x639 with a 16x39 frame leaves 800x600. Clamping
    // comes before the cast, or a size smaller than the frame would wrap to a huge unsigned value.
    const ClientSize client{static_cast<std::uint32_t>(std::max(0, width - frame.Width())),
                            static_cast<std::uint32_t>(std::max(0, height - frame.Height()))};
    const ClientSize before = GetClientSize();
    SetPosition(WindowPoint{x, y});
    SetClientSize(client);
    if ((flags & SWP_SHOWWINDOW) != 0)
        Show(true);
    // Read back instead of reusing the request, so WM_SIZE carries the size the back-end actually
    // reports, and is left out when nothing changed.
    const ClientSize after = GetClientSize();
    if (after == before)
        return;
    constexpr std::size_t kMaxSentSizes = 8;
    if (ReportsSetSizeLater()) {
        // A repeated size moves to the newest place, so the list holds no duplicates and a ninth
        // distinct size pushes out the oldest.
        std::erase(m_sentSizes, after);
        if (m_sentSizes.size() == kMaxSentSizes)
            m_sentSizes.pop_front();
        // Recorded before WM_SIZE is sent, so a handler that dispatches messages itself already
        // has the back-end's report filtered.
        m_sentSizes.push_back(after);
    }
    SendMessage(WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<std::int32_t>(after.width), static_cast<std::int32_t>(after.height)));
}

void GetDesktopSizes(ClientSize& workArea, ClientSize& screen)
{
    workArea = kHeadlessDesktopSize;
    screen = kHeadlessDesktopSize;
    if (s_windowFactory.load() == nullptr && !QuerySdlDesktop(workArea, screen)) {
        // Set again because a failed query may have changed either output.
        workArea = kHeadlessDesktopSize;
        screen = kHeadlessDesktopSize;
    }
}

WindowFactory SetWindowFactory(WindowFactory factory)
{
    // Returns the previous factory so a caller can put it back; null selects the default window.
    return s_windowFactory.exchange(factory);
}

std::unique_ptr<Window> CreateWindow(const WindowDescription& description)
{
    {
        // The lock is released before the window is made: the watcher can then note a signal
        // meanwhile, and ProgramWindow's constructor can take the same non-recursive mutex.
        std::lock_guard guard(s_programWindowLock);
        s_programWindowOpening = true;
    }
    const WindowFactory factory = s_windowFactory.load();
    std::unique_ptr<Window> window = factory != nullptr ? factory(description) : MakeDefaultWindow(description);
    if (!window) {
        std::lock_guard guard(s_programWindowLock);
        s_programWindowOpening = false;
        return nullptr;
    }
    return std::make_unique<ProgramWindow>(std::move(window));
}

void CloseWindowOnTerminationSignals()
{
    const sigset_t signals = TerminationSignals();
    // New threads inherit the creator's signal mask, so blocking has to come before the watcher or
    // any other thread starts.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WatchTerminationSignals).detach();
}

} // namespace Platform
