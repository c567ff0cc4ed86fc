// The numbers of the in-game display and the evaluation screen.
#include "mahjongg/shell/HudValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "mahjongg/shell/StarGoal.h"

namespace {

using namespace Mahjongg::HudValues;
using Mahjongg::StarGoal;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

TEST(HudValues, TimeLeftKeepsTheSignOnTheMinutesOnly)
{
    const struct {
        float t;
        float minutes;
        float seconds;
    } cases[] = {
        {-75.5f, -1.0f, 15.0f}, {59.9f, 0.0f, 59.0f}, {0.0f, 0.0f, 0.0f},   {-0.4f, 0.0f, 0.0f},
        {60.0f, 1.0f, 0.0f},    {-60.0f, -1.0f, 0.0f}, {3599.0f, 59.0f, 59.0f},
        // Saturating, NaN as 0.
        {kNaN, 0.0f, 0.0f},     {kInf, 71582788.0f, 15.0f}, {-kInf, -71582788.0f, 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const Clock clock = TimeLeft(c.t);
        EXPECT_EQ(clock.minutes, c.minutes);
        EXPECT_EQ(clock.seconds, c.seconds);
    }
}

TEST(HudValues, MarginsShowTheirMagnitude)
{
    const struct {
        float margin;
        float minutes;
        float seconds;
    } cases[] = {
        {125.7f, 2.0f, 5.0f}, {-125.7f, 2.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {-0.9f, 0.0f, 0.0f},
        {kNaN, 0.0f, 0.0f},   {-1e20f, 71582788.0f, 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        const Clock clock = Margin(c.margin);
        EXPECT_EQ(clock.minutes, c.minutes);
        EXPECT_EQ(clock.seconds, c.seconds);
    }
}

TEST(HudValues, MovesLeftSuffixAndMagnitude)
{
    const struct {
        std::int32_t moves;
        std::wstring suffix;
        float number;
    } cases[] = {
        {3, L"_PASSED", 3.0f},      {1, L"_PASSED", 1.0f}, {0, L"", 0.0f}, {-2, L"_FAILED", 2.0f},
        {kIntMin, L"_FAILED", 2147483648.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        EXPECT_EQ(MovesLeftSuffix(c.moves), c.suffix);
        EXPECT_EQ(MovesMagnitude(c.moves), c.number);
    }
}

// Whatever the step, the shown points approach the points without passing them, and a step of
// 0.2 seconds or more lands on them.
TEST(HudValues, ShownPointsEaseWithoutOvershoot)
{
    for (const double step : {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5}) {
        SCOPED_TRACE(step);
        double shown = 0.0;
        double gap = 1000.0;
        for (int frame = 0; frame < 60; ++frame) {
            shown = EaseShownPoints(shown, 1000.0, step);
            EXPECT_LE(shown, 1000.0);
            EXPECT_LE(1000.0 - shown, gap);
            gap = 1000.0 - shown;
        }
        EXPECT_NEAR(shown, 1000.0, 0.01);
        if (step >= 0.2) {
            EXPECT_EQ(EaseShownPoints(250.0, 1000.0, step), 1000.0);
        }
    }
    EXPECT_EQ(EaseShownPoints(100.0, 200.0, 0.1), 150.0);
    // Points going down (a time deduction) are followed the same way.
    EXPECT_EQ(EaseShownPoints(200.0, 100.0, 0.1), 150.0);
    // A standing level (step 0) or a broken step leaves the display.
    EXPECT_EQ(EaseShownPoints(100.0, 200.0, 0.0), 100.0);
    EXPECT_EQ(EaseShownPoints(100.0, 200.0, std::nan("")), 100.0);
}

TEST(HudValues, FrameRateFactor)
{
    const struct {
        double fps;
        float factor;
    } cases[] = {{10.0, 0.0f}, {20.0, 0.0f}, {30.0, 0.5f}, {40.0, 1.0f}, {50.0, 1.0f}, {std::nan(""), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(FrameRateFactor(c.fps), c.factor);
    }
}

TEST(HudValues, TheSliceQualityKeepsThroughJitterAndTakesBothEnds)
{
    const struct {
        const char* what;
        float current;
        double fps;
        float next;
    } cases[] = {
        {"a cap of 30 kept", 0.5f, 30.0, 0.5f},
        {"a cap of 30 missed by a frame or two", 0.5f, 28.7, 0.5f},
        {"jitter near the top", 1.0f, 38.0, 1.0f},
        {"a slowdown", 1.0f, 30.0, 0.5f},
        {"a speed-up", 0.25f, 36.0, 0.8f},
        {"the top is always taken", 0.9f, 45.0, 1.0f},
        {"the bottom is always taken", 0.1f, 12.0, 0.0f},
        {"no history", 1.0f, -1.0, 0.0f},
        {"NaN rate", 0.5f, std::nan(""), 0.0f},
        {"NaN quality", std::nanf(""), 30.0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(NextSliceQuality(c.current, c.fps), c.next);
    }
}

TEST(HudValues, TheBoardHidesOnlyWhilePausedAndNotExplained)
{
    const struct {
        const char* what;
        BoardState state;
        bool hidden;
    } cases[] = {
        {"playing", {false, false, true, true, L"", L"TUT"}, false},
        {"timer paused under another screen", {false, true, true, false, L"", L"TUT"}, true},
        {"timer paused, board screen on top", {false, true, true, true, L"", L"TUT"}, false},
        {"focus lost on the board screen", {false, false, false, true, L"", L"TUT"}, true},
        {"a won level is not hidden by a paused timer", {true, true, true, false, L"", L"TUT"}, false},
        {"a lost level is hidden by a lost focus", {true, false, false, true, L"", L"TUT"}, true},
        {"the level's own strip keeps it shown", {false, true, false, false, L"TUT", L"TUT"}, false},
        {"the board screen's strip keeps it shown", {false, true, true, false, L"INGAME", L"TUT"}, false},
        {"another strip does not", {false, true, true, false, L"OPTIONS", L"TUT"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BoardHidden(c.state), c.hidden);
    }
}

TEST(HudValues, TheEvaluationCountdownFiresOnce)
{
    float countdown = 2.0f;
    int fired = 0;
    int firedAtStep = -1;
    for (int step = 0; step < 10; ++step) {
        if (CountDown(countdown, 0.5)) {
            ++fired;
            firedAtStep = step;
        }
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAtStep, 3);
    EXPECT_EQ(countdown, -1.0f);
    // A paused game's step of 0 does not end it; idle it stays idle.
    countdown = 0.5f;
    EXPECT_FALSE(CountDown(countdown, 0.0));
    EXPECT_TRUE(CountDown(countdown, 0.6));
    float idle = 0.0f;
    EXPECT_FALSE(CountDown(idle, 1.0));
    EXPECT_EQ(idle, 0.0f);
}

TEST(HudValues, EvaluationSuffixesAndMedals)
{
    const std::uint32_t all = StarGoal::TIME | StarGoal::WIN | StarGoal::UNDO_MIX_TIPP;
    const struct {
        std::uint32_t goals;
        std::int32_t moves;
        std::wstring time;
        std::wstring win;
        std::wstring undo;
    } cases[] = {
        {0, -3, L"_NOT_WON", L"_FAILED", L"_NOT_WON"},
        {StarGoal::WIN, -1, L"_FAILED", L"_PASSED", L"_FAILED"},
        {all, 2, L"_PASSED", L"_PASSED", L"_PASSED"},
        {all, 0, L"_PASSED", L"_PASSED", L""},
        // Without the win the other bits do not count.
        {StarGoal::TIME | StarGoal::UNDO_MIX_TIPP, 0, L"_NOT_WON", L"_FAILED", L"_NOT_WON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goals);
        EXPECT_EQ(TimeRowSuffix(c.goals), c.time);
        EXPECT_EQ(WinRowSuffix(c.goals), c.win);
        EXPECT_EQ(MovesRowSuffix(c.goals, c.moves), c.undo);
    }
    EXPECT_EQ(std::wstring(MedalSound(0)), L"LOSE");
    EXPECT_EQ(std::wstring(MedalSound(1)), L"BRONZE");
    EXPECT_EQ(std::wstring(MedalSound(2)), L"SILBER");
    EXPECT_EQ(std::wstring(MedalSound(3)), L"GOLD");
}

} // namespace
