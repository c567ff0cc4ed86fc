#pragma once
// The keyboard and the mouse as Windows describes them: virtual keys, set-1 scan codes,
// MapVirtualKeyW and the double-click time.
//
// Virtual keys: letters and digits follow the keyboard layout (SDL's key symbol); every other
// key goes by its place on the keyboard, named as the German Windows layout names it (the key
// left of the digit row is VK_OEM_5). Shift, Ctrl and Alt are the generic VK_SHIFT, VK_CONTROL
// and VK_MENU for either side, as key messages carry them. Scan codes are those of a PC
// keyboard's set 1; the extended flag marks the keys that send an E0 prefix.

#include <cstdint>

namespace Platform {

// MapVirtualKeyW's map types.
inline constexpr std::uint32_t MAPVK_VK_TO_VSC = 0;
inline constexpr std::uint32_t MAPVK_VSC_TO_VK = 1;

// MAPVK_VSC_TO_VK: the virtual key of a (not extended) scan code, left and right not told apart,
// the keypad as with Num Lock off; MAPVK_VK_TO_VSC: the scan code of a virtual key. 0 when there
// is none, and for other map types.
std::uint32_t MapVirtualKey(std::uint32_t code, std::uint32_t mapType);

// Milliseconds between two clicks that make a double click: the time SDL counts clicks with
// (SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500 unless set).
std::uint32_t GetDoubleClickTime();

namespace Internal {

struct KeyCode {
    std::uint32_t virtualKey = 0;
    std::uint32_t scanCode = 0;
    bool extended = false;
};

// The key of an SDL key event (its SDL_Scancode and SDL_Keycode); virtual key 0 for a key that
// Windows does not report.
KeyCode TranslateSdlKey(int scancode, std::int32_t keycode, bool numLock);
// The SDL_Scancode at a scan code; 0 (SDL_SCANCODE_UNKNOWN) for none.
int SdlScancodeOf(std::uint32_t scanCode, bool extended);
// The key at a scan code, as TranslateSdlKey names it with Num Lock off.
KeyCode KeyAtScanCode(std::uint32_t scanCode, bool extended);
// The character Windows' message translation sends with the key-down of Backspace, Tab, Enter
// and Escape; SDL types no text for them. 0 for other keys.
std::uint32_t ControlCharacter(std::uint32_t virtualKey);

} // namespace Internal
} // namespace Platform
