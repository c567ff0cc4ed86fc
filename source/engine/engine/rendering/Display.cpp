/*
 * Chooses a display mode, brings up the window and the renderer in it, and changes it while the
 * program runs. Both plug-ins must be installed before Init, which collects the modes, picks the
 * best match and opens first the window, then the renderer. SetMode makes later changes, at once
 * or, from a render step with workers, when RunPendingModeChange is called. A change can start a
 * countdown that Update runs down, and the previous mode returns unless ConfirmMode keeps the new
 * one. The state is guarded by m_lock, which these methods take again while holding it and release
 * before they emit signals.
 */
#include "engine/engine/rendering/Display.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"

namespace Engine {
namespace {

// Constant initialisation makes the source ready before any constructor of a static object runs.
constinit LogSource s_log(L"Display", L"DISPLAY");

// The window needs this long after it was created or given a mode before it is measured.
constexpr std::uint32_t kSettleMilliseconds = 100;

// Set while this thread runs the display's part of a render step.
thread_local bool t_inRenderStep = false;

// Callers build the text before this test, so a level that is switched off saves the output but
// not the formatting.
void Write(LogSeverity::Enumeration severity, LogLevel::Enumeration level, const char* method, const std::wstring& text)
{
    if (s_log.IsEnabled(severity, level))
        Log(s_log, severity, level).Get() << method << text;
}

// Distance between a mode and a request, lower being better: one point per pixel of width or
// height, ten per whole hertz and twenty per step between format values. For a request of
// 1920x1080 at 60 Hz, 1280x720 at 60 Hz scores 640 + 360 = 1000, while 1920x1080 at 50 Hz scores
// 100.
std::int64_t ModeScore(const DisplayMode& mode, const DisplayMode& request)
{
    // Truncation drops differences below one hertz, so 59.94 against 60 counts as equal.
    const std::int64_t refresh = static_cast<std::int64_t>(std::trunc(mode.refreshRate - request.refreshRate));
    return std::llabs(static_cast<std::int64_t>(mode.width) - request.width) +
           std::llabs(static_cast<std::int64_t>(mode.height) - request.height) +
           10 * (std::llabs(refresh) + 2 * std::llabs(static_cast<std::int64_t>(mode.format) - request.format));
}

} // namespace

// Static because ModeLess is handed to the sort as a plain function and has no object to read the
// order from. All displays therefore share one order, which Init replaces.
std::vector<DisplayModeKey::Enumeration>& Display::ModeKeys()
{
    static std::vector<DisplayModeKey::Enumeration> keys{DisplayModeKey::FORMAT, DisplayModeKey::RESOLUTION,
                                                         DisplayModeKey::REFRESH_RATE};
    return keys;
}

// The first key in which the modes differ decides. Equal modes give false both ways, as a sort
// needs, and the stable sort then leaves them in the renderer's order.
bool Display::ModeLess(const DisplayMode& a, const DisplayMode& b)
{
    for (const auto key : ModeKeys()) {
        switch (key) {
        case DisplayModeKey::RESOLUTION:
            if (a.width != b.width)
                return a.width < b.width;
            if (a.height != b.height)
                return a.height < b.height;
            break;
        case DisplayModeKey::FORMAT:
            // Reversed against the other keys: the higher format value sorts first.
            if (a.format != b.format)
                return a.format > b.format;
            break;
        case DisplayModeKey::REFRESH_RATE:
            if (a.refreshRate != b.refreshRate)
                return a.refreshRate < b.refreshRate;
            break;
        default:
            break;
        }
    }
    return false;
}

Display::Display(MyEngine* engine)
    : m_engine(engine)
{
    AddConsoleCommands();
}

Display::~Display()
{
    // The window and the renderer take their settings blocks out of the parameters as they go,
    // so they go first.
    m_renderer.reset();
    m_window.reset();
}

// Without an engine the answer is no, so mode changes then run at once and take no render lock.
bool Display::WorkersInUse() const
{
    return m_engine != nullptr && m_engine->AreWorkersInUse();
}

// Throws when a plug-in is not installed or no mode is available. Returns false when a receiver
// cancels or the renderer fails to initialise.
bool Display::Init()
{
    std::unique_lock guard(m_lock);
    if (!m_window)
        throw error(L"No Window Plugin attached!");
    if (!m_renderer)
        throw error(L"No Render Plugin attached!");
    // These copies keep both plug-ins alive while the lock is open for the signals, when a
    // receiver could uninstall them.
    const std::shared_ptr<IWindow> window = m_window;
    const std::shared_ptr<IRenderer> renderer = m_renderer;

    cml::vector2i usable;
    cml::vector2i screen;
    // The window is asked first, then the renderer. If neither knows, 1024x768 serves as both work
    // area and full desktop. ChooseMode may limit a window to the work area, so these sizes must
    // be set before it runs.
    if (window->GetDesktopSize(usable, screen)) {
        m_workWidth = usable[0];
        m_workHeight = usable[1];
        m_desktopWidth = screen[0];
        m_desktopHeight = screen[1];
    } else if (!renderer->GetDesktopSize(m_workWidth, m_workHeight, m_desktopWidth, m_desktopHeight)) {
        m_workWidth = m_desktopWidth = 1024;
        m_workHeight = m_desktopHeight = 768;
    }
    // While this is set, onWindowSizeChanged ignores size messages, so creating the window does
    // not start a mode change of its own.
    m_params.modeChangeInProgress = true;
    // A plug-in that throws leaves no flag behind that would mute the window for good.
    struct ClearOnThrow {
        std::atomic<bool>& flag;
        // Counted on entry and compared on exit, so that an exception already in flight when Init
        // was called is not mistaken for one thrown here.
        const int exceptions = std::uncaught_exceptions();
        ~ClearOnThrow()
        {
            if (std::uncaught_exceptions() > exceptions)
                flag = false;
        }
    } clearOnThrow{m_params.modeChangeInProgress};
    {
        std::wostringstream text;
        text << L"\nBASEINITPARAMS: " << L"\nNETTO_RESOLUTION " << m_workWidth << L"x" << m_workHeight
             << L"\nBRUTTO_RESOLUTION " << m_desktopWidth << L"x" << m_desktopHeight
             << L"\nCAN_USE_RES_GREATER_THAN_DESKTOP: " << (m_params.greaterAsDesktop ? 1 : 0)
             << L"\nUSE_RESOLUTION_TO_USE: " << (m_params.useResToUse ? 1 : 0) << L"\nUSE_RESOLUTION_TO_AVOID: "
             << (m_params.useResToAvoid ? 1 : 0);
        Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::Init", text.str());
    }

    m_modes = renderer->GetAvailableDisplayModes(m_params.formatOrder, m_params.breakAfter);
    {
        std::wostringstream text;
        text << L"\nAVAILABLE MODES FOUND: " << m_modes.size() << L"\n";
        for (const DisplayMode& mode : m_modes)
            text << L"\t" << mode.width << L"x" << mode.height << L" Format: " << TextureFormat::ToString(mode.format)
                 << L"\n";
        Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::Init", text.str());
    }
    m_windowSizes = renderer->GetWindowSizes(m_params.formatOrder, m_params.breakAfter);
    // Must come before the sort, since ModeLess reads this order.
    ModeKeys() = m_params.modeKeys;
    std::stable_sort(m_modes.begin(), m_modes.end(), &Display::ModeLess);

    // A fullscreen mode has to be one from the list. A window may have a size of its own unless
    // the settings forbid it.
    const bool onlyKnown = m_params.actualMode.fullscreen || m_params.onlyKnownResolutions;
    m_params.actualMode = ChooseMode(m_params.actualMode, onlyKnown);
    RememberWindowedMode();
    Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::Init",
          L"\nCHOSEN MODE:\n" + m_params.actualMode.GetDescription());

