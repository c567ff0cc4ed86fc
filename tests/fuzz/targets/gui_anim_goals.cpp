// A window's animation goals with their waypoints: the goals of a "WINDOW" node's "WINDOW_PARAMS"
// (shape, texture, option and animation goals) read into a window of a GUI system, every goal entered into the goal history, every block and
// flag getter resolved (down the waypoints), goals copied and resolved into plain states, and
// states blended goal to goal at the positions the input gives. The input is cut at the first
// "\n==>\n": the node file before it, blank-separated positions after it (at most 8; without
// them 0, 0.3, 0.5, 0.75 and 1).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "support/GUIWindowFixture.h"

namespace {

using Engine::GUIAnim;

constexpr std::size_t kMaxPositions = 8;

std::vector<float> Positions(Fuzz::Bytes text)
{
    const std::string numbers(text.begin(), text.end());
    std::vector<float> positions;
    const char* at = numbers.c_str();
    while (positions.size() < kMaxPositions) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at)
            break;
        positions.push_back(value);
        at = end;
    }
    return positions;
}

// Every getter of the state, then of its waypoints' states (their nesting is bounded when read).
void Resolve(const GUIAnim& state)
{
    for (const auto kind : {Engine::GUIAnimKind::NORMAL, Engine::GUIAnimKind::MARK, Engine::GUIAnimKind::SHAPE,
                            Engine::GUIAnimKind::BACKGROUND})
        Fuzz::Check(state.GetTextures(kind, 0) != nullptr, "every layer getter answers");
    Fuzz::Check(state.GetShape(0) != nullptr, "the shape getter answers");
    Fuzz::Check(state.GetOptions(0) != nullptr, "the options getter answers");
    for (std::size_t flag = 0; flag < GUIAnim::kInterpolateFlagCount; ++flag)
        Fuzz::Check(state.GetInterpolateFlag(static_cast<GUIAnim::InterpolateFlag>(flag), 0) != nullptr,
                    "every flag getter answers");
    if (const auto* goal = dynamic_cast<const Engine::GUIAnimGoal*>(&state))
        Fuzz::Check(goal->GetShapeMark(0) != nullptr, "the mark shape getter answers");
    for (const GUIAnim::Waypoints* list : {&state.GetWaypointsToThis(), &state.GetWaypointsFromThis()}) {
        for (const auto& waypoint : *list) {
            Fuzz::Check(waypoint->anim != nullptr, "a read waypoint has its state");
            Resolve(*waypoint->anim);
        }
    }
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces[0]))
        return;
    std::vector<float> positions = pieces.size() > 1 ? Positions(pieces[1]) : std::vector<float>();
    if (positions.empty())
        positions = {0.0f, 0.3f, 0.5f, 0.75f, 1.0f};
    const Engine::XML::Node* windowNode = &TestSupport::WindowNodeIn(root);

    Engine::GUISystem system;
    Engine::GUIWindow window(&system);
    TestSupport::LoadWindowGoals(window, *windowNode);
    for (const auto& [name, goal] : window.GetAnimGoals())
        window.PushGoalHistory(name);

    std::vector<const GUIAnim*> states{&window.GetActualState()};
    for (const auto& [name, goal] : window.GetAnimGoals()) {
        Resolve(*goal);
        const Engine::GUIAnimGoal copy(*goal);
        Fuzz::Check(copy.GetWaypointsToThis().size() == goal->GetWaypointsToThis().size(),
                    "a copied goal has as many waypoints");
        Resolve(copy);
        Resolve(*GUIAnim::MakeResolvedCopy(*goal));
        states.push_back(goal.get());
    }

    // Each state blended to the next (the last back to the actual look), into a state of its
    // own and in place.
    GUIAnim result;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const GUIAnim& from = *states[k];
        const GUIAnim& to = *states[(k + 1) % states.size()];
        GUIAnim inPlace(from);
        for (const float t : positions) {
            GUIAnim::Interpolate(result, from, t, to, &window.GetText());
            GUIAnim::Interpolate(inPlace, inPlace, t, to, &window.GetText());
            const GUIAnim& nearer = t > 0.5f ? to : from;
            Fuzz::Check(result.GetName() == nearer.GetName(), "the blend takes the nearer end's name");
        }
    }
}

const Fuzz::Registration kTarget{"gui_anim_goals", Run};

} // namespace
