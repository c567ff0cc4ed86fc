/*
 * Turns SDL keys into Windows virtual keys and set-1 scan codes and back, driven by one constant
 * table. On first use the table is indexed by SDL scancode and by scan code; later calls only read
 * those indexes. A key's virtual key comes from the layout's symbol when that is a letter or
 * digit, otherwise from its place. The lookups by scan code find the SDL scancode first and then
 * take that same path, so a scripted key and a real one get the same names. Unknown input yields 0
 * or an empty KeyCode.
 */
#include "platform/window/Keyboard.h"

#include <array>

#include <SDL.h>

#include "platform/window/WindowMessages.h"

namespace Platform {
namespace {

// One key in both numberings. A value-initialised entry (SDL_SCANCODE_UNKNOWN, 0, false) stands
// for a key without a scan code, which the lookup arrays rely on for their gaps.
struct ScanEntry {
    SDL_Scancode sdl;
    std::uint8_t scan;
    bool extended;
};

// Set-1 scan codes of the keys SDL names, by place on the keyboard.
constexpr ScanEntry kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_PAUSE, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_F13, 0x64, false},
    {SDL_SCANCODE_F14, 0x65, false},
    {SDL_SCANCODE_F15, 0x66, false},
    {SDL_SCANCODE_F16, 0x67, false},
    {SDL_SCANCODE_F17, 0x68, false},
    {SDL_SCANCODE_F18, 0x69, false},
    {SDL_SCANCODE_F19, 0x6A, false},
    {SDL_SCANCODE_F20, 0x6B, false},
    {SDL_SCANCODE_F21, 0x6C, false},
    {SDL_SCANCODE_F22, 0x6D, false},
    {SDL_SCANCODE_F23, 0x6E, false},
    {SDL_SCANCODE_F24, 0x76, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

// The table above, indexed both ways. Set-1 codes fit in 7 bits, so 128 slots per kind are enough;
// an entry with a code of 0x80 or more would write past the arrays.
struct ScanTables {
    // By SDL scancode: the scan code and whether it is extended.
    std::array<ScanEntry, SDL_NUM_SCANCODES> bySdl{};
    // By scan code, plain and extended: the SDL scancode.
    std::array<SDL_Scancode, 128> plain{};
    // Kept apart from the plain codes because the same number means two keys: 0x1C is Return when
    // plain and the keypad's Enter when extended.
    std::array<SDL_Scancode, 128> extended{};

    ScanTables()
    {
        for (const ScanEntry& entry : kScanCodes) {
            // Both keys at 0x2B get their own entry here; only the way back from the scan code has
            // to choose one.
            bySdl[entry.sdl] = entry;
            auto& byScan = entry.extended ? extended : plain;
            // The first of two keys at one scan code wins (backslash before the ISO hash key).
            if (byScan[entry.scan] == SDL_SCANCODE_UNKNOWN)
                byScan[entry.scan] = entry.sdl;
        }
    }
};

// Built by the first caller; the language makes that initialisation happen once even with several
// threads, and the tables are constant afterwards.
const ScanTables& Tables()
{
    static const ScanTables tables;
    return tables;
}

// The virtual key of a key by its place, for the keys whose name does not follow the layout.
std::uint32_t VirtualKeyByPlace(SDL_Scancode code, bool numLock)
{
    // SDL numbers the letters in a row and Windows uses upper case ASCII, so the offset carries
    // over: SDL_SCANCODE_C is 2 past A and gives 'C'.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 'A' + static_cast<std::uint32_t>(code - SDL_SCANCODE_A);
    // SDL puts 0 after 9, not before 1, so the 0 key is left to the switch.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return '1' + static_cast<std::uint32_t>(code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<std::uint32_t>(code - SDL_SCANCODE_F1);
    // SDL's F13 does not follow its F12 directly, while the virtual keys run on without a gap,
    // hence a second range that starts 12 past VK_F1.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<std::uint32_t>(code - SDL_SCANCODE_F13);
    // With Num Lock, keypad 5 is 4 past keypad 1 and gives VK_NUMPAD0 + 1 + 4. Without it, the
    // test fails and the switch names the keypad keys instead.
    if (numLock && code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<std::uint32_t>(code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    // Without Num Lock the keypad sends the keys printed second on it.
    case SDL_SCANCODE_KP_0: return numLock ? VK_NUMPAD0 : VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    // SDL names these places after the US keyboard, the virtual keys are those of the German one:
    // the place SDL calls MINUS is the ß key there, VK_OEM_4.
    case SDL_SCANCODE_GRAVE: return VK_OEM_5;
    case SDL_SCANCODE_MINUS: return VK_OEM_4;
    case SDL_SCANCODE_EQUALS: return VK_OEM_6;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_1;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_PLUS;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_3;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_2;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_MINUS;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    // TranslateKey in the SDL window sends no key message for a virtual key of 0.
    default: return 0;
    }
}

// Letters and digits are named by the layout, other keys by their place; the keypad is never
// named by the layout, whatever it types.
std::uint32_t VirtualKeyOf(SDL_Scancode code, SDL_Keycode symbol, bool numLock)
{
    const bool keypad = code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD;
    if (!keypad) {
        // SDL's letter symbols are lower case, virtual keys upper case. On a German layout the
        // place SDL_SCANCODE_Y has the symbol SDLK_z, so it gives 'Z'.
        if (symbol >= SDLK_a && symbol <= SDLK_z)
            return 'A' + static_cast<std::uint32_t>(symbol - SDLK_a);
        if (symbol >= SDLK_0 && symbol <= SDLK_9)
            return '0' + static_cast<std::uint32_t>(symbol - SDLK_0);
    }
    // Also reached by letter and digit places whose symbol is something else, as on a Cyrillic
    // layout or a French digit row; they then get the letter or digit of their place.
    return VirtualKeyByPlace(code, numLock);
}

} // namespace

// Both directions ask SDL for the symbol at each call, so the answer follows the layout in force
// at that moment.
std::uint32_t MapVirtualKey(std::uint32_t code, std::uint32_t mapType)
{
    const ScanTables& tables = Tables();
    if (mapType == MAPVK_VSC_TO_VK) {
        // A code with its E0 prefix, such as 0xE01C, is past the end and gives 0.
        if (code >= tables.plain.size())
            return 0;
        const SDL_Scancode sdl = tables.plain[code];
        if (sdl == SDL_SCANCODE_UNKNOWN)
            return 0;
        return VirtualKeyOf(sdl, SDL_GetKeyFromScancode(sdl), false);
    }
    if (mapType == MAPVK_VK_TO_VSC) {
        if (code == 0 || code > 0xFF)
            return 0;
        // Plain codes are searched first and upwards, so the lowest one wins when several keys
        // share a virtual key: VK_SHIFT gives 0x2A (left), not 0x36, and VK_HOME gives the
        // keypad's 0x47.
        for (std::uint32_t scan = 1; scan < tables.plain.size(); ++scan) {
            const SDL_Scancode sdl = tables.plain[scan];
            if (sdl != SDL_SCANCODE_UNKNOWN && VirtualKeyOf(sdl, SDL_GetKeyFromScancode(sdl), false) == code)
                return scan;
        }
        // The keys only the extended codes reach.
        for (std::uint32_t scan = 1; scan < tables.extended.size(); ++scan) {
            const SDL_Scancode sdl = tables.extended[scan];
            // VK_DIVIDE is found here and gives 0x35, the same number as the plain slash key: the
            // result doesn't tell that the code is extended. Num Lock makes no difference, as
            // keypad Enter and divide have one virtual key either way.
            if (sdl != SDL_SCANCODE_UNKNOWN && VirtualKeyOf(sdl, SDL_GetKeyFromScancode(sdl), true) == code)
                return scan;
        }
    }
    return 0;
}

std::uint32_t GetDoubleClickTime()
{
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (hint == nullptr || *hint == '\0')
        return 500;
    // Read as SDL reads it.
    const int value = SDL_atoi(hint);
    // Text that is no number reads as 0 and a negative value is raised to 0, so "250" gives 250
    // while "abc" and "-5" give 0.
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

namespace Internal {

KeyCode TranslateSdlKey(int scancode, std::int32_t keycode, bool numLock)
{
    // Checked before the cast, since the scancode becomes an array index.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return KeyCode{};
    const auto code = static_cast<SDL_Scancode>(scancode);
    const ScanEntry& entry = Tables().bySdl[code];
    // Up and keypad 8 without Num Lock both give VK_UP with 0x48; only the extended flag tells
    // them apart. A key missing from the table can still be named by its symbol, with scan code 0.
    return KeyCode{VirtualKeyOf(code, keycode, numLock), entry.scan, entry.extended};
}

// Scripted keys come through here with codes up to 0xFF; from 0x80 on there is no key, and the
// caller drops the press.
int SdlScancodeOf(std::uint32_t scanCode, bool extended)
{
    const ScanTables& tables = Tables();
    if (scanCode >= tables.plain.size())
        return SDL_SCANCODE_UNKNOWN;
    return extended ? tables.extended[scanCode] : tables.plain[scanCode];
}

// 0x2B comes back as the backslash key, the one the tables kept for that code.
KeyCode KeyAtScanCode(std::uint32_t scanCode, bool extended)
{
    const int sdl = SdlScancodeOf(scanCode, extended);
    if (sdl == SDL_SCANCODE_UNKNOWN)
        return KeyCode{};
    return TranslateSdlKey(sdl, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl)), false);
}

// Goes by virtual key, so the keypad's Enter gives 0x0D as well. TranslateKey posts the character
// right after the key-down, repeats included.
std::uint32_t ControlCharacter(std::uint32_t virtualKey)
{
    switch (virtualKey) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

} // namespace Internal
} // namespace Platform
