#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/ActiveInputElement.h"

namespace Engine::XML {
class Node;
}

namespace Menues {

class MenuManager;
class MenuTriggerConstraint;

// The unit of work a menu action performs: change the menu, play a sound, throw an event,
// switch the language, pause timers, and the window and text kinds. Each child has a trigger
// of its own, an optional wait before it takes effect, and nested children: its effect runs
// while its action is armed and has started it (or forces it), and its own trigger holds (or
// is ignored), after its wait; it stops when any of these ends.
class IMenuActionChild : public Engine::ActiveInputElement, public SigSlot::has_slots {
public:
    // Children nested in one child, theirs included, prefab copies too.
    static constexpr std::size_t kMaxNested = 4096;

    explicit IMenuActionChild(MenuManager* manager);
    IMenuActionChild(const IMenuActionChild&) = delete;
    IMenuActionChild& operator=(const IMenuActionChild&) = delete;
    ~IMenuActionChild() override;

    // A child of the kind "TYPE" names exactly, a menu change for any other text; loaded.
    static std::shared_ptr<IMenuActionChild> CreateFromNode(MenuManager* manager, const Engine::XML::Node& node);

    // "NAME", "PRIORITY", "CLEAR_CHILDS", the first "TRIGGER" (named after the child when it has
    // no name of its own), "WAITTIMER", "STOP_ANYWAY", "IGNORE_TRIGGER" and nested
    // "ACTION_CHILD"s. The kinds read "PREFAB" before and their own keys after.
    bool Load(const Engine::XML::Node& node) override;
    // A copy of the same kind with the name, priority, manager and every setting; no start text.
    virtual std::shared_ptr<IMenuActionChild> CloneChild() const = 0;

    void Update(double step);
    virtual void SetActive();
    virtual void SetInActive();
    // force: T_TRUE runs the child even while its action is no longer armed.
    void startChild(const std::wstring& startText, std::int32_t force);
    void stopChild();
    // Starts or stops the effect from the run state.
    void checkRunState(std::int32_t force);

    int onTriggerStart(const std::wstring& id);
    int onTriggerEnd(const std::wstring& id);

    const std::shared_ptr<MenuTriggerConstraint>& GetTrigger() const { return m_trigger; }
    const std::vector<std::shared_ptr<IMenuActionChild>>& GetChildren() const { return m_children; }
    const std::wstring& GetStartText() const { return m_startText; }
    bool IsRunning() const { return m_running; }
    bool IsWaiting() const { return m_waiting; }
    bool IsMenuActive() const { return m_menuActive; }
    float GetWaitTime() const { return m_waitTime; }
    bool IsIgnoringTrigger() const { return m_ignoreTrigger; }
    bool IsStoppingAnyway() const { return m_stopAnyway; }
    // This child and its nested children with theirs.
    std::size_t CountNested() const;

protected:
    // The effect, its end, and the step of a child whose effect has run.
    virtual void doStart() = 0;
    virtual void doStop() = 0;
    virtual void doUpdate() = 0;

    // The pooled child "PREFAB" names when it is of the kind; a child of another kind is none.
    template <class Kind>
    std::shared_ptr<Kind> FindPrefab(const Engine::XML::Node& node) const
    {
        return std::dynamic_pointer_cast<Kind>(FindPooled(node));
    }
    // The base part of another child: run state, wait, a clone of its trigger, clones of its
    // nested children.
    void CopyBaseFrom(const IMenuActionChild& other);
    // A clone's name, priority and base part.
    void SetupClone(IMenuActionChild& clone) const;
    // For a kind that arms and disarms its trigger itself; "IGNORE_TRIGGER" still decides.
    void SetIgnoreTrigger(bool ignore) { m_ignoreTrigger = ignore; }

    MenuManager* m_manager;

private:
    void ConnectTrigger();
    std::shared_ptr<IMenuActionChild> FindPooled(const Engine::XML::Node& node) const;

    std::shared_ptr<MenuTriggerConstraint> m_trigger;
    bool m_menuActive = false;
    bool m_startedByAction = false;
    bool m_ignoreTrigger = false;
    bool m_running = false;
    float m_waitTime = -1.0f;
    float m_remainingWait = 0.0f;
    bool m_stopAnyway = false;
    bool m_waiting = false;
    std::vector<std::shared_ptr<IMenuActionChild>> m_children;
    std::wstring m_startText;
};

} // namespace Menues
