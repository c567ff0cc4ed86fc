#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ThreadPool.h"
#include "support/LogLines.h"

namespace {

using Engine::MyEngine;

// A window whose every message pump takes one millisecond of fake time (when a fake clock
// runs) and that answers the quit message once its pump count is reached.
class PumpWindow final : public Engine::IWindow {
public:
    PumpWindow(Platform::FakeClock* clock, int quitAfterPumps, std::int32_t quitCode)
        : IWindow(L"PumpWindow", nullptr)
        , m_clock(clock)
        , m_quitAfterPumps(quitAfterPumps)
        , m_quitCode(quitCode)
    {
    }
    bool Init() override { return true; }
    bool ApplySettings() override { return true; }
    void Show(bool visible) override { shown = visible; }
    void SetTitle(const std::wstring&) override {}
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size; }
    Handle GetHandle() override { return nullptr; }
    bool ProcessMessages(std::uint32_t& exitValue) override
    {
        if (m_clock != nullptr)
            m_clock->Advance(std::chrono::milliseconds(1));
        if (m_quitAfterPumps >= 0 && ++pumps >= m_quitAfterPumps) {
            exitValue = static_cast<std::uint32_t>(m_quitCode);
            return false;
        }
        if (m_quitAfterPumps < 0)
            std::this_thread::yield();
        return true;
    }

    bool shown = false;
    int pumps = 0;

private:
    Platform::FakeClock* m_clock;
    int m_quitAfterPumps;
    std::int32_t m_quitCode;
};

// Counts the steps of the render and the update loop and the threads they ran on.
class StepCounter : public SigSlot::has_slots {
public:
    int onRender(Engine::Timer&)
    {
        ++renders;
        renderThread = std::this_thread::get_id();
        return 0;
    }
    int onUpdate(Engine::Timer& timer)
    {
        ++updates;
        updateThread = std::this_thread::get_id();
        lastUpdateStep = timer.GetEffectiveStep();
        return 0;
    }
    int renders = 0;
    int updates = 0;
    std::thread::id renderThread;
    std::thread::id updateThread;
    double lastUpdateStep = -1.0;
};

// Start runs once per engine, so every test that starts it runs in a child process.
template <class Checks>
void InChild(Checks checks)
{
    EXPECT_EXIT(
        {
            checks();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

std::shared_ptr<PumpWindow> InstallWindow(MyEngine& engine, Platform::FakeClock* clock, int quitAfterPumps,
                                          std::int32_t quitCode = 0)
{
    auto window = std::make_shared<PumpWindow>(clock, quitAfterPumps, quitCode);
    engine.GetDisplay()->InstallWindow(window);
    return window;
}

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

TEST(MainLoop, KeepsEachLoopAtItsRate)
{
    InChild([] {
        Platform::FakeClock clock;
        MyEngine& engine = MyEngine::Instance();
        engine.SetRenderPeriod(1.0 / 100);
        engine.SetUpdatePeriod(1.0 / 50);
        engine.SetInputPeriod(1.0 / 200);
        StepCounter counter;
        engine.SignalRender.connect(&counter, &StepCounter::onRender);
        engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
        // One second of pumps at one millisecond each, plus the sleeps in between.
        auto window = InstallWindow(engine, &clock, 1000000, 3);
        struct Ender : SigSlot::has_slots {
            int onRender(Engine::Timer& timer)
            {
                if (timer.GetEffectiveTotal() >= 1.0)
                    MyEngine::Instance().Stop(3);
                return 0;
            }
        } ender;
        engine.SignalRender.connect(&ender, &decltype(ender)::onRender);

        Engine::LogCapture log;
        EXPECT_EQ(engine.Start(), 3);
        EXPECT_TRUE(window->shown);
        EXPECT_FALSE(engine.AreWorkersInUse());
        EXPECT_GE(counter.renders, 99);
        EXPECT_LE(counter.renders, 101);
        EXPECT_GE(counter.updates, 49);
        EXPECT_LE(counter.updates, 51);
        // Sleeping keeps the pump count well below one per millisecond of run time.
        EXPECT_LT(window->pumps, 700);
        const auto messages = TestSupport::LogMessages(log);
        EXPECT_NE(std::find(messages.begin(), messages.end(), L"Engine::MyEngine::Start MainLoop ended with:3"),
                  messages.end());
    });
}

TEST(MainLoop, TheQuitMessageEndsTheLoopWithItsCode)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        InstallWindow(engine, nullptr, 5, 7);
        EXPECT_EQ(engine.Start(), 7);
        EXPECT_EQ(engine.GetEngineState(), -1);
    });
}

TEST(MainLoop, StopBeforeStartReturnsAtOnceWithoutShowingTheWindow)
{
    InChild([] {
        MyEngine& engine = MyEngine::Instance();
        auto window = InstallWindow(engine, nullptr, 1);
        engine.Stop(4);
        Engine::LogCapture log;
        EXPECT_EQ(engine.Start(), 4);
        EXPECT_FALSE(window->shown);
        EXPECT_EQ(window->pumps, 0);
        const auto messages = TestSupport::LogMessages(log);
        EXPECT_EQ(messages, (std::vector<std::wstring>{L"Engine::MyEngine::Start",
                                                       L"Engine::MyEngine::Start MainLoop ended with:4"}));
    });
}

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
            Platform::SetThreadPoolAvailable(c.poolAvailable);
            MyEngine& engine = MyEngine::Instance();
            engine.SetRenderPeriod(0.001);
            engine.SetUpdatePeriod(0.001);
            engine.SetInputPeriod(0.001);
            engine.SetLoopThreads(c.threads);
            StepCounter counter;
            engine.SignalRender.connect(&counter, &StepCounter::onRender);
            engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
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
            const std::thread::id main = std::this_thread::get_id();
            EXPECT_EQ(counter.renderThread == main, c.renderOnMain);
            EXPECT_EQ(counter.updateThread == main, c.updateOnMain);
        });
    }
}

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
        EXPECT_EQ(message, L"update failed");
        EXPECT_EQ(engine.GetEngineState(), -1);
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

UpdateStepResult RunUpdateStep(Platform::FakeClock& clock, double elapsed, double overshoot)
{
    MyEngine& engine = MyEngine::Instance();
    StepCounter counter;
    engine.SignalUpdate.connect(&counter, &StepCounter::onUpdate);
    Engine::Timer& timer = engine.GetUpdateTimer();
    timer.Update(false);
    clock.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(elapsed)));
    Engine::TimerSlot slot(L"TIMER_UPDATE");
    engine.onUpdateTimer(slot, overshoot);
    return {counter.lastUpdateStep, slot.GetInterval(), timer.GetPaused(), counter.updates};
}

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
    engine.GetUpdateTimer().SetPaused(0);
    engine.SetDebugRun(false);
}

TEST(MainLoop, EachStepStartsItsFrameCountersAtZero)
{
    MyEngine& engine = MyEngine::Instance();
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
    EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows, 8);

    Engine::TimerSlot updateSlot(L"TIMER_UPDATE");
    engine.onUpdateTimer(updateSlot, 0.0);
    EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows, 0);
}

} // namespace
