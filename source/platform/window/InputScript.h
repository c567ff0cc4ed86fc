#pragma once
// Input scripts: timed window messages read from a text file, so that tests and CI can drive the
// real program end to end without a display.
//
// VERDALUNE_INPUT_SCRIPT names the file (a POSIX path). One message per line:
//
//     <ms> <COMMAND> [arguments]
//
// <ms> is the time in milliseconds after the window was made, or after the last WAIT above the
// line was met; lines between two waits may come in any order and are delivered by time, lines
// of equal time in file order. Blank lines and lines whose first non-blank character is '#' are
// skipped. Numbers are decimal or hexadecimal with "0x".
//
// A line without a time waits for the program: it holds every line below it until every line
// above it was delivered and taken by the program, and then until the program gets there:
//
//     WAIT <STATE> [n]        the program has reported the state n times in all (1 when no n
//                             is given). The engine and the game report (ProgramStates.h):
//                               MAINLOOP     the main loop runs: the start is over
//                               SCREENSHOTS  a screenshot (CTRL+F7) was written; as the script
//                                            counts them: "WAIT SCREENSHOTS 2" after the second
//                               LEVEL        a level was dealt and its tiles came to rest
//     WAIT FRAMES <n>         n frames wholly after the wait began, each an input step, then an
//                             update step, then a render step: what the lines above did is on
//                             the screen (a move reaches the GUI at an input step)
//     WAIT WINDOW <name>      the GUI window of that name (the rest of the line) is shown, its
//                             ancestors too
//
// A program that never gets there holds the script's rest for ever: the test's own time limit
// ends the run. Times that follow a wait are what the program's own time needs (a hover's delay,
// an animation), never a guess at how long a loaded machine takes.
//
// The commands:
//
//     KEYDOWN <vk>            WM_KEYDOWN; a key that the script holds down already repeats
//                             (lParam bit 30 set), as a held key does
//     KEYUP <vk>              WM_KEYUP
//     SCANDOWN <scan>         a press of the key at a set-1 scan code (0xE0 before the code:
//                             an extended key), as the keyboard reports it: the SDL window
//                             hands it to SDL as a key event, followed by the character the
//                             key types (while SDL takes text input: upper case letters with
//                             Shift, nothing with Ctrl), so it takes the way of a real key;
//                             the headless window makes a WM_KEYDOWN of it. A key the script
//                             holds down already repeats
//     SCANUP <scan>           its release
//     CHAR <text>             one WM_CHAR per character of the UTF-8 text after one blank,
//                             to the end of the line (blanks and tabs count); the blank, Tab,
//                             Enter, Backspace and Escape carry their key's scan code
//     MOUSEMOVE <x> <y>       WM_MOUSEMOVE at client coordinates
//     LBUTTONDOWN <x> <y>     likewise LBUTTONUP, RBUTTONDOWN, RBUTTONUP, MBUTTONDOWN, MBUTTONUP
//     ACTIVATE <0|1>          WM_ACTIVATE, inactive or active
//     SIZE <width> <height>   the player gives the window that client size: WM_SIZE
//                             (SIZE_RESTORED), each side in 16 bits as Windows sends it; the
//                             SDL window resizes itself and reports it as it reports any size
//     CLOSE                   WM_CLOSE: the user closes the window
//     QUIT <code>             WM_QUIT with the exit code
//
// For example:
//
//     # once started, type "ab", take a screenshot of it, then close
//     WAIT MAINLOOP
//     0 CHAR ab
//     100 KEYDOWN 0x0D
//     150 KEYUP 0x0D
//     WAIT FRAMES 2
//     0 KEYDOWN 0x11
//     20 KEYDOWN 0x76
//     40 KEYUP 0x76
//     60 KEYUP 0x11
//     WAIT SCREENSHOTS 1
//     0 CLOSE
//
// A line that cannot be read is skipped and named in the errors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/WindowMessages.h"

namespace Platform {

inline constexpr const char* kInputScriptVariable = "VERDALUNE_INPUT_SCRIPT";

// The scripted key presses (SCANDOWN, SCANUP) as they wait in a window's queue, before the
// back-end turns them into key events: wParam holds the scan code in bits 0-7, the extended
// flag in bit 8 and the repeat flag in bit 9. Numbers of the application range (WM_APP), which
// no window procedure sees.
inline constexpr std::uint32_t kScriptedKeyPress = 0xBF00;
inline constexpr std::uint32_t kScriptedKeyRelease = 0xBF01;
// The scripted resize (SIZE), lParam as WM_SIZE carries the size: a back-end that sends it its
// own way resizes its window, so the report comes in order with its other ones.
inline constexpr std::uint32_t kScriptedResize = 0xBF02;
inline constexpr std::uint32_t kScriptedKeyExtended = 0x100;
inline constexpr std::uint32_t kScriptedKeyRepeat = 0x200;
struct ScriptedMessage {
    std::uint32_t atMilliseconds = 0;
    WindowMessage message;
    // How many WAIT lines came above it: its time counts from the last of them being met.
    std::uint32_t afterWaits = 0;
};

// A WAIT line.
struct ScriptWait {
    enum class Kind { State, Frames, Window };
    Kind kind = Kind::State;
    // The state (FRAMES for Frames), or the window's name.
    std::string name;
    std::uint64_t count = 1;
};

struct InputScript {
    // Ordered by the waits before them, then by time.
    std::vector<ScriptedMessage> messages;
    // In file order; a message with afterWaits k is held until the first k are met. Waits with
    // no line below them are dropped.
    std::vector<ScriptWait> waits;
    // "line <n>: <problem>", one per skipped line.
    std::vector<std::wstring> errors;
};

InputScript ParseInputScript(std::string_view text);

// In the order they are delivered: by the waits before them, then by time, equal ones as given.
void SortScript(std::vector<ScriptedMessage>& messages);

// The script that VERDALUNE_INPUT_SCRIPT names; empty when the variable is unset or empty. A file
// that cannot be read, and every skipped line, is reported on the debug output (the errors are
// left empty).
InputScript LoadInputScriptFromEnvironment();

} // namespace Platform
