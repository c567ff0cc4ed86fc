#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "mahjongg/menus/TransitionTimes.h"

namespace Engine {
class GUIWindow;
namespace XML {
class Node;
}
} // namespace Engine

namespace Menues {

class MenuGUIGoal;
class MenuManager;

// A group of GUI windows that a menu shows and hides together, with the goals they blend to
// and the sub-GUIs that blend before, with or after them. Activating or deactivating it works
// out when its blends start and finish, sends the goal to the windows at once or after its
// delay, and reports the times to its parent.
class MenuGUI : public Engine::Object {
public:
    // At most this many GUIs and goals in one GUI, its sub-GUIs and theirs included.
    static constexpr std::size_t kMaxElements = 4096;

    // The defaults, then Load; an unnamed GUI is named after its id.
    MenuGUI(MenuManager* manager, const Engine::XML::Node& node);
    // The copy takes the same windows and new copies of the goals and sub-GUIs.
    MenuGUI(const MenuGUI& other);
    MenuGUI& operator=(const MenuGUI& other);
    ~MenuGUI() override;

    std::unique_ptr<Engine::Object> Clone() const override;
    // Reads the node's keys in order (see the menu file's description) and selects the goal
    // names from the defaults. False when the GUI would hold more than kMaxElements: the owner
    // drops it.
    bool Load(const Engine::XML::Node& node) override;
    // Everything but the name and the manager; the goals are copied into new goal objects.
    void CopyFrom(const MenuGUI& other);

    // Starts the change to the activation (or deactivation) goal and reports when its blends
    // start and finish, in seconds from now. parentStart, parentFinish, parentDelay and
    // parentEnd are the parent's times the delay types count from; speed as the menus take it.
    TransitionTimes activateDeactivate(bool activate, bool skipIfAlready, float parentStart, float parentFinish,
                                       double speed, float parentDelay, float parentEnd);
    // Runs the pending changes whose delay has run out, then the sub-GUIs'.
    void Update(double step);
    // Selects the goal of a direction by name; a rule of 0 stands for this GUI's own not-found
    // rule; with now the windows show the goal at once.
    void SetActivateGoal(const std::wstring& name, std::int32_t notFoundRule, bool now);
    void SetDeActivateGoal(const std::wstring& name, std::int32_t notFoundRule, bool now);
    // Sends the direction's goal to the windows at once.
    void activateDeactivatePriv(bool activate, double speed);
    // Every window rests at the direction's goal.
    bool IsGoalReached(bool activate) const;

    // 1 activated, -1 deactivated, 0 never changed.
    std::int32_t GetState() const { return m_state; }
    const std::vector<std::shared_ptr<Engine::GUIWindow>>& GetWindows() const { return m_windows; }
    const std::vector<MenuGUI>& GetSubGUIs() const { return m_subGUIs; }
    const std::wstring& GetActivateGoalName() const { return m_activateGoal; }
    const std::wstring& GetDeActivateGoalName() const { return m_deactivateGoal; }
    std::size_t GetPendingCount() const { return m_pending.size(); }
    // This GUI, its goals and its sub-GUIs with theirs.
    std::size_t CountElements() const;
    // False when the node's GUI was refused for its size: the owner drops it.
    bool WasLoaded() const { return m_loaded; }

private:
    struct PendingChange {
        float delayLeft;
        double speed;
        bool activate;
    };

    // The goal under the direction's current name, else under its default name, else none.
    const MenuGUIGoal* GetGoal(bool activate) const;
    float GetBlendDuration(bool activate, double blendSpeed) const;
    // The manager's default speed for a negative speed.
    double ResolveSpeed(double speed) const;
    void ClearPending();
    void SetGoalName(bool activate, const std::wstring& name, std::int32_t notFoundRule, bool now);
    void AddGoal(const std::shared_ptr<MenuGUIGoal>& goal);

    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    std::map<std::wstring, std::shared_ptr<MenuGUIGoal>> m_goals;
    std::wstring m_activateGoal;
    std::wstring m_deactivateGoal;
    std::wstring m_defaultActivateGoal;
    std::wstring m_defaultDeactivateGoal;
    std::int32_t m_activateNotFoundRule = 0;
    std::int32_t m_deactivateNotFoundRule = 0;
    bool m_ignoreDelayActivate = false;
    bool m_ignoreDelayDeactivate = false;
    std::int32_t m_state = 0;
    std::vector<PendingChange> m_pending;
    std::vector<MenuGUI> m_subGUIs;
    MenuManager* m_manager;
    bool m_sleep = false;
    float m_sleepFactor = 1.0f;
    bool m_loaded = true;
};

} // namespace Menues
