/*
 * Exercises starting, delaying, pausing and stopping a playable with time under the test's
 * control. A delayed Play waits as a slot on the internal timer until a timer step finds it due.
 * The log holds what reached the back-end and the signals hold what listeners were told, so
 * comparing both shows which calls had an effect.
 */
#include "engine/engine/sound/ISoundPlayAble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine/foundation/InternalTimer.h"
#include "engine/engine/foundation/Timer.h"
#include "platform/kernel/Clock.h"
#include "engine/engine/sound/RecordingSound.h"

namespace {

using namespace std::chrono_literals;

using Lines = std::vector<std::wstring>;

// A wave of the recording back-end on the internal timer, which runs on the fake clock.
class PlayAbleTest : public testing::Test {
protected:
    void Advance(std::chrono::milliseconds step)
    {
        // The clock has to move first, since the update is what notices the time that has passed
        // and fires the due slots.
        clock.Advance(step);
        timer.Update(true);
    }

    // Members are built in this order and destroyed in reverse: the timer is installed as the
    // internal one before the wave exists, and the signal log goes before the wave it listens to.
    Platform::FakeClock clock;
    Engine::Timer timer{L"INTERNAL_TIMER", true};
    Engine::InternalTimerScope internalTimer{timer};
    SoundTest::RecordingSound sound;
    std::shared_ptr<SoundTest::RecordingWave> wave = sound.MakeWave(L"w");
    SoundTest::SignalLog signals{*wave};
};

TEST_F(PlayAbleTest, DelayedPlayStartsWhenItsSlotFires)
{
    // False means not started yet, not failed; HasPendingStart tells the difference.
    EXPECT_FALSE(wave->Play(0.5f));
    EXPECT_TRUE(wave->HasPendingStart());
    Advance(400ms);
    EXPECT_TRUE(sound.log.empty());
    EXPECT_FALSE(wave->IsRunning());

    Advance(100ms);
    EXPECT_EQ(sound.log, Lines{L"w play"});
    EXPECT_EQ(signals.lines, Lines{L"Started 1"});
    EXPECT_TRUE(wave->IsRunning());
    EXPECT_FALSE(wave->HasPendingStart());
}

TEST_F(PlayAbleTest, StopBeforeTheDelayCancelsTheStartAndReportsOneStop)
{
    wave->Play(0.5f);
    Advance(200ms);
    EXPECT_TRUE(wave->Stop());
    // A second Stop still returns true but is neither logged nor reported.
    EXPECT_TRUE(wave->Stop());
    Advance(1000ms);

    EXPECT_EQ(sound.log, Lines{L"w stop"});
    EXPECT_EQ(signals.lines, Lines{L"Stopped 1"});
    EXPECT_TRUE(wave->IsStopped());
    EXPECT_FALSE(wave->IsRunning());
}

TEST_F(PlayAbleTest, PlayAgainReplacesThePendingStart)
{
    wave->Play(0.5f);
    Advance(400ms);
    // The new delay counts from 400 ms, so the start moves from 500 ms to 900 ms; at 800 ms
    // nothing may have played.
    wave->Play(0.5f);
    Advance(400ms);
    EXPECT_TRUE(sound.log.empty());
    Advance(100ms);
    EXPECT_EQ(signals.lines, Lines{L"Started 1"});
}

TEST_F(PlayAbleTest, PlayOnARunningPlayableDoesNothing)
{
    EXPECT_TRUE(wave->Play(0.0f));
    EXPECT_FALSE(wave->Play(0.0f));
    EXPECT_FALSE(wave->Play(0.5f));
    Advance(1000ms);
    EXPECT_EQ(sound.log, Lines{L"w play"});
    EXPECT_EQ(signals.lines, Lines{L"Started 1"});
}

TEST_F(PlayAbleTest, AFailedStartChangesNothing)
{
    wave->playResult = false;
    EXPECT_FALSE(wave->Play(0.0f));
    EXPECT_TRUE(signals.lines.empty());
    EXPECT_EQ(wave->GetPaused(), 1);
    EXPECT_FALSE(wave->IsPlaying());
}

TEST_F(PlayAbleTest, ResumingANewPlayableStartsIt)
{
    // Pausing a playable that has never run has no effect on the back-end, and the resume below
    // acts as its first start.
    wave->Pause(true);
    EXPECT_TRUE(sound.log.empty());
    wave->Pause(false);
    EXPECT_EQ(sound.log, Lines{L"w play"});
    EXPECT_EQ(signals.lines, Lines{L"Started 1"});
    EXPECT_TRUE(wave->IsRunning());
}

TEST_F(PlayAbleTest, PauseAndResumeARunningPlayable)
{
    wave->Play(0.0f);
    wave->Pause(true);
    wave->Pause(true);
    EXPECT_FALSE(wave->IsRunning());
    wave->Pause(false);
    wave->Pause(false);
    EXPECT_EQ(sound.log, (Lines{L"w play", L"w pause", L"w resume"}));
    EXPECT_EQ(signals.lines, (Lines{L"Started 1", L"Paused 1", L"Resumed 1"}));
}

TEST_F(PlayAbleTest, StopOnAPausedPlayableLeavesItPaused)
{
    wave->Play(0.0f);
    wave->Pause(true);
    signals.lines.clear();
    // Stop returns true although the playable stays paused: no call reaches the back-end and no
    // signal is sent.
    EXPECT_TRUE(wave->Stop());
    EXPECT_EQ(wave->GetPaused(), 1);
    EXPECT_FALSE(wave->IsStopped());
    EXPECT_TRUE(signals.lines.empty());
    EXPECT_EQ(sound.log.back(), L"w pause");
}

TEST_F(PlayAbleTest, StopAndPlayAgain)
{
    wave->Play(0.0f);
    EXPECT_TRUE(wave->Stop());
    EXPECT_TRUE(wave->Play(0.0f));
    EXPECT_EQ(sound.log, (Lines{L"w play", L"w stop", L"w play"}));
    EXPECT_EQ(signals.lines, (Lines{L"Started 1", L"Stopped 1", L"Started 1"}));
}

TEST_F(PlayAbleTest, DelayedPlaysFromAnotherThreadStartOnTheTimersThread)
{
    std::vector<std::shared_ptr<SoundTest::RecordingWave>> waves;
    for (int i = 0; i < 200; ++i)
        waves.push_back(sound.MakeWave(L"t"));
    // The vector is filled before the thread starts and stays unchanged while it runs, so both
    // threads may read it.
    std::thread player([&] {
        for (const auto& each : waves)
            each->Play(0.0005f);
    });
    // The timer keeps stepping while the other thread adds its slots.
    for (int i = 0; i < 50; ++i)
        Advance(1ms);
    player.join();
    // Slots added after the loop's last step are still waiting; their delay of 0.5 ms is over
    // within this one.
    Advance(1ms);
    for (const auto& each : waves)
        EXPECT_TRUE(each->IsRunning());
}

TEST(PlayAble, WithoutARunningMainLoopADelayedPlayStartsAtOnce)
{
    // This test runs without the fixture, so no timer is installed and a delay has nothing to wait
    // on.
    ASSERT_EQ(Engine::GetInternalTimer(), nullptr);
    SoundTest::RecordingSound sound;
    const auto wave = sound.MakeWave(L"w");
    EXPECT_TRUE(wave->Play(0.5f));
    EXPECT_EQ(sound.log, Lines{L"w play"});
}

} // namespace
