#include "platform/kernel/ConsoleWindow.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Platform {
namespace {

// The log buffer's handle; grid buffers count up from the next one.
constexpr ConsoleHandle kStandardOutput = 1;
constexpr ConsoleWindowHandle kConsoleWindow = 1;

struct GridBuffer {
    std::vector<ConsoleCell> cells = std::vector<ConsoleCell>(std::size_t{kConsoleColumns} * kConsoleRows);
    ConsoleCoord cursor;
};

struct ConsoleHost {
    bool allocated = false;
    bool visible = false;
    std::wstring title;
    ConsoleHandle active = kInvalidConsoleHandle;
    ConsoleWindowPlacement placement;
    ConsoleHandle nextHandle = kStandardOutput + 1;
    std::map<ConsoleHandle, GridBuffer> buffers;
};

std::mutex s_mutex;
ConsoleHost s_host;

bool IsKnown(ConsoleHandle buffer)
{
    return (buffer == kStandardOutput && s_host.allocated) || s_host.buffers.contains(buffer);
}

GridBuffer* FindGrid(ConsoleHandle buffer)
{
    const auto found = s_host.buffers.find(buffer);
    return found == s_host.buffers.end() ? nullptr : &found->second;
}

bool IsConsoleWindow(ConsoleWindowHandle window)
{
    return window == kConsoleWindow && s_host.allocated;
}

} // namespace

bool AllocConsole()
{
    std::lock_guard lock(s_mutex);
    if (s_host.allocated)
        return false;
    s_host.allocated = true;
    s_host.visible = true;
    s_host.title = L"Verdalune Mahjong";
    s_host.active = kStandardOutput;
    s_host.placement = {};
    return true;
}

bool FreeConsole()
{
    std::lock_guard lock(s_mutex);
    if (!s_host.allocated)
        return false;
    s_host.allocated = false;
    s_host.visible = false;
    s_host.active = kInvalidConsoleHandle;
    return true;
}

ConsoleHandle GetStdHandle(std::uint32_t which)
{
    std::lock_guard lock(s_mutex);
    return which == STD_OUTPUT_HANDLE && s_host.allocated ? kStandardOutput : kInvalidConsoleHandle;
}

ConsoleHandle CreateConsoleScreenBuffer()
{
    std::lock_guard lock(s_mutex);
    if (!s_host.allocated)
        return kInvalidConsoleHandle;
    const ConsoleHandle handle = s_host.nextHandle++;
    s_host.buffers.emplace(handle, GridBuffer{});
    return handle;
}

bool CloseHandle(ConsoleHandle buffer)
{
    std::lock_guard lock(s_mutex);
    if (buffer == kStandardOutput)
        return s_host.allocated;
    if (s_host.buffers.erase(buffer) == 0)
        return false;
    if (s_host.active == buffer)
        s_host.active = s_host.allocated ? kStandardOutput : kInvalidConsoleHandle;
    return true;
}

bool SetConsoleActiveScreenBuffer(ConsoleHandle buffer)
{
    std::lock_guard lock(s_mutex);
    if (!s_host.allocated || !IsKnown(buffer))
        return false;
    s_host.active = buffer;
    return true;
}

ConsoleHandle GetConsoleActiveScreenBuffer()
{
    std::lock_guard lock(s_mutex);
    return s_host.active;
}

bool SetConsoleTitle(std::wstring_view title)
{
    std::lock_guard lock(s_mutex);
    if (!s_host.allocated)
        return false;
    s_host.title = title;
    return true;
}

std::wstring GetConsoleTitle()
{
    std::lock_guard lock(s_mutex);
    return s_host.allocated ? s_host.title : std::wstring();
}

