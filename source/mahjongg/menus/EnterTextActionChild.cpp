/*
 * Lets the player type into GUI windows between a start and a stop. Each window has a
 * TextEntryState at the same index, which holds the text being edited. doStart fills the states
 * from the windows and registers for key input; the key handlers then go through EditWindows,
 * which changes the states and redraws the windows from them. doStop ends the registration and
 * writes the final text back. The two vectors must therefore grow, shrink and be copied together.
 */
#include "mahjongg/menus/EnterTextActionChild.h"

#include <optional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/internal/MenuAttributes.h"
#include "mahjongg/menus/internal/TextEntryWindow.h"

namespace Menues {

// The windows' click signals and the input manager both refer to this object, so both ties are cut
// before its members go.
EnterTextActionChild::~EnterTextActionChild()
{
    disconnect_all();
    Unregister();
}

bool EnterTextActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    if (Internal::IsSet(node, L"CLEAR_GUIWINDOWS")) {
        m_windows.clear();
        m_states.clear();
    }
    node.GetAttribute(m_showCursor, L"SHOW_CURSOR");
    node.GetAttribute(m_resetToTextId, L"RESET_TO_TEXT_ID");
    // Collected in a vector of its own, so that exactly one state is added for each window found
    // now and those already held keep theirs.
    std::vector<std::shared_ptr<Engine::GUIWindow>> found;
    Internal::FindNamedWindows(node, m_manager != nullptr ? m_manager->GetGUISystem() : nullptr, found);
    for (auto& window : found) {
        TextEntryState state;
        state.Load(node);
        state.SetText(window->GetText().GetText());
        m_states.push_back(std::move(state));
        m_windows.push_back(std::move(window));
    }
    return true;
}

void EnterTextActionChild::CopyFields(const EnterTextActionChild& other)
{
    m_windows = other.m_windows;
    m_states = other.m_states;
    m_showCursor = other.m_showCursor;
    m_resetToTextId = other.m_resetToTextId;
}

void EnterTextActionChild::Unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    Engine::MyEngine::Instance().GetInputControllerManager()->RemoveKeyInputElement(this);
}

void EnterTextActionChild::doStart()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // Keeps a repeated start from registering twice; Unregister clears the flag again.
    if (!m_registered) {
        m_registered = true;
        engine.GetInputControllerManager()->AddKeyInputElement(this);
    }
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        Engine::GUIWindow& window = *m_windows[i];
        if (Internal::CanChangeText(window)) {
            // The reset has to come before the text is read, or the state would begin with the old
            // text.
            if (m_resetToTextId)
                Internal::ResetToTextId(window);
            m_states[i].SetText(window.GetText().GetText());
            m_states[i].SetWindowAllowed(window.GetText().GetAllowedChars());
            Internal::ShowTextEntryState(window, m_states[i], m_showCursor);
        }
        // Disconnecting first leaves a single connection after a repeated start, so one click does
        // not call the handler twice.
        window.sigClick.disconnect(this);
        window.sigClick.connect(this, &EnterTextActionChild::onWindowClick);
    }
    if (Engine::IKeyInput* keys = engine.GetKeyInput())
        keys->SetVirtualKeyboard(true);
}

void EnterTextActionChild::doStop()
{
    // Key input ends first, before the states are written back as the final text.
    Unregister();
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        Engine::GUIWindow& window = *m_windows[i];
        if (Internal::CanChangeText(window))
            window.GetText().SetText(m_states[i].GetText(false), false);
        window.GetText().SetShowCursor(false);
        window.sigClick.disconnect(this);
    }
    if (Engine::IKeyInput* keys = Engine::MyEngine::Instance().GetKeyInput())
        keys->SetVirtualKeyboard(false);
}

// Runs one edit on the state of each window whose text can be changed, and reports whether at
// least one accepted it. Both key handlers come through here and differ only in the edit they
// pass.
template <class Edit>
bool EnterTextActionChild::EditWindows(Engine::ProcessedList& processed, Edit&& edit)
{
    // If the list refuses the claim, the key is left alone and no state changes.
    if (!processed.TryProcess(L"ALL", 1))
        return false;
    // Optional because there may be no GUI system to lock. Once taken, the lock lasts until the
    // return and so covers both the edits and the redrawing.
    std::optional<Engine::GUISystem::FrameLock> frame;
    if (m_manager != nullptr && m_manager->GetGUISystem() != nullptr)
        frame.emplace(*m_manager->GetGUISystem());
    bool taken = false;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        Engine::GUIWindow& window = *m_windows[i];
        // The loop does not stop at the first success: with two editable windows, a typed
        // character is offered to both.
        if (Internal::CanChangeText(window) && edit(m_states[i])) {
            Internal::ShowTextEntryState(window, m_states[i], m_showCursor);
            taken = true;
        }
    }
    return taken;
}

bool EnterTextActionChild::onKeyTyped(Engine::KeyState&, const wchar_t& character, Engine::ProcessedList& processed)
{
    return EditWindows(processed, [character](TextEntryState& state) { return state.InsertChar(character); });
}

bool EnterTextActionChild::onKeyHold(Engine::KeyState& keyState, Engine::VirtualKeyCode::Enumeration key,
                                     Engine::ProcessedList& processed)
{
    return EditWindows(processed,
                       [&keyState, key](TextEntryState& state) { return state.HandleKey(key, &keyState); });
}

// Asks for the virtual keyboard again on an ACTION1 click, as the start requests it just once.
// Other actions do nothing.
int EnterTextActionChild::onWindowClick(Engine::GUIWindow*, const Engine::CursorAction::Enumeration& action)
{
    if (action == Engine::CursorAction::ACTION1) {
        if (Engine::IKeyInput* keys = Engine::MyEngine::Instance().GetKeyInput())
            keys->SetVirtualKeyboard(true);
    }
    return 0;
}

} // namespace Menues