    // The settle time runs from the request: making the window loads the GL driver first (the
    // window's pixel format depends on it), and the window stays hidden until the engine has
    // started, so nothing resizes it meanwhile. Whatever follows (device, effects) counts too.
    StartSettling();
    const bool opened = window->Init();
    if (opened) {
        cml::vector2i client;
        window->GetClientSize(client);
        m_params.actualMode.SetPhysicalWindowSize(client[0], client[1]);
        bool cancel = false;
        // Receivers run without the lock and stop the start by setting the flag they are given.
        // After an unlocked stretch, the work goes on with the local plug-in pointers.
        guard.unlock();
        InitCancelSignal.emit(cancel);
        guard.lock();
        if (cancel) {
            Write(LogSeverity::INFO, LogLevel::L0, "Engine::Display::Init", L" Canceled!");
            return false;
        }
    }

    bool result = true;
    // A renderer that is already initialised is left as it is, and its signal is not sent a second
    // time.
    if (!renderer->IsInitialised()) {
        result = renderer->initImpl();
        if (result) {
            guard.unlock();
            renderer->RendererInitialisedSignal.emit();
            guard.lock();
        }
    }
    // Disconnecting first keeps a repeated Init from connecting the handler twice.
    window->SignalSizeChanged.disconnect(this);
    window->SignalSizeChanged.connect(this, &Display::onWindowSizeChanged, 0x7FFFFFFF);
    // Measured while size messages are still ignored; the flag is cleared only afterwards.
    MeasureWindow();
    m_initialised = result;
    m_params.modeChangeInProgress = false;
    if (result)
        Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::Init", L" Succeded!");
    else
        Write(LogSeverity::ERR, LogLevel::L0, "Engine::Display::Init", L" Failed!");
    return result;
}

