/*
 * Sends each listed window an animation request, either towards a named goal or through its goal
 * history. The constructor settles which of the two it will be, first from a prefab and then from
 * the node's own attributes, and Start reads the result without changing it. It can therefore be
 * started repeatedly, and the clones carry the same settings and share the same windows.
 */
#include "mahjongg/tutorials/BlendToAnimGoalAction.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

BlendToAnimGoalAction::BlendToAnimGoalAction(TutorialManager* manager, const Engine::XML::Node& node)
    : IAction(manager, node)
{
    if (const BlendToAnimGoalAction* prefab = FindPrefab<BlendToAnimGoalAction>(node)) {
        m_windows = prefab->m_windows;
        m_useGoal = prefab->m_useGoal;
        m_goal = prefab->m_goal;
        m_speed = prefab->m_speed;
        m_undoSteps = prefab->m_undoSteps;
        m_ignoredGoals = prefab->m_ignoredGoals;
    }
    // The order of these reads is the precedence, later ones winning. A node with both "UNDO" and
    // "ANIMGOAL" uses the goal; adding a true "USE_UNDO" turns it back to undo, and "USE_ANIMGOAL"
    // has the last word.
    if (node.GetAttribute(m_undoSteps, L"UNDO"))
        m_useGoal = false;
    if (node.GetAttribute(m_goal, L"ANIMGOAL"))
        m_useGoal = true;
    bool useUndo = false;
    if (node.GetAttribute(useUndo, L"USE_UNDO"))
        m_useGoal = !useUndo;
    node.GetAttribute(m_useGoal, L"USE_ANIMGOAL");
    node.GetAttribute(m_speed, L"SPEED");
    if (const Engine::XML::Node* ignored = node.GetChild(L"IGNORE_ANIMGOALS")) {
        std::vector<std::wstring> names;
        ignored->ForEachProperty(names);
        for (const std::wstring& name : names) {
            // The limit covers the prefab's names and the node's together, as the node's are
            // appended.
            if (m_ignoredGoals.size() >= Internal::kMaxListEntries)
                break;
            m_ignoredGoals.push_back(name);
        }
    }
    Internal::AppendNamedWindows(manager, node, m_windows);
}

std::unique_ptr<Engine::Object> BlendToAnimGoalAction::Clone() const
{
    return std::make_unique<BlendToAnimGoalAction>(*this);
}

std::shared_ptr<IAction> BlendToAnimGoalAction::CloneAction() const
{
    return std::make_shared<BlendToAnimGoalAction>(*this);
}

void BlendToAnimGoalAction::Start()
{
    for (const std::shared_ptr<Engine::GUIWindow>& window : m_windows) {
        if (m_useGoal) {
            Engine::AnimGoalRequest request(m_goal, static_cast<float>(m_speed), 0.0f, Engine::DelayDelType::DEL_ALL, false);
            window->BlendToAnimGoal(request);
        } else {
            Engine::AnimGoalRequest request(m_undoSteps, static_cast<float>(m_speed), m_ignoredGoals, false);
            request.delayDelType = Engine::DelayDelType::DEL_ALL;
            window->BlendToAnimGoal(request);
        }
    }
}

} // namespace Tutorial
