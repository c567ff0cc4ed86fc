#pragma once
// The console window beside the game window, with its two screen buffers: the log buffer, where
// the log writes its coloured lines, and the input buffer, where the console input draws the
// typed lines (ConsoleMode NORMAL and INPUT).

#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class DebugConsoleWindow : public SigSlot::has_slots {
public:
    // Made on the first call: allocates the process's console, or takes the one the process has
    // already, which is then left where and as it is.
    static DebugConsoleWindow& Instance();

    // Closes the input buffer and, at process exit, the log buffer's handle.
    ~DebugConsoleWindow() override;
    DebugConsoleWindow(const DebugConsoleWindow&) = delete;
    DebugConsoleWindow& operator=(const DebugConsoleWindow&) = delete;

    // The window shown for its own sake (the show-console wish), not only while input is on.
    void Show(bool show);
    bool IsShown() const { return m_shown; }

    // On: the window comes up titled "Inputconsole" with the input buffer. Off: the title is
    // "Logs", the log buffer is active, and the window hides unless it is shown for its own sake.
    void SetInputMode(bool input);
    // Slot form of SetInputMode for the engine's console-input signal.
    int onInputMode(const bool& input);

    std::uint32_t GetLogBuffer() const { return m_logBuffer; }
    std::uint32_t GetInputBuffer() const { return m_inputBuffer; }

private:
    DebugConsoleWindow();

    std::uint32_t m_logBuffer = 0;
    std::uint32_t m_inputBuffer = 0;
    bool m_shown = false;
};

} // namespace Engine
