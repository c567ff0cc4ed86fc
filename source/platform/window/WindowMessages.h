#pragma once
// Windows-shaped window messages: our own constants with the Windows numeric values, so the
// engine's window and input code reads as it would on Windows. wParam is unsigned and lParam
// signed, both 32-bit; LOWORD and HIWORD read through 16-bit types.

#include <cstdint>

namespace Platform {

// Identifies the window a message came from; the Platform::Window object itself.
using WindowHandle = const void*;

struct WindowMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    // Tick count (GetTickCount) when the message was queued.
    std::uint32_t time = 0;
};

inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_DEADCHAR = 0x0103;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
// HIWORD(wParam): the signed wheel turn, WHEEL_DELTA per notch; lParam: the pointer's screen
// position.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr std::uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr std::uint32_t WM_XBUTTONDBLCLK = 0x020D;
inline constexpr std::uint32_t WM_MOUSEHWHEEL = 0x020E;
inline constexpr std::int32_t WHEEL_DELTA = 120;

// LOWORD(wParam) of WM_ACTIVATE.
inline constexpr std::uint32_t WA_INACTIVE = 0;
inline constexpr std::uint32_t WA_ACTIVE = 1;

// wParam of WM_SIZE.
inline constexpr std::uint32_t SIZE_RESTORED = 0;
inline constexpr std::uint32_t SIZE_MINIMIZED = 1;
inline constexpr std::uint32_t SIZE_MAXIMIZED = 2;

// wParam of the mouse messages: buttons and modifier keys held.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;
inline constexpr std::uint32_t MK_XBUTTON1 = 0x0020;
inline constexpr std::uint32_t MK_XBUTTON2 = 0x0040;

// HIWORD(wParam) of WM_XBUTTONDOWN / WM_XBUTTONUP.
inline constexpr std::uint16_t XBUTTON1 = 0x0001;
inline constexpr std::uint16_t XBUTTON2 = 0x0002;

// A key message's lParam: the repeat count in bits 0-15, the scan code in bits 16-23, then
// these flags.
// Bit 24: an extended key (one whose scan code has the E0 prefix).
inline constexpr std::int32_t kKeyExtended = 0x01000000;
// Bit 30: the key was already down (an auto-repeat, or any key-up).
inline constexpr std::int32_t kKeyPreviouslyDown = 0x40000000;
// Bit 31: the key is being released.
inline constexpr std::int32_t kKeyReleased = static_cast<std::int32_t>(0x80000000u);

inline constexpr std::uint32_t VK_BACK = 0x08;
inline constexpr std::uint32_t VK_TAB = 0x09;
// The keypad's 5 without Num Lock.
inline constexpr std::uint32_t VK_CLEAR = 0x0C;
inline constexpr std::uint32_t VK_RETURN = 0x0D;
inline constexpr std::uint32_t VK_SHIFT = 0x10;
inline constexpr std::uint32_t VK_CONTROL = 0x11;
inline constexpr std::uint32_t VK_MENU = 0x12;
inline constexpr std::uint32_t VK_PAUSE = 0x13;
inline constexpr std::uint32_t VK_CAPITAL = 0x14;
inline constexpr std::uint32_t VK_ESCAPE = 0x1B;
inline constexpr std::uint32_t VK_SPACE = 0x20;
inline constexpr std::uint32_t VK_PRIOR = 0x21;
inline constexpr std::uint32_t VK_NEXT = 0x22;
inline constexpr std::uint32_t VK_END = 0x23;
inline constexpr std::uint32_t VK_HOME = 0x24;
inline constexpr std::uint32_t VK_LEFT = 0x25;
inline constexpr std::uint32_t VK_UP = 0x26;
inline constexpr std::uint32_t VK_RIGHT = 0x27;
inline constexpr std::uint32_t VK_DOWN = 0x28;
inline constexpr std::uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr std::uint32_t VK_INSERT = 0x2D;
inline constexpr std::uint32_t VK_DELETE = 0x2E;
// Digits and letters are their ASCII upper-case codes, '0'..'9' and 'A'..'Z'.
inline constexpr std::uint32_t VK_LWIN = 0x5B;
inline constexpr std::uint32_t VK_RWIN = 0x5C;
inline constexpr std::uint32_t VK_APPS = 0x5D;
inline constexpr std::uint32_t VK_NUMPAD0 = 0x60;
inline constexpr std::uint32_t VK_MULTIPLY = 0x6A;
inline constexpr std::uint32_t VK_ADD = 0x6B;
inline constexpr std::uint32_t VK_SUBTRACT = 0x6D;
inline constexpr std::uint32_t VK_DECIMAL = 0x6E;
inline constexpr std::uint32_t VK_DIVIDE = 0x6F;
// F1 to F24 are VK_F1 + 0 .. 23.
inline constexpr std::uint32_t VK_F1 = 0x70;
inline constexpr std::uint32_t VK_NUMLOCK = 0x90;
inline constexpr std::uint32_t VK_SCROLL = 0x91;
// The punctuation keys, named by their place on a German keyboard.
inline constexpr std::uint32_t VK_OEM_1 = 0xBA;
inline constexpr std::uint32_t VK_OEM_PLUS = 0xBB;
inline constexpr std::uint32_t VK_OEM_COMMA = 0xBC;
inline constexpr std::uint32_t VK_OEM_MINUS = 0xBD;
inline constexpr std::uint32_t VK_OEM_PERIOD = 0xBE;
inline constexpr std::uint32_t VK_OEM_2 = 0xBF;
inline constexpr std::uint32_t VK_OEM_3 = 0xC0;
inline constexpr std::uint32_t VK_OEM_4 = 0xDB;
// The key left of the digit row: the console key.
inline constexpr std::uint32_t VK_OEM_5 = 0xDC;
inline constexpr std::uint32_t VK_OEM_6 = 0xDD;
inline constexpr std::uint32_t VK_OEM_7 = 0xDE;
inline constexpr std::uint32_t VK_OEM_102 = 0xE2;

// The desktop window's life, painting, its frame (non-client area) and the user's moving and
// sizing of it.
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr std::uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr std::uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr std::uint32_t WM_ENTERSIZEMOVE = 0x0231;
inline constexpr std::uint32_t WM_EXITSIZEMOVE = 0x0232;

inline constexpr std::uint32_t VK_F4 = 0x73;
// Like Alt, F10 goes to the system menu: its messages are system-key messages.
inline constexpr std::uint32_t VK_F10 = 0x79;
// Bit 29 of a system-key message's lParam: Alt is held.
inline constexpr std::int32_t kKeyAltDown = 0x20000000;

constexpr std::uint16_t LOWORD(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uint32_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }
// Signed client coordinates packed in an lParam.
constexpr std::int16_t GET_X_LPARAM(std::int32_t lParam) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uint32_t>(lParam))); }
constexpr std::int16_t GET_Y_LPARAM(std::int32_t lParam) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uint32_t>(lParam))); }
constexpr std::int16_t GET_WHEEL_DELTA_WPARAM(std::uint32_t wParam) { return static_cast<std::int16_t>(HIWORD(wParam)); }
constexpr std::int32_t MAKELPARAM(std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                     ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}

} // namespace Platform