void Display::StartSettling()
{
    std::lock_guard guard(m_lock);
    m_settleStart = Platform::QueryPerformanceCounter();
}

// Sleeps for whatever is left of the settle time and then stores the client size as the physical
// window size. If 30 ms have passed since StartSettling, it sleeps for 70; after 100 ms or more it
// does not sleep.
void Display::MeasureWindow()
{
    // Stays 0 when the counter has no usable frequency, which gives the full wait.
    std::int64_t waited = 0;
    const std::optional<std::int64_t> frequency = Platform::QueryPerformanceFrequency();
    if (frequency && *frequency > 0) {
        std::lock_guard guard(m_lock);
        // Rounded down, so the wait never ends early.
        waited = (Platform::QueryPerformanceCounter() - m_settleStart) * 1000 / *frequency;
    }
    // A negative time is raised to 0 first, because its cast to an unsigned number would be huge.
    if (waited < kSettleMilliseconds)
        Platform::Sleep(kSettleMilliseconds - static_cast<std::uint32_t>(std::max<std::int64_t>(waited, 0)));
    std::lock_guard guard(m_lock);
    // The window may have been uninstalled during the wait.
    if (!m_window)
        return;
    cml::vector2i client;
    m_window->GetClientSize(client);
    m_params.actualMode.SetPhysicalWindowSize(client[0], client[1]);
}

bool Display::IsInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_initialised;
}

// Throws rather than returning null. The plain pointer keeps nothing alive, so it must not be kept
// beyond UninstallWindow.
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

// Runs the confirmation countdown, then lets the window and the renderer do their work for this
// step. The thread is marked meanwhile, so that a SetMode from a receiver is put off when workers
// are in use.
void Display::Update(float& elapsed)
{
    // Only the outermost call clears the mark; a nested Update must leave it set for the one
    // around it.
    const bool outer = !t_inRenderStep;
    t_inRenderStep = true;
    struct Leave {
        bool outer;
        ~Leave()
        {
            if (outer)
                t_inRenderStep = false;
        }
    } leave{outer};

    bool expired = false;
    bool tick = false;
    float remaining = 0.0f;
    std::shared_ptr<IWindow> window;
    std::shared_ptr<IRenderer> renderer;
    {
        std::lock_guard guard(m_lock);
        if (m_countdownRunning) {
            m_countdownRemaining -= elapsed;
            remaining = m_countdownRemaining;
            // Exactly zero counts as expired. ConfirmMode stops the countdown, so expiry is acted
            // on once.
            if (m_countdownRemaining <= 0.0f)
                expired = true;
            else
                tick = true;
        }
        // Before Init has succeeded the pointers stay empty and both calls below are skipped.
        if (m_initialised) {
            window = m_window;
            renderer = m_renderer;
        }
    }
    // Outside the lock: receivers and back-ends may reach back into the display.
    if (expired)
        ConfirmMode(false);
    else if (tick)
        ConfirmTickSignal.emit(remaining);
    if (window)
        window->UpdateCursor(elapsed);
    if (renderer)
        renderer->CheckDevice(elapsed);
}

