// A window's whole look on the per-frame path of a blend. Budgets:
//   GUIAnim::Interpolate between two goals (four layers, options, shape)        3 us
//   the same with two waypoints on the far end                                  4 us
//   (on the nearer end the result clones both waypoint states every call: reported apart)
//   LinearInterpolation<vector4f, float>::Update with one listener              100 ns

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    for (const wchar_t* name : {L"PANEL", L"PANEL_MARK", L"FRAME", L"BACK", L"PANEL_OUT", L"PANEL_MARK_OUT",
                                L"FRAME_OUT", L"BACK_OUT"}) {
        const std::wstring text = std::wstring(L"<TEXTURE_GOAL NAME=\"") + name +
                                  L"\" SUBDIVIDE=\"2\"><DRAW_QUAD L=\"0.05\" T=\"0.05\" R=\"0.95\" B=\"0.95\"/>"
                                  L"</TEXTURE_GOAL>";
        window.AddTextureGoal(std::make_shared<Engine::GUITexturesGoal>(Parse(text.c_str()), &window));
    }
    const wchar_t* goals[] = {
        LR"(<ANIM_GOAL NAME="SHOWN" SHAPE="SHOWN" ANI_NORMAL="PANEL" ANI_MARK="PANEL_MARK" ANI_SHAPE="FRAME"
            ANI_BACKGROUND="BACK"/>)",
        LR"(<ANIM_GOAL NAME="HIDDEN" SHAPE="HIDDEN" ANI_NORMAL="PANEL_OUT" ANI_MARK="PANEL_MARK_OUT"
            ANI_SHAPE="FRAME_OUT" ANI_BACKGROUND="BACK_OUT"/>)",
        LR"(<ANIM_GOAL NAME="HIDDEN_VIA" SHAPE="HIDDEN" ANI_NORMAL="PANEL_OUT" ANI_MARK="PANEL_MARK_OUT"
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
    Engine::GUIWindow window;
    AddGoals(window);
    const Engine::GUIAnim& shown = *window.FindAnimGoal(L"SHOWN");
    const Engine::GUIAnim& hidden = *window.FindAnimGoal(L"HIDDEN");
    const Engine::GUIAnim& via = *window.FindAnimGoal(L"HIDDEN_VIA");
    Engine::GUIText* text = &window.GetText();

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
