#pragma once
// Input scripts: timed window messages read from a text file, so that tests and CI can drive the
// real program end to end without a display.
//
// VERDALUNE_INPUT_SCRIPT names the file (a POSIX path). One message per line:
//
//     <ms> <COMMAND> [arguments]
//
// <ms> is the time in milliseconds after the window was made; lines may come in any order and
// are delivered by time, lines of equal time in file order. Blank lines and lines whose first
// non-blank character is '#' are skipped. Numbers are decimal or hexadecimal with "0x".
//
//     KEYDOWN <vk>            WM_KEYDOWN; a key that the script holds down already repeats
//                             (lParam bit 30 set), as a held key does
//     KEYUP <vk>              WM_KEYUP
//     CHAR <text>             one WM_CHAR per character of the UTF-8 text after one blank,
//                             to the end of the line (blanks and tabs count)
//     MOUSEMOVE <x> <y>       WM_MOUSEMOVE at client coordinates
//     LBUTTONDOWN <x> <y>     likewise LBUTTONUP, RBUTTONDOWN, RBUTTONUP, MBUTTONDOWN, MBUTTONUP
//     ACTIVATE <0|1>          WM_ACTIVATE, inactive or active
//     CLOSE                   WM_CLOSE: the user closes the window
//     QUIT <code>             WM_QUIT with the exit code
//
// For example:
//
//     # type "ab", then close
//     100 CHAR ab
//     200 KEYDOWN 0x0D
//     250 KEYUP 0x0D
//     1000 CLOSE
//
// A line that cannot be read is skipped and named in the errors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/WindowMessages.h"

namespace Platform {

inline constexpr const char* kInputScriptVariable = "VERDALUNE_INPUT_SCRIPT";

struct ScriptedMessage {
    std::uint32_t atMilliseconds = 0;
    WindowMessage message;
};

struct InputScript {
    // Ordered by time.
    std::vector<ScriptedMessage> messages;
    // "line <n>: <problem>", one per skipped line.
    std::vector<std::wstring> errors;
};

InputScript ParseInputScript(std::string_view text);

// The script that VERDALUNE_INPUT_SCRIPT names; empty when the variable is unset or empty. A file
// that cannot be read, and every skipped line, is reported on the debug output.
std::vector<ScriptedMessage> LoadInputScriptFromEnvironment();

} // namespace Platform
