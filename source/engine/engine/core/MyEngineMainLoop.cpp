// The engine's main loop and its loop workers.
#include "engine/engine/resources/MyEngine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/core/internal/LoopRest.h"
#include "engine/engine/foundation/IThread.h"
#include "engine/engine/foundation/InternalTimer.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/WorkPool.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/LoopWake.h"
#include "platform/kernel/ProgramStates.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

using LoopStep = void (MyEngine::*)(TimerSlot&, double);

void LogEnd(int exitValue)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << L"Engine::MyEngine::Start" << L" MainLoop ended with:"
                                                        << exitValue;
}

// Keeps the mean step rate at the period: a step that came more than half a period late takes
// the real time, any other exactly one period; the next one comes at least half a period later.
void AdvanceLoopTimer(Timer& timer, double period, double overshoot)
{
    if (overshoot > period / 2)
        timer.Update(true);
    else
        timer.UpdateByStep(period, true);
}

void RestartSlot(TimerSlot& slot, double period, double overshoot)
{
    slot.Start(std::max(period - overshoot, period / 2));
}

// The loop sleeps once per wake until the first of its loop slots is due, which the slots know
// to the microsecond: an idle engine wakes about once per step (the timer's own rule,
// LoopSleepMilliseconds, sleeps 0.8 of the wait in whole milliseconds and then naps). Another
// slot of the timer (a delayed sound's start) comes within a millisecond of the timer's next
// event; while a one-shot slot is pending the timer says not to wait, and a loop with slots
// looks again within kShortestWaitMicroseconds. A loop slot that has just fired says the same
// although its handler started it again: that wait is the slot's own, known to the loop, so it
// costs no extra wake per step. A loop without a slot of its own (the main thread while every
// loop runs on a worker) pumps messages every few milliseconds, well within the input loop's
// step.
constexpr double kLongestSleep = 0.1;
constexpr double kNapWithoutSlots = 0.003;
constexpr std::uint32_t kShortestWaitMicroseconds = 2000;

std::uint32_t MicrosecondsUntilDue(const std::vector<std::shared_ptr<TimerSlot>>& slots)
{
    double wait = kLongestSleep;
    bool armed = false;
    for (const std::shared_ptr<TimerSlot>& slot : slots) {
        if (slot->IsArmed()) {
            armed = true;
            wait = std::min(wait, slot->GetInterval() - slot->GetAccumulated());
        }
    }
    if (!armed)
        wait = kNapWithoutSlots;
    return wait > 0.0 ? static_cast<std::uint32_t>(wait * 1.0e6) : 0;
}

void SleepUntilNearlyDue(const Timer& timer, const std::vector<std::shared_ptr<TimerSlot>>& slots)
{
    const std::uint32_t nextEvent = timer.GetNextEvent();
    std::uint32_t microseconds = MicrosecondsUntilDue(slots);
    if (nextEvent > 0)
        microseconds = std::min((std::min<std::uint32_t>(nextEvent, 100) + 1) * 1000, microseconds);
    else if (!slots.empty() && timer.HasOneShotSlots())
        microseconds = std::min(kShortestWaitMicroseconds, microseconds);
    // Whole milliseconds, rounded up: a wake a little late is made up by the slot's overshoot,
    // one a little early would cost a second wake.
    if (microseconds >= 1000)
        Platform::Sleep((microseconds + 999) / 1000);
    else if (microseconds > 0)
        Platform::SleepMicroseconds(microseconds);
}

// At rest (no frame drawn and no input for kRestAfterMilliseconds) the main thread's loops step
// once every kRestStep seconds instead of every period: a still screen costs a tenth of a
// second's wakes, not one per period, and a clock's tick or a step that starts something
// moving shows at most that much later. The steps take the real time that passed, so anything
// that moves keeps its pace, and the first frame it asks for ends the rest. Input does not wait
// for the longer sleep: an SDL event or a message posted from another thread wakes the loop,
// and the overdue steps run at once. A delayed sound start (a one-shot slot) keeps the loop at
// its full rate until it has played.
constexpr std::uint32_t kRestAfterMilliseconds = 100;
constexpr double kRestStep = kLongestSleep;
// A frame long after the one before (a clock's tick on a still screen) is most likely alone:
// the rest comes back sooner after it, unless another frame follows within a few steps, as
// it does when the frame began a movement.
constexpr std::uint32_t kLoneFrameGapMilliseconds = 2 * kRestAfterMilliseconds;
constexpr std::uint32_t kRestAfterLoneFrameMilliseconds = 25;

