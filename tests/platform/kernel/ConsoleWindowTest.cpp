#include "platform/kernel/ConsoleWindow.h"

#include <gtest/gtest.h>

namespace {

using Platform::ConsoleCell;
using Platform::ConsoleCoord;
using Platform::ConsoleRect;

std::wstring RowText(Platform::ConsoleHandle buffer, int row)
{
    std::wstring text;
    for (const ConsoleCell& cell : Platform::ReadConsoleOutputRow(buffer, row))
        text += cell.character == 0 ? L'.' : cell.character;
    return text;
}

// Every test starts with a fresh console of its own.
class ConsoleWindow : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::FreeConsole();
        ASSERT_TRUE(Platform::AllocConsole());
        m_buffer = Platform::CreateConsoleScreenBuffer();
    }
    void TearDown() override
    {
        Platform::CloseHandle(m_buffer);
        Platform::FreeConsole();
    }

    Platform::ConsoleHandle m_buffer = Platform::kInvalidConsoleHandle;
};

TEST_F(ConsoleWindow, BuffersExistOnlyWhileTheProcessHasAConsole)
{
    EXPECT_FALSE(Platform::AllocConsole());
    const auto log = Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE);
    EXPECT_NE(log, Platform::kInvalidConsoleHandle);
    EXPECT_NE(m_buffer, Platform::kInvalidConsoleHandle);
    EXPECT_NE(m_buffer, log);
    EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), log);
    EXPECT_TRUE(Platform::IsWindowVisible(Platform::GetConsoleWindow()));
    // The log buffer writes to stderr and has no cells.
    EXPECT_TRUE(Platform::ReadConsoleOutputRow(log, 0).empty());
    EXPECT_EQ(Platform::ReadConsoleOutputRow(m_buffer, 0), std::vector<ConsoleCell>(Platform::kConsoleColumns));

    ASSERT_TRUE(Platform::FreeConsole());
    EXPECT_EQ(Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE), Platform::kInvalidConsoleHandle);
    EXPECT_EQ(Platform::CreateConsoleScreenBuffer(), Platform::kInvalidConsoleHandle);
    EXPECT_EQ(Platform::GetConsoleWindow(), 0u);
    EXPECT_FALSE(Platform::SetConsoleActiveScreenBuffer(m_buffer));
    EXPECT_FALSE(Platform::SetConsoleTitle(L"x"));
}

TEST_F(ConsoleWindow, WriteCopiesTheBlockClippedToRegionBlockAndBuffer)
{
    const int columns = Platform::kConsoleColumns;
    const int rows = Platform::kConsoleRows;
    // A 3 by 2 block "abc" / "def".
    const std::vector<ConsoleCell> block = {{L'a', 7}, {L'b', 7}, {L'c', 7}, {L'd', 7}, {L'e', 7}, {L'f', 7}};
    struct {
        const char* name;
        ConsoleCoord from;
        ConsoleRect region;
        ConsoleRect written;
        int row;
        std::wstring rowStart;
    } cases[] = {
        {"whole block", {0, 0}, {0, 0, 79, 9}, {0, 0, 2, 1}, 1, L"def."},
        {"from the block's second column", {1, 0}, {2, 3, 79, 9}, {2, 3, 3, 4}, 3, L"..bc."},
        {"region narrower than the block", {0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, 0, L"ab.."},
        {"clipped at the right edge", {0, 0}, {columns - 2, 0, columns + 5, 5}, {columns - 2, 0, columns - 1, 1}, 1, L""},
        {"clipped at the bottom", {0, 1}, {0, rows - 1, 79, rows + 5}, {0, rows - 1, 2, rows - 1}, rows - 1, L"def."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::CloseHandle(m_buffer);
        m_buffer = Platform::CreateConsoleScreenBuffer();
        ConsoleRect region = c.region;
        ASSERT_TRUE(Platform::WriteConsoleOutput(m_buffer, block, {3, 2}, c.from, region));
        EXPECT_EQ(region, c.written);
        EXPECT_EQ(RowText(m_buffer, c.row).substr(0, c.rowStart.size()), c.rowStart);
    }
    EXPECT_EQ(RowText(m_buffer, 0).substr(0, 4), L"....");

    ConsoleRect region{0, 0, 79, 0};
    EXPECT_FALSE(Platform::WriteConsoleOutput(m_buffer, block, {4, 2}, {0, 0}, region)) << "block too small";
    EXPECT_FALSE(Platform::WriteConsoleOutput(Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE), block,
                                              {3, 2}, {0, 0}, region));
}

TEST_F(ConsoleWindow, RightEdgeClippingKeepsTheLastColumns)
{
    const std::vector<ConsoleCell> block = {{L'x', 7}, {L'y', 7}, {L'z', 7}};
    ConsoleRect region{Platform::kConsoleColumns - 2, 0, Platform::kConsoleColumns + 3, 0};
    ASSERT_TRUE(Platform::WriteConsoleOutput(m_buffer, block, {3, 1}, {0, 0}, region));
    EXPECT_EQ(RowText(m_buffer, 0).substr(Platform::kConsoleColumns - 3), L".xy");
}

TEST_F(ConsoleWindow, CursorStaysInsideTheBuffer)
{
    EXPECT_TRUE(Platform::SetConsoleCursorPosition(m_buffer, {5, 7}));
    for (const ConsoleCoord outside : {ConsoleCoord{-1, 0}, ConsoleCoord{0, -1}, ConsoleCoord{Platform::kConsoleColumns, 0},
                                       ConsoleCoord{0, Platform::kConsoleRows}}) {
        EXPECT_FALSE(Platform::SetConsoleCursorPosition(m_buffer, outside));
    }
    EXPECT_EQ(Platform::GetConsoleCursorPosition(m_buffer), (ConsoleCoord{5, 7}));
}

TEST_F(ConsoleWindow, WindowKeepsTitleActiveBufferVisibilityAndPlacement)
{
    const auto window = Platform::GetConsoleWindow();
    ASSERT_TRUE(Platform::SetConsoleActiveScreenBuffer(m_buffer));
    EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), m_buffer);
    ASSERT_TRUE(Platform::SetConsoleTitle(L"Inputconsole"));
    EXPECT_EQ(Platform::GetConsoleTitle(), L"Inputconsole");

    EXPECT_TRUE(Platform::ShowWindow(window, Platform::SW_HIDE)) << "was visible";
    EXPECT_FALSE(Platform::IsWindowVisible(window));

    ASSERT_TRUE(Platform::SetWindowPos(window, Platform::HWND_NOTOPMOST, 10, 20, 300, 400, Platform::SWP_FRAMECHANGED));
    ASSERT_TRUE(Platform::SetWindowPos(window, 0, 1, 2, 3, 4, Platform::SWP_NOMOVE | Platform::SWP_SHOWWINDOW));
    EXPECT_EQ(Platform::GetWindowPlacement(window), (Platform::ConsoleWindowPlacement{10, 20, 3, 4, true}));
    EXPECT_TRUE(Platform::IsWindowVisible(window));

    // Closing the active buffer leaves the log buffer active.
    Platform::CloseHandle(m_buffer);
    EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE));
    m_buffer = Platform::kInvalidConsoleHandle;
}

} // namespace
