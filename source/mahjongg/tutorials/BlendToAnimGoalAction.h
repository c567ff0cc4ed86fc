#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/tutorials/IAction.h"

namespace Engine {
class GUIWindow;
}

namespace Tutorial {

// Blends windows to an animation goal, or steps them back and forth through their goal history.
class BlendToAnimGoalAction final : public IAction {
public:
    BlendToAnimGoalAction(TutorialManager* manager, const Engine::XML::Node& node);
    BlendToAnimGoalAction(const BlendToAnimGoalAction& other) = default;

    std::unique_ptr<Engine::Object> Clone() const override;
    std::shared_ptr<IAction> CloneAction() const override;
    // Every window in list order: to the goal, or DELTA undo steps through the history passing
    // over the ignored goals; any waiting request is dropped.
    void Start() override;

    const std::vector<std::shared_ptr<Engine::GUIWindow>>& GetWindows() const { return m_windows; }
    bool UsesGoal() const { return m_useGoal; }
    const std::wstring& GetGoal() const { return m_goal; }
    double GetSpeed() const { return m_speed; }
    std::int32_t GetUndoSteps() const { return m_undoSteps; }
    const std::vector<std::wstring>& GetIgnoredGoals() const { return m_ignoredGoals; }

private:
    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    bool m_useGoal = true;
    std::wstring m_goal;
    // Without "SPEED" (or a prefab's) the goal request's own default.
    double m_speed = 1.0;
    std::int32_t m_undoSteps = 0;
    std::vector<std::wstring> m_ignoredGoals;
};

} // namespace Tutorial
