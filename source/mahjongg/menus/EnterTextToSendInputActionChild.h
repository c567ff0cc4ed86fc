#pragma once

#include <memory>
#include <string>

#include "mahjongg/menus/ActionChildOf.h"
#include "mahjongg/menus/TextEntryState.h"

namespace Engine {
class GUIWindow;
}

namespace Menues {

// Lets the player type into whichever window is the GUI system's input window. Running only
// means listening: an edit begins when there is an input window with "CAN_CHANGE_TEXT" and the
// trigger holds, and ends when either goes; ending writes the text back into the window left
// and hides its cursor. The child arms its trigger itself as the input window changes, so the
// action does not (ignore trigger is on unless "IGNORE_TRIGGER" says otherwise).
class EnterTextToSendInputActionChild final : public ActionChildOf<EnterTextToSendInputActionChild> {
public:
    explicit EnterTextToSendInputActionChild(MenuManager* manager);
    ~EnterTextToSendInputActionChild() override;

    // "PREFAB" and the base keys, the state's keys from the same node, "SHOW_CURSOR" and
    // "RESET_TO_TEXT_ID".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const EnterTextToSendInputActionChild& other);

    // Under the input lock; they take the GUI's frame lock before they touch the window.
    bool onKeyTyped(Engine::KeyState& state, const wchar_t& character, Engine::ProcessedList& processed) override;
    bool onKeyHold(Engine::KeyState& state, Engine::VirtualKeyCode::Enumeration key,
                   Engine::ProcessedList& processed) override;

    // The GUI system's input-window signals. The state they change is read by the key events
    // under the input lock; they take it when they can without waiting, else the input loop's
    // next step does their work.
    int onInputWindowSet(std::shared_ptr<Engine::GUIWindow>& window);
    int onInputWindowReleased();
    int onEditTriggerStart(const std::wstring& id);
    int onEditTriggerEnd(const std::wstring& id);
    // Begins or ends an edit when the edit condition changed.
    void updateEditing();

    const TextEntryState& GetState() const { return m_state; }
    const std::shared_ptr<Engine::GUIWindow>& GetCurrentWindow() const { return m_current; }
    bool IsEditing() const { return m_editing; }
    bool IsShowingCursor() const { return m_showCursor; }
    bool IsResettingToTextId() const { return m_resetToTextId; }

protected:
    void doStart() override;
    // Stops listening and ends an edit under way, as the fixed-window kind's stop does.
    void doStop() override;

private:
    // The trigger's signals reach the child through this: its base listens to them as well,
    // and a stop must leave only these two connections.
    struct TriggerSlots : SigSlot::has_slots {
        explicit TriggerSlots(EnterTextToSendInputActionChild& owner)
            : owner(owner)
        {
        }
        int onStart(const std::wstring& id) { return owner.onEditTriggerStart(id); }
        int onEnd(const std::wstring& id) { return owner.onEditTriggerEnd(id); }
        EnterTextToSendInputActionChild& owner;
    };

    template <class Work>
    void UnderInputLock(Work&& work);
    void InputWindowSet(const std::shared_ptr<Engine::GUIWindow>& window);
    void InputWindowReleased();
    bool CanEdit() const;
    void BeginEdit();
    void EndEdit();
    template <class Edit>
    bool EditWindow(Engine::ProcessedList& processed, Edit&& edit);

    std::shared_ptr<Engine::GUIWindow> m_current;
    std::shared_ptr<Engine::GUIWindow> m_previous;
    TextEntryState m_state;
    bool m_showCursor = false;
    bool m_resetToTextId = false;
    bool m_editing = false;
    bool m_keysRegistered = false;
    TriggerSlots m_triggerSlots{*this};
    // Gone with the child: work handed to the input loop checks it under the input lock.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace Menues
