#include "engine/engine/core/ConsoleInput.h"

#include <string>

#include <gtest/gtest.h>

#include "ConsoleGrid.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "platform/kernel/ConsoleWindow.h"

namespace {

using Engine::ConsoleInput;
using Engine::DebugConsoleWindow;
using Engine::TypedConsoleCommand;

TypedConsoleCommand MakeLine(const std::wstring& text, int cursor, const std::wstring& suggestions = {},
                             const std::wstring& reply = {})
{
    TypedConsoleCommand line(text);
    line.SetCursor(cursor);
    line.SetSuggestions(suggestions);
    line.SetReply(reply);
    return line;
}

TEST(ConsoleInputFormat, PrefixesIndentsAndPlacesTheCursor)
{
    struct {
        const char* name;
        TypedConsoleCommand line;
        std::wstring text;
        int cursorOffset;
    } cases[] = {
        {"no cursor", MakeLine(L"E_Exit 1", -1), L">    E_Exit 1\n", -1},
        {"cursor at the start", MakeLine(L"abc", 0), L">    abc\n", 5},
        {"cursor at the end stands on the line feed", MakeLine(L"abc", 3), L">    abc\n", 8},
        {"cursor past the end", MakeLine(L"abc", 9), L">    abc\n", 8},
        {"completions above", MakeLine(L"e", 1, L"E_Exit\nE_SaveConfig"),
         L"-    E_Exit\n     E_SaveConfig\n>    e\n", 36},
        {"reply of two lines below", MakeLine(L"x", -1, {}, L"help\nanz = 4"),
         L">    x\n:    help\n     anz = 4\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleInput::FormattedLine formatted = ConsoleInput::FormatLine(c.line);
        EXPECT_EQ(formatted.text, c.text);
        EXPECT_EQ(formatted.cursorOffset, c.cursorOffset);
    }
}

class ConsoleInputDrawing : public testing::Test {
protected:
    void SetUp() override { ConsoleGrid::Clear(); }

    ConsoleInput m_input{DebugConsoleWindow::Instance()};
};

TEST_F(ConsoleInputDrawing, LinesFillRowsOf79CharactersWithAnEmptyRowAfterEach)
{
    // 5 prompt characters and 95 of text: 100 characters in rows of 79 and 21.
    const std::wstring longText = std::wstring(74, L'a') + std::wstring(21, L'b');
    TypedConsoleCommand first = MakeLine(longText, -1);
    TypedConsoleCommand second = MakeLine(L"E_Exit", -1, {}, L"Still running!");
    m_input.Add(&first, 0);
    m_input.Add(&second, 0);

    const std::vector<std::wstring> expected = {
        L">    " + std::wstring(74, L'a'),
        std::wstring(21, L'b'),
        L"",
        L">    E_Exit",
        L":    Still running!",
        L"",
        L"",
    };
    EXPECT_EQ(ConsoleGrid::Rows(7), expected);
    EXPECT_EQ(ConsoleGrid::Cell(79, 0).character, 0) << "the 80th column stays empty";
    EXPECT_EQ(ConsoleGrid::Cell(0, 1), (Platform::ConsoleCell{L'b', 0x7}));
    EXPECT_EQ(ConsoleGrid::Cell(21, 1), (Platform::ConsoleCell{}));
}

TEST_F(ConsoleInputDrawing, TheCursorCellIsRedAndHoldsTheConsoleCursor)
{
    struct {
        const char* name;
        std::wstring text;
        int cursor;
        int column;
        int row;
        Platform::ConsoleCell cell;
    } cases[] = {
        {"on a character", L"abc", 1, 6, 0, {L'b', 0x47}},
        {"after the last character", L"abc", 3, 8, 0, {0, 0x40}},
        {"empty line", L"", 0, 5, 0, {0, 0x40}},
        {"end of a full row", std::wstring(74, L'x'), 74, 79, 0, {0, 0x40}},
        {"first character of the second row", std::wstring(80, L'x'), 74, 0, 1, {L'x', 0x47}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypedConsoleCommand line = MakeLine(c.text, c.cursor);
        m_input.Add(&line, 0);
        EXPECT_EQ(ConsoleGrid::Cell(c.column, c.row), c.cell);
        EXPECT_EQ(Platform::GetConsoleCursorPosition(ConsoleGrid::InputBuffer()), (Platform::ConsoleCoord{c.column, c.row}));
        m_input.Remove(&line);
    }
}

TEST_F(ConsoleInputDrawing, RemovedLinesAndShrunkTextLeaveNoTrace)
{
    TypedConsoleCommand first = MakeLine(L"first", -1, {}, L"one\ntwo");
    TypedConsoleCommand second = MakeLine(L"second", 6);
    m_input.Add(&first, 0);
    m_input.Add(&second, 0);
    ASSERT_EQ(ConsoleGrid::Row(4), L">    second");

    m_input.Remove(&first);
    EXPECT_EQ(ConsoleGrid::Rows(6), (std::vector<std::wstring>{L">    second", L"", L"", L"", L"", L""}));

    second.Parse(L"s");
    second.SetCursor(1);
    m_input.Redraw();
    EXPECT_EQ(ConsoleGrid::Row(0), L">    s");
    EXPECT_EQ(ConsoleGrid::Cell(7, 0), (Platform::ConsoleCell{})) << "the old cursor cell is cleared";
}

// The window is process-wide; each test leaves it hidden, in log mode.
class DebugConsoleWindowTest : public testing::Test {
protected:
    void TearDown() override
    {
        m_window.Show(false);
        m_window.SetInputMode(false);
    }

    DebugConsoleWindow& m_window = DebugConsoleWindow::Instance();
    const Platform::ConsoleWindowHandle m_handle = Platform::GetConsoleWindow();
};

TEST_F(DebugConsoleWindowTest, MadeHiddenAtTheBottomRightShowingTheLog)
{
    EXPECT_FALSE(m_window.IsShown());
    EXPECT_FALSE(Platform::IsWindowVisible(m_handle));
    EXPECT_EQ(Platform::GetConsoleTitle(), L"Logs");
    EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), m_window.GetLogBuffer());
    EXPECT_NE(m_window.GetInputBuffer(), m_window.GetLogBuffer());
    // The headless desktop: 1920 by 1080 with a sizing frame of 4.
    EXPECT_EQ(Platform::GetWindowPlacement(m_handle), (Platform::ConsoleWindowPlacement{1252, 670, 668, 434, true}));
}

TEST_F(DebugConsoleWindowTest, InputModeShowsTheInputBufferAndHidesOnlyAWindowNotShownForItsOwnSake)
{
    struct {
        bool shown;
        bool visibleAfterInput;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        m_window.Show(c.shown);
        m_window.SetInputMode(true);
        EXPECT_TRUE(Platform::IsWindowVisible(m_handle));
        EXPECT_EQ(Platform::GetConsoleTitle(), L"Inputconsole");
        EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), m_window.GetInputBuffer());

        m_window.SetInputMode(false);
        EXPECT_EQ(Platform::IsWindowVisible(m_handle), c.visibleAfterInput);
        EXPECT_EQ(Platform::GetConsoleTitle(), L"Logs");
        EXPECT_EQ(Platform::GetConsoleActiveScreenBuffer(), m_window.GetLogBuffer());
        EXPECT_EQ(m_window.IsShown(), c.shown);
    }
}

} // namespace
