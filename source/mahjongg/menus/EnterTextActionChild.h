#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/input/CursorAction.h"
#include "mahjongg/menus/ActionChildOf.h"
#include "mahjongg/menus/TextEntryState.h"

namespace Engine {
class GUIWindow;
}

namespace Menues {

// Lets the player type into a fixed list of windows while it runs: each window with
// "CAN_CHANGE_TEXT" has its own text entry state, every typed character and editing key goes
// to each of them, and the window shows the result at once. Its stop writes the texts back and
// hides the cursors.
class EnterTextActionChild final : public ActionChildOf<EnterTextActionChild> {
public:
    using ActionChildOf::ActionChildOf;
    ~EnterTextActionChild() override;

    // "PREFAB" and the base keys, then "CLEAR_GUIWINDOWS", "SHOW_CURSOR", "RESET_TO_TEXT_ID"
    // and the first "GUIWINDOWS": each window found gets a state loaded from this node and given
    // the window's text.
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child, the windows and their states.
    void CopyFields(const EnterTextActionChild& other);

    // Under the input lock; they take the GUI's frame lock before they touch a window. An event
    // another receiver took under "ALL" is left alone.
    bool onKeyTyped(Engine::KeyState& state, const wchar_t& character, Engine::ProcessedList& processed) override;
    bool onKeyHold(Engine::KeyState& state, Engine::VirtualKeyCode::Enumeration key,
                   Engine::ProcessedList& processed) override;
    // A click into a text window asks for the on-screen keyboard again.
    int onWindowClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action);

    const std::vector<std::shared_ptr<Engine::GUIWindow>>& GetWindows() const { return m_windows; }
    const std::vector<TextEntryState>& GetStates() const { return m_states; }
    bool IsShowingCursor() const { return m_showCursor; }
    bool IsResettingToTextId() const { return m_resetToTextId; }

protected:
    void doStart() override;
    void doStop() override;

private:
    template <class Edit>
    bool EditWindows(Engine::ProcessedList& processed, Edit&& edit);
    void Unregister();

    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    std::vector<TextEntryState> m_states;
    bool m_showCursor = false;
    bool m_resetToTextId = false;
    bool m_registered = false;
};

} // namespace Menues
