#pragma once
// Draws the typed-command history into the console window's input buffer: each line with its
// completions above it and its reply below it, the edit position as a red cell.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Platform {
struct ConsoleCell;
}

namespace Engine {

class DebugConsoleWindow;
class TypedConsoleCommand;
struct ConsoleSignals;

class ConsoleInput : public SigSlot::has_slots {
public:
    // Columns of the input buffer; the last one stays empty.
    static constexpr int kColumns = 80;
    static constexpr int kTextColumns = kColumns - 1;

    // One line as the console shows it.
    struct FormattedLine {
        std::wstring text;
        // Index in text of the character under the edit position (the line feed when the
        // position is at the end of the line's text); -1 when the line has no cursor.
        int cursorOffset = -1;
    };

    explicit ConsoleInput(DebugConsoleWindow& window);
    ~ConsoleInput() override;
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Follows the engine's console: the input-mode signal switches the window, the line
    // signals add, remove and redraw lines.
    void ConnectToEngine(const ConsoleSignals& signals);

    // The console does not own the lines; a line stays on display until it is removed.
    void Add(TypedConsoleCommand* line, int position);
    void Remove(TypedConsoleCommand* line);
    void Redraw();

    // "-    " and the completions, ">    " and the text, ":    " and the reply, each ending in a
    // line feed; the continuation rows of completions and reply are indented by five blanks.
    static FormattedLine FormatLine(const TypedConsoleCommand& line);

private:
    int onLineAdded(TypedConsoleCommand* line, const int& position);
    int onLineRemoved(TypedConsoleCommand* line);
    int onLineChanged(TypedConsoleCommand* line);

    DebugConsoleWindow& m_window;
    const std::uint32_t m_inputBuffer;
    std::vector<TypedConsoleCommand*> m_lines;
    // Rows written by the last drawing; the next one clears them when it needs fewer.
    int m_rowsDrawn = 0;
};

} // namespace Engine