// Accepts a window only while none is installed; a second one needs UninstallWindow first. A new
// window clears the initialised state, so Update leaves the plug-ins alone until Init has run
// again.
bool Display::InstallWindow(const std::shared_ptr<IWindow>& window)
{
    std::wstring title;
    {
        std::lock_guard guard(m_lock);
        if (!window || m_window)
            return false;
        m_window = window;
        m_initialised = false;
        title = m_params.windowTitle;
        Write(LogSeverity::INFO, LogLevel::L1, "Engine::Display::InstallWindow", L" " + window->GetName() + L" installed!");
    }
    // Delivers a title that was set before there was a window to show it.
    if (!title.empty())
        window->SetTitle(title);
    return true;
}

bool Display::UninstallWindow(const std::shared_ptr<IWindow>& window)
{
    // Declared before the guard and so destroyed after it: if this is the last reference, the
    // window is destroyed once this method's lock is released.
    std::shared_ptr<IWindow> removed;
    std::lock_guard guard(m_lock);
    // Only the window that is installed can be removed; any other pointer changes nothing.
    if (!window || window != m_window)
        return false;
    const std::wstring name = window->GetName();
    window->SignalSizeChanged.disconnect(this);
    removed = std::move(m_window);
    m_initialised = false;
    Write(LogSeverity::WARN, LogLevel::L0, "Engine::Display::UninstallWindow",
          L" " + name + L" uninstalled! -> No Window assigned");
    return true;
}

bool Display::InstallRenderer(const std::shared_ptr<IRenderer>& renderer)
{
    std::lock_guard guard(m_lock);
    if (!renderer || m_renderer)
        return false;
    m_renderer = renderer;
    m_initialised = false;
    Write(LogSeverity::INFO, LogLevel::L1, "Engine::Display::InstallRenderer",
          L" " + renderer->GetName() + L" installed!");
    return true;
}

bool Display::UninstallRenderer(const std::shared_ptr<IRenderer>& renderer)
{
    // Outlives the guard, as in UninstallWindow, so the renderer is not destroyed under this
    // method's lock.
    std::shared_ptr<IRenderer> removed;
    std::lock_guard guard(m_lock);
    if (!renderer || renderer != m_renderer)
        return false;
    const std::wstring name = renderer->GetName();
    removed = std::move(m_renderer);
    m_initialised = false;
    Write(LogSeverity::WARN, LogLevel::L0, "Engine::Display::UninstallRenderer",
          L" " + name + L" uninstalled! -> No Renderer assigned");
    return true;
}

std::vector<DisplayMode> Display::GetDisplayModes() const
{
    std::lock_guard guard(m_lock);
    return m_modes;
}

// May return before anything has changed. A caller that needs the outcome should wait for
// ModeChangedSignal.
void Display::SetMode(const DisplayModeFullscreen& request, bool confirm, bool onlyKnown)
{
    if ((t_inRenderStep || LoopLockBarrier::Active()) && WorkersInUse()) {
        // This step holds the render lock shared, or this thread holds a lock a render step
        // waits for: the change waits for the main loop.
        std::lock_guard guard(m_pendingLock);
        m_pending = PendingModeChange{request, confirm, onlyKnown};
        return;
    }
    SetModeNow(request, confirm, onlyKnown);
}

