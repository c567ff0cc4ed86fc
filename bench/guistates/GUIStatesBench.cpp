// A window's states: reading their goals from a window file and blending them. Budgets:
//   reading an option goal with all 61 keys                                     60 us
//   GUIAnim::Interpolate between two goals (four layers, options, shape)        3 us
//   the same with two waypoints on the far end                                  4 us
//   LinearInterpolation<vector4f, float>::Update with one listener              100 ns
// Reported apart: GUIOptions::Interpolate of two plain blocks, and the blend with the waypoints
// on the nearer end (the result clones both waypoint states every call).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOptionReads = 20000;
constexpr int kOptionBlends = 1000000;
constexpr double kOptionReadBudgetUs = 60.0;
constexpr int kRuns = 200000;
constexpr int kUpdates = 5000000;
constexpr double kInterpolateBudgetUs = 3.0;
constexpr double kWaypointsBudgetUs = 4.0;
constexpr double kUpdateBudgetNs = 100.0;

bool Report(const char* what, double value, const char* unit, double budget)
{
    const bool ok = value <= budget;
    std::printf("%-72s %9.3f %s (budget %.4g)%s\n", what, value, unit, budget, ok ? "" : "  OVER");
    return ok;
}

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
    const auto start = Clock::now();
    for (int i = 0; i < kOptionReads; ++i) {
        const Engine::GUIOptionsGoal goal(node, &window);
        sink += goal.GetMoverBlendVerh(0);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kOptionReads;
}

// Microseconds per blend of two plain blocks apart in every mixed option, the result following
// the display's size.
double BlendOptionsUs(const Engine::GUIOptions& from, float& sink)
{
    Engine::GUIOptions to;
    to.SetName(L"TO");
    Engine::GUIOptions result;
    const auto start = Clock::now();
    for (int i = 0; i < kOptionBlends; ++i) {
        result.Interpolate(from, to, nullptr, static_cast<float>(i % 100) * 0.01f);
        sink += result.GetAlpha(0);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kOptionBlends;
}

Engine::XML::Node Parse(const wchar_t* text)
{
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

// A dialog with two full looks: every layer and the shape from goals of their own.
void AddGoals(Engine::GUIWindow& window)
{
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(
        Parse(LR"(<SHAPE_GOAL NAME="SHOWN" VERH_PARAM="4 3" MIN_SIZE_RELATIV="0.25 0.25">
            <RELATIV L="0.1" T="0.1" R="0.9" B="0.9"/><ABSOLUT L="0" T="-8" R="0" B="-8"/></SHAPE_GOAL>)"),
        &window));
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(
        Parse(LR"(<SHAPE_GOAL NAME="HIDDEN" ROTATION="20"><RELATIV L="0.5" T="0.5" R="0.5" B="0.5"/></SHAPE_GOAL>)"),
        &window));
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(
        Parse(LR"(<SHAPE_GOAL NAME="TILTED" ROTATION="15" ROTCENTER="0.5"><RELATIV L="0.2" T="0.2" R="0.8" B="0.8"/>
            </SHAPE_GOAL>)"),
        &window));
    window.AddOptionsGoal(std::make_shared<Engine::GUIOptionsGoal>(
        Parse(LR"(<OPTION_GOAL NAME="SHOWN" ALPHA="1" COLOR="0xFFFFFFFF" EBENE="2" TEXT="Options"/>)"), &window));
    window.AddOptionsGoal(std::make_shared<Engine::GUIOptionsGoal>(
        Parse(LR"(<OPTION_GOAL NAME="HIDDEN" ALPHA="0" COLOR="0xFF8040C0" EBENE="1" VISIBLE="0" TEXT="Closing"
            INTERPOLATE_TEXT="1"/>)"),
        &window));
    for (const wchar_t* name : {L"PANEL", L"PANEL_MARK", L"FRAME", L"BACK", L"PANEL_OUT", L"PANEL_MARK_OUT",
                                L"FRAME_OUT", L"BACK_OUT"}) {
        const std::wstring text = std::wstring(L"<TEXTURE_GOAL NAME=\"") + name +
                                  L"\" SUBDIVIDE=\"2\"><DRAW_QUAD L=\"0.05\" T=\"0.05\" R=\"0.95\" B=\"0.95\"/>"
                                  L"</TEXTURE_GOAL>";
        window.AddTextureGoal(std::make_shared<Engine::GUITexturesGoal>(Parse(text.c_str()), &window));
    }
    const wchar_t* goals[] = {
        LR"(<ANIM_GOAL NAME="SHOWN" SHAPE="SHOWN" OPTIONS="SHOWN" ANI_NORMAL="PANEL" ANI_MARK="PANEL_MARK" ANI_SHAPE="FRAME"
            ANI_BACKGROUND="BACK"/>)",
        LR"(<ANIM_GOAL NAME="HIDDEN" SHAPE="HIDDEN" OPTIONS="HIDDEN" ANI_NORMAL="PANEL_OUT" ANI_MARK="PANEL_MARK_OUT"
            ANI_SHAPE="FRAME_OUT" ANI_BACKGROUND="BACK_OUT"/>)",
        LR"(<ANIM_GOAL NAME="HIDDEN_VIA" SHAPE="HIDDEN" OPTIONS="HIDDEN" ANI_NORMAL="PANEL_OUT" ANI_MARK="PANEL_MARK_OUT"
            ANI_SHAPE="FRAME_OUT" ANI_BACKGROUND="BACK_OUT">
            <ANIM_GOAL_TO_THIS VERH_POS="0.6" SHAPE="TILTED" ANI_NORMAL="PANEL"/>
            <ANIM_GOAL_TO_THIS VERH_POS="0.8" SHAPE="SHOWN" ANI_NORMAL="PANEL_OUT"/></ANIM_GOAL>)",
    };
    for (const wchar_t* goal : goals)
        window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(Parse(goal), &window));
}