class LoopRestWatch {
public:
    // Sleeps as the loop's slots ask, or longer at rest.
    void Sleep(const Timer& timer, const std::vector<std::shared_ptr<TimerSlot>>& slots)
    {
        const std::uint32_t now = Platform::GetTickCount();
        const std::uint32_t frames = LoopRest::grantedFrames.load(std::memory_order_relaxed);
        if (frames != m_seenFrames) {
            m_seenFrames = frames;
            // Unsigned differences: the tick count wraps.
            m_awakeAfterFrame =
                now - m_lastFrame > kLoneFrameGapMilliseconds ? kRestAfterLoneFrameMilliseconds : kRestAfterMilliseconds;
            m_lastFrame = now;
        }
        const bool awake = now - m_lastInput < kRestAfterMilliseconds || now - m_lastFrame < m_awakeAfterFrame;
        if (slots.empty() || timer.HasOneShotSlots() || awake) {
            SleepUntilNearlyDue(timer, slots);
            return;
        }
        const std::uint32_t microseconds =
            std::max(MicrosecondsUntilDue(slots), static_cast<std::uint32_t>(kRestStep * 1.0e6));
        const bool woken = Platform::LoopWake::SleepFor(microseconds);
        // The rest lasted until now: a rate taken over a span that includes it tells nothing.
        const std::uint32_t end = Platform::GetTickCount();
        LoopRest::restedAt.store(end, std::memory_order_relaxed);
        LoopRest::hasRested.store(true, std::memory_order_release);
        if (woken)
            m_lastInput = end;
    }

private:
    std::uint32_t m_seenFrames = LoopRest::grantedFrames.load(std::memory_order_relaxed);
    std::uint32_t m_lastInput = Platform::GetTickCount();
    std::uint32_t m_lastFrame = m_lastInput;
    std::uint32_t m_awakeAfterFrame = kRestAfterMilliseconds;
};

// Holds a loop lock shared for one step, also when the step throws, and releases what it took.
class SharedStepLock {
public:
    SharedStepLock(MyEngine& engine, RWLock::Hold (MyEngine::*lock)(bool), void (MyEngine::*unlock)(RWLock::Hold))
        : m_engine(engine)
        , m_unlock(unlock)
        , m_held((engine.*lock)(false))
    {
    }
    ~SharedStepLock() { (m_engine.*m_unlock)(m_held); }
    SharedStepLock(const SharedStepLock&) = delete;
    SharedStepLock& operator=(const SharedStepLock&) = delete;

private:
    MyEngine& m_engine;
    void (MyEngine::*m_unlock)(RWLock::Hold);
    const RWLock::Hold m_held;
};

// While loop workers run, changes to what the loops read wait for the loops; once the workers
// have ended, what still waits applies here.
class DeferredLoopChanges {
public:
    explicit DeferredLoopChanges(bool deferred)
        : m_deferred(deferred)
    {
        if (m_deferred)
            LoopChanges::SetDeferred(true);
    }
    ~DeferredLoopChanges()
    {
        if (m_deferred)
            LoopChanges::SetDeferred(false);
    }
    DeferredLoopChanges(const DeferredLoopChanges&) = delete;
    DeferredLoopChanges& operator=(const DeferredLoopChanges&) = delete;

private:
    const bool m_deferred;
};

// The frames an input script waits for (FRAMES): an input step, then an update step, then a
// render step, each begun after the one before it ended, so a frame counted after a message was
// taken shows what the message did. Each loop steps on one thread at a time; a step that comes
// out of turn leaves the chain as it is.
class FrameChain {
public:
    enum Stage : int { INPUT_DUE, INPUT, UPDATE_DUE, UPDATE, RENDER_DUE, RENDER, COUNT };