// Meant for a point where this thread is outside any render step, because SetModeNow takes the
// render lock when workers are in use.
void Display::RunPendingModeChange()
{
    std::optional<PendingModeChange> pending;
    {
        std::lock_guard guard(m_pendingLock);
        // Taken out under the lock but run without it, so a receiver that asks for another change
        // can queue it, and that request is kept for the next call.
        pending.swap(m_pending);
    }
    if (pending)
        SetModeNow(pending->request, pending->confirm, pending->onlyKnown);
}

// Takes the render lock if needed, chooses and records the mode, lets the renderer switch,
// measures the window, starts the countdown and then tells the receivers. The render lock is held
// across all of this, including the signals.
void Display::SetModeNow(const DisplayModeFullscreen& request, bool confirm, bool onlyKnown)
{
    Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::SetMode", L" Begin Changing DisplayMode!");
    // Inside a render step on this thread (no workers) the step is ours and nothing is locked.
    const bool locked = WorkersInUse() && !t_inRenderStep;
    // Released once, at the end or when something on the way throws.
    struct RenderLock {
        MyEngine* engine;
        RWLock::Hold held = RWLock::Hold::None;
        void Release()
        {
            // Both members are reset here, so the destructor does nothing after the explicit call
            // at the end.
            if (engine != nullptr)
                engine->UnlockRender(std::exchange(held, RWLock::Hold::None));
            engine = nullptr;
        }
        ~RenderLock() { Release(); }
    } renderLock{locked ? m_engine : nullptr};
    if (locked)
        renderLock.held = m_engine->LockRender(true);

    std::shared_ptr<IWindow> window;
    std::shared_ptr<IRenderer> renderer;
    DisplayModeFullscreen current;
    // A request no mode serves throws before anything changed; a renderer that throws leaves
    // the window answering its messages again.
    struct ClearOnThrow {
        std::atomic<bool>& flag;
        const int exceptions = std::uncaught_exceptions();
        ~ClearOnThrow()
        {
            if (std::uncaught_exceptions() > exceptions)
                flag = false;
        }
    } clearOnThrow{m_params.modeChangeInProgress};
    {
        std::lock_guard guard(m_lock);
        DisplayModeFullscreen chosen = ChooseMode(request, onlyKnown);
        // Kept for ConfirmMode, which returns to it when the new mode is not confirmed.
        m_params.previousMode = m_params.actualMode;
        m_params.modeChangeInProgress = true;
        m_params.actualMode = std::move(chosen);
        window = m_window;
        renderer = m_renderer;
        current = m_params.actualMode;
    }
    if (renderer) {
        // Called outside the m_lock block above. The window pointer is null when none is
        // installed.
        renderer->SetMode(current, window.get());
        std::lock_guard guard(m_lock);
        m_params.actualMode = current;
    }
    // The settle time starts only after the renderer's switch, so the measurement that follows
    // waits for nearly the whole of it.
    StartSettling();
    MeasureWindow();
    bool started = false;
    {
        std::lock_guard guard(m_lock);
        current = m_params.actualMode;
        RememberWindowedMode();
        Write(LogSeverity::INFO, LogLevel::L0, "Engine::Display::SetMode", L" Changed To\n" + current.GetDescription());
        // A countdown needs the caller's wish, the setting and a positive time. Going back to the
        // old mode and resizing the window both pass false, so neither asks for confirmation
        // again.
        if (confirm && m_params.confirmModeChange && m_params.confirmTime > 0.0f) {
            m_countdownRunning = true;
            m_countdownRemaining = m_params.confirmTime;
            started = true;
        }
        // Cleared after the measurement, so size messages caused by the switch itself do not start
        // another one.
        m_params.modeChangeInProgress = false;
    }
    // Receivers get a copy of the mode and are called after the guard above has closed.
    ModeChangedSignal.emit(current);
    if (started)
        ConfirmStartedSignal.emit();
    renderLock.Release();
    Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::SetMode", L" DisplayMode Changed!");
}