// Microseconds per blend step from one goal to the other, t running through [low, high).
double InterpolateUs(const Engine::GUIAnim& from, const Engine::GUIAnim& to, Engine::GUIText* text, float low,
                     float high, int runs)
{
    Engine::GUIAnim result;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const float t = low + (high - low) * (static_cast<float>(i % 1000) + 0.5f) / 1000.0f;
        Engine::GUIAnim::Interpolate(result, from, t, to, text);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

class Listener : public SigSlot::has_slots {
public:
    int onChanged(Engine::LinearInterpolation<cml::vector4f, float>& interpolation)
    {
        sum += interpolation.current[3];
        return 0;
    }
    float sum = 0.0f;
};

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
    ok &= Report("GUIOptionsGoal read, all 61 keys", ReadOptionGoalUs(optionGoal, window, sink), "us",
                 kOptionReadBudgetUs);
    Report("GUIOptions::Interpolate, two plain blocks",
           BlendOptionsUs(Engine::GUIOptionsGoal(optionGoal, nullptr), sink), "us");
    ok &= sink != 0.0f;

    Engine::GUIWindow states;
    AddGoals(states);
    const Engine::GUIAnim& shown = *states.FindAnimGoal(L"SHOWN");
    const Engine::GUIAnim& hidden = *states.FindAnimGoal(L"HIDDEN");
    const Engine::GUIAnim& via = *states.FindAnimGoal(L"HIDDEN_VIA");
    Engine::GUIText* text = &states.GetText();

    ok &= Report("GUIAnim::Interpolate, two goals (four layers, options, shape)",
                 InterpolateUs(shown, hidden, text, 0.0f, 1.0f, kRuns), "us", kInterpolateBudgetUs);
    ok &= Report("GUIAnim::Interpolate, two waypoints on the far end (t below 0.5)",
                 InterpolateUs(shown, via, text, 0.0f, 0.5f, kRuns), "us", kWaypointsBudgetUs);
    Report("GUIAnim::Interpolate, two waypoints on the nearer end (t above 0.5, clones)",
           InterpolateUs(shown, via, text, 0.5f, 1.0f, kRuns / 10), "us");

    Engine::LinearInterpolation<cml::vector4f, float> colour;
    colour.Set(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), cml::vector4f(0.0f, 0.5f, 1.0f, 0.0f),
               cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0.25f, false);
    colour.running = true;
    Listener listener;
    colour.SignalChanged.connect(&listener, &Listener::onChanged);
    std::uint32_t changes = 0;
    const float elapsed = 0.001f;
    const auto start = Clock::now();
    for (int i = 0; i < kUpdates; ++i) {
        colour.speed = (i & 1) != 0 ? -1.0f : 1.0f; // back and forth: every step changes the value
        changes += colour.Update(elapsed);
    }
    const double update = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kUpdates;
    ok &= Report("LinearInterpolation<vector4f, float>::Update, one listener", update, "ns", kUpdateBudgetNs);
    ok &= changes == static_cast<std::uint32_t>(kUpdates) && listener.sum != 0.0f;
    return ok ? 0 : 1;
}
