/*
 * Runs the engine's main loop, and single steps of it, against a scripted window and checks exit
 * codes, step rates, threads, locks and counters. Each test that calls Start does so through
 * InChild, so the one engine instance is started in a child process and the verdict comes back as
 * its exit code. There a test sets periods and threads, connects its slots and installs a window
 * before Start; the slots then count steps, and a slot, a helper thread or the window ends the
 * run. The step tests near the end skip Start and call the timer handlers directly in the test
 * process, so what they set on the engine outlasts them.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ProgramStates.h"
#include "platform/kernel/ThreadPool.h"
#include "support/EngineReset.h"
#include "support/LogLines.h"
#include "support/TestInputs.h"
#include "support/InertWindow.h"

namespace {

using Engine::MyEngine;

// A window whose every message pump takes one millisecond of fake time (when a fake clock
// runs) and that answers the quit message once its pump count is reached.
class PumpWindow final : public TestSupport::InertWindow {
public:
    // A null clock makes the window run in real time. A negative quitAfterPumps means it does not
    // quit by itself, so something else has to call Stop.
    PumpWindow(Platform::FakeClock* clock, int quitAfterPumps, std::int32_t quitCode)
        : InertWindow(L"PumpWindow")
        , m_clock(clock)
        , m_quitAfterPumps(quitAfterPumps)
        , m_quitCode(quitCode)
    {
    }
    void Show(bool visible) override { shown = visible; }
    bool ProcessMessages(std::uint32_t& exitValue) override
    {
        // Under the fake clock this advance and the loop's sleeps are what move time on; without
        // it a loop that does not sleep would stand at the same instant.
        if (m_clock != nullptr)
            m_clock->Advance(std::chrono::milliseconds(1));
        // With a count of 5, pumps one to four return true and the fifth stores the code and
        // returns false. For a negative count the first half of the condition fails, so pumps is
        // not incremented and stays 0.
        if (m_quitAfterPumps >= 0 && ++pumps >= m_quitAfterPumps) {
            exitValue = static_cast<std::uint32_t>(m_quitCode);
            return false;
        }
        // An endless run is ended by other code, often on another thread, so the pumping thread
        // gives up its turn instead of holding the processor.
        if (m_quitAfterPumps < 0)
            std::this_thread::yield();
        return true;
    }

    bool shown = false;
    int pumps = 0;

private:
    // Not owned: the clock has to live for as long as the window is pumped.
    Platform::FakeClock* m_clock;
    int m_quitAfterPumps;
    std::int32_t m_quitCode;
};

// What a render step does when its picture changed: asks for a frame and is granted it.
void DrawAFrame()
{
    MyEngine::Instance().RequestFrame();
    MyEngine::Instance().TakeFrameRequest();
}

// Counts the steps of the render and the update loop and the threads they ran on; the loops
// may run on threads of their own. With `draws` each render step draws a frame, as a program
// whose picture changes does; without, the program stands still.
class StepCounter : public SigSlot::has_slots {
public:
    int onRender(Engine::Timer&)
    {
        // Draws before counting, so a step that shows up in renders has already made its frame.
        if (draws)
            DrawAFrame();
        ++renders;
        renderThread = std::this_thread::get_id();
        return 0;
    }
    int onUpdate(Engine::Timer& timer)
    {
        ++updates;
        updateThread = std::this_thread::get_id();
        // What the update step reported to its slots; the pause test reads 0.0 here when game time
        // is held.
        lastUpdateStep = timer.GetEffectiveStep();
        return 0;
    }
    // Atomic because a loop on a worker writes these while slots on another loop's thread read
    // them to decide when to stop.
    std::atomic<int> renders{0};
    std::atomic<int> updates{0};
    std::atomic<std::thread::id> renderThread;
    std::atomic<std::thread::id> updateThread;
    // The start value cannot be mistaken for a step: a held step reports 0.0, so -1.0 means that
    // no update slot has run.
    std::atomic<double> lastUpdateStep{-1.0};
    // A plain bool is enough: it is set before Start or from a render slot, which is the thread
    // that reads it.
    bool draws = false;
};

// Start runs once per engine, so every test that starts it runs in a child process.
template <class Checks>
void InChild(Checks checks)
{
    // Failed checks in the child are not recorded in the parent, so they are turned into exit code
    // 1, which fails the expectation for 0. _Exit leaves without running static destructors or
    // exit handlers. Whatever the child does to the engine is lost with it, so the next case
    // starts from the parent's unstarted engine.
    EXPECT_EXIT(
        {
            checks();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Shares the window between the display and the caller, so the test can still read shown and pumps
// after the run. It has to be called before Start, and quitCode matters only if the pump count is
// reached.
std::shared_ptr<PumpWindow> InstallWindow(MyEngine& engine, Platform::FakeClock* clock, int quitAfterPumps,
                                          std::int32_t quitCode = 0)
{
    auto window = std::make_shared<PumpWindow>(clock, quitAfterPumps, quitCode);
    engine.GetDisplay()->InstallWindow(window);
    return window;
}

// The expected values round down: 124 gives 99.2 and so 99, and 1 gives 0.8 and so 0, which means
// no sleep. 125 is the first wait that reaches the cap of 100, and the largest 32-bit value has to
// end at the cap too.
TEST(MainLoop, SleepsFourFifthsOfTheWaitAtMostATenthOfASecond)
{
    struct {
        std::uint32_t nextEvent;
        std::uint32_t sleep;
    } cases[] = {{50, 40}, {200, 100}, {124, 99}, {125, 100}, {2, 1}, {1, 0}, {0, 0}, {0xFFFFFFFF, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nextEvent);
        EXPECT_EQ(MyEngine::LoopSleepMilliseconds(c.nextEvent), c.sleep);
    }
}

// The run the rate tests share, on the main thread under a fake clock: the render, update and
// input loops at 100, 50 and 200 steps a second, their steps counted, and a window whose every
// pump takes a millisecond; the test's own slot ends the run long before the window would.
struct RatedLoops {
    RatedLoops()
    {
        engine.SetRenderPeriod(1.0 / 100);
        engine.SetUpdatePeriod(1.0 / 50);
        engine.SetInputPeriod(1.0 / 200);
        engine.SignalRender.connect(&counter, &StepCounter::onRender);
        engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
        window = InstallWindow(engine, &clock, 1000000, 3);
        start = engine.GetRenderTimer().GetEffectiveTotal();
    }

    // Declared first, so it exists before the constructor body touches the engine and is destroyed
    // last, after the window member that points to it.
    Platform::FakeClock clock;
    MyEngine& engine = MyEngine::Instance();
    StepCounter counter;
    std::shared_ptr<PumpWindow> window;
    // The render timer keeps the time of earlier runs in this process: the run's phases count
    // from here.
    double start = 0.0;
};

TEST(MainLoop, KeepsEachLoopAtItsRate)
{
    InChild([] {
        RatedLoops loops;
        MyEngine& engine = loops.engine;
        StepCounter& counter = loops.counter;
        // Drawing at each step keeps the loops from coming to rest; a still picture would lower
        // the rate that is measured here.
        counter.draws = true;
        // One second of pumps at one millisecond each, plus the sleeps in between.
        struct Ender : SigSlot::has_slots {
            double end = 0.0;
            int onRender(Engine::Timer& timer)
            {
                // The timer moves in steps and may pass the end without hitting it exactly, hence
                // the comparison with >=.
                if (timer.GetEffectiveTotal() >= end)
                    MyEngine::Instance().Stop(3);
                return 0;
            }
        } ender;
        ender.end = loops.start + 1.0;
        engine.SignalRender.connect(&ender, &decltype(ender)::onRender);

        Engine::LogCapture log;
        EXPECT_EQ(engine.Start(), 3);
        EXPECT_TRUE(loops.window->shown);
        EXPECT_FALSE(engine.AreWorkersInUse());
        // One second at 100 renders and 50 updates a second, with one step of slack either way for
        // where the run begins and ends.
        EXPECT_GE(counter.renders, 99);
        EXPECT_LE(counter.renders, 101);
        EXPECT_GE(counter.updates, 49);
        EXPECT_LE(counter.updates, 51);
        // Sleeping keeps the pump count well below one per millisecond of run time.
        EXPECT_LT(loops.window->pumps, 700);
        const auto messages = TestSupport::LogMessages(log);
        EXPECT_NE(std::find(messages.begin(), messages.end(), L"Engine::MyEngine::Start MainLoop ended with:3"),
                  messages.end());
    });
}

// Nothing drawn for a tenth of a second: the loops step once every tenth of a second, each step
// taking the time that passed; a frame drawn brings back the full rate.
TEST(MainLoop, AtRestStepsEveryTenthOfASecondUntilAFrameIsDrawn)
{
    InChild([] {
        RatedLoops loops;
        MyEngine& engine = loops.engine;
        StepCounter& counter = loops.counter;
        // One second standing still, then one second drawing.
        struct Phases : SigSlot::has_slots {
            StepCounter* counter = nullptr;
            double drawFrom = 0.0;
            double end = 0.0;
            int stillRenders = 0;
            double stillUpdateStep = 0.0;
            int onRender(Engine::Timer& timer)
            {
                // The draws flag doubles as the mark that the first phase is over, so this block
                // runs once.
                if (!counter->draws && timer.GetEffectiveTotal() >= drawFrom) {
                    // Asked before drawing begins, while the loops should still be at rest.
                    restedWhenStill = MyEngine::Instance().RestedWithin(100);
                    stillRenders = counter->renders;
                    stillUpdateStep = counter->lastUpdateStep;
                    // Starting again from 0 makes the count after Start cover the drawing second
                    // alone.
                    counter->renders = 0;
                    counter->draws = true;
                }
                if (timer.GetEffectiveTotal() >= end) {
                    // The drawing phase has lasted about one second, so the last rest lies outside
                    // the past 500 ms but inside the past 2000 ms.
                    restedInTheLastHalfSecond = MyEngine::Instance().RestedWithin(500);
                    restedInTheLastTwoSeconds = MyEngine::Instance().RestedWithin(2000);
                    MyEngine::Instance().Stop(3);
                }
                return 0;
            }
            // These three start with the opposite of what the test expects, so a phase that did
            // not run fails the checks instead of passing them unnoticed.
            bool restedWhenStill = false;
            bool restedInTheLastHalfSecond = true;
            bool restedInTheLastTwoSeconds = false;
        } phases;
        phases.counter = &counter;
        phases.drawFrom = loops.start + 1.0;
        phases.end = phases.drawFrom + 1.0;
        engine.SignalRender.connect(&phases, &Phases::onRender);

        EXPECT_EQ(engine.Start(), 3);
        // 10 steps before the rest begins, then one every 100 ms.
        EXPECT_GE(phases.stillRenders, 15);
        // Ten steps in the first 100 ms and nine in the remaining 900 ms make about 19; the full
        // rate would make 100.
        EXPECT_LE(phases.stillRenders, 22);
        // The last update before the drawing began took about the whole 100 ms, less 2 ms of
        // slack; at the full rate it would be 0.02.
        EXPECT_GT(phases.stillUpdateStep, 0.1 - 0.002);
        EXPECT_TRUE(phases.restedWhenStill);
        EXPECT_FALSE(phases.restedInTheLastHalfSecond);
        EXPECT_TRUE(phases.restedInTheLastTwoSeconds);
        // The first frame ends the rest: the drawing second runs at the render loop's rate.
        EXPECT_GE(counter.renders, 90);
        EXPECT_LE(counter.renders, 101);
    });
}

// A single frame after a still second (a clock's tick) brings the full rate back for a few steps
// only; the loop is soon at rest again.
TEST(MainLoop, ALoneFrameOnAStillScreenEndsTheRestOnlyBriefly)
{
    InChild([] {
        RatedLoops loops;
        MyEngine& engine = loops.engine;
        StepCounter& counter = loops.counter;
        struct Phases : SigSlot::has_slots {
            StepCounter* counter = nullptr;
            double tickAt = 0.0;
            double end = 0.0;
            bool ticked = false;
            int onRender(Engine::Timer& timer)
            {
                if (!ticked && timer.GetEffectiveTotal() >= tickAt) {
                    // Keeps it to a single frame; the counter's own draws flag stays false, so no
                    // other step draws.
                    ticked = true;
                    DrawAFrame();
                    // Counts from the tick on, leaving out the steps of the still second before
                    // it.
                    counter->renders = 0;
                }
                if (timer.GetEffectiveTotal() >= end)
                    MyEngine::Instance().Stop(3);
                return 0;
            }
        } phases;
        phases.counter = &counter;
        phases.tickAt = loops.start + 1.0;
        phases.end = phases.tickAt + 0.5;
        engine.SignalRender.connect(&phases, &Phases::onRender);

        EXPECT_EQ(engine.Start(), 3);
        // About 3 steps at the full rate after the tick, then one every 100 ms; a tenth of a
        // second at the full rate, as after a frame among others, would make 14.
        EXPECT_GE(counter.renders, 5);
        // Half a second holds about five rest steps, so some eight in all; the bound of 10 stays
        // clear of the 14 that a longer return to the full rate would give.
        EXPECT_LE(counter.renders, 10);
    });
}

TEST(MainLoop, TheQuitMessageEndsTheLoopWithItsCode)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        // The fifth pump reports the quit message with code 7, and no slot calls Stop, so the code
        // can only come from the window.
        InstallWindow(engine, nullptr, 5, 7);
        EXPECT_EQ(engine.Start(), 7);
        EXPECT_EQ(engine.GetEngineState(), -1);
    });
}

TEST(MainLoop, StopBeforeStartReturnsAtOnceWithoutShowingTheWindow)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        // Quitting at the first pump is a safety net: if Start did enter the loop, it would end
        // with code 0 and fail the checks instead of hanging.
        auto window = InstallWindow(engine, nullptr, 1);
        engine.Stop(4);
        Engine::LogCapture log;
        EXPECT_EQ(engine.Start(), 4);
        EXPECT_FALSE(window->shown);
        EXPECT_EQ(window->pumps, 0);
        const auto messages = TestSupport::LogMessages(log);
        // Compares the whole log, not just one line, so any further message between these two
        // would fail the test.
        EXPECT_EQ(messages, (std::vector<std::wstring>{L"Engine::MyEngine::Start",
                                                       L"Engine::MyEngine::Start MainLoop ended with:4"}));
    });
}

// Each case asks for at least one worker, so whether workers are in use depends on the thread pool
// alone. Without a pool the loops have to fall back to the main thread although all of them were
// asked to leave it.
TEST(MainLoop, LoopsRunOnWorkersOnlyWhereAsked)
{
    struct {
        const char* name;
        bool poolAvailable;
        int threads;
        bool renderOnMain;
        bool updateOnMain;
    } cases[] = {
        {"update on a worker", true, Engine::EngineThreads::UPDATE, true, false},
        {"all on workers", true, 7, false, false},
        {"no thread pool", false, 7, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InChild([&] {
            // Set before the child first asks for the engine, so nothing in the run sees the other
            // setting.
            Platform::SetThreadPoolAvailable(c.poolAvailable);
            MyEngine& engine = MyEngine::Instance();
            engine.SetRenderPeriod(0.001);
            engine.SetUpdatePeriod(0.001);
            engine.SetInputPeriod(0.001);
            engine.SetLoopThreads(c.threads);
            StepCounter counter;
            engine.SignalRender.connect(&counter, &StepCounter::onRender);
            engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
            // Connected to both signals, so its slot may run on two threads at once; it reads only
            // atomics. Waiting for three steps of each loop makes sure that both thread ids have
            // been recorded.
            struct Ender : SigSlot::has_slots {
                StepCounter* counter;
                int onTimer(Engine::Timer&)
                {
                    if (counter->renders >= 3 && counter->updates >= 3)
                        MyEngine::Instance().Stop(0);
                    return 0;
                }
            } ender;
            ender.counter = &counter;
            engine.SignalRender.connect(&ender, &decltype(ender)::onTimer);
            engine.SignalUpdate.connect(&ender, &decltype(ender)::onTimer);
            InstallWindow(engine, nullptr, -1);

            EXPECT_EQ(engine.Start(), 0);
            EXPECT_EQ(engine.AreWorkersInUse(), c.poolAvailable);
            // Start runs on the thread that calls it, so the id of this thread is that of the main
            // loop.
            const std::thread::id main = std::this_thread::get_id();
            EXPECT_EQ(counter.renderThread.load() == main, c.renderOnMain);
            EXPECT_EQ(counter.updateThread.load() == main, c.updateOnMain);
        });
    }
}

// Input scripts wait for these (WAIT MAINLOOP, WAIT FRAMES): the loop's start is reported once,
// and a frame only after an input, an update and a render step in turn, so never more frames
// than render or update steps, on the main thread and on workers alike.
TEST(MainLoop, ReportsItsStartAndWholeFramesToTheProgramStates)
{
    // 0 keeps all loops on the main thread, while 7 is the value the case above uses for all on
    // workers.
    for (const int threads : {0, 7}) {
        SCOPED_TRACE(threads);
        InChild([threads] {
            // Clears the counts before the engine is used, so the 0 before Start and the 1 after
            // it belong to this run.
            Platform::ProgramStates::Reset();
            MyEngine& engine = MyEngine::Instance();
            engine.SetRenderPeriod(0.001);
            engine.SetUpdatePeriod(0.001);
            engine.SetInputPeriod(0.001);
            engine.SetLoopThreads(threads);
            StepCounter counter;
            engine.SignalRender.connect(&counter, &StepCounter::onRender);
            engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
            struct Ender : SigSlot::has_slots {
                int onRender(Engine::Timer&)
                {
                    if (Platform::ProgramStates::Count(Platform::ProgramStates::kFramesState) >= 5)
                        MyEngine::Instance().Stop(0);
                    return 0;
                }
            } ender;
            engine.SignalRender.connect(&ender, &decltype(ender)::onRender);
            InstallWindow(engine, nullptr, -1);
            EXPECT_EQ(Platform::ProgramStates::Count("MAINLOOP"), 0u);

            EXPECT_EQ(engine.Start(), 0);
            EXPECT_EQ(Platform::ProgramStates::Count("MAINLOOP"), 1u);
            const std::uint64_t frames = Platform::ProgramStates::Count(Platform::ProgramStates::kFramesState);
            // At least and not exactly five: with workers, further frames can be completed between
            // the slot's check and the end of the loops.
            EXPECT_GE(frames, 5u);
            EXPECT_LE(frames, static_cast<std::uint64_t>(counter.renders.load()));
            EXPECT_LE(frames, static_cast<std::uint64_t>(counter.updates.load()));
        });
    }
}

// An exception cannot cross from one thread to another by itself, so the worker's error is
// expected in the log, with the slot's name, and as -1 from Start. Compare the next test, where
// the same throw happens on Start's own thread.
TEST(MainLoop, AnErrorOnAWorkerStopsTheRunWithMinusOne)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        engine.SetUpdatePeriod(0.001);
        engine.SetLoopThreads(Engine::EngineThreads::UPDATE);
        struct Thrower : SigSlot::has_slots {
            int onUpdate(Engine::Timer&) { throw Engine::error(L"update failed"); }
        } thrower;
        engine.SignalUpdate.connect(&thrower, &decltype(thrower)::onUpdate);
        InstallWindow(engine, nullptr, -1);
        Engine::LogCapture log;
        EXPECT_EQ(engine.Start(), -1);
        const auto messages = TestSupport::LogMessages(log);
        EXPECT_NE(std::find(messages.begin(), messages.end(),
                            L"Engine::MyEngine::WThread::Run TIMER_UPDATE update failed"),
                  messages.end());
    });
}

TEST(MainLoop, AnErrorOnTheMainThreadLeavesStartAndEndsTheWorkers)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        engine.SetRenderPeriod(0.001);
        engine.SetUpdatePeriod(0.001);
        // Puts the render loop on a worker, so there is one to end while the throwing update loop
        // stays on the main thread.
        engine.SetLoopThreads(Engine::EngineThreads::RENDER);
        struct Thrower : SigSlot::has_slots {
            int onUpdate(Engine::Timer&) { throw Engine::error(L"update failed"); }
        } thrower;
        engine.SignalUpdate.connect(&thrower, &decltype(thrower)::onUpdate);
        InstallWindow(engine, nullptr, -1);
        std::wstring message;
        try {
            engine.Start();
        } catch (const Engine::error& failure) {
            message = failure.message;
        }
        // The message stays empty if Start returns normally, so this also checks that the
        // exception did leave Start.
        EXPECT_EQ(message, L"update failed");
        EXPECT_EQ(engine.GetEngineState(), -1);
    });
}

// Reads on the loops' own threads what their last step took.
class LoopObserver : public SigSlot::has_slots {
public:
    // Cuts the connections while the atomics still exist; the base class destructor would do so
    // only after they are gone.
    ~LoopObserver() override { disconnect_all(); }
    int onRender(Engine::Timer& timer)
    {
        renderStep = timer.GetDelta(true);
        ++renders;
        return 0;
    }
    int onUpdate(Engine::Timer& timer)
    {
        const double unscaled = timer.GetDelta(true);
        updateStep = unscaled;
        // A step of length zero would divide by zero, so it leaves the last factor standing.
        if (unscaled > 0.0)
            updateFactor = timer.GetScaledStep() / unscaled;
        updatePaused = timer.GetPaused();
        ++updates;
        return 0;
    }
    std::atomic<double> renderStep{0.0};
    std::atomic<double> updateStep{0.0};
    std::atomic<double> updateFactor{0.0};
    std::atomic<std::int32_t> updatePaused{0};
    std::atomic<int> renders{0};
    std::atomic<int> updates{0};
};

// Sends the line through the same signal for which the caller has registered the engine, and
// returns the reply. Whether a handler was found is not passed on.
std::wstring RunConsoleLine(const std::wstring& text)
{
    MyEngine& engine = MyEngine::Instance();
    Engine::TypedConsoleCommand line(text);
    bool found = false;
    engine.GetConsoleCommandManager().SignalExecute.emit(line, found);
    return line.GetReply();
}

// Holds the keys, sends key-down for the last one, releases them all.
void PressKeys(TestSupport::TestKeyState& state, std::initializer_list<Engine::VirtualKeyCode::Enumeration> keys)
{
    // The list must not be empty, since its last element is read below. For shift and F3 both keys
    // are held, but only F3 is sent as the key that went down, so shift acts purely as a modifier.
    for (const auto key : keys)
        state.Press(key);
    Engine::ProcessedList processed;
    MyEngine::Instance().onKeyDown(state, *std::prev(keys.end()), processed);
    state.ReleaseAll();
}

// Polls once a millisecond and gives up after 20 seconds, so a condition that is not met fails a
// test instead of hanging it. The condition usually reads what other threads write, so that has to
// be atomic.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Two threads change speed, pause, periods and lock kind while all three loops run on workers, and
// then bring everything to known values. The checks are on what the loops themselves measured, not
// only on the stored settings.
TEST(MainLoop, LoopSettingsChangeSafelyWhileTheLoopsRunOnWorkers)
{
    InChild([] {
        using Key = Engine::VirtualKeyCode;
        MyEngine& engine = MyEngine::Instance();
        engine.Register(engine.GetConsoleCommandManager());
        engine.SetDebugMode(true);
        engine.SetRenderPeriod(0.002);
        engine.SetUpdatePeriod(0.002);
        engine.SetInputPeriod(0.002);
        engine.SetLoopThreads(Engine::EngineThreads::RENDER | Engine::EngineThreads::UPDATE |
                              Engine::EngineThreads::INPUT);
        LoopObserver observer;
        engine.SignalRender.connect(&observer, &LoopObserver::onRender);
        engine.SignalUpdate.connect(&observer, &LoopObserver::onUpdate);
        InstallWindow(engine, nullptr, -1);

        std::atomic<bool> keysDone{false};
        bool settled = false;
        std::thread keys([&] {
            // Waits for the first update, so that the changes meet a running loop and not one
            // still starting.
            WaitFor([&] { return observer.updates > 0; });
            TestSupport::TestKeyState state;
            for (int i = 0; i < 300; ++i) {
                PressKeys(state, {Key::VKC_SHIFT, Key::VKC_F3});
                PressKeys(state, {Key::VKC_F2});
                PressKeys(state, {Key::VKC_SHIFT, Key::VKC_F4});
                PressKeys(state, {Key::VKC_F2});
            }
            // The checks expect a factor of 1.1 times 1.1 and no pause, so these last presses have
            // to lead there whatever the 300 rounds left. F2 without shift is pressed twice a
            // round, an even number in all.
            PressKeys(state, {Key::VKC_SHIFT, Key::VKC_F2});
            PressKeys(state, {Key::VKC_SHIFT, Key::VKC_F3});
            PressKeys(state, {Key::VKC_SHIFT, Key::VKC_F3});
            keysDone = true;
        });
        std::thread console([&] {
            WaitFor([&] { return observer.updates > 0 && observer.renders > 0; });
            for (int i = 0; i < 300; ++i) {
                // Alternates between two sets of values, so each round really changes the periods
                // under the loops.
                RunConsoleLine(i % 2 == 0 ? L"E_SetMaxFPS 400 300 500" : L"E_SetMaxFPS 600 700 450");
                RunConsoleLine(L"E_SetMaxFPSUpdate 350");
                // A writer's hold, released as taken although the system's locks go away meanwhile.
                const Engine::RWLock::Hold held = engine.LockUpdate(true);
                // Two rounds out of three switch the system's locks off between taking and
                // releasing, so the release cannot rely on the current choice, only on what the
                // hold took.
                Platform::SetSlimReaderWriterLockAvailable(i % 3 == 0);
                Engine::RWLock::InitApi();
                engine.UnlockUpdate(held);
                // Puts the system's locks back, so the next round's hold is taken with them
                // available.
                Platform::SetSlimReaderWriterLockAvailable(true);
                Engine::RWLock::InitApi();
            }
            RunConsoleLine(L"E_SetMaxFPS 100 50");
            // The final values can be judged only after the other thread has stopped pressing
            // keys.
            WaitFor([&] { return keysDone.load(); });
            // The loops take the last values at their next steps; an on-time step takes exactly
            // one period.
            const double factor = static_cast<double>(1.1f) * static_cast<double>(1.1f);
            settled = WaitFor([&] {
                return observer.renderStep == 0.01 && observer.updateStep == 0.02 &&
                       std::abs(observer.updateFactor - factor) < 1e-12 && observer.updatePaused == 0;
            });
            // Called even when the wait timed out, so that Start returns and the values printed
            // below show what was still wrong.
            engine.Stop(0);
        });

        EXPECT_EQ(engine.Start(), 0);
        // Both threads use locals of this block, and settled is a plain bool, so it may be read
        // only after the joins.
        keys.join();
        console.join();
        EXPECT_TRUE(engine.AreWorkersInUse());
        EXPECT_TRUE(settled) << "render " << observer.renderStep << " update " << observer.updateStep << " factor "
                             << observer.updateFactor << " paused " << observer.updatePaused;
        EXPECT_EQ(engine.GetRenderPeriod(), 0.01);
        EXPECT_EQ(engine.GetUpdatePeriod(), 0.02);
        EXPECT_EQ(engine.GetInputPeriod(), 0.02);
    });
}

TEST(MainLoop, AThreadHoldingTheRenderLockExclusivelyTakesNothingMoreAndTheRenderStepWaitsForIt)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        engine.SetRenderPeriod(0.002);
        engine.SetUpdatePeriod(0.002);
        engine.SetInputPeriod(0.002);
        engine.SetLoopThreads(Engine::EngineThreads::RENDER | Engine::EngineThreads::UPDATE |
                              Engine::EngineThreads::INPUT);
        LoopObserver observer;
        engine.SignalRender.connect(&observer, &LoopObserver::onRender);
        InstallWindow(engine, nullptr, -1);

        using Hold = Engine::RWLock::Hold;
        std::vector<Hold> holds;
        // Starts at -1, so the expected 0 can only come from the measurement.
        int rendersWhileHeld = -1;
        bool rendersAfter = false;
        std::thread worker([&] {
            WaitFor([&] { return observer.renders > 0; });
            holds.push_back(engine.LockRender(true));
            // Nested requests of the holder, as a drawing inside a caller's hold makes them.
            holds.push_back(engine.LockRender(true));
            holds.push_back(engine.LockRender(false));
            // Read after the lock is held. At a period of 2 ms the 50 ms below would hold about 25
            // render steps, so an unchanged count means that the loop is waiting.
            const int before = observer.renders;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rendersWhileHeld = observer.renders - before;
            // Releases in reverse order, so the hold that really took the lock goes last and the
            // nested ones hand back None, having taken nothing.
            for (auto held = holds.rbegin(); held != holds.rend(); ++held)
                engine.UnlockRender(*held);
            const int released = observer.renders;
            rendersAfter = WaitFor([&] { return observer.renders > released; });
            // Released: the next hold takes the lock again.
            const Hold again = engine.LockRender(true);
            EXPECT_EQ(again, Hold::Exclusive);
            engine.UnlockRender(again);
            engine.Stop(0);
        });
        EXPECT_EQ(engine.Start(), 0);
        worker.join();
        // The first request took the lock; the two nested ones, exclusive and shared alike, were
        // granted without taking it again.
        EXPECT_EQ(holds, (std::vector<Hold>{Hold::Exclusive, Hold::None, Hold::None}));
        EXPECT_EQ(rendersWhileHeld, 0);
        EXPECT_TRUE(rendersAfter);
    });
}

// One update step on the main thread, with its slot firing `overshoot` seconds late after
// `elapsed` seconds of real time.
struct UpdateStepResult {
    double step;
    double restartInterval;
    std::int32_t pausedAfter;
    int signals;
};

// Drives one update step by hand, without Start or a window. The slot is a fresh one, so its
// interval afterwards is the wait that the handler chose for the next step. The local counter
// drops its connection when it goes out of scope, so repeated calls do not pile up slots.
UpdateStepResult RunUpdateStep(Platform::FakeClock& clock, double elapsed, double overshoot)
{
    MyEngine& engine = MyEngine::Instance();
    StepCounter counter;
    engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
    Engine::Timer& timer = engine.GetUpdateTimer();
    // Brings the timer to the present, so the step that follows measures just the elapsed time and
    // nothing from earlier calls.
    timer.Update(false);
    clock.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(elapsed)));
    Engine::TimerSlot slot(L"TIMER_UPDATE");
    engine.onUpdateTimer(slot, overshoot);
    return {counter.lastUpdateStep, slot.GetInterval(), timer.GetPaused(), counter.updates};
}

// 0.016 s pass in each case and the period is 0.01. A slot 0.002 late still takes one period and
// waits the remaining 0.008. One 0.006 late takes the real 0.016; its remainder would be 0.004,
// but the next wait is half a period, 0.005.
TEST(MainLoop, ALateStepTakesTheRealTimeAndComesBackAfterHalfAPeriod)
{
    Platform::FakeClock clock;
    MyEngine& engine = MyEngine::Instance();
    engine.SetUpdatePeriod(0.01);
    struct {
        double overshoot;
        double step;
        double interval;
    } cases[] = {{0.006, 0.016, 0.005}, {0.002, 0.01, 0.008}, {0.0, 0.01, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overshoot);
        const UpdateStepResult result = RunUpdateStep(clock, 0.016, c.overshoot);
        EXPECT_NEAR(result.step, c.step, 1e-9);
        EXPECT_NEAR(result.restartInterval, c.interval, 1e-9);
    }
}

// A held step still signals its slots once, with a step of 0.0, and the pause flag is the same
// before and after each case, even when a single step is let through. A requested length of zero
// or less falls back to the period of 0.01.
TEST(MainLoop, TheDebugPauseHoldsGameTimeButStepsOnRequest)
{
    Platform::FakeClock clock;
    MyEngine& engine = MyEngine::Instance();
    engine.SetUpdatePeriod(0.01);
    constexpr std::int32_t kPause = MyEngine::kDebugPause;
    struct {
        const char* name;
        std::int32_t paused;
        bool run;
        bool stepRequest;
        double stepLength;
        double expectedStep;
    } cases[] = {
        {"not paused", 0, false, false, 0.0, 0.01},
        {"paused", kPause, false, false, 0.0, 0.0},
        {"paused, debug run", kPause, true, false, 0.0, 0.01},
        {"paused, single step", kPause, false, true, static_cast<double>(1.0f / 30.0f), 0.033333335},
        {"paused, single step of length 0", kPause, false, true, 0.0, 0.01},
        {"paused, single step of negative length", kPause, false, true, -1.0, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine, so each sets pause, run and step length anew instead of
        // relying on the case before.
        engine.GetUpdateTimer().SetPaused(c.paused);
        engine.SetDebugRun(c.run);
        engine.SetDebugStepLength(c.stepLength);
        if (c.stepRequest)
            engine.RequestDebugStep();
        const UpdateStepResult result = RunUpdateStep(clock, 0.01, 0.0);
        EXPECT_NEAR(result.step, c.expectedStep, 1e-7);
        EXPECT_EQ(result.pausedAfter, c.paused);
        EXPECT_EQ(result.signals, 1);
    }
    // This test runs in the test process itself, so a pause left on would hold game time for later
    // tests on the same engine.
    engine.GetUpdateTimer().SetPaused(0);
    engine.SetDebugRun(false);
}

TEST(MainLoop, EachStepStartsItsFrameCountersAtZero)
{
    MyEngine& engine = MyEngine::Instance();
    // Distinct nonzero values, so a counter that is left alone or mixed up with another shows in
    // the checks.
    Engine::RenderCounters::drawCalls = 4;
    Engine::RenderCounters::sprites = 5;
    Engine::RenderCounters::quads = 6;
    Engine::GUIWindowCounters::drawnWindows = 7;
    Engine::GUIWindowCounters::updatedWindows = 8;

    Engine::TimerSlot renderSlot(L"TIMER_RENDER");
    engine.onRenderTimer(renderSlot, 0.0);
    EXPECT_EQ(Engine::RenderCounters::drawCalls, 0);
    EXPECT_EQ(Engine::RenderCounters::sprites, 0);
    EXPECT_EQ(Engine::RenderCounters::quads, 0);
    EXPECT_EQ(Engine::GUIWindowCounters::drawnWindows, 0);
    // Render and update steps each clear their own counters: the 8 has to outlast the render step
    // and fall to 0 only with the update step below.
    EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows, 8);

    Engine::TimerSlot updateSlot(L"TIMER_UPDATE");
    engine.onUpdateTimer(updateSlot, 0.0);
    EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows, 0);
}

} // namespace