// Ends the countdown and, unless the mode is kept, asks for the previous one. When Update calls
// this with workers in use, SetMode only queues the change, so ConfirmEndedSignal can arrive
// before the old mode is back.
void Display::ConfirmMode(bool keep)
{
    DisplayModeFullscreen previous;
    bool onlyKnown = false;
    {
        std::lock_guard guard(m_lock);
        m_countdownRunning = false;
        previous = m_params.previousMode;
        onlyKnown = previous.fullscreen || m_params.onlyKnownResolutions;
    }
    if (!keep)
        SetMode(previous, false, onlyKnown);
    ConfirmEndedSignal.emit(keep);
}

bool Display::IsConfirmRunning() const
{
    std::lock_guard guard(m_lock);
    return m_countdownRunning;
}

// The mode is filled in even when the result is false; the index is written only on success. A
// window with a size of its own may have no entry in the list.
bool Display::GetCurrentModeIndex(DisplayMode& mode, std::int32_t& index) const
{
    std::lock_guard guard(m_lock);
    mode = DisplayMode(m_params.actualMode);
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        if (m_modes[i].SameMode(mode)) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

// Uses the size of the mode, which can differ from the size of the window.
RECTANGLE<std::uint32_t> Display::GetRenderRect() const
{
    std::lock_guard guard(m_lock);
    return RECTANGLE<std::uint32_t>(0, 0, static_cast<std::uint32_t>(m_params.actualMode.width),
                                    static_cast<std::uint32_t>(m_params.actualMode.height));
}

bool Display::CanUseResolution(const std::int32_t& width, const std::int32_t& height) const
{
    std::lock_guard guard(m_lock);
    const std::wstring size = L" " + std::to_wstring(width) + L"x" + std::to_wstring(height);
    // The desktop's own size is accepted before any rule is applied, even if the list of sizes to
    // avoid contains it.
    if (width == m_desktopWidth && height == m_desktopHeight) {
        Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::CanUseResolution", size + L" Desktop Resolution!");
        return true;
    }
    bool answer = true;
    if (width >= m_desktopWidth && height >= m_desktopHeight && !m_params.greaterAsDesktop)
        answer = false;
    // The two lists work together: with both switched on, a size must be in the first and missing
    // from the second.
    if (answer && m_params.useResToUse) {
        const DisplayBaseParams::Size wanted{width, height};
        answer = std::find(m_params.resToUse.begin(), m_params.resToUse.end(), wanted) != m_params.resToUse.end();
    }
    if (answer && m_params.useResToAvoid) {
        const DisplayBaseParams::Size wanted{width, height};
        answer = std::find(m_params.resToAvoid.begin(), m_params.resToAvoid.end(), wanted) == m_params.resToAvoid.end();
    }
    Write(LogSeverity::DBG, LogLevel::L0, "Engine::Display::CanUseResolution", size + (answer ? L" 1" : L" 0"));
    return answer;
}

// The window size is clamped first, because the search copies it into its result.
DisplayModeFullscreen Display::ChooseMode(const DisplayModeFullscreen& request, bool onlyKnown) const
{
    return FindBestMode(ClampWindowSize(request), onlyKnown);
}

// Starts from the narrowest listed size and, among equal widths, the lowest. Of 640x480, 640x400
// and 800x600 it takes 640x400.
DisplayMode Display::GetSmallestWindowSize() const
{
    std::lock_guard guard(m_lock);
    DisplayMode smallest(1, 1);
    // A window's sizes follow the adapter, not the resolution lists, whatever the video driver
    // lists as its own modes.
    const std::vector<DisplayMode>& sizes = m_windowSizes.empty() ? m_modes : m_windowSizes;
    const auto least = std::min_element(sizes.begin(), sizes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::pair(a.width, a.height) < std::pair(b.width, b.height);
    });
    if (least != sizes.end()) {
        smallest.width = std::max(least->width, 1);
        smallest.height = std::max(least->height, 1);
    }
    // Each configured side replaces the listed one by itself, whether larger or smaller; 0 leaves
    // that side to the list.
    if (m_params.minWindowSize.first > 0)
        smallest.width = m_params.minWindowSize.first;
    if (m_params.minWindowSize.second > 0)
        smallest.height = m_params.minWindowSize.second;
    return smallest;
}

