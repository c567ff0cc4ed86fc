// A window's parameter blocks on the per-frame paths of a blend.
// Budgets: ComputeQuad with a ratio, size limits and a rotation 0.5 us; a shape getter through a
// chain of three LAST steps 0.3 us; GUITextures::Interpolate of two layers 0.2 us.

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"

namespace {

constexpr int kRuns = 1000000;
constexpr double kQuadBudgetUs = 0.5;
constexpr double kChainBudgetUs = 0.3;
constexpr double kInterpolateBudgetUs = 0.2;

using Clock = std::chrono::steady_clock;
using Engine::QUAD;

double MicrosecondsPerRun(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count() / kRuns;
}

QUAD<float> Rect(float l, float t, float r, float b)
{
    return QUAD<float>(Engine::RECTANGLE<float>(l, t, r, b));
}

Engine::XML::Node Goal(const wchar_t* name, const wchar_t* use)
{
    Engine::XML::Node goal(L"SHAPE_GOAL");
    goal.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    if (use != nullptr) {
        Engine::XML::Node inherit(L"DEFAULT_INHERT");
        inherit.AddAttribute(Engine::XML::Attribute(L"USE", use));
        goal.AddChild(inherit);
    }
    return goal;
}

Engine::XML::Node AnimGoal(const wchar_t* name, const wchar_t* shape)
{
    Engine::XML::Node goal(L"ANIM_GOAL");
    goal.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    goal.AddAttribute(Engine::XML::Attribute(L"SHAPE", shape));
    return goal;
}

} // namespace

int main()
{
    Engine::GUIShape shape;
    shape.SetRelativ(Rect(0.1f, 0.1f, 0.9f, 0.8f));
    shape.SetAbsolut(Rect(4, 4, -4, -4));
    shape.SetVerhParam(cml::vector2f(4.0f / 3.0f, 0.75f));
    shape.SetMinSizeRelativ(cml::vector2f(0.5f, 0.5f));
    shape.SetMaxSizeRelativ(cml::vector2f(0.7f, 0.9f));
    shape.SetRotation(12.0f);
    const QUAD<float> parent = Rect(0, 0, 1024, 768);
    QUAD<float> out;
    float sink = 0.0f;
    auto start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        shape.ComputeQuad(out, parent);
        sink += out.c2[0];
    }
    const double quad = MicrosecondsPerRun(Clock::now() - start);

    // History FIRST, FOLLOW, FOLLOW, FOLLOW at index 3: FOLLOWING's shape asks the goal before
    // three times, down to FIRST's own shape.
    Engine::GUIWindow window;
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(Goal(L"OWN", nullptr), &window));
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(Goal(L"CHAIN", L"LAST"), &window));
    window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(AnimGoal(L"FIRST", L"OWN"), &window));
    for (const wchar_t* name : {L"A", L"B", L"C"})
        window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(AnimGoal(name, L"CHAIN"), &window));
    for (const wchar_t* name : {L"FIRST", L"A", L"B", L"C"})
        window.PushGoalHistory(name);
    const Engine::GUIShapeGoal& chain = *window.FindShapeGoal(L"CHAIN");
    const Engine::GUIShape* own = window.FindShapeGoal(L"OWN");
    bool chained = true;
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i)
        chained &= &chain.GetRelativ(0) == &own->GetRelativ(0);
    const double getter = MicrosecondsPerRun(Clock::now() - start);

    Engine::GUITextures from;
    Engine::GUITextures to;
    from.SetName(L"FROM");
    to.SetName(L"TO");
    Engine::GUITextures layer;
    layer.SetName(L"FROM");
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        layer.Interpolate(from, to, 0.25f);
        sink += layer.GetWeights()[0];
    }
    const double interpolate = MicrosecondsPerRun(Clock::now() - start);

    std::printf("GUIShape::ComputeQuad with ratio, limits and rotation: %.3f us (budget %.1f us)\n", quad,
                kQuadBudgetUs);
    std::printf("Shape getter through three LAST steps: %.3f us (budget %.1f us)\n", getter, kChainBudgetUs);
    std::printf("GUITextures::Interpolate: %.3f us (budget %.1f us)\n", interpolate, kInterpolateBudgetUs);
    const bool ok = quad <= kQuadBudgetUs && getter <= kChainBudgetUs && interpolate <= kInterpolateBudgetUs &&
                    chained && sink != 0.0f;
    return ok ? 0 : 1;
}
