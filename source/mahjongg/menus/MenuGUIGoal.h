#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "mahjongg/menus/DelayType.h"

namespace Engine::XML {
class Node;
}

namespace Menues {

class MenuManager;

// One look of a menu GUI's windows: the animation goal they blend to, how fast, after which
// delay and counted from what. A GUI finds its goals under their aliases, never under the name.
class MenuGUIGoal : public Engine::Object {
public:
    // The defaults, then Load; unnamed goals are named after their id.
    MenuGUIGoal(MenuManager* manager, const Engine::XML::Node& node);
    MenuGUIGoal(const MenuGUIGoal& other) = default;
    MenuGUIGoal& operator=(const MenuGUIGoal& other) = default;
    ~MenuGUIGoal() override = default;

    std::unique_ptr<Engine::Object> Clone() const override;
    // "NAME", "PREFAB" (a goal of the manager's pool copied first), "CLEAR_ALIASES", "ALIAS",
    // "SPEED", "ANIM_GOAL", "BRING_TO_FRONT", "DELAY", "DELAY_TYPE", "PARENT_IGNORE_DELAY" and
    // the texts of "NAME_ALIASES". Always true.
    bool Load(const Engine::XML::Node& node) override;
    // Every setting but the name and the manager.
    void CopyFrom(const MenuGUIGoal& other);

    const std::vector<std::wstring>& GetAliases() const { return m_aliases; }
    double GetSpeed() const { return m_speed; }
    const std::wstring& GetAnimGoal() const { return m_animGoal; }
    bool IsBringToFront() const { return m_bringToFront; }
    float GetDelay() const { return m_delay; }
    DelayType::Enumeration GetDelayType() const { return m_delayType; }
    bool IsParentIgnoreDelay() const { return m_parentIgnoreDelay; }

private:
    std::vector<std::wstring> m_aliases;
    double m_speed = 1.0;
    std::wstring m_animGoal;
    bool m_bringToFront = false;
    float m_delay = 0.0f;
    DelayType::Enumeration m_delayType = DelayType::NO_WAIT;
    bool m_parentIgnoreDelay = false;
    MenuManager* m_manager;
};

} // namespace Menues
