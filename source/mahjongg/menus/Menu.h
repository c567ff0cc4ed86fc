#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "mahjongg/menus/ActivateTime.h"
#include "mahjongg/menus/MenuActivateAction.h"
#include "mahjongg/menus/MenuGUI.h"
#include "mahjongg/menus/TransitionTimes.h"

namespace Engine::XML {
class Node;
}

namespace Menues {

class MenuAction;
class MenuManager;

// One screen of the game: its GUIs, and the activation actions that say what activating or
// deactivating it does to the other menus. Activating a menu cascades: it deactivates and
// activates others, blends its own GUIs in after their blends, then arms its menu actions.
class Menu : public Engine::NamedObject {
public:
    // Named after its id until Load names it.
    explicit Menu(MenuManager* manager);
    Menu(const Menu& other) = delete;
    Menu& operator=(const Menu& other) = delete;
    ~Menu() override;

    // The menu's keys in order (see the menu file's description), then the default activation
    // action. Always true.
    bool Load(const Engine::XML::Node& node) override;
    // The id, both activation-action lists, state, transition, countdown, and copies of the
    // menu actions and the GUIs.
    void CopyFrom(const Menu& other);

    // Activation and deactivation with a speed as the menus take it; an already active (or
    // inactive) menu is left alone with skipIfAlready unless a goal override is pending.
    TransitionTimes SetActive(double speed, bool skipIfAlready);
    TransitionTimes SetInActive(double speed, bool skipIfAlready);
    // An active menu's GUIs sent to their activation goals again, without its activation
    // actions: windows it shares with a menu deactivated meanwhile are shown again. Nothing for
    // a menu that is not active or is changing.
    TransitionTimes ShowGUIsAgain(double speed);
    // The menu actions' and GUIs' step, then the activation countdown.
    void Update(double step);

    void SetActivateGoal(const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time);
    void SetDeActivateGoal(const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time);
    // 1 arms the menu actions, -1 disarms them, 0 follows the menu's state. False when the
    // actions already were in that state.
    bool SetActionsState(std::int32_t value);

    // "MENU_ID"; the object id (GetID) is another number.
    std::uint32_t GetMenuID() const { return m_id; }
    // 1 active, -1 inactive, 0 never changed.
    std::int32_t GetState() const { return m_state; }
    std::int32_t GetActionsState() const { return m_actionsState; }
    float GetActivationCountdown() const { return m_countdown; }
    const std::vector<MenuGUI>& GetGUIs() const { return m_guis; }
    const std::vector<MenuActivateAction>& GetActivateActions() const { return m_activateActions; }
    const std::vector<MenuActivateAction>& GetDeactivateActions() const { return m_deactivateActions; }
    const std::vector<std::shared_ptr<MenuAction>>& GetMenuActions() const { return m_actions; }

private:

    TransitionTimes RunActivation(double speed, bool skipGUIs);
    TransitionTimes RunDeactivation(double speed, bool skipGUIs);
    // Builds the lists to activate and deactivate from the actions, applying their goal changes
    // and action overrides, then changes those menus while this one keeps the state.
    TransitionTimes ApplyActions(const std::vector<MenuActivateAction>& actions, double speed, std::int32_t whileState);
    TransitionTimes RunGUIs(bool activate, bool skip, const TransitionTimes& others, double speed,
                            std::int32_t whileState);
    void SetGoal(bool activate, const std::wstring& goal, std::int32_t notFoundRule, ActivateTime::Enumeration time);
    bool AddGUI(MenuGUI gui);

    MenuManager* m_manager;
    std::uint32_t m_id = 0;
    std::vector<MenuActivateAction> m_activateActions;
    std::vector<MenuActivateAction> m_deactivateActions;
    std::int32_t m_state = 0;
    std::int32_t m_transition = 0;
    std::int32_t m_actionsState = 0;
    bool m_pendingActivateOverride = false;
    bool m_pendingDeactivateOverride = false;
    std::vector<std::shared_ptr<MenuAction>> m_actions;
    std::vector<MenuGUI> m_guis;
    float m_countdown = -1.0f;
};

} // namespace Menues