bool WriteConsoleOutput(ConsoleHandle buffer, std::span<const ConsoleCell> cells, ConsoleCoord size,
                        ConsoleCoord from, ConsoleRect& region)
{
    if (size.x < 0 || size.y < 0 || from.x < 0 || from.y < 0 ||
        cells.size() < std::size_t(size.x) * std::size_t(size.y))
        return false;
    std::lock_guard lock(s_mutex);
    GridBuffer* grid = FindGrid(buffer);
    if (grid == nullptr || region.left < 0 || region.top < 0)
        return false;

    // The rectangle to fill is bounded by the region asked for, by the buffer and by what the
    // block holds from `from` on.
    const int right = std::min({region.right, kConsoleColumns - 1, region.left + size.x - from.x - 1});
    const int bottom = std::min({region.bottom, kConsoleRows - 1, region.top + size.y - from.y - 1});
    for (int row = region.top; row <= bottom; ++row) {
        for (int column = region.left; column <= right; ++column) {
            const auto source = std::size_t(from.y + row - region.top) * std::size_t(size.x) +
                                std::size_t(from.x + column - region.left);
            grid->cells[std::size_t(row) * kConsoleColumns + std::size_t(column)] = cells[source];
        }
    }
    region.right = right;
    region.bottom = bottom;
    return true;
}

std::vector<ConsoleCell> ReadConsoleOutputRow(ConsoleHandle buffer, int row)
{
    std::lock_guard lock(s_mutex);
    const GridBuffer* grid = FindGrid(buffer);
    if (grid == nullptr || row < 0 || row >= kConsoleRows)
        return {};
    const auto begin = grid->cells.begin() + std::ptrdiff_t(row) * kConsoleColumns;
    return {begin, begin + kConsoleColumns};
}

bool SetConsoleCursorPosition(ConsoleHandle buffer, ConsoleCoord position)
{
    std::lock_guard lock(s_mutex);
    GridBuffer* grid = FindGrid(buffer);
    if (grid == nullptr || position.x < 0 || position.y < 0 || position.x >= kConsoleColumns ||
        position.y >= kConsoleRows)
        return false;
    grid->cursor = position;
    return true;
}

ConsoleCoord GetConsoleCursorPosition(ConsoleHandle buffer)
{
    std::lock_guard lock(s_mutex);
    const GridBuffer* grid = FindGrid(buffer);
    return grid == nullptr ? ConsoleCoord{} : grid->cursor;
}

ConsoleWindowHandle GetConsoleWindow()
{
    std::lock_guard lock(s_mutex);
    return s_host.allocated ? kConsoleWindow : 0;
}

bool ShowWindow(ConsoleWindowHandle window, int command)
{
    std::lock_guard lock(s_mutex);
    if (!IsConsoleWindow(window))
        return false;
    const bool wasVisible = s_host.visible;
    s_host.visible = command != SW_HIDE;
    return wasVisible;
}

bool IsWindowVisible(ConsoleWindowHandle window)
{
    std::lock_guard lock(s_mutex);
    return IsConsoleWindow(window) && s_host.visible;
}

bool SetWindowPos(ConsoleWindowHandle window, int insertAfter, int x, int y, int width, int height,
                  std::uint32_t flags)
{
    std::lock_guard lock(s_mutex);
    if (!IsConsoleWindow(window))
        return false;
    if (insertAfter == HWND_NOTOPMOST)
        s_host.placement.notTopmost = true;
    if ((flags & SWP_NOMOVE) == 0) {
        s_host.placement.x = x;
        s_host.placement.y = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        s_host.placement.width = width;
        s_host.placement.height = height;
    }
    if (flags & SWP_SHOWWINDOW)
        s_host.visible = true;
    if (flags & SWP_HIDEWINDOW)
        s_host.visible = false;
    return true;
}

ConsoleWindowPlacement GetWindowPlacement(ConsoleWindowHandle window)
{
    std::lock_guard lock(s_mutex);
    return IsConsoleWindow(window) ? s_host.placement : ConsoleWindowPlacement{};
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXFULLSCREEN:
        return 1920;
    case SM_CYFULLSCREEN:
        return 1080;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return 4;
    default:
        return 0;
    }
}

} // namespace Platform
