/*
 * Turns raw game values into the numbers, text suffixes and yes-or-no answers that the display
 * needs, without touching a window. The functions keep no state between calls; the countdown and
 * the quality in use belong to the caller, who passes them in again. Floats are range-checked
 * before they become integers, since casting an out-of-range value is undefined in C++.
 */
#include "mahjongg/shell/HudValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mahjongg/shell/StarGoal.h"

namespace Mahjongg::HudValues {
namespace {

constexpr double kEaseRate = 5.0;
constexpr double kLowestDetailFps = 20.0;
constexpr double kFpsRange = 20.0;
constexpr std::uint32_t kSecondsPerMinute = 60;

// 75 with the negative flag gives -1 and 15.
Clock Split(std::uint32_t whole, bool negative)
{
    const std::uint32_t minutes = whole / kSecondsPerMinute;
    // No "-0": under a minute past the goal the seconds alone tell.
    return {negative && minutes > 0 ? -static_cast<float>(minutes) : static_cast<float>(minutes),
            static_cast<float>(whole % kSecondsPerMinute)};
}

bool Has(std::uint32_t goals, std::int32_t bit)
{
    return (goals & static_cast<std::uint32_t>(bit)) != 0;
}

} // namespace

std::uint32_t WholeSeconds(double seconds)
{
    // NaN needs its own test: it fails the range comparison below and would reach the cast.
    if (std::isnan(seconds))
        return 0;
    const double magnitude = std::fabs(seconds);
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    // 5e9 seconds give 4294967295 instead of an undefined cast.
    return magnitude >= static_cast<double>(kMax) ? kMax : static_cast<std::uint32_t>(magnitude);
}

Clock TimeLeft(float timeLeft)
{
    // The sign is taken from the original value, as WholeSeconds drops it: -75.5 becomes 75, then
    // -1 and 15.
    return Split(WholeSeconds(timeLeft), timeLeft < 0.0f);
}

Clock Margin(float margin)
{
    return Split(WholeSeconds(margin), false);
}

const wchar_t* MovesLeftSuffix(std::int32_t movesLeft)
{
    if (movesLeft > 0)
        return L"_PASSED";
    return movesLeft < 0 ? L"_FAILED" : L"";
}

float MovesMagnitude(std::int32_t movesLeft)
{
    // Widened to double first, because negating INT32_MIN as a 32-bit integer would overflow.
    return static_cast<float>(std::fabs(static_cast<double>(movesLeft)));
}

double EaseShownPoints(double shown, double points, double levelStep)
{
    // A step of 0.02 gives 0.1, so 100 shown moves to 110 on the way to 200. From a step of 0.2
    // on, the factor is 1.
    const double factor = std::clamp(levelStep * kEaseRate, 0.0, 1.0);
    // NaN steps (clamp passes them through) leave the display where it is.
    if (std::isnan(factor))
        return shown;
    return shown + (points - shown) * factor;
}

float FrameRateFactor(double framesPerSecond)
{
    // 30 frames per second give 0.5.
    const double factor = (framesPerSecond - kLowestDetailFps) / kFpsRange;
    if (std::isnan(factor))
        return 0.0f;
    return static_cast<float>(std::clamp(factor, 0.0, 1.0));
}

float NextSliceQuality(float current, double framesPerSecond)
{
    constexpr float kSmallestChange = 0.25f;
    const float target = FrameRateFactor(framesPerSecond);
    // Exact comparison works because clamping returns precisely 0 or 1 at the ends. From 0.5, a
    // target of 0.7 is ignored and 0.8 is taken; from 0.9, a target of 1 is taken although the
    // change is small.
    const bool atEnd = target == 0.0f || target == 1.0f;
    if (!atEnd && std::fabs(target - current) < kSmallestChange)
        return current;
    return target;
}

bool CountDown(float& countdown, double step)
{
    // Written as a negation so that a NaN countdown counts as idle too.
    if (!(countdown > 0.0f))
        return false;
    countdown -= static_cast<float>(step);
    if (countdown > 0.0f)
        return false;
    // The negative value makes later calls stop at the first test, so the caller gets true just
    // once per countdown.
    countdown = -1.0f;
    return true;
}

bool BoardHidden(const BoardState& state)
{
    // A paused timer counts only while the level is open, but lost focus counts even after its
    // end. Lost focus also rules out boardUp, so then only an explaining strip keeps the board
    // visible.
    const bool paused = (!state.levelOver && state.timerPaused) || !state.hasFocus;
    const bool boardUp = state.onBoardScreen && !state.levelOver && state.hasFocus;
    // Without the empty test, having no active strip would match a level that has no tutorial of
    // its own, and the board would stay visible during a pause.
    const bool explained = !state.activeStrip.empty() &&
                           (state.activeStrip == state.levelTutorial || state.activeStrip == L"INGAME");
    return paused && !boardUp && !explained;
}

const wchar_t* TimeRowSuffix(std::uint32_t goals)
{
    // The win is tested first, so a time bit set in a game that was not won has no effect.
    if (!Has(goals, StarGoal::WIN))
        return L"_NOT_WON";
    return Has(goals, StarGoal::TIME) ? L"_PASSED" : L"_FAILED";
}

const wchar_t* WinRowSuffix(std::uint32_t goals)
{
    return Has(goals, StarGoal::WIN) ? L"_PASSED" : L"_FAILED";
}

const wchar_t* MovesRowSuffix(std::uint32_t goals, std::int32_t movesMargin)
{
    if (!Has(goals, StarGoal::WIN))
        return L"_NOT_WON";
    if (!Has(goals, StarGoal::UNDO_MIX_TIPP))
        return L"_FAILED";
    // A goal met with a margin of exactly 0 uses the text without a suffix.
    return movesMargin != 0 ? L"_PASSED" : L"";
}

const wchar_t* MedalSound(std::uint32_t stars)
{
    switch (stars) {
    case 0:
        return L"LOSE";
    case 1:
        return L"BRONZE";
    case 2:
        return L"SILBER";
    default:
        return L"GOLD";
    }
}

} // namespace Mahjongg::HudValues
