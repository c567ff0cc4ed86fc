// Window animators on the update path: 1000 animators, 125 of each kind, every tenth with a
// sub-animator, stepped by 1/120 s and applied to a quad or a colour every frame.
// Budgets: a frame of all 1000 0.3 ms on one core; no heap allocation on frames without a leg
// end; a leg end that runs a program 5 us.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/AllocationCounter.h"

namespace {

constexpr int kAnimators = 1000;
constexpr int kFrames = 1200;
// All legs start at position 0 and last at least 1 s: the first frames end none.
constexpr int kQuietFrames = 100;
constexpr int kLegEnds = 20000;
constexpr float kFrameTime = 1.0f / 120.0f;
constexpr double kFrameBudgetMs = 0.3;
constexpr double kLegEndBudgetUs = 5.0;

using Clock = std::chrono::steady_clock;

const wchar_t* const kKinds[] = {
    L"<A TYPE=\"MOVER_LINEAR\" DISTANCE=\"5 10\" DISTANCE_REL=\"0.01\" TIME_FAKTOR=\"0.5 0.8\"",
    L"<A TYPE=\"MOVER_CATMULL\" DISTANCE=\"5 10\" TIME_FAKTOR=\"0.5 0.8\" CHANGE_TIME_FAKTOR=\"1\"",
    L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"-5 5\" TIME=\"1.5\"",
    L"<A TYPE=\"ROTATOR_CATMULL\" ROTATION=\"-5 5 -10 10\" PULSATE=\"0\" TIME=\"2\"",
    L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"0.9 1.1\" ANIMATE_VERTEX=\"T\"",
    L"<A TYPE=\"SCALER_CATMULL\" SCALE_REL=\"0.9 0.9 1.1 1.1\" SCALE_LOCAL_AXIS=\"1\" TIME=\"1.25\"",
    L"<A TYPE=\"COLOR_LINEAR\" COLOR=\"RGBA255 RGBA128\" BLEND_VERH=\"1 0.5\"",
    L"<A TYPE=\"COLOR_CATMULL\" COLOR=\"RGBA255 RGBA128\" DIGITAL=\"1\" TIMING=\"1 1.5\"",
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

Engine::XML::Node Parse(const std::wstring& text)
{
    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::Deserialize(node, text))
        std::abort();
    return node;
}

bool IsColorKind(int kind)
{
    return kind >= 6;
}

struct Frame {
    double milliseconds;
    std::uint64_t allocations;
};

Frame Step(const std::vector<std::shared_ptr<Engine::GUIWindowAnimator>>& animators, const Engine::GUIAnim& state,
           float& sink)
{
    const Engine::QUAD<float> parent(Engine::RECTANGLE<float>(0.0f, 0.0f, 1024.0f, 768.0f));
    const std::uint64_t allocationsBefore = Bench::Allocations();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < animators.size(); ++i) {
        Engine::GUIWindowAnimator& animator = *animators[i];
        animator.Update(kFrameTime);
        if (IsColorKind(static_cast<int>(i) % kKindCount)) {
            cml::vector4f color(1.0f, 1.0f, 1.0f, 1.0f);
            animator.ApplyToColor(color, state, 1.0f);
            sink += color[3];
        } else {
            Engine::QUAD<float> quad(Engine::RECTANGLE<float>(100.0f, 100.0f, 300.0f, 200.0f));
            animator.ApplyToQuad(quad, parent, state, 1.0f);
            sink += quad.c2[0];
        }
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {milliseconds, Bench::Allocations() - allocationsBefore};
}

} // namespace

int main()
{
    std::vector<std::shared_ptr<Engine::GUIWindowAnimator>> animators;
    animators.reserve(kAnimators);
    for (int i = 0; i < kAnimators; ++i) {
        std::wstring text = kKinds[i % kKindCount];
        // Every tenth carries a sub-animator: a mover under a quad kind, a tint under a colour kind.
        if (i % 10 == 0)
            text += IsColorKind(i % kKindCount) ? L"><ANIMATOR TYPE=\"COLOR_LINEAR\" COLOR=\"RGBA200\"/></A>"
                                                 : L"><MOVER DISTANCE=\"3\"/></A>";
        else
            text += L"/>";
        animators.push_back(Engine::GUIWindowAnimator::CreateFromNode(Parse(text)));
    }
    const Engine::GUIAnim state;

    float sink = 0.0f;
    std::uint64_t quietAllocations = 0;
    double total = 0.0;
    double worst = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const Frame result = Step(animators, state, sink);
        if (frame < kQuietFrames)
            quietAllocations += result.allocations;
        total += result.milliseconds;
        worst = std::max(worst, result.milliseconds);
    }
    const double perFrame = total / kFrames;

    // A mover whose every step ends its leg and asks its program for the next offset.
    const auto programmed = Engine::GUIWindowAnimator::CreateFromNode(
        Parse(L"<A TYPE=\"MOVER_LINEAR\"><PROGRAM><COMMANDS>\"|POP_VAR X_ABS 1 ADD PUSH_VAR X_ABS 2 PUSH_VAR Y_ABS "
              L"0.01 PUSH_VAR X_REL 0.02 PUSH_VAR Y_REL 1 RETURN|\"</COMMANDS></PROGRAM></A>"));
    const auto start = Clock::now();
    for (int i = 0; i < kLegEnds; ++i)
        sink += static_cast<float>(programmed->Update(1.0f));
    const double legEnd = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kLegEnds;

    std::printf("1000 animators stepped and applied: %.3f ms per frame, worst %.3f ms (budget %.1f ms)\n", perFrame,
                worst, kFrameBudgetMs);
    std::printf("Heap allocations in %d frames without a leg end: %llu (budget 0)\n", kQuietFrames,
                static_cast<unsigned long long>(quietAllocations));
    std::printf("Leg end running a program: %.3f us (budget %.1f us)\n", legEnd, kLegEndBudgetUs);
    const bool ok = perFrame <= kFrameBudgetMs && quietAllocations == 0 && legEnd <= kLegEndBudgetUs && sink != 0.0f;
    return ok ? 0 : 1;
}