    void Begin(Stage due)
    {
        int expected = due;
        m_stage.compare_exchange_strong(expected, due + 1, std::memory_order_acq_rel);
    }
    void End(Stage running)
    {
        int expected = running;
        const int next = (running + 1) % COUNT;
        if (m_stage.compare_exchange_strong(expected, next, std::memory_order_acq_rel) && next == INPUT_DUE)
            Platform::ProgramStates::Raise(Platform::ProgramStates::kFramesState);
    }

    // Begins at its making, ends at its end, also when the step throws.
    class Step {
    public:
        Step(FrameChain& chain, Stage due)
            : m_chain(chain)
            , m_running(static_cast<Stage>(due + 1))
        {
            m_chain.Begin(due);
        }
        ~Step() { m_chain.End(m_running); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        FrameChain& m_chain;
        const Stage m_running;
    };

private:
    std::atomic<int> m_stage{INPUT_DUE};
};

constinit FrameChain s_frames;

// On the main thread the timer fires its loop slots in the order of their names (input, render,
// update): a render step taken there would show the state from before the update that applies
// the input just taken, a whole step late. The render slot is only noted when it fires and its
// step runs once the timer's other slots have fired, so a frame shows the input of its own wake.
class DeferredRender : public SigSlot::has_slots {
public:
    int onDue(TimerSlot& slot, double overshoot)
    {
        m_slot = &slot;
        m_overshoot = overshoot;
        return 0;
    }
    // The step noted, if any.
    void Run(MyEngine& engine, void (MyEngine::*step)(TimerSlot&, double))
    {
        TimerSlot* slot = std::exchange(m_slot, nullptr);
        if (slot != nullptr)
            (engine.*step)(*slot, m_overshoot);
    }

private:
    TimerSlot* m_slot = nullptr;
    double m_overshoot = 0.0;
};

} // namespace

// A loop on a pool thread of its own, paced by its own timer.
class MyEngine::WThread : public IThread, public SigSlot::has_slots {
public:
    WThread(MyEngine& engine, const wchar_t* slotName, double (MyEngine::*period)() const, LoopStep step)
        : m_engine(engine)
        , m_timer(L"INTERNAL_TIMER", true)
        , m_slotName(slotName)
        , m_period(period)
        , m_step(step)
    {
    }

    void Run() override
    {
        const std::shared_ptr<TimerSlot> slot = m_timer.AddTimerSlot(m_slotName);
        slot->SignalElapsed.connect(this, &WThread::onTimer, SigSlot::kDefaultPriority);
        slot->Start((m_engine.*m_period)());
        const std::vector<std::shared_ptr<TimerSlot>> slots{slot};
        // An error here would end the process from a pool thread: it ends the run instead.
        try {
            while (m_engine.GetEngineState() == 1) {
                m_timer.Update(true);
                SleepUntilNearlyDue(m_timer, slots);
            }
        } catch (const error& failure) {
            Fail(failure.message);
        } catch (const std::exception& failure) {
            Fail(std::wstring(failure.what(), failure.what() + std::char_traits<char>::length(failure.what())));
        }
        slot->SignalElapsed.disconnect(this);
        m_timer.Remove(slot);
    }

    int onTimer(TimerSlot& slot, double overshoot)
    {
        (m_engine.*m_step)(slot, overshoot);
        return 0;
    }

private:
    void Fail(const std::wstring& message)
    {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << L"Engine::MyEngine::WThread::Run " << m_slotName << L" "
                                                           << message;
        m_engine.Stop(-1);
    }

    MyEngine& m_engine;
    Timer m_timer;
    const wchar_t* m_slotName;
    double (MyEngine::*m_period)() const;
    LoopStep m_step;
};

class MyEngine::RenderThread final : public WThread {
public:
    explicit RenderThread(MyEngine& engine)
        : WThread(engine, L"TIMER_RENDER", &MyEngine::GetRenderPeriod, &MyEngine::RenderStep)
    {
    }
};

class MyEngine::UpdateThread final : public WThread {
public:
    explicit UpdateThread(MyEngine& engine)
        : WThread(engine, L"TIMER_UPDATE", &MyEngine::GetUpdatePeriod, &MyEngine::UpdateStep)
    {
    }
};