DisplayModeFullscreen Display::ClampWindowSize(const DisplayModeFullscreen& request) const
{
    std::lock_guard guard(m_lock);
    const DisplayMode smallest = GetSmallestWindowSize();
    if (request.fullscreen) {
        // The window a fullscreen mode keeps for later is never smaller than a window may be.
        DisplayModeFullscreen copy = request;
        copy.windowWidth = std::max(copy.windowWidth, smallest.width);
        copy.windowHeight = std::max(copy.windowHeight, smallest.height);
        copy.RecomputeRatios();
        return copy;
    }
    DisplayModeFullscreen copy = request;
    // Below the smallest usable mode (or "MIN_WINDOWSIZE") a window is raised to it, whatever
    // asked for the size: the player's resize, a console command or a configuration file.
    std::int32_t width = std::min(request.windowWidth, m_params.maxWindowSize.first);
    // The minimum is applied after the maximum and so wins when the two contradict each other.
    width = std::max(width, smallest.width);
    std::int32_t height = std::min(request.windowHeight, m_params.maxWindowSize.second);
    height = std::max(height, smallest.height);
    copy.SetWindowSize(width, height);
    if (m_params.limitWindowToDesktop) {
        // The desktop limit comes last and overrides even the minimum: with a smallest width of
        // 800 and a work area 640 wide, the window gets 640.
        width = std::min(width, m_workWidth);
        height = std::min(height, m_workHeight);
        copy.SetWindowSize(width, height);
    }
    // Until MeasureWindow has asked the real window, its physical size is taken to be the
    // requested one, with the same ratios.
    copy.physicalWidth = width;
    copy.physicalHeight = height;
    copy.physicalToRenderX = copy.windowToRenderX;
    copy.physicalToRenderY = copy.windowToRenderY;
    copy.renderToPhysicalX = copy.renderToWindowX;
    copy.renderToPhysicalY = copy.renderToWindowY;
    return copy;
}

// Tries a window of free size first, then the closest listed mode that is no larger than the
// request, then a mode of exactly that size. Throws only when the list is empty.
DisplayModeFullscreen Display::FindBestMode(const DisplayModeFullscreen& request, bool onlyKnown) const
{
    std::lock_guard guard(m_lock);
    if (m_modes.empty())
        throw error(L"No DisplayMode available!");

    // A window keeps its own size here and needs only a format that some mode offers. DEFAULT
    // takes the format of the first mode in sorted order.
    if (!onlyKnown && !request.fullscreen && request.width > 0 && request.height > 0 &&
        request.format != TextureFormat::UNKNOWN) {
        for (const DisplayMode& mode : m_modes) {
            if (request.format == TextureFormat::DEFAULT || mode.format == request.format) {
                DisplayModeFullscreen result = request;
                result.format = mode.format;
                return result;
            }
        }
    }

    // Remains the answer when neither pass below finds a match.
    const DisplayMode* candidate = &m_modes.front();
    bool found = false;
    std::int64_t best = 2147483647;
    for (const DisplayMode& mode : m_modes) {
        // Modes outside the configured limits or larger than the request on either side are passed
        // over. A request for 1366x768 skips 1920x1080 and can take 1280x720, whose size
        // difference scores 86 + 48 = 134.
        if (mode.width < m_params.minResolution.first || mode.height < m_params.minResolution.second ||
            mode.width > m_params.maxResolution.first || mode.height > m_params.maxResolution.second ||
            mode.width > request.width || mode.height > request.height)
            continue;
        found = true;
        const std::int64_t score = ModeScore(mode, request);
        // Strictly less, so on a tie the mode that sorts earlier stays.
        if (score < best) {
            best = score;
            candidate = &mode;
        }
    }
    // An exact size is accepted here even outside the configured limits. With a minimum of
    // 800x600, a request for 640x480 finds nothing above but still gets 640x480 if it is listed.
    if (!found) {
        best = 2147483647;
        for (const DisplayMode& mode : m_modes) {
            if (mode.width != request.width || mode.height != request.height)
                continue;
            const std::int64_t score = ModeScore(mode, request);
            if (score < best) {
                best = score;
                candidate = &mode;
            }
        }
    }

    DisplayModeFullscreen result;
    result.width = candidate->width;
    result.height = candidate->height;
    result.format = candidate->format;
    result.refreshRate = candidate->refreshRate;
    result.fullscreen = request.fullscreen;
    result.physicalWidth = request.physicalWidth;
    result.physicalHeight = request.physicalHeight;
    result.dependency = request.dependency;
    // A window tied to the renderer takes the size of the chosen mode; an independent one keeps
    // the size that was asked for.
    if (result.dependency != RendererWindowDependency::NONE) {
        result.windowWidth = candidate->width;
        result.windowHeight = candidate->height;
    } else {
        result.windowWidth = request.windowWidth;
        result.windowHeight = request.windowHeight;
    }
    // Comes last because the ratios depend on the sizes set above.
    result.RecomputeRatios();
    return result;
}

