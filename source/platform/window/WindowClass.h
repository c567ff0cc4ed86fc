#pragma once
// Window classes and window creation as Windows' user interface has them (RegisterClassExW,
// UnregisterClassW, CreateWindowExW). A class gives its windows their procedure; failures set
// the last error (platform/kernel/LastError.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/Window.h"

namespace Platform {

// Class styles (CS_*, Windows' values).
inline constexpr std::uint32_t CS_VREDRAW = 0x0001;
inline constexpr std::uint32_t CS_HREDRAW = 0x0002;
inline constexpr std::uint32_t CS_DBLCLKS = 0x0008;
inline constexpr std::uint32_t CS_OWNDC = 0x0020;

// WNDCLASSEXW, what of it the stand-in keeps. Icons and the cursor are opaque handles.
struct WindowClass {
    std::uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    const void* instance = nullptr;
    const void* icon = nullptr;
    const void* smallIcon = nullptr;
    const void* cursor = nullptr;
    std::wstring name;
};

// False with ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER without
// a name or a procedure.
bool RegisterClassEx(const WindowClass& windowClass);
// False with ERROR_CLASS_DOES_NOT_EXIST for a name that is not registered.
bool UnregisterClass(const std::wstring& name);
bool IsClassRegistered(const std::wstring& name);

// A window of a registered class, made by CreateWindow with the outer rectangle's size less the
// frame of the style, given the class's procedure and the style, placed at (x, y), and sent
// WM_CREATE. Null with ERROR_CANNOT_FIND_WND_CLASS for an unknown class, or
// ERROR_NOT_ENOUGH_MEMORY when the back-end makes no window. The extended style is kept by no
// back-end.
std::unique_ptr<Window> CreateWindowEx(std::uint32_t extendedStyle, const std::wstring& className,
                                       const std::wstring& title, std::uint32_t style, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height);

} // namespace Platform