class MyEngine::InputThread final : public WThread {
public:
    explicit InputThread(MyEngine& engine)
        : WThread(engine, L"TIMER_INPUT", &MyEngine::GetInputPeriod, &MyEngine::InputStep)
    {
    }
};

std::uint32_t MyEngine::LoopSleepMilliseconds(std::uint32_t nextEvent)
{
    const auto milliseconds = static_cast<std::uint32_t>(nextEvent * 0.8);
    return std::min<std::uint32_t>(milliseconds, 100);
}

int MyEngine::Start()
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << L"Engine::MyEngine::Start";
    if (GetEngineState() == -1) {
        LogEnd(GetExitValue());
        return GetExitValue();
    }
    IWindow* window = GetDisplay()->GetWindow();
    window->Show(true);
    m_engineState.store(1, std::memory_order_release);

    const bool workersPossible = RWLock::InitApi() && WorkPool::LoadApi();
    Timer timer(L"INTERNAL_TIMER", true);
    // Delayed sound starts put their one-shot slots on this loop's timer.
    const InternalTimerScope internalTimer(timer);
    WorkPool pool;
    DeferredRender deferredRender;
    LoopRestWatch rest;
    std::vector<std::shared_ptr<TimerSlot>> slots;

    struct Loop {
        int bit;
        const wchar_t* slotName;
        double period;
        int (MyEngine::*mainThreadStep)(TimerSlot&, double);
        std::unique_ptr<IThread>& worker;
        std::unique_ptr<IThread> (*makeWorker)(MyEngine&);
    };
    const Loop loops[] = {
        {EngineThreads::RENDER, L"TIMER_RENDER", GetRenderPeriod(), &MyEngine::onRenderTimer, m_renderWorker,
         [](MyEngine& engine) -> std::unique_ptr<IThread> { return std::make_unique<RenderThread>(engine); }},
        {EngineThreads::UPDATE, L"TIMER_UPDATE", GetUpdatePeriod(), &MyEngine::onUpdateTimer, m_updateWorker,
         [](MyEngine& engine) -> std::unique_ptr<IThread> { return std::make_unique<UpdateThread>(engine); }},
        {EngineThreads::INPUT, L"TIMER_INPUT", GetInputPeriod(), &MyEngine::onInputTimer, m_inputWorker,
         [](MyEngine& engine) -> std::unique_ptr<IThread> { return std::make_unique<InputThread>(engine); }},
    };
    const int loopThreads = GetLoopThreads();
    for (const Loop& loop : loops) {
        if (workersPossible && (loopThreads & loop.bit) != 0) {
            loop.worker = loop.makeWorker(*this);
            pool.Items().push_back(loop.worker.get());
        } else {
            std::shared_ptr<TimerSlot> slot = timer.AddTimerSlot(loop.slotName);
            if (loop.bit == EngineThreads::RENDER)
                slot->SignalElapsed.connect(&deferredRender, &DeferredRender::onDue, SigSlot::kDefaultPriority);
            else
                slot->SignalElapsed.connect(this, loop.mainThreadStep, SigSlot::kDefaultPriority);
            slot->Start(loop.period);
            slots.push_back(std::move(slot));
        }
    }
    const bool withWorkers = !pool.Items().empty();
    m_workersInUse.store(withWorkers, std::memory_order_release);
    // Ends once the pool has waited for the workers, on every way out.
    const DeferredLoopChanges deferred(withWorkers);
    if (withWorkers)
        pool.RunItems();
    Platform::ProgramStates::Raise("MAINLOOP");

    try {
        while (GetEngineState() == 1) {
            std::uint32_t quitCode = static_cast<std::uint32_t>(GetExitValue());
            if (!window->ProcessMessages(quitCode))
                Stop(static_cast<int>(quitCode));
            // A mode change asked for inside a render step on a worker runs here.
            GetDisplay()->RunPendingModeChange();
            timer.Update(true);
            deferredRender.Run(*this, &MyEngine::RenderStep);
            rest.Sleep(timer, slots);
        }
    } catch (...) {
        // Workers would never see the loop end and the pool would wait for them for ever.
        if (withWorkers) {
            Stop(-1);
            pool.WaitForItems();
        }
        throw;
    }

    if (withWorkers)
        pool.WaitForItems();
    LogEnd(GetExitValue());
    for (const auto& slot : slots) {
        slot->SignalElapsed.disconnect(this);
        slot->SignalElapsed.disconnect(&deferredRender);
    }
    return GetExitValue();
}

