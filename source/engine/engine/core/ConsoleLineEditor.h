#pragma once
// The typed-command history of the debug console and the editing of its newest line: the
// console switch, typed characters, the editing keys, completion and running a line. The engine
// owns one and forwards its key slots to it; everything it changes is announced through the
// engine's console signals, which the console input draws from.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "engine/engine/core/ConsoleSignals.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"

namespace Engine {

class ConsoleCommandManager;
class IKeyInput;
class InputManager;
class KeyState;
class ProcessedList;
class TypedConsoleCommand;

class ConsoleLineEditor : public SigSlot::has_slots {
public:
    // Routes the mouse, key and joystick plug-ins to a bank of signals: 1 while the console takes
    // the input, so the game sees none of it, 0 otherwise.
    using SelectInputBank = std::function<void(int bank)>;

    // The virtual keys the editor reads (Windows values).
    static constexpr std::uint32_t kSwitchKey = 0xDC;
    static constexpr std::uint32_t kBack = 0x08;
    static constexpr std::uint32_t kTab = 0x09;
    static constexpr std::uint32_t kReturn = 0x0D;
    static constexpr std::uint32_t kLeft = 0x25;
    static constexpr std::uint32_t kUp = 0x26;
    static constexpr std::uint32_t kRight = 0x27;
    static constexpr std::uint32_t kDown = 0x28;
    static constexpr std::uint32_t kDelete = 0x2E;

    ConsoleLineEditor(const ConsoleSignals& signals, ConsoleCommandManager& commands, SelectInputBank selectBank);
    // Deletes the history without announcing it.
    ~ConsoleLineEditor() override;
    ConsoleLineEditor(const ConsoleLineEditor&) = delete;
    ConsoleLineEditor& operator=(const ConsoleLineEditor&) = delete;

    // The console switch key: switches the input off, or on in debug mode only. On a change the
    // input-mode signal is emitted, the input banks switch and the history is maintained (so
    // the first switch makes the first, empty line).
    void SwitchInput(bool debugMode);
    bool IsInputActive() const { return m_inputActive; }

    // A typed character while the input is on: inserted at the cursor.
    void TypeCharacter(wchar_t character);
    // A key press or repeat while the input is on: the editing keys, history browsing, TAB
    // completion and RETURN. control: CTRL is held. Every key ends with maintaining the history.
    void HoldKey(std::uint32_t virtualKey, bool control);

    // Connects the switch key on both banks, and typing and the editing keys on the console's
    // bank 1 only, so they reach the console only while it takes the input. debugMode is asked
    // each time the switch key goes down.
    void ConnectToKeyInput(IKeyInput& keys, std::function<bool()> debugMode);
    // The key plug-in's slots: the switch key (key down), the editing keys with CTRL as the key
    // state has it (key hold), typed characters.
    int onKeyDown(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onKeyHold(KeyState& state, VirtualKeyCode::Enumeration key, ProcessedList& processed);
    int onKeyTyped(KeyState& state, const wchar_t& character, ProcessedList& processed);

    // Routes the selected mouse, key and joystick plug-ins of the input manager to the bank.
    static void SelectBanks(InputManager& inputs, int bank);

    // Appends a new empty line to the history (announced with the position), then maintains it.
    void AddConsoleLine(int position);
    // Trims the history to its maximum length (raised to 2 when below), makes the first line
    // when it is empty, and makes the newest line the one being edited.
    void UpdateConsoleHistory();
    // The shutdown: every line leaves the history, announced so that nothing keeps drawing it.
    void ClearHistory();

    // No limit until set; trimming raises a length below 2 to 2.
    std::uint32_t GetMaxHistoryLength() const { return m_maxHistoryLength; }
    void SetMaxHistoryLength(std::uint32_t length) { m_maxHistoryLength = length; }

    // Oldest first; the newest is the line being edited.
    const std::list<std::unique_ptr<TypedConsoleCommand>>& GetHistory() const { return m_history; }
    // Null until the history holds a line.
    TypedConsoleCommand* GetCurrentLine() const { return m_currentLine; }
    // 0 while the line being edited shows its own text, k while it shows the k-th older line.
    int GetBrowsePosition() const { return m_browsePosition; }

private:
    void EditText(std::uint32_t virtualKey, bool control);
    void MoveCursor(std::uint32_t virtualKey, bool control);
    void Browse(int step);
    void Complete();
    void RunLine();

    ConsoleSignals m_signals;
    ConsoleCommandManager& m_commands;
    SelectInputBank m_selectBank;
    std::function<bool()> m_debugMode;

    std::list<std::unique_ptr<TypedConsoleCommand>> m_history;
    TypedConsoleCommand* m_currentLine = nullptr;
    int m_browsePosition = 0;
    std::uint32_t m_maxHistoryLength = UINT32_MAX;
    bool m_inputActive = false;
};

} // namespace Engine