// Stores the value and tells the receivers on each call, even when the orientation is the same as
// before.
void Display::SetOrientation(DisplayOrientation::Enumeration orientation)
{
    {
        std::lock_guard guard(m_lock);
        m_orientation = orientation;
    }
    OrientationChangedSignal.emit(orientation);
}

DisplayOrientation::Enumeration Display::GetOrientation() const
{
    std::lock_guard guard(m_lock);
    return m_orientation;
}

int Display::onWindowSizeChanged(const cml::vector2i& size)
{
    // Read without m_lock, so a size message that arrives during a mode change returns at once
    // instead of waiting for the lock.
    if (m_params.modeChangeInProgress.load())
        return 0;
    DisplayModeFullscreen copy;
    bool onlyKnown = false;
    {
        std::lock_guard guard(m_lock);
        copy = m_params.actualMode;
        onlyKnown = copy.fullscreen || m_params.onlyKnownResolutions;
    }
    copy.SetWindowSize(size[0], size[1]);
    // A resize asks for no confirmation. The size passes through ChooseMode, so the window limits
    // apply to it as well.
    SetMode(copy, false, onlyKnown);
    return 0;
}

void Display::GetWorkAreaSize(std::int32_t& width, std::int32_t& height) const
{
    std::lock_guard guard(m_lock);
    width = m_workWidth;
    height = m_workHeight;
}

void Display::GetFullDesktopSize(std::int32_t& width, std::int32_t& height) const
{
    std::lock_guard guard(m_lock);
    width = m_desktopWidth;
    height = m_desktopHeight;
}

// The title is remembered even without a window, and InstallWindow passes it on later.
void Display::SetWindowTitle(const std::wstring& title)
{
    std::shared_ptr<IWindow> window;
    {
        std::lock_guard guard(m_lock);
        m_params.windowTitle = title;
        window = m_window;
    }
    if (window)
        window->SetTitle(title);
}

std::wstring Display::GetWindowTitle() const
{
    std::lock_guard guard(m_lock);
    return m_params.windowTitle;
}

DisplayMode Display::GetDisplayMode() const
{
    std::lock_guard guard(m_lock);
    return DisplayMode(m_params.actualMode);
}

// A fullscreen mode leaves the stored one alone, so it holds the latest windowed mode.
void Display::RememberWindowedMode()
{
    std::lock_guard guard(m_lock);
    if (!m_params.actualMode.fullscreen)
        m_windowedMode = m_params.actualMode;
}

DisplayModeFullscreen Display::GetCurrentMode() const
{
    std::lock_guard guard(m_lock);
    return m_params.actualMode;
}

// Asks the window for its present client size. Without a window it falls back to the size recorded
// in the current mode.
DisplayMode Display::GetWindowSize() const
{
    std::lock_guard guard(m_lock);
    if (!m_window)
        return DisplayMode(m_params.actualMode.windowWidth, m_params.actualMode.windowHeight);
    cml::vector2i size;
    m_window->GetClientSize(size);
    return DisplayMode(size[0], size[1]);
}

} // namespace Engine
