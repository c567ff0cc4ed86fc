#include "engine/engine/core/ConsoleLineEditor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine/core/ConsoleInput.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/TypedConsoleCommand.h"

namespace Engine {
namespace {

bool IsBlank(wchar_t character)
{
    return character == L' ' || character == L'\t';
}

// The line's cursor within its text: a line made elsewhere may carry -1 or a stale position.
int ClampedCursor(const TypedConsoleCommand& line)
{
    return std::clamp(line.GetCursor(), 0, static_cast<int>(line.GetText().size()));
}

} // namespace

ConsoleLineEditor::ConsoleLineEditor(const ConsoleSignals& signals, ConsoleCommandManager& commands,
                                     SelectInputBank selectBank)
    : m_signals(signals), m_commands(commands), m_selectBank(std::move(selectBank))
{
}

ConsoleLineEditor::~ConsoleLineEditor() = default;

void ConsoleLineEditor::ConnectToKeyInput(IKeyInput& keys, std::function<bool()> debugMode)
{
    m_debugMode = std::move(debugMode);
    keys.GetBank(0).SignalKeyDown.connect(this, &ConsoleLineEditor::onKeyDown);
    KeySignalBank& console = keys.GetBank(1);
    console.SignalKeyDown.connect(this, &ConsoleLineEditor::onKeyDown);
    console.SignalKeyHold.connect(this, &ConsoleLineEditor::onKeyHold);
    console.SignalKeyTyped.connect(this, &ConsoleLineEditor::onKeyTyped);
}

int ConsoleLineEditor::onKeyDown(KeyState& /*state*/, VirtualKeyCode::Enumeration key, ProcessedList& /*processed*/)
{
    if (key == kSwitchKey)
        SwitchInput(m_debugMode && m_debugMode());
    return 0;
}

int ConsoleLineEditor::onKeyHold(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& /*processed*/)
{
    HoldKey(key, state.GetKeyDownTime(VirtualKeyCode::VKC_CONTROL) != 0);
    return 0;
}

int ConsoleLineEditor::onKeyTyped(KeyState& /*state*/, const wchar_t& character, ProcessedList& /*processed*/)
{
    TypeCharacter(character);
    return 0;
}

void ConsoleLineEditor::SelectBanks(InputManager& inputs, int bank)
{
    inputs.GetMouseInput()->SelectBank(bank);
    inputs.GetKeyInput()->SelectBank(bank);
    inputs.GetJoyInput()->SelectBank(bank);
}

void ConsoleLineEditor::SwitchInput(bool debugMode)
{
    const bool input = m_inputActive ? false : debugMode;
    if (input == m_inputActive)
        return;
    m_inputActive = input;
    m_signals.inputMode.emit(input);
    if (m_selectBank)
        m_selectBank(input ? 1 : 0);
    m_browsePosition = 0;
    UpdateConsoleHistory();
}

void ConsoleLineEditor::TypeCharacter(wchar_t character)
{
    if (!m_inputActive || m_currentLine == nullptr)
        return;
    std::wstring text = m_currentLine->GetText();
    const int cursor = ClampedCursor(*m_currentLine);
    text.insert(std::size_t(cursor), 1, character);
    m_currentLine->SetCursor(cursor + 1);
    m_currentLine->Parse(std::move(text));
    m_signals.lineChanged.emit(m_currentLine);
}

void ConsoleLineEditor::HoldKey(std::uint32_t virtualKey, bool control)
{
    if (!m_inputActive)
        return;
    if (m_currentLine != nullptr) {
        switch (virtualKey) {
        case kBack:
        case kDelete:
            EditText(virtualKey, control);
            break;
        case kLeft:
        case kRight:
            MoveCursor(virtualKey, control);
            break;
        case kUp:
            Browse(1);
            break;
        case kDown:
            Browse(-1);
            break;
        case kTab:
            Complete();
            break;
        case kReturn:
            RunLine();
            break;
        default:
            break;
        }
    }
    UpdateConsoleHistory();
}

void ConsoleLineEditor::EditText(std::uint32_t virtualKey, bool control)
{
    std::wstring text = m_currentLine->GetText();
    int cursor = ClampedCursor(*m_currentLine);
    // With CTRL a word goes together with the blanks before it (BACK) or after it (DELETE): the
    // deletion stops at the first non-blank that follows a deleted blank.
    bool deletedBlank = false;
    if (virtualKey == kBack) {
        if (!control) {
            if (cursor > 0)
                text.erase(std::size_t(--cursor), 1);
        } else {
            while (cursor > 0) {
                const wchar_t character = text[std::size_t(cursor - 1)];
                if (!IsBlank(character) && deletedBlank)
                    break;
                text.erase(std::size_t(--cursor), 1);
                deletedBlank = IsBlank(character);
            }
        }
    } else {
        if (!control) {
            if (std::size_t(cursor) < text.size())
                text.erase(std::size_t(cursor), 1);
        } else {
            while (std::size_t(cursor) < text.size()) {
                const wchar_t character = text[std::size_t(cursor)];
                if (!IsBlank(character) && deletedBlank)
                    break;
                text.erase(std::size_t(cursor), 1);
                deletedBlank = IsBlank(character);
            }
        }
    }
    m_currentLine->SetCursor(cursor);
    m_currentLine->Parse(std::move(text));
    m_signals.lineChanged.emit(m_currentLine);
}

void ConsoleLineEditor::MoveCursor(std::uint32_t virtualKey, bool control)
{
    const std::wstring& text = m_currentLine->GetText();
    const int length = static_cast<int>(text.size());
    int cursor = ClampedCursor(*m_currentLine);
    if (virtualKey == kLeft) {
        if (!control) {
            --cursor;
        } else {
            // To the blank before the word, or to the start; the first step never stops.
            for (int step = 1; cursor > 0; ++step) {
                --cursor;
                if (step >= 2 && IsBlank(text[std::size_t(cursor)]))
                    break;
            }
        }
    } else {
        if (!control) {
            ++cursor;
        } else {
            // To the start of the next word, or to the end.
            while (cursor < length) {
                const bool passedBlank = IsBlank(text[std::size_t(cursor)]);
                ++cursor;
                if (cursor < length && passedBlank && !IsBlank(text[std::size_t(cursor)]))
                    break;
            }
        }
    }
    m_currentLine->SetCursor(std::clamp(cursor, 0, length));
    m_signals.lineChanged.emit(m_currentLine);
}

void ConsoleLineEditor::Browse(int step)
{
    const int newest = static_cast<int>(m_history.size()) - 1;
    m_browsePosition = std::clamp(m_browsePosition + step, 0, std::max(newest, 0));
    if (m_browsePosition == 0) {
        m_currentLine->Parse(std::wstring());
    } else {
        const auto& older = *std::next(m_history.rbegin(), m_browsePosition);
        m_currentLine->Parse(older->GetText());
    }
    m_currentLine->SetCursor(static_cast<int>(m_currentLine->GetText().size()));
    m_signals.lineChanged.emit(m_currentLine);
}

void ConsoleLineEditor::Complete()
{
    std::vector<std::wstring> entries;
    m_commands.SignalSuggest.emit(*m_currentLine, entries);
    std::sort(entries.begin(), entries.end(), Utf16Less{});

    std::wstring suggestions;
    std::size_t shortest = entries.empty() ? 0 : entries.front().size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            suggestions += L'\n';
        suggestions += entries[i];
        shortest = std::min(shortest, entries[i].size());
    }
    m_currentLine->SetSuggestions(std::move(suggestions));

