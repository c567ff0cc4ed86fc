// A window's states: reading their goals from a window file and blending them. Budgets:
//   reading an option goal with all 61 keys                                     60 us
//   (GUIOptions::Interpolate of two plain blocks: reported apart)

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Number of reads and also the divisor of the mean. At the 60 us budget the whole loop takes 20000
// * 60 us = 1.2 s, so a run within budget stays below that.
constexpr int kOptionReads = 20000;
// With a million passes, the loop's run time in seconds equals the reported microseconds per
// blend.
constexpr int kOptionBlends = 1000000;
constexpr double kOptionReadBudgetUs = 60.0;

// Returns the verdict as well as printing it, so that main can fold it into the exit code. A value
// equal to the budget still passes.
bool Report(const char* what, double value, const char* unit, double budget)
{
    const bool ok = value <= budget;
    std::printf("%-72s %9.3f %s (budget %.4g)%s\n", what, value, unit, budget, ok ? "" : "  OVER");
    return ok;
}

// This overload takes no budget and returns nothing, so a figure printed through it cannot fail
// the run.
void Report(const char* what, double value, const char* unit)
{
    std::printf("%-72s %9.3f %s\n", what, value, unit);
}

// Every key an option goal reads, each once, as a window file writes them.
constexpr std::wstring_view kFullOptionGoal = LR"(<OPTION_GOAL NAME="FULL" VISIBLE="1"
    OVERRIDE_VISIBLE_FOR_USER="T_TRUE" VISIBLE_ON_LANGUAGE_ONLY="0" VISIBLE_ON_LANGUAGE="GER" VISIBLE_ON_MOVING="1"
    ENABLED="1" DRAW_SUBWINDOWS="1" CHECK_PIXELS="0" CAN_BRING_TO_FRONT="1" MOUSE_MOVE="1" MOUSE_SIZE="1"
    FREE_MOUSE_SIZE="0" DRAW_IN_CLIENT_AREA_ONLY="1" INPUT_FOCUS_FLAGS="TO_PARENT" INPUT_FLAGS="NORMAL"
    FOCUS_FLAGS="IGNORE_THIS !IGNORE_THIS IGNORE_SUBS" ALPHA="0.8" COLOR="0xFFC0C0C0" BLEND_IN_TIME="0.3"
    BLEND_OUT_TIME="0.2" PLAY_ON_FOCUS="0" EBENE="2" EBENE_INPUT="-1" MODULATE_COLOR_FROM_PARENT="1"
    MODULATE_ALPHA_FROM_PARENT="1" DRAW_TEXT="1" USE_FFD="1" USE_FFD_HQ="0" MAX_SIZER_DIST="40"
    MAX_SIZER_DIST_REL="0.05" FFD_MASS_MULTIPLIER="2.5" MODULATE_TEXT_COLOR="1" DOCK_TYPE="LEFT" LAYOUT_MIN_MAX="1"
    TEXT_SCALE_MODE="MINIMUM" TEXT_SCALE_REF_SIZE="1024 768" USE_TEXT_SCALE_REF_SIZE="1" TEXT_ID="MENU_TITLE"
    TEXT="Menu" SET_TEXT_ID_ON_INTERPOLATE="1" SET_TEXT_ON_INTERPOLATE="0" FIT_SHAPE_TO_TEXT="0"
    INTERPOLATE_TEXT="1" ACTIVATE_STENCIL="ALL_SUBWINDOWS !PRE_SUBWINDOWS"
    DRAW_STEPS="ALL_WINDOW ALL_BACKGROUND TEXTS ALL_SUBWINDOWS" UPDATE_ONLY_SHOWN_ANIMATIONS="1"
    MOVER_BLEND_VERH="0.5" ANIMATOR_BLEND_VERH="0.75" CAN_CHANGE_TEXT="1" OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY="T_FALSE"
    TIME="MENU" SET_EXTRA_PASS_COLOR="1" RESET_EXTRA_PASS_COLOR="1" PROPAGATE_BLENDGOALS_TO_SUBS="0"
    SOUND_ON_VISIBLE="HUM" SOUND_ON_MOVE="WHOOSH" SOUND_ON_CLICK_ACTION1="CLICK" SOUND_ON_CLICK_ACTION2="CLACK">
  <DEFAULT_INHERT USE="LAST"/>
  <LAYOUT_AREA L="0.05" T="0.1" R="0.95" B="0.9"/>
  <TEXT_AREA_REL L="0.1" T="0.1" R="0.9" B="0.5"/>
  <EXTRA_PASS_COLOR>"|GLOW|" "|0xFF00FF00|" "|SHADE|" "|R255A128|"</EXTRA_PASS_COLOR>
  <ALPHA_INHERT USE="ORG"/>
</OPTION_GOAL>
)";

// Microseconds per read of the option goal above into a window.
double ReadOptionGoalUs(const Engine::XML::Node& node, Engine::GUIWindow& window, float& sink)
{
    // The node was parsed by the caller, so only the reading is timed. This is wall time from a
    // steady clock: time during which the thread is preempted counts too.
    const auto start = Clock::now();
    for (int i = 0; i < kOptionReads; ++i) {
        // The goal is built and destroyed within each pass, so the mean covers its constructor and
        // its destructor.
        const Engine::GUIOptionsGoal goal(node, &window);
        // The sum leaves through the reference and is tested in main, which keeps the optimizer
        // from dropping the reads as unused.
        sink += goal.GetMoverBlendVerh(0);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kOptionReads;
}

// Microseconds per blend of two plain blocks apart in every mixed option, the result following
// the display's size.
double BlendOptionsUs(const Engine::GUIOptions& from, float& sink)
{
    // Both blocks are built before the clock starts. Apart from its name this one keeps its
    // defaults, while the other end of the blend is the caller's.
    Engine::GUIOptions to;
    to.SetName(L"TO");
    Engine::GUIOptions result;
    const auto start = Clock::now();
    for (int i = 0; i < kOptionBlends; ++i) {
        // The blend factor cycles through 0.00 to 0.99 and never reaches 1: i = 250 gives 50 *
        // 0.01 = 0.5. The same result object is overwritten on every pass.
        result.Interpolate(from, to, nullptr, static_cast<float>(i % 100) * 0.01f);
        sink += result.GetAlpha(0);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kOptionBlends;
}

} // namespace

int main()
{
    bool ok = true;
    Engine::XML::Node optionGoal;
    if (!Engine::XML::NodeFile::Deserialize(optionGoal, kFullOptionGoal)) {
        std::puts("the option goal does not parse");
        return 1;
    }
    Engine::GUIWindow window;
    float sink = 0.0f;
    // &= does not short-circuit, so the measurement runs and prints whatever ok held before.
    ok &= Report("GUIOptionsGoal read, all 61 keys", ReadOptionGoalUs(optionGoal, window, sink), "us",
                 kOptionReadBudgetUs);
    // The goal is a temporary built before BlendOptionsUs is entered, so its construction is not
    // timed, and it lives until the whole Report call has ended.
    Report("GUIOptions::Interpolate, two plain blocks",
           BlendOptionsUs(Engine::GUIOptionsGoal(optionGoal, nullptr), sink), "us");
    // A sum of zero fails the run, which also makes the sum a used result.
    ok &= sink != 0.0f;
    return ok ? 0 : 1;
}