bool MyEngine::RestedWithin(std::uint32_t milliseconds) const
{
    if (!LoopRest::hasRested.load(std::memory_order_acquire))
        return false;
    const std::uint32_t since = Platform::GetTickCount() - LoopRest::restedAt.load(std::memory_order_relaxed);
    return since <= milliseconds;
}

int MyEngine::onRenderTimer(TimerSlot& slot, double overshoot)
{
    RenderStep(slot, overshoot);
    return 0;
}

int MyEngine::onUpdateTimer(TimerSlot& slot, double overshoot)
{
    UpdateStep(slot, overshoot);
    return 0;
}

int MyEngine::onInputTimer(TimerSlot& slot, double overshoot)
{
    InputStep(slot, overshoot);
    return 0;
}

void MyEngine::RenderStep(TimerSlot& slot, double overshoot)
{
    const FrameChain::Step frame(s_frames, FrameChain::RENDER_DUE);
    SharedStepLock lock(*this, &MyEngine::LockRender, &MyEngine::UnlockRender);
    LoopChanges::Render().ApplyPending();
    RenderCounters::Reset();
    GUIWindowCounters::ResetDrawn();
    const double period = GetRenderPeriod();
    AdvanceLoopTimer(m_renderTimer, period, overshoot);
    RestartSlot(slot, period, overshoot);
    float step = static_cast<float>(m_renderTimer.GetEffectiveStep());
    GetDisplay()->Update(step);
    SignalRender.emit(m_renderTimer);
    if (IsScreenshotPending())
        SaveScreenshot();
}

void MyEngine::UpdateStep(TimerSlot& slot, double overshoot)
{
    const FrameChain::Step frame(s_frames, FrameChain::UPDATE_DUE);
    SharedStepLock lock(*this, &MyEngine::LockUpdate, &MyEngine::UnlockUpdate);
    // The developer keys' pause and speed come in here, so the pause is not changed under the
    // step while it runs the clock unpaused.
    LoopChanges::Update().ApplyPending();
    GUIWindowCounters::ResetUpdated();
    const double period = GetUpdatePeriod();
    const std::int32_t paused = m_updateTimer.GetPaused();
    if ((paused & kDebugPause) == 0) {
        AdvanceLoopTimer(m_updateTimer, period, overshoot);
    } else if (m_debugRun.load(std::memory_order_acquire)) {
        m_updateTimer.SetPaused(0);
        AdvanceLoopTimer(m_updateTimer, period, overshoot);
        m_updateTimer.SetPaused(paused);
    } else if (m_debugSingleStep.exchange(false, std::memory_order_acq_rel)) {
        m_updateTimer.SetPaused(0);
        const double stepLength = GetDebugStepLength();
        if (stepLength > 0.0)
            m_updateTimer.UpdateByStep(stepLength, true);
        else
            AdvanceLoopTimer(m_updateTimer, period, overshoot);
        // Also for a step length of 0: a single step never ends the pause.
        m_updateTimer.SetPaused(paused);
    } else {
        AdvanceLoopTimer(m_updateTimer, period, overshoot);
    }
    RestartSlot(slot, period, overshoot);
    SignalUpdate.emit(m_updateTimer);
}

void MyEngine::InputStep(TimerSlot& slot, double overshoot)
{
    const FrameChain::Step frame(s_frames, FrameChain::INPUT_DUE);
    LoopChanges::Input().ApplyPending();
    const double period = GetInputPeriod();
    AdvanceLoopTimer(m_inputTimer, period, overshoot);
    RestartSlot(slot, period, overshoot);
    const float step = static_cast<float>(m_inputTimer.GetEffectiveStep());
    GetInputManager()->Update(step);
    GetInputControllerManager()->Update(step);
    GetCursor()->SetTimeStep(step);
}

} // namespace Engine
