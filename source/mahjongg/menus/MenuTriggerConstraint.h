#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/ActiveInputElement.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {
class GUIWindow;
class InputControl;
class ProcessedList;
namespace XML {
class Node;
}
} // namespace Engine

namespace Menues {

class MenuManager;

// Decides when something in a menu fires. It watches GUI windows (clicks, double clicks,
// focus, text changes), input-control combinations and sub-constraints, and while it is armed
// announces its state on three signals, each with an id text: start when the state becomes
// true, end when it becomes false, active when a check finds it still true.
//
// Event times are input-frame stamps: only events after the arming count, and a full
// evaluation happens at most once per input frame (a click forces a fresh one).
class MenuTriggerConstraint : public Engine::ActiveInputElement, public SigSlot::has_slots {
public:
    using Combo = std::vector<std::shared_ptr<Engine::InputControl>>;
    using IdSignal = SigSlot::signal1<const std::wstring&>;
    static constexpr std::uint64_t kDisarmed = std::numeric_limits<std::uint64_t>::max();
    // Sub-constraints one constraint may hold, its own and theirs, prefab copies included.
    static constexpr std::size_t kMaxNested = 4096;

    explicit MenuTriggerConstraint(MenuManager* manager);
    MenuTriggerConstraint(const MenuTriggerConstraint&) = delete;
    MenuTriggerConstraint& operator=(const MenuTriggerConstraint&) = delete;
    ~MenuTriggerConstraint() override;

    // A constraint of the kind "TYPE" names ("NULL", "TOGGLE", anything else the base kind),
    // loaded from the node.
    static std::shared_ptr<MenuTriggerConstraint> CreateFromNode(MenuManager* manager, const Engine::XML::Node& node);

    // "NAME", "PRIORITY", "PREFAB", the CLEAR keys, sub-"TRIGGER"s, "INPUTCOMBO"s,
    // "GUIWINDOWS", "MODE", "OR", "AND", "CHECK_ONACTIVEFLANKE", "FOCUS_TIME", "ID_VALUE".
    bool Load(const Engine::XML::Node& node) override;
    // The settings, stamps and state; fresh copies of the sub-constraints. Not the name, the
    // priority, the manager or the ids.
    virtual void CopyFrom(const MenuTriggerConstraint& other);
    // A new constraint of the same kind with the name, priority, manager and settings.
    virtual std::shared_ptr<MenuTriggerConstraint> CloneConstraint() const = 0;

    virtual void Activate();
    virtual void Deactivate();
    // The condition; when true, id is the id text that goes with it.
    virtual bool Evaluate(std::wstring& id) = 0;

    // The menu update's check: the sub-constraints' first; clicks and text changes are pulses
    // cleared afterwards.
    void checkDoEvents(double step);
    // An event's check.
    void checkDoEvents(bool onActivate);

    int onClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action);
    int onDBLClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action);
    int onGetFocus(Engine::GUIWindow* window);
    int onLoseFocus(Engine::GUIWindow* window);
    int onTextChanged(Engine::GUIWindow* window);
    int onSubTriggerEvent(const std::wstring& id);
    bool onControlStart(Engine::InputControl& control, Engine::ProcessedList& processed) override;
    bool onControlHold(Engine::InputControl& control, Engine::ProcessedList& processed) override;
    bool onControlStop(Engine::InputControl& control, Engine::ProcessedList& processed) override;

    bool GetState() const { return m_state; }
    std::int32_t GetMode() const { return m_mode; }
    bool IsArmed() const { return m_activationStamp != kDisarmed; }
    bool IsAnd() const { return m_and; }
    const std::wstring& GetLastId() const { return m_lastId; }
    const std::vector<std::shared_ptr<MenuTriggerConstraint>>& GetSubConstraints() const { return m_subs; }
    const std::vector<Combo>& GetCombos() const { return m_combos; }
    // This constraint and its sub-constraints with theirs.
    std::size_t CountNested() const;

    IdSignal ActiveSignal;
    IdSignal StartSignal;
    IdSignal EndSignal;

protected:
    // Steps 1 to 8 of the evaluation, shared by the base and the toggle kind: the own condition
    // and the sub-constraints', the working id left in id. combos are the ones examined.
    bool EvaluateCondition(std::wstring& id, const std::vector<Combo>& combos);
    // The "INPUTCOMBO"-like children of that name, each a combo of the controls it names.
    static void ReadCombos(const Engine::XML::Node& node, const wchar_t* childName, std::vector<Combo>& combos);
    void SetupClone(MenuTriggerConstraint& clone) const;

    MenuManager* m_manager;
    std::uint64_t m_lastEvaluationFrame = 0;
    std::int32_t m_mode = 0;
    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    std::vector<Combo> m_combos;
    std::uint64_t m_click1 = 0;
    std::uint64_t m_click2 = 0;
    std::uint64_t m_doubleClick1 = 0;
    std::uint64_t m_doubleClick2 = 0;
    std::uint64_t m_textStamp = 0;
    bool m_focused = false;
    float m_focusTime = 0.0f;
    std::vector<std::shared_ptr<MenuTriggerConstraint>> m_subs;
    bool m_and = false;
    std::uint64_t m_activationStamp = kDisarmed;
    bool m_initialInputSeen = false;
    bool m_state = false;
    bool m_checkOnActiveFlank = false;
    std::wstring m_idValue;
    std::wstring m_lastId;
    bool m_registered = false;

private:
    void AddSub(const std::shared_ptr<MenuTriggerConstraint>& sub);
    void ConnectWindows(bool connect);
    void Emit(bool before, bool onActivate, bool updateForm);
    bool InputControlEvent(bool opensGate, Engine::ProcessedList& processed);
    void LogEvent(const wchar_t* method) const;
    bool WaitsForInitialInput() const;
};

// True while armed, whatever it watches.
class NullMenuTriggerConstraint final : public MenuTriggerConstraint {
public:
    using MenuTriggerConstraint::MenuTriggerConstraint;
    std::shared_ptr<MenuTriggerConstraint> CloneConstraint() const override;
    bool Evaluate(std::wstring& id) override;
};

// The full evaluation.
class BaseMenuTriggerConstraint final : public MenuTriggerConstraint {
public:
    using MenuTriggerConstraint::MenuTriggerConstraint;
    std::shared_ptr<MenuTriggerConstraint> CloneConstraint() const override;
    bool Evaluate(std::wstring& id) override;
};

} // namespace Menues
