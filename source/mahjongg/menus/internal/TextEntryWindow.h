#pragma once
// What the text children do to a window they edit.

#include <cstdint>

#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/menus/TextEntryState.h"

namespace Menues::Internal {

// Only windows whose actual options allow it are edited.
inline bool CanChangeText(const Engine::GUIWindow& window)
{
    return window.GetActualState().Options().GetCanChangeText(0);
}

// The state's text as a literal (no macros), the cursor's visibility, character and place; the
// window's setters mark it changed only for a value that differs.
inline void ShowTextEntryState(Engine::GUIWindow& window, const TextEntryState& state, bool showCursor)
{
    Engine::GUIText& text = window.GetText();
    text.SetText(state.GetText(false), false);
    text.SetShowCursor(showCursor);
    text.SetCursorChar(state.GetCursorChar());
    text.SetCursorPos(static_cast<std::int32_t>(state.GetCursorPos()));
}

// The window's text back to its own text id, without macros.
inline void ResetToTextId(Engine::GUIWindow& window)
{
    Engine::GUIText& text = window.GetText();
    const std::wstring id = text.GetTextId();
    text.SetTextId(id, false);
}

} // namespace Menues::Internal
