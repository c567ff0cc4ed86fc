/*
 * Gives a set of GUI windows a new animation when the action starts. The constructor gathers
 * windows, animation and goal name from a pooled action and then from the node, and Start applies
 * them to each window. Copies made by Clone and CloneAction share the windows and the animation
 * with their source.
 */
#include "mahjongg/tutorials/SetAnimationToGuiAction.h"

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

SetAnimationToGuiAction::SetAnimationToGuiAction(TutorialManager* manager, const Engine::XML::Node& node)
    : IAction(manager, node)
{
    // The prefab's fields come first, so that an attribute of the node itself can replace them
    // below.
    if (const SetAnimationToGuiAction* prefab = FindPrefab<SetAnimationToGuiAction>(node)) {
        m_windows = prefab->m_windows;
        m_animation = prefab->m_animation;
        m_textureGoal = prefab->m_textureGoal;
    }
    std::wstring animation;
    if (node.GetAttribute(animation, L"ANIMATION"))
        m_animation = Engine::MyEngine::Instance().GetAnimationManager()->CloneAnimation2D(animation);
    node.GetAttribute(m_textureGoal, L"TEXTUREGOAL");
    Internal::AppendNamedWindows(manager, node, m_windows);
}

std::unique_ptr<Engine::Object> SetAnimationToGuiAction::Clone() const
{
    return std::make_unique<SetAnimationToGuiAction>(*this);
}

std::shared_ptr<IAction> SetAnimationToGuiAction::CloneAction() const
{
    return std::make_shared<SetAnimationToGuiAction>(*this);
}

void SetAnimationToGuiAction::Start()
{
    for (const std::shared_ptr<Engine::GUIWindow>& window : m_windows) {
        const auto& goals = window->GetTextureGoals();
        const auto goal = goals.find(m_textureGoal);
        // An entry with a null goal counts as missing, so the window then falls back to its NORMAL
        // layer.
        if (goal != goals.end() && goal->second != nullptr)
            goal->second->SetAnimation(m_animation);
        else
            window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(m_animation);
        window->MarkGUIChanged();
    }
}

} // namespace Tutorial
