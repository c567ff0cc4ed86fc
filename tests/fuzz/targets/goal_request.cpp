// Goal requests: a request node (the root, or its first "ANIM_GOAL" child) read and handed to a
// window with the animation goals A, B and C and a goal history, once for the window and once
// for a parent that hands it on to the window; then the parent and the window are updated in
// steps of 0.1 s while a request waits or a blend runs (at most 64 steps).
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "support/GUIWindowFixture.h"

namespace {

// Shapes A and C lie 20 apart in L and R, so a blend between them has a quad that really moves,
// while B names no shape at all.
constexpr std::wstring_view kGoals = LR"(<WINDOW NAME="W">
  <WINDOW_PARAMS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="A"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="C"><RELATIV L="20" T="0" R="21" B="1"/></SHAPE_GOAL>
    </SHAPE_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="A" SHAPE="A"/>
      <ANIM_GOAL NAME="B" SPEED="0.5"/>
      <ANIM_GOAL NAME="C" SHAPE="C" SPEED="0"/>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>)";

constexpr std::size_t kMaxSteps = 64;

// A time tree stepped by hand.
struct SteppedTimer : Engine::TimeMeasure {
    SteppedTimer()
        : Engine::TimeMeasure(L"TIMER")
    {
    }
    // Advance runs first and its result goes to UpdateChildren along with the same step, so time
    // moves only when the loop below asks for it.
    void Step(double seconds) { UpdateChildren(Advance(seconds), seconds, 0xFFFFFFFFu); }
};

bool Finite(const Engine::QUAD<float>& quad)
{
    for (const auto& corner : {quad.c0, quad.c1, quad.c2, quad.c3}) {
        if (!std::isfinite(corner[0]) || !std::isfinite(corner[1]))
            return false;
    }
    return true;
}

void CheckWindow(const Engine::GUIWindow& window)
{
    const Engine::AnimGoalRequest& active = window.GetActiveRequest();
    // Only a request that names a goal and carries no target is held to the range. The negated
    // comparisons let NaN through: 1.2 fails, NaN passes.
    if (!active.target && !active.goal.empty())
        Fuzz::Check(!(active.stopAtPercent < 0.0f) && !(active.stopAtPercent > 1.0f),
                    "a request by name stops within 0 and 1");
    for (const Engine::AnimGoalRequest& waiting : window.GetDelayedRequests()) {
        Fuzz::Check(waiting.delayDelType == Engine::DelayDelType::NONE, "a queued request prunes nothing");
        // Zero and negative delays fail here, but a NaN delay passes, since every ordered
        // comparison with NaN is false.
        Fuzz::Check(!(waiting.delay <= 0.0f), "only requests with a delay wait");
    }
    Fuzz::Check(!std::isnan(window.GetBlendProgress()), "the blend progress is a number");
}

// Adds to CheckWindow what is asked only after an update: a finite quad, and a running blend still
// short of its stop.
void CheckLook(const Engine::GUIWindow& window)
{
    CheckWindow(window);
    Fuzz::Check(Finite(window.GetQuad()), "the quad stays finite");
    // A NaN stop makes the comparison false whatever the progress, so it is let through on its
    // own.
    if (window.IsBlending())
        Fuzz::Check(window.GetBlendProgress() < window.GetActiveRequest().stopAtPercent ||
                        std::isnan(window.GetActiveRequest().stopAtPercent),
                    "a running blend has not reached its stop");
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    const Engine::XML::Node* node = root.GetName() == L"ANIM_GOAL" ? &root : root.GetChild(L"ANIM_GOAL");
    // A file without such a node is still tried, with its root read as the request.
    if (node == nullptr)
        node = &root;
    const Engine::XML::Node goals = [] {
        Engine::XML::Node parsed;
        Engine::XML::NodeFile::Deserialize(parsed, kGoals);
        return parsed;
    }();

    Engine::GUISystem system;
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    const auto parent = std::make_shared<Engine::GUIWindow>(&system);
    parent->SetSharedThis(parent);
    TestSupport::LoadWindowGoals(*parent, goals);
    parent->GetActualState().Options().SetPropagateBlendgoalsToSubs(true);
    const auto window = std::make_shared<Engine::GUIWindow>(&system);
    TestSupport::LoadWindowGoals(*window, goals);
    Fuzz::Check(parent->AddSubWindow(window), "a fresh window is added");
    // Four settings in turn, ending back on A, give the window a past before the input's request
    // arrives. Each of these must be accepted.
    for (const wchar_t* goal : {L"A", L"B", L"C", L"A"}) {
        Engine::AnimGoalRequest setting(goal, 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
        Fuzz::Check(window->BlendToAnimGoal(setting), "a goal of the window is set");
    }

    Engine::AnimGoalRequest request(*node);
    // Copied before the first call, so the parent gets the request as it was read, whatever that
    // call does to its argument.
    Engine::AnimGoalRequest again = request;
    // The result is not checked, because the input may name a goal the window does not have.
    window->BlendToAnimGoal(request);
    CheckWindow(*window);
    parent->BlendToAnimGoal(again);
    CheckWindow(*parent);
    // The window is checked again because the parent may have handed its request down.
    CheckWindow(*window);

    SteppedTimer timer;
    for (std::size_t step = 0; step < kMaxSteps; ++step) {
        // Both windows must be idle to stop early. Otherwise the loop ends after 64 steps, 6.4 s
        // of stepped time, so a very long delay or blend is no failure.
        if (window->GetDelayedRequests().empty() && !window->IsBlending() && parent->GetDelayedRequests().empty() &&
            !parent->IsBlending())
            break;
        timer.Step(0.1);
        // Runs after the timer's step so that it sees the new time; the window is updated through
        // its parent.
        parent->Update(timer, true);
        CheckLook(*parent);
        CheckLook(*window);
    }
}

const Fuzz::Registration kTarget{"goal_request", Run};

} // namespace
