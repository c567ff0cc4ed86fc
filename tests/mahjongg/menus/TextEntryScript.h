#pragma once
// Key scripts for text entry tests: a character is typed, these stand for editing keys:
// ⌫ Backspace, ⌦ Delete, ⏎ Return, ⇤ Home, ⇥ End, ← Left, → Right, ↑ Up; '^' holds Ctrl for the
// next key; § gives the state the new text "new".

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/KeyState.h"
#include "support/CtrlKeyState.h"
#include "mahjongg/menus/TextEntryState.h"

namespace TextEntryTest {

using CtrlKeyState = TestSupport::CtrlKeyState;

// The editing key a script character stands for.
inline std::optional<Engine::VirtualKeyCode::Enumeration> EditingKey(wchar_t c)
{
    using Key = Engine::VirtualKeyCode;
    switch (c) {
    case L'⌫': return Key::VKC_BACK;
    case L'⌦': return Key::VKC_DELETE;
    case L'⏎': return Key::VKC_RETURN;
    case L'⇤': return Key::VKC_HOME;
    case L'⇥': return Key::VKC_END;
    case L'←': return Key::VKC_LEFT;
    case L'→': return Key::VKC_RIGHT;
    case L'↑': return Key::VKC_UP;
    default: return std::nullopt;
    }
}

// Plays the script through the callbacks, one '1' or '0' per key for taken or not.
template <class Typed, class Held, class NewText>
std::string PlayScript(const std::wstring& script, Typed&& typed, Held&& held, NewText&& newText)
{
    CtrlKeyState keys;
    std::string taken;
    for (const wchar_t c : script) {
        if (c == L'^') {
            keys.ctrl = true;
            continue;
        }
        if (c == L'§') {
            newText();
            continue;
        }
        const auto key = EditingKey(c);
        const bool took = key ? held(keys, *key) : typed(keys, c);
        taken += took ? '1' : '0';
        keys.ctrl = false;
    }
    return taken;
}

inline std::string PlayKeys(Menues::TextEntryState& state, const std::wstring& script)
{
    return PlayScript(
        script, [&state](Engine::KeyState&, wchar_t c) { return state.InsertChar(c); },
        [&state](Engine::KeyState& keys, Engine::VirtualKeyCode::Enumeration key) { return state.HandleKey(key, &keys); },
        [&state] { state.SetText(L"new"); });
}

} // namespace TextEntryTest
