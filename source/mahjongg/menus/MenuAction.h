#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine::XML {
class Node;
}

namespace Menues {

class IMenuActionChild;
class MenuManager;
class MenuTriggerConstraint;

// Ties one trigger to an ordered list of action children: when the trigger starts, the action
// starts its children, at once or after "WAITTIMER"; when it ends, it stops them. A menu arms
// its actions while it is active.
class MenuAction : public Engine::Object, public SigSlot::has_slots {
public:
    // Named "MenuAction" until its file names it; a null trigger, no children.
    explicit MenuAction(MenuManager* manager);
    // A copy for a copied menu: the source's manager and settings, named "p_copy".
    MenuAction(const MenuAction& other);
    MenuAction& operator=(const MenuAction& other) = delete;
    ~MenuAction() override;

    // "PREFAB", "NAME", "CLEAR_CHILDS", the first "TRIGGER" (named after the action when it has
    // no name of its own), "WAITTIMER", "FORCE_DO_ALL" and the "ACTION_CHILD"s.
    bool Load(const Engine::XML::Node& node) override;
    // A clone of the source's trigger, its waits, state and flags, and clones of its children.
    void CopyFrom(const MenuAction& other);

    void SetActive();
    void SetInActive();
    // Armed only: the trigger's check, the children's update, the waits counted down.
    void Update(double elapsed);

    int onTriggerActive(const std::wstring& id);
    int onTriggerStart(const std::wstring& id);
    int onTriggerEnd(const std::wstring& id);

    // 0 never armed, 1 armed, -1 disarmed.
    std::int32_t GetState() const { return m_state; }
    const std::shared_ptr<MenuTriggerConstraint>& GetTrigger() const { return m_trigger; }
    const std::vector<std::shared_ptr<IMenuActionChild>>& GetChildren() const { return m_children; }
    const std::vector<double>& GetPendingWaits() const { return m_pendingWaits; }
    bool IsStarted() const { return m_started; }
    // The action's trigger and children with everything nested in them.
    std::size_t CountNested() const;

private:
    void ConnectTrigger();
    void startChilds();
    void stopChilds();
    void LogLine(const wchar_t* method) const;

    MenuManager* m_manager;
    std::shared_ptr<MenuTriggerConstraint> m_trigger;
    std::vector<double> m_pendingWaits;
    double m_waitTime = -1.0;
    std::int32_t m_state = 0;
    std::vector<std::shared_ptr<IMenuActionChild>> m_children;
    bool m_started = false;
    std::wstring m_lastId;
    bool m_forceAll = false;
};

} // namespace Menues
