// Option goals: every "OPTION_GOAL" of a "WINDOW" node's "WINDOW_PARAMS" "OPTION_GOALS" (or of
// the root) read into a window, each resolved through its inheritance with every getter, copied,
// and blended with the next goal into the window's text at positions from 0 to 1.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"

namespace {

using Engine::GUIOptions;
using Engine::GUIOptionsGoal;

std::vector<const Engine::XML::Node*> GoalNodes(const Engine::XML::Node& root)
{
    if (root.GetName() == L"OPTION_GOAL")
        return {&root};
    const Engine::XML::Node* list = &root;
    if (const Engine::XML::Node* window = root.GetName() == L"WINDOW" ? &root : root.GetChild(L"WINDOW")) {
        if (const Engine::XML::Node* params = window->GetChild(L"WINDOW_PARAMS"))
            list = params->GetChild(L"OPTION_GOALS") != nullptr ? params->GetChild(L"OPTION_GOALS") : params;
    } else if (const Engine::XML::Node* goals = root.GetChild(L"OPTION_GOALS")) {
        list = goals;
    }
    return list->GetChildren(L"OPTION_GOAL");
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;

    Engine::GUISystem system;
    Engine::GUIWindow window(&system);
    for (const Engine::XML::Node* node : GoalNodes(root)) {
        auto goal = std::make_shared<GUIOptionsGoal>(*node, &window);
        window.PushGoalHistory(goal->GetName());
        window.AddOptionsGoal(std::move(goal));
    }

    std::vector<const GUIOptionsGoal*> goals;
    for (const auto& [name, goal] : window.GetOptionsGoals())
        goals.push_back(goal.get());
    GUIOptions result;
    for (std::size_t i = 0; i < goals.size(); ++i) {
        const GUIOptionsGoal& goal = *goals[i];
        const GUIOptionsGoal& next = *goals[(i + 1) % goals.size()];
        // Interpolate reads every option of both ends through its getter.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            result.Interpolate(goal, next, &window.GetText(), t);
        for (std::int32_t sound = -1; sound <= Engine::GUIWindowFlag::ENDE; ++sound)
            (void)goal.GetSound(sound, 1);

        const GUIOptionsGoal copy(goal);
        Fuzz::Check(copy.GetDrawSteps(0) == goal.GetDrawSteps(0), "a copied goal has its source's draw steps");
        Fuzz::Check(copy.GetExtraPassColor(0).size() == goal.GetExtraPassColor(0).size(),
                    "a copied goal has its source's extra colours");
    }
}

const Fuzz::Registration kTarget{"gui_option_goals", Run};

} // namespace
