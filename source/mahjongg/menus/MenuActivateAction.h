#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "mahjongg/menus/ActivateTime.h"

namespace Engine::XML {
class Node;
}

namespace Menues {

class MenuManager;

// What activating or deactivating a menu does to other menus: activate or deactivate them,
// change the goals of their GUIs, arm or disarm their menu actions. The menus it works on are
// selected by name or id, or, inverted, every registered menu but those.
class MenuActivateAction : public Engine::Object {
public:
    // Named after its id.
    explicit MenuActivateAction(MenuManager* manager);
    MenuActivateAction(MenuManager* manager, const Engine::XML::Node& node);
    MenuActivateAction(const MenuActivateAction& other) = default;
    MenuActivateAction& operator=(const MenuActivateAction& other) = default;
    ~MenuActivateAction() override = default;

    std::unique_ptr<Engine::Object> Clone() const override;
    // "NAME", "PREFAB", "CLEAR_NAMES", "CLEAR_IDS", "MENU_NAMES", "MENU_IDS", "ACTIVATE",
    // "INVERT", the three goal-target keys (the last present wins), "TAKE_DEFAULT_IF_NF",
    // "ACTIVATE_DEACTIVATE_GOAL", "SET_GOAL_TYPE", "OVERRIDE_ACTIONS". Always true.
    bool Load(const Engine::XML::Node& node) override;
    // Every setting but the name and the manager.
    void CopyFrom(const MenuActivateAction& other);

    std::vector<std::uint32_t> ids;
    std::vector<std::wstring> names;
    bool changeActivation = false;
    bool invert = false;
    // TriState: 1 activate, -1 deactivate, 0 neutral.
    std::int32_t activation = 0;
    // 1 the activation goal, -1 the deactivation goal, 0 no goal change.
    std::int32_t goalTarget = 0;
    std::wstring goalName;
    std::int32_t notFoundRule = 0;
    ActivateTime::Enumeration goalTime = ActivateTime::SET_NOW_IF_POSSIBLE;
    bool overrideActions = false;
    // TriState: 1 arm, -1 disarm, 0 each menu's own state.
    std::int32_t actionsValue = 0;

private:
    MenuManager* m_manager;
};

} // namespace Menues
