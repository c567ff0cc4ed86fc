#include "engine/engine/foundation/Timer.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/InternalTimer.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TimeCounter.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "platform/kernel/Clock.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kNoEvent = Engine::Timer::kNoEvent;

// Records every firing; optionally restarts the slot with the same interval, as the engine's
// loop handlers do.
class FireRecorder : public SigSlot::has_slots {
public:
    explicit FireRecorder(Engine::TimerSlot& slot, bool restart = false) : m_restart(restart)
    {
        slot.SignalElapsed.connect(this, &FireRecorder::OnElapsed);
    }

    int OnElapsed(Engine::TimerSlot& slot, double overshoot)
    {
        overshoots.push_back(overshoot);
        if (m_restart)
            slot.Start(slot.GetInterval());
        return 0;
    }

    std::vector<double> overshoots;

private:
    bool m_restart;
};

// Every test reads the fake clock, so real time never leaks into a step.
class TimerTest : public testing::Test {
protected:
    Platform::FakeClock clock;
};

TEST_F(TimerTest, SlotCountsDownFiresOnceWithItsOvershootAndStaysIdle)
{
    struct Step {
        double seconds;
        std::uint32_t nextEvent;
        int firings; // total so far
    };
    const struct {
        const char* name;
        double interval;
        bool restart;
        std::vector<Step> steps;
        std::vector<double> overshoots;
    } cases[] = {
        {"0.05 s in 0.03 s steps", 0.05, false, {{0.03, 20, 0}, {0.03, 0, 1}, {0.03, 0, 1}}, {0.01}},
        {"one long step fires once", 0.01, false, {{0.035, 0, 1}, {0.035, 0, 1}}, {0.025}},
        {"exactly due", 0.25, false, {{0.125, 125, 0}, {0.125, 0, 1}}, {0.0}},
        // A slot that has just fired reports no wait, even when its handler restarted it.
        {"restarted by its handler", 0.05, true, {{0.03, 20, 0}, {0.03, 0, 1}, {0.03, 20, 1}, {0.03, 0, 2}}, {0.01, 0.01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Timer timer(L"TIMER", true);
        const auto slot = timer.AddTimerSlot(L"SLOT");
        FireRecorder recorder(*slot, c.restart);
        ASSERT_TRUE(slot->Start(c.interval));
        for (const Step& step : c.steps) {
            timer.UpdateByStep(step.seconds, true);
            EXPECT_EQ(timer.GetNextEvent(), step.nextEvent);
            EXPECT_EQ(recorder.overshoots.size(), std::size_t(step.firings));
        }
        ASSERT_EQ(recorder.overshoots.size(), c.overshoots.size());
        for (std::size_t i = 0; i < c.overshoots.size(); ++i)
            EXPECT_NEAR(recorder.overshoots[i], c.overshoots[i], 1e-9);
        EXPECT_EQ(slot->IsArmed(), c.restart);
    }
}

TEST_F(TimerTest, StartOnAnArmedSlotKeepsTheRunningCountdown)
{
    Engine::Timer timer(L"TIMER", true);
    const auto slot = timer.AddTimerSlot(L"SLOT");
    EXPECT_TRUE(slot->Start(0.1));
    timer.UpdateByStep(0.04, true);
    EXPECT_FALSE(slot->Start(1.0));
    EXPECT_EQ(slot->GetInterval(), 0.1);
    EXPECT_NEAR(slot->GetAccumulated(), 0.04, 1e-12);
}

TEST_F(TimerTest, ReadsTheClockAndStepsFromTheEndOfConstruction)
{
    Engine::Timer timer(L"TIMER", true);
    EXPECT_TRUE(timer.GetCounter().IsHighPrecision());
    EXPECT_EQ(timer.GetCounter().GetName(), L"TIMER");
    EXPECT_EQ(timer.GetNextEvent(), kNoEvent);

    clock.Advance(16ms);
    EXPECT_NEAR(timer.Update(true), 0.016, 1e-12);
    clock.Advance(4ms);
    EXPECT_NEAR(timer.Update(true), 0.004, 1e-12);
    EXPECT_NEAR(timer.GetScaledTotal(), 0.020, 1e-12);
}

TEST_F(TimerTest, PauseStopsEffectiveTimeButNotScaledTime)
{
    Engine::Timer timer(L"TIMER", true);
    const auto slot = timer.AddTimerSlot(L"SLOT");
    FireRecorder recorder(*slot);
    slot->Start(0.1);

    timer.UpdateByStep(0.05, true);
    timer.SetPaused(-1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(timer.UpdateByStep(0.05, true), 0.0);
        EXPECT_EQ(timer.GetDelta(), 0.0);
        EXPECT_EQ(timer.GetDelta(true), 0.05);
        EXPECT_EQ(timer.GetScaledStep(), 0.05);
    }
    EXPECT_TRUE(recorder.overshoots.empty());
    EXPECT_NEAR(slot->GetAccumulated(), 0.05, 1e-12);
    EXPECT_NEAR(timer.GetEffectiveTotal(), 0.05, 1e-12);
    EXPECT_NEAR(timer.GetScaledTotal(), 0.55, 1e-12);

    timer.SetPaused(0);
    EXPECT_EQ(timer.UpdateByStep(0.05, true), 0.05);
    EXPECT_EQ(recorder.overshoots.size(), 1u);
    EXPECT_NEAR(timer.GetEffectiveTotal(), 0.1, 1e-12);
}

TEST_F(TimerTest, PausedSlotHoldsItsCountWhileItsSiblingRuns)
{
    Engine::Timer timer(L"TIMER", true);
    const auto paused = timer.AddTimerSlot(L"PAUSED");
    const auto running = timer.AddTimerSlot(L"RUNNING");
    paused->Start(1.0);
    running->Start(1.0);
    paused->SetPaused(0x40000000);
    timer.UpdateByStep(0.25, true);
    EXPECT_EQ(paused->GetAccumulated(), 0.0);
    EXPECT_EQ(running->GetAccumulated(), 0.25);
    EXPECT_EQ(timer.GetNextEvent(), 750u);
}

TEST_F(TimerTest, TimeFactorScalesSlotsAndKeepsItsInverse)
{
    const struct {
        double factor;
        double inverse;
        double accumulatedAfterQuarterSecond;
    } cases[] = {{2.0, 0.5, 0.5}, {0.5, 2.0, 0.125}, {0.0, 1.0, 0.0}, {1.0, 1.0, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        Engine::Timer timer(L"TIMER", true);
        const auto slot = timer.AddTimerSlot(L"SLOT");
        slot->Start(10.0);
        timer.SetTimeFactor(c.factor);
        EXPECT_EQ(timer.GetTimeFactor(), c.factor);
        EXPECT_EQ(timer.GetInverseTimeFactor(), c.inverse);
        timer.UpdateByStep(0.25, true);
        EXPECT_EQ(slot->GetAccumulated(), c.accumulatedAfterQuarterSecond);
        EXPECT_EQ(timer.GetDelta(), c.accumulatedAfterQuarterSecond);
        EXPECT_EQ(timer.GetDelta(true), 0.25);
    }
}

TEST_F(TimerTest, RealTimeSlotIgnoresItsParentsPauseAndFactorButAppliesItsOwn)
{
    Engine::Timer timer(L"TIMER", true);
    const auto parent = timer.AddTimerSlot(L"PARENT");
    const auto follower = parent->AddTimerSlot(L"FOLLOWER");
    const auto child = parent->AddTimerSlot(L"CHILD");
    follower->Start(10.0);
    child->Start(10.0);
    follower->SetFollowsRealTime(true);
    follower->SetTimeFactor(3.0);
    timer.SetTimeFactor(2.0);
    parent->SetPaused(-1);

    timer.UpdateByStep(0.25, true);
    EXPECT_EQ(follower->GetAccumulated(), 0.75);
    EXPECT_EQ(child->GetAccumulated(), 0.0);
}

TEST_F(TimerTest, MaxStepCapsTheReportedDeltaOnly)
{
    Engine::Timer timer(L"TIMER", true);
    const auto slot = timer.AddTimerSlot(L"SLOT");
    slot->Start(1.0);
    EXPECT_EQ(timer.GetMaxStep(), Engine::TimeMeasure::kNoMaxStep);

    timer.UpdateByStep(0.2, true);
    EXPECT_EQ(timer.GetDelta(), 0.2);

    timer.SetMaxStep(0.05);
    timer.UpdateByStep(0.2, true);
    EXPECT_EQ(timer.GetDelta(), 0.05);
    EXPECT_EQ(timer.GetDelta(true), 0.05);
    EXPECT_EQ(timer.GetEffectiveStep(), 0.2);
    EXPECT_NEAR(slot->GetAccumulated(), 0.4, 1e-12);
    EXPECT_NEAR(timer.GetEffectiveTotal(), 0.4, 1e-12);
}

TEST_F(TimerTest, StepsGatherWhileSlotsAreNotUpdated)
{
    Engine::Timer timer(L"TIMER", true);
    const auto slot = timer.AddTimerSlot(L"SLOT");
    FireRecorder recorder(*slot);
    slot->Start(0.05);

    timer.UpdateByStep(0.02, true);
    EXPECT_EQ(timer.GetNextEvent(), 30u);
    timer.UpdateByStep(0.02, false);
    timer.UpdateByStep(0.02, false);
    EXPECT_EQ(timer.GetNextEvent(), 30u);
    EXPECT_EQ(slot->GetAccumulated(), 0.02);

    timer.UpdateByStep(0.0, true);
    ASSERT_EQ(recorder.overshoots.size(), 1u);
    EXPECT_NEAR(recorder.overshoots[0], 0.01, 1e-12);
}

TEST_F(TimerTest, UpdateWithoutElapsedTimeReportsNoWaitAndLeavesSlotsAlone)
{
    Engine::Timer timer(L"TIMER", true);
    const auto slot = timer.AddTimerSlot(L"SLOT");
    slot->Start(0.05);
    clock.Advance(20ms);
    timer.Update(true);
    EXPECT_EQ(timer.GetNextEvent(), 30u);
    timer.Update(true);
    EXPECT_EQ(timer.GetNextEvent(), 0u);
    EXPECT_NEAR(slot->GetAccumulated(), 0.02, 1e-12);
}

TEST_F(TimerTest, TimerWithoutWaitingSlotsDoesNotWait)
{
    Engine::Timer empty(L"EMPTY", true);
    empty.UpdateByStep(0.1, true);
    EXPECT_EQ(empty.GetNextEvent(), 0u);

    Engine::Timer idle(L"IDLE", true);
    idle.AddTimerSlot(L"SLOT");
    idle.UpdateByStep(0.1, true);
    EXPECT_EQ(idle.GetNextEvent(), 0u);
}

TEST_F(TimerTest, NestedSlotReportsItsChildsWaitWhileItselfIdle)
{
    Engine::Timer timer(L"TIMER", true);
    const auto parent = timer.AddTimerSlot(L"PARENT");
    const auto child = parent->AddTimerSlot(L"CHILD");
    child->Start(0.5);
    timer.UpdateByStep(0.1, true);
    EXPECT_EQ(timer.GetNextEvent(), 400u);

    parent->Start(0.2);
    timer.UpdateByStep(0.1, true);
    EXPECT_EQ(timer.GetNextEvent(), 100u);
}

TEST_F(TimerTest, PendingOneShotSlotMeansNoWaitUntilItIsDropped)
{
    Engine::Timer timer(L"TIMER", true);
    timer.AddTimerSlot(L"LOOP")->Start(1.0);
    const std::weak_ptr<Engine::TimerSlot> oneShot = timer.AddOneShotSlot(0.1);
    FireRecorder recorder(*oneShot.lock());

    EXPECT_TRUE(timer.HasOneShotSlots());
    timer.UpdateByStep(0.06, true);
    EXPECT_EQ(timer.GetNextEvent(), 0u);
    EXPECT_FALSE(oneShot.expired());
    EXPECT_TRUE(timer.HasOneShotSlots());

    timer.UpdateByStep(0.06, true);
    EXPECT_EQ(recorder.overshoots.size(), 1u);
    EXPECT_TRUE(oneShot.expired());
    EXPECT_FALSE(timer.HasOneShotSlots());

    timer.UpdateByStep(0.06, true);
    EXPECT_EQ(timer.GetNextEvent(), 820u);
}

TEST_F(TimerTest, OneShotSlotRestartedByItsHandlerStays)
{
    Engine::Timer timer(L"TIMER", true);
    const std::weak_ptr<Engine::TimerSlot> oneShot = timer.AddOneShotSlot(0.1);
    FireRecorder recorder(*oneShot.lock(), true);
    for (int i = 0; i < 3; ++i)
        timer.UpdateByStep(0.1, true);
    EXPECT_EQ(recorder.overshoots.size(), 3u);
    EXPECT_FALSE(oneShot.expired());
}

// A handler that takes its own slot out of the timer and adds another while the children are
// being walked; the walk goes on with the children that remain.
class SelfRemover : public SigSlot::has_slots {
public:
    explicit SelfRemover(Engine::Timer& timer) : m_timer(timer) {}

    int OnElapsed(Engine::TimerSlot& slot, double)
    {
        m_timer.RemoveByName(slot.GetName());
        m_timer.AddTimerSlot(L"ADDED");
        return 0;
    }

private:
    Engine::Timer& m_timer;
};

TEST_F(TimerTest, HandlerMayRemoveItsSlotDuringTheUpdate)
{
    Engine::Timer timer(L"TIMER", true);
    const std::weak_ptr<Engine::TimerSlot> first = timer.AddTimerSlot(L"A");
    const auto last = timer.AddTimerSlot(L"Z");
    SelfRemover remover(timer);
    first.lock()->SignalElapsed.connect(&remover, &SelfRemover::OnElapsed);
    first.lock()->Start(0.1);
    last->Start(1.0);

    timer.UpdateByStep(0.2, true);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(last->GetAccumulated(), 0.2);
    EXPECT_NE(timer.GetChild(L"ADDED"), nullptr);
}

TEST_F(TimerTest, ChildrenAreNamedSlotsFoundDepthFirst)
{
    Engine::Timer timer(L"TIMER", true);
    const auto game = timer.AddTimerSlot(L"GAME");
    EXPECT_EQ(timer.AddTimerSlot(L"GAME"), nullptr);
    EXPECT_EQ(timer.GetChild(L"GAME"), game);

    const auto clockSlot = game->AddTimerSlot(L"CLOCK");
    const auto deep = clockSlot->AddTimerSlot(L"DEEP");
    EXPECT_EQ(timer.GetChild(L"CLOCK"), nullptr);
    EXPECT_EQ(timer.FindChild(L"CLOCK"), clockSlot);
    EXPECT_EQ(timer.FindChild(L"DEEP"), deep);
    EXPECT_EQ(timer.FindChild(L"NONE"), nullptr);

    EXPECT_FALSE(timer.Add(std::make_shared<Engine::TimeMeasure>(L"PLAIN")));
    EXPECT_EQ(timer.GetChild(L"PLAIN"), nullptr);
}

TEST_F(TimerTest, DefaultSlotsAreNamedByTheirId)
{
    Engine::TimerSlot slot;
    EXPECT_EQ(slot.GetName(), std::to_wstring(slot.GetID()));
    EXPECT_FALSE(slot.IsArmed());
}

TEST_F(TimerTest, FramesPerSecondFromTheHistory)
{
    const struct {
        const char* name;
        bool keep;
        bool record;
        std::uint32_t size;
        double factor;
        int updates; // of 0.25 s each
        float fps;
    } cases[] = {
        {"four frames a second", true, true, 4, 1.0, 4, 4.0f},
        {"time factor does not change real frames", true, true, 4, 2.0, 8, 4.0f},
        {"zero-filled entries count as frames at time 0", true, true, 4, 1.0, 2, 6.0f},
        {"not kept", false, true, 4, 1.0, 4, -1.0f},
        {"size 0 is no history", true, true, 0, 1.0, 4, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Timer timer(L"TIMER", true);
        timer.SetFrameHistory(c.keep, c.record, c.size);
        timer.SetTimeFactor(c.factor);
        for (int i = 0; i < c.updates; ++i)
            timer.UpdateByStep(0.25, true);
        EXPECT_FLOAT_EQ(timer.GetFPS(), c.fps);
    }
}

TEST_F(TimerTest, FrameHistoryCanBeDroppedAndRemade)
{
    Engine::Timer timer(L"TIMER", true);
    EXPECT_EQ(timer.GetFPS(), -1.0f);
    timer.SetFrameHistory(true, true, 8);
    for (int i = 0; i < 6; ++i)
        timer.UpdateByStep(0.25, true);
    timer.SetFrameHistory(false, false, 8);
    EXPECT_EQ(timer.GetFPS(), -1.0f);
    timer.SetFrameHistory(true, true, 4);
    for (int i = 0; i < 4; ++i)
        timer.UpdateByStep(0.25, true);
    EXPECT_FLOAT_EQ(timer.GetFPS(), 4.0f);
}

TEST_F(TimerTest, CounterStepsAreNeverNegativeAndHonourTheCorrection)
{
    const struct {
        const char* name;
        bool highPrecision;
        bool counterPresent;
        std::chrono::nanoseconds elapsed;
        double correction;
        double step;
    } cases[] = {
        {"performance counter", true, true, 1500us, 0.0, 0.0015},
        {"tick count when not wanted", false, true, 1500us, 0.0, 0.001},
        {"tick count when absent", true, false, 1500us, 0.0, 0.001},
        {"within one tick", false, true, 400us, 0.0, 0.0},
        {"correction subtracted", true, true, 16ms, 0.01, 0.006},
        {"larger correction gives 0", true, true, 16ms, 0.5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::FakeClock fake;
        fake.SetPerformanceCounterAvailable(c.counterPresent);
        Engine::TimeCounter counter(L"COUNTER");
        counter.Init(c.highPrecision);
        EXPECT_EQ(counter.IsHighPrecision(), c.highPrecision && c.counterPresent);
        fake.Advance(c.elapsed);
        counter.AddCorrection(c.correction);
        counter.Sample();
        EXPECT_NEAR(counter.GetRealStep(), c.step, 1e-12);
        EXPECT_EQ(counter.GetCorrection(), 0.0);
    }
}

TEST_F(TimerTest, WrappedTickCountGivesAZeroStep)
{
    clock.SetTickCount(0xFFFFFFF0);
    Engine::TimeCounter counter(L"COUNTER");
    counter.Init(false);
    clock.Advance(32ms);
    counter.Sample();
    EXPECT_EQ(counter.GetRealStep(), 0.0);
    clock.Advance(10ms);
    counter.Sample();
    EXPECT_NEAR(counter.GetRealStep(), 0.010, 1e-12);
}

// Counts firings of the slots it is connected to.
class FireCounter : public SigSlot::has_slots {
public:
    int OnElapsed(Engine::TimerSlot&, double)
    {
        ++firings;
        return 0;
    }
    int firings = 0;
};

TEST_F(TimerTest, OneShotSlotsAddedFromAnotherThreadFireOnTheTimersThread)
{
    Engine::Timer timer(L"INTERNAL_TIMER", true);
    FireCounter counter;
    constexpr int kSlots = 500;
    std::thread adder([&] {
        for (int i = 0; i < kSlots; ++i) {
            // Connected before the timer can see the slot, so none fires unheard.
            timer.AddOneShotSlot(0.0005, [&](Engine::TimerSlot& slot) {
                slot.SignalElapsed.connect(&counter, &FireCounter::OnElapsed);
            });
        }
    });
    for (int i = 0; i < 200; ++i)
        timer.UpdateByStep(0.001, true);
    adder.join();
    timer.UpdateByStep(0.001, true);
    EXPECT_EQ(counter.firings, kSlots);
}

TEST(InternalTimer, AScopeInstallsItsTimerAndBringsBackThePreviousOne)
{
    Platform::FakeClock clock;
    Engine::Timer outer(L"INTERNAL_TIMER", true);
    Engine::Timer inner(L"INTERNAL_TIMER", true);
    EXPECT_EQ(Engine::GetInternalTimer(), nullptr);
    {
        const Engine::InternalTimerScope outerScope(outer);
        {
            const Engine::InternalTimerScope innerScope(inner);
            EXPECT_EQ(Engine::GetInternalTimer(), &inner);
        }
        EXPECT_EQ(Engine::GetInternalTimer(), &outer);
    }
    EXPECT_EQ(Engine::GetInternalTimer(), nullptr);
}

} // namespace
