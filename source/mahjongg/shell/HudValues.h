#pragma once

#include <cstdint>
#include <string>

namespace Mahjongg {

// The numbers the in-game display and the evaluation screen show, worked out apart from the
// windows that show them. Every float-to-integer step here saturates and reads NaN as 0: the
// values come from thresholds in content files and from long games.
namespace HudValues {

// A number of seconds as shown: minutes and the seconds left over, both as floats for the
// texts' format arguments.
struct Clock {
    float minutes = 0.0f;
    float seconds = 0.0f;
};

// Whole seconds of |seconds|, truncated, saturating at the unsigned 32-bit range; NaN is 0.
std::uint32_t WholeSeconds(double seconds);
// The time left to the time goal: the minutes carry the sign of t (a goal already missed shows
// as "-1:15"), the seconds do not.
Clock TimeLeft(float timeLeft);
// A margin on the evaluation screen, by its magnitude: a lost game's margin below the time to
// beat is negative and reads the same as one above.
Clock Margin(float margin);
// The moves left to the undo-mix-tip goal: "_PASSED" above 0, nothing at 0, "_FAILED" below.
const wchar_t* MovesLeftSuffix(std::int32_t movesLeft);
// |movesLeft| as a float, exact for INT32_MIN too.
float MovesMagnitude(std::int32_t movesLeft);

// The shown points follow the real ones at a rate of 5 per second; the factor is capped at 1 so
// that a long step lands on the points rather than past them.
double EaseShownPoints(double shown, double points, double levelStep);
// The board's detail from the render rate: 0 at 20 frames per second or less, 1 at 40 or more,
// linear between; NaN gives 0.
float FrameRateFactor(double framesPerSecond);
// The slice quality to use next, from the one in use and the render rate measured. Each change
// lays the whole board out and draws it again, and a measured rate jitters by a frame or two (a
// frame cap's rate the most): a change smaller than a quarter of the range keeps the quality in
// use; both ends are always taken.
float NextSliceQuality(float current, double framesPerSecond);

// The countdown to the evaluation screen by one step: true once, on the step that takes it to 0
// or below, which leaves it at -1 (idle). An idle countdown (0 or less) stays as it is.
bool CountDown(float& countdown, double step);

// What decides whether the board is hidden while a level runs.
struct BoardState {
    // The level is won or lost.
    bool levelOver = false;
    // The in-game timer slot is paused (by a menu action).
    bool timerPaused = false;
    bool hasFocus = true;
    // The screen on top is the board screen "INGAME".
    bool onBoardScreen = true;
    // The active tutorial strip's name; empty without one.
    std::wstring activeStrip;
    // The running level's own strip.
    std::wstring levelTutorial;
};
// Hidden while the game is paused (a paused timer of an open level, or no focus), unless the
// board screen is up with the focus on an open level, or the strip on screen explains the board.
bool BoardHidden(const BoardState& state);

// The evaluation texts' suffixes from the goals reached (StarGoal bits) and the moves margin.
const wchar_t* TimeRowSuffix(std::uint32_t goals);
const wchar_t* WinRowSuffix(std::uint32_t goals);
const wchar_t* MovesRowSuffix(std::uint32_t goals, std::int32_t movesMargin);
// The medal sound of a game's stars: "LOSE", "BRONZE", "SILBER", "GOLD" (3 and more).
const wchar_t* MedalSound(std::uint32_t stars);

} // namespace HudValues
} // namespace Mahjongg
