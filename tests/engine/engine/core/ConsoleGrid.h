#pragma once
// Reads the debug console's input buffer back for tests.

#include <string>
#include <vector>

#include "engine/engine/core/DebugConsoleWindow.h"
#include "platform/kernel/ConsoleWindow.h"

namespace ConsoleGrid {

inline std::uint32_t InputBuffer()
{
    return Engine::DebugConsoleWindow::Instance().GetInputBuffer();
}

// A row's characters with empty cells as blanks, trailing blanks cut off.
inline std::wstring Row(int row)
{
    std::wstring text;
    for (const Platform::ConsoleCell& cell : Platform::ReadConsoleOutputRow(InputBuffer(), row))
        text += cell.character == 0 ? L' ' : cell.character;
    return text.substr(0, text.find_last_not_of(L' ') + 1);
}

inline std::vector<std::wstring> Rows(int count)
{
    std::vector<std::wstring> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back(Row(row));
    return rows;
}

inline Platform::ConsoleCell Cell(int column, int row)
{
    return Platform::ReadConsoleOutputRow(InputBuffer(), row).at(std::size_t(column));
}

// Empties the whole input buffer, so a test sees only what it draws itself.
inline void Clear()
{
    const std::vector<Platform::ConsoleCell> cells(std::size_t{Platform::kConsoleColumns} * Platform::kConsoleRows);
    Platform::ConsoleRect region{0, 0, Platform::kConsoleColumns - 1, Platform::kConsoleRows - 1};
    Platform::WriteConsoleOutput(InputBuffer(), cells, {Platform::kConsoleColumns, Platform::kConsoleRows}, {0, 0},
                                 region);
}

} // namespace ConsoleGrid