    if (entries.empty()) {
        m_currentLine->Parse(m_currentLine->GetText());
    } else {
        // The typed part takes the letter case of the first entry, then the line grows by what
        // every entry has in common.
        const std::wstring& first = entries.front();
        std::size_t length = m_currentLine->GetText().size();
        m_currentLine->Parse(first.substr(0, length));
        for (; length < shortest; ++length) {
            const wchar_t next = first[length];
            const bool shared = std::all_of(entries.begin(), entries.end(),
                                            [&](const std::wstring& entry) { return entry[length] == next; });
            if (!shared)
                break;
            m_currentLine->Parse(m_currentLine->GetText() + next);
        }
    }
    m_currentLine->SetCursor(static_cast<int>(m_currentLine->GetText().size()));
    m_signals.lineChanged.emit(m_currentLine);
}

void ConsoleLineEditor::RunLine()
{
    TypedConsoleCommand* line = m_currentLine;
    if (line->GetText().empty())
        return;
    line->Parse(line->GetText());
    line->SetReply(L"Befehl nicht gefunden!");
    line->SetSuggestions(std::wstring());
    line->SetCursor(-1);
    bool found = false;
    m_commands.SignalExecute.emit(*line, found);
    m_signals.lineChanged.emit(line);

    if (Log::IsReported(LogSeverity::INFO, LogLevel::L0) && Log::IsConsoleEnabled(std::wstring_view())) {
        Log(LogSeverity::INFO, LogLevel::L0).Get(nullptr)
            << L"Engine::MyEngine::onKeyHold" << L" Console Command Typed:" << L'\n'
            << ConsoleInput::FormatLine(*line).text;
    }

    AddConsoleLine(0);
    m_browsePosition = 0;
}

void ConsoleLineEditor::AddConsoleLine(int position)
{
    m_history.push_back(std::make_unique<TypedConsoleCommand>(std::wstring()));
    m_signals.lineAdded.emit(m_history.back().get(), position);
    UpdateConsoleHistory();
}

void ConsoleLineEditor::UpdateConsoleHistory()
{
    m_maxHistoryLength = std::max<std::uint32_t>(m_maxHistoryLength, 2);
    while (m_history.size() > m_maxHistoryLength) {
        TypedConsoleCommand* oldest = m_history.front().get();
        m_signals.lineRemoved.emit(oldest);
        if (m_currentLine == oldest)
            m_currentLine = nullptr;
        m_history.pop_front();
    }
    if (m_history.empty()) {
        AddConsoleLine(0);
        return;
    }
    TypedConsoleCommand* newest = m_history.back().get();
    if (m_currentLine != newest) {
        // The newest line is always a new, empty one.
        m_currentLine = newest;
        m_currentLine->SetCursor(0);
        m_signals.lineChanged.emit(m_currentLine);
    }
}

void ConsoleLineEditor::ClearHistory()
{
    m_currentLine = nullptr;
    m_browsePosition = 0;
    while (!m_history.empty()) {
        m_signals.lineRemoved.emit(m_history.front().get());
        m_history.pop_front();
    }
}

} // namespace Engine
