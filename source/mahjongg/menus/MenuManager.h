#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/menus/Menu.h"
#include "misc/BaseMenuManager.h"

namespace Engine {
class GUISystem;
namespace XML {
class Node;
}
} // namespace Engine

namespace Menues {

class IMenuActionChild;
class MenuAction;
class MenuActivateAction;
class MenuGUI;
class MenuGUIGoal;
class MenuTriggerConstraint;

// Every screen of the game is a menu, and every screen change goes through here. The manager
// reads the menu files, owns the menus by name, keeps pools of prefab elements that later
// menus start from, switches the active menu while keeping a history that can be walked back
// and forth, and passes named events to its listeners.
//
// No lock of its own: it runs where the game's update step runs, under the locks that step
// holds.
class MenuManager : public Misc::BaseMenuManager, public Engine::BaseManagerSharedPtr<Menu> {
public:
    // Menus, GUIs and goals one menu file may make, prefab copies included: a file whose prefabs
    // copy each other would otherwise grow without end.
    static constexpr std::size_t kMaxElementsPerLoad = 65536;

    // The GUI system the menus find their windows in and "GUI_FILE" entries load into; not owned.
    explicit MenuManager(Engine::GUISystem* gui);
    ~MenuManager() override;

    // (new menu, old menu) after every change, before SignalMenuChanged; old is empty when no
    // menu was active.
    SigSlot::signal2<const std::shared_ptr<Menu>&, const std::shared_ptr<Menu>&> SignalMenuObjectChanged;
    // A menu's activation has run its course.
    SigSlot::signal1<Menu&> SignalMenuActivated;
    SigSlot::signal1<const std::wstring&> SignalMenuActivatedName;

    // One menu file's top node: text and GUI files, the prefab pools, the menus, then
    // "ACTIVE_MENU" (at once) and "DEFAULT_SPEED".
    void Load(const Engine::XML::Node& node) override;
    // Every file the pattern finds, in the order the sort flags give, each into Load.
    void LoadFiles(const std::wstring& pattern, std::int32_t sortFlags);
    // Every menu in name order, active or not.
    void Update(double step) override;
    bool HasMenu(const std::wstring& name) const override;
    void SetActiveMenu(const std::wstring& name, const double& speed) override;
    std::wstring GetActiveMenuName() const override;
    void ActivateMenu(const std::wstring& name, const double& speed) override;
    void DeactivateMenu(const std::wstring& name, const double& speed) override;
    std::wstring UndoLastActiveMenu(std::int32_t steps, std::vector<std::wstring> skipNames,
                                    const double& speed) override;
    void ThrowEvent(const std::wstring& event) override;

    std::shared_ptr<Menu> GetActiveMenu() const { return m_active; }
    // The menu UndoLastActiveMenu would make active; empty when there is none.
    std::shared_ptr<Menu> GetUndoTarget(std::int32_t steps, const std::vector<std::wstring>& skipNames) const;
    // Appends, in name order and without duplicates, the menus whose name is one of the names
    // or whose id is one of the ids (with invert, the others); returns how many it appended.
    std::size_t CollectMenus(std::vector<std::shared_ptr<Menu>>& menus, const std::vector<std::wstring>& names,
                             const std::vector<std::uint32_t>& ids, bool invert) const;

    std::int32_t GetHistoryIndex() const { return m_historyIndex; }
    const std::vector<std::shared_ptr<Menu>>& GetHistory() const { return m_history; }
    Engine::GUISystem* GetGUISystem() const { return m_gui; }
    bool GetTriggersWaitForInitialInput() const { return m_triggersWaitForInitialInput; }

    // The prefab pools; empty when the name is absent.
    std::shared_ptr<MenuTriggerConstraint> GetTriggerPrefab(const std::wstring& name) const;
    std::shared_ptr<IMenuActionChild> GetActionChildPrefab(const std::wstring& name) const;
    std::shared_ptr<MenuAction> GetMenuActionPrefab(const std::wstring& name) const;
    std::shared_ptr<MenuGUIGoal> GetGUIGoalPrefab(const std::wstring& name) const;
    std::shared_ptr<MenuGUI> GetGUIPrefab(const std::wstring& name) const;
    std::shared_ptr<MenuActivateAction> GetActivateActionPrefab(const std::wstring& name) const;
    std::shared_ptr<Menu> GetMenuPrefab(const std::wstring& name) const;

    // Charges elements to the running load's budget; false, with an error, once it is spent.
    bool ChargeElements(std::size_t count);

private:
    template <class Element>
    using Pool = std::map<std::wstring, std::shared_ptr<Element>>;

    void LoadPrefabs(const Engine::XML::Node& prefab);
    // The history entry the walk ends on (steps 1 and 2 of an undo); none on an empty history.
    std::shared_ptr<Menu> FindUndoTarget(std::int32_t steps, const std::vector<std::wstring>& skipNames,
                                         std::int32_t& target) const;
    // SignalMenuChangeRequest: false when a listener vetoed the change.
    bool AllowChange(const std::wstring& name);
    void EmitChanged(const std::shared_ptr<Menu>& old);

    Engine::GUISystem* m_gui;
    std::shared_ptr<Menu> m_active;
    std::int32_t m_historyIndex = -1;
    std::vector<std::shared_ptr<Menu>> m_history;
    Pool<MenuTriggerConstraint> m_triggerPrefabs;
    Pool<IMenuActionChild> m_actionChildPrefabs;
    Pool<MenuAction> m_menuActionPrefabs;
    Pool<MenuGUIGoal> m_guiGoalPrefabs;
    Pool<MenuGUI> m_guiPrefabs;
    Pool<MenuActivateAction> m_activateActionPrefabs;
    Pool<Menu> m_menuPrefabs;
    bool m_triggersWaitForInitialInput = true;
    std::size_t m_loadBudget = kMaxElementsPerLoad;
    bool m_budgetReported = false;
};

} // namespace Menues
