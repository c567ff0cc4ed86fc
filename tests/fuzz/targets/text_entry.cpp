// Text entry: a state node ("CURSOR", "MAX_LENGTH", "MANIPULATE_CURSORPOS",
// "CLEAR_ON_FIRST_TYPE", "TEXT", "CURSORPOS", refused values, "ALLOWED_CHARS") loaded, a text
// given, then keys played. The input is cut at "\n==>\n" into the node file, the text (UTF-8) and
// the keys (UTF-8): control characters stand for the editing keys (BS back, DEL delete, CR
// return, ^A home, ^E end, ^B left, ^F right, ESC holds Ctrl for the next key, ^T gives the text
// again, ^W gives the window the allowed characters "abc<>"), every other character is typed.
// After every key the text is no longer than "MAX_LENGTH" or than it was, the cursor lies inside
// it, and a key that was not taken left the text as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "mahjongg/menus/TextEntryState.h"
#include "support/CtrlKeyState.h"

namespace {

using Key = Engine::VirtualKeyCode;

using TestSupport::CtrlKeyState;

std::uint32_t EditingKey(wchar_t c)
{
    switch (c) {
    case 0x08: return Key::VKC_BACK;
    case 0x7F: return Key::VKC_DELETE;
    case 0x0D: return Key::VKC_RETURN;
    case 0x01: return Key::VKC_HOME;
    case 0x05: return Key::VKC_END;
    case 0x02: return Key::VKC_LEFT;
    case 0x06: return Key::VKC_RIGHT;
    default: return c < 0x20 ? static_cast<std::uint32_t>(c) : static_cast<std::uint32_t>(Key::VKC_NULLPTR);
    }
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, Fuzz::Text(pieces[0], 65001));
    const std::wstring text = pieces.size() > 1 ? Fuzz::Text(pieces[1], 65001) : std::wstring();
    const std::wstring keys = pieces.size() > 2 ? Fuzz::Text(pieces[2], 65001) : std::wstring();

    Menues::TextEntryState state;
    state.Load(node);
    state.SetText(text);
    CtrlKeyState keyState;
    for (const wchar_t c : keys) {
        if (c == 0x1B) {
            keyState.ctrl = true;
            continue;
        }
        const std::wstring before = state.GetText(false);
        bool taken = false;
        if (c == 0x14) {
            state.SetText(text);
            continue;
        }
        if (c == 0x17) {
            state.SetWindowAllowed({L'a', L'b', L'c', L'<', L'>'});
            continue;
        }
        const std::uint32_t key = EditingKey(c);
        taken = key == Key::VKC_NULLPTR ? state.InsertChar(c) : state.HandleKey(key, &keyState);
        keyState.ctrl = false;
        const std::size_t length = state.GetLength();
        Fuzz::Check(length <= std::max<std::size_t>(state.GetMaxLength(), before.size()),
                    "the text grows only up to its maximum length");
        Fuzz::Check(state.GetCursorPos() <= length, "the cursor lies inside the text");
        Fuzz::Check(taken || state.GetText(false) == before || (state.IsClearingOnFirstType() && length == 0),
                    "a key not taken leaves the text as it was");
    }
    Fuzz::Check(state.GetText(true).size() == state.GetLength() + 1, "the cursor is one character");
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"text_entry", Run};

} // namespace
