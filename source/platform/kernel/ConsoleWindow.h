#pragma once
// Stand-in for the process's console window and its screen buffers (AllocConsole,
// CreateConsoleScreenBuffer, SetConsoleActiveScreenBuffer, WriteConsoleOutputW, ...).
//
// The standard output buffer is the log buffer of Console.h: its text goes to stderr, so it has no
// cells here. Every buffer made by CreateConsoleScreenBuffer is an in-memory grid of
// kConsoleColumns by kConsoleRows cells that tests read back. The console window is bookkeeping
// only: whether it is shown, where it stands, its title and its active buffer. Thread-safe.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A screen buffer; 0 is no buffer.
using ConsoleHandle = std::uint32_t;
inline constexpr ConsoleHandle kInvalidConsoleHandle = 0;

// The window of the console; 0 while the process has no console.
using ConsoleWindowHandle = std::uint32_t;

// A new screen buffer's size, the classic console's default.
inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 300;

inline constexpr std::uint32_t STD_OUTPUT_HANDLE = static_cast<std::uint32_t>(-11);

// ShowWindow commands (Windows values).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// SetWindowPos: the place in the z order and the flags that matter here (Windows values).
inline constexpr int HWND_NOTOPMOST = -2;
inline constexpr std::uint32_t SWP_NOSIZE = 0x0001;
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr std::uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr std::uint32_t SWP_HIDEWINDOW = 0x0080;

// GetSystemMetrics indices the console placement reads (Windows values).
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;

// CHAR_INFO: a character and its attributes (Console.h's FOREGROUND_* and BACKGROUND_* bits).
struct ConsoleCell {
    wchar_t character = 0;
    std::uint16_t attributes = 0;

    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// COORD: a column and a row.
struct ConsoleCoord {
    int x = 0;
    int y = 0;

    friend bool operator==(const ConsoleCoord&, const ConsoleCoord&) = default;
};

// SMALL_RECT: inclusive edges.
struct ConsoleRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const ConsoleRect&, const ConsoleRect&) = default;
};

struct ConsoleWindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool notTopmost = false;

    friend bool operator==(const ConsoleWindowPlacement&, const ConsoleWindowPlacement&) = default;
};

// False when the process has a console already. A new console's window is shown, titled after
// the program, with the standard output buffer active.
bool AllocConsole();
// Detaches the process from its console; its screen buffers stay until they are closed.
bool FreeConsole();

// The standard output handle: the log buffer while the process has a console, else no buffer.
ConsoleHandle GetStdHandle(std::uint32_t which);
// A new, cleared grid buffer; no buffer while the process has no console.
ConsoleHandle CreateConsoleScreenBuffer();
// Closes a screen buffer; the standard output handle is never closed. False for an unknown one.
bool CloseHandle(ConsoleHandle buffer);

bool SetConsoleActiveScreenBuffer(ConsoleHandle buffer);
ConsoleHandle GetConsoleActiveScreenBuffer();
bool SetConsoleTitle(std::wstring_view title);
std::wstring GetConsoleTitle();

// Copies the part of a size.x by size.y block of cells that starts at `from` into the buffer,
// with its top left corner at region's top left. The copy is clipped to the buffer; region
// returns the rectangle actually written. False for a buffer without cells or a block that
// holds fewer cells than its size says.
bool WriteConsoleOutput(ConsoleHandle buffer, std::span<const ConsoleCell> cells, ConsoleCoord size,
                        ConsoleCoord from, ConsoleRect& region);
// One row of a buffer's cells; empty for a row outside the buffer or a buffer without cells.
std::vector<ConsoleCell> ReadConsoleOutputRow(ConsoleHandle buffer, int row);

// False, and the cursor stays, for a position outside the buffer.
bool SetConsoleCursorPosition(ConsoleHandle buffer, ConsoleCoord position);
ConsoleCoord GetConsoleCursorPosition(ConsoleHandle buffer);

ConsoleWindowHandle GetConsoleWindow();
// Returns whether the window was visible before.
bool ShowWindow(ConsoleWindowHandle window, int command);
bool IsWindowVisible(ConsoleWindowHandle window);
// insertAfter: HWND_NOTOPMOST or 0 (keep the z order).
bool SetWindowPos(ConsoleWindowHandle window, int insertAfter, int x, int y, int width, int height,
                  std::uint32_t flags);
ConsoleWindowPlacement GetWindowPlacement(ConsoleWindowHandle window);

// A desktop without a display: a full-screen client area of 1920 by 1080 pixels and a sizing
// frame of 4 pixels. 0 for any other index.
int GetSystemMetrics(int index);

} // namespace Platform
