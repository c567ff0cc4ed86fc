#pragma once
// Window styles (WS_*, Windows' values) and the frame they put around a client area.

#include <cstdint>

namespace Platform {

inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// RECT: left and top inclusive, right and bottom exclusive.
struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Frame sizes of a desktop at 96 dots per inch: a sizing frame of 8 pixels, a fixed frame of 3,
// a thin border of 1, a caption of 23 and a menu bar of 20.
inline constexpr std::int32_t kSizingFrame = 8;
inline constexpr std::int32_t kFixedFrame = 3;
inline constexpr std::int32_t kThinBorder = 1;
inline constexpr std::int32_t kCaptionHeight = 23;
inline constexpr std::int32_t kMenuHeight = 20;

// Enlarges a client rectangle to the outer rectangle of a window of that style.
void AdjustWindowRect(WindowRect& rect, std::uint32_t style, bool menu);

} // namespace Platform
