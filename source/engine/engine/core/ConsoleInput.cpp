#include "engine/engine/core/ConsoleInput.h"

#include <algorithm>

#include "engine/engine/core/ConsoleSignals.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "platform/kernel/Console.h"
#include "platform/kernel/ConsoleWindow.h"

namespace Engine {
namespace {

constexpr std::wstring_view kIndent = L"     ";

void AppendIndented(std::wstring& out, std::wstring_view text)
{
    for (const wchar_t character : text) {
        out += character;
        if (character == L'\n')
            out += kIndent;
    }
}

// Walks a formatted line through the grid from `row`: a line feed ends a row, and a row holds
// kTextColumns characters. Calls place(row, column, index) for each character and for the
// cursor's line feed, and returns the row after the line's empty row.
template <class Place>
int WalkRows(const ConsoleInput::FormattedLine& line, int row, Place&& place)
{
    int column = 0;
    for (std::size_t index = 0; index < line.text.size(); ++index) {
        if (line.text[index] == L'\n') {
            if (static_cast<int>(index) == line.cursorOffset)
                place(row, column, index);
            ++row;
            column = 0;
            continue;
        }
        if (column == ConsoleInput::kTextColumns) {
            ++row;
            column = 0;
        }
        place(row, column, index);
        ++column;
    }
    return row + 1;
}

} // namespace

ConsoleInput::ConsoleInput(DebugConsoleWindow& window) : m_window(window), m_inputBuffer(window.GetInputBuffer())
{
}

ConsoleInput::~ConsoleInput() = default;

void ConsoleInput::ConnectToEngine(const ConsoleSignals& signals)
{
    signals.inputMode.connect(&m_window, &DebugConsoleWindow::onInputMode);
    signals.lineChanged.connect(this, &ConsoleInput::onLineChanged);
    signals.lineRemoved.connect(this, &ConsoleInput::onLineRemoved);
    signals.lineAdded.connect(this, &ConsoleInput::onLineAdded);
}

void ConsoleInput::Add(TypedConsoleCommand* line, int /*position*/)
{
    m_lines.push_back(line);
    Redraw();
}

void ConsoleInput::Remove(TypedConsoleCommand* line)
{
    std::erase(m_lines, line);
    Redraw();
}

ConsoleInput::FormattedLine ConsoleInput::FormatLine(const TypedConsoleCommand& line)
{
    FormattedLine formatted;
    std::wstring& text = formatted.text;
    if (!line.GetSuggestions().empty()) {
        text += L"-    ";
        AppendIndented(text, line.GetSuggestions());
        text += L'\n';
    }
    text += L">    ";
    if (line.GetCursor() != -1) {
        // A cursor past the text stands at its end.
        const auto cursor = std::min(static_cast<std::size_t>(std::max(line.GetCursor(), 0)), line.GetText().size());
        formatted.cursorOffset = static_cast<int>(text.size() + cursor);
    }
    text += line.GetText();
    text += L'\n';
    if (!line.GetReply().empty()) {
        text += L":    ";
        AppendIndented(text, line.GetReply());
        text += L'\n';
    }
    return formatted;
}

void ConsoleInput::Redraw()
{
    std::vector<FormattedLine> formatted;
    formatted.reserve(m_lines.size());
    int rows = 0;
    for (const TypedConsoleCommand* line : m_lines) {
        formatted.push_back(FormatLine(*line));
        rows = WalkRows(formatted.back(), rows, [](int, int, std::size_t) {});
    }

    // Rows drawn last time and not needed now are written cleared.
    const int rowsToWrite = std::max(rows, m_rowsDrawn);
    m_rowsDrawn = rows;
    std::vector<Platform::ConsoleCell> cells(std::size_t(rowsToWrite) * kColumns);

    int row = 0;
    for (const FormattedLine& line : formatted) {
        row = WalkRows(line, row, [&](int cellRow, int column, std::size_t index) {
            Platform::ConsoleCell& cell = cells[std::size_t(cellRow) * kColumns + std::size_t(column)];
            if (line.text[index] != L'\n') {
                cell.character = line.text[index];
                cell.attributes = Platform::kDefaultConsoleAttributes;
            }
            if (static_cast<int>(index) == line.cursorOffset) {
                cell.attributes |= Platform::BACKGROUND_RED;
                Platform::SetConsoleCursorPosition(m_inputBuffer, {column, cellRow});
            }
        });
    }

    if (rowsToWrite == 0)
        return;
    Platform::ConsoleRect region{0, 0, kColumns - 1, rowsToWrite - 1};
    Platform::WriteConsoleOutput(m_inputBuffer, cells, {kColumns, rowsToWrite}, {0, 0}, region);
}

int ConsoleInput::onLineAdded(TypedConsoleCommand* line, const int& position)
{
    Add(line, position);
    return 0;
}

int ConsoleInput::onLineRemoved(TypedConsoleCommand* line)
{
    Remove(line);
    return 0;
}

int ConsoleInput::onLineChanged(TypedConsoleCommand* /*line*/)
{
    Redraw();
    return 0;
}

} // namespace Engine
