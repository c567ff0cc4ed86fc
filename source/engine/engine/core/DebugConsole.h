#pragma once
// The engine's debug console as its commands and options reach it: the process-wide console
// window and the typed-command history of the line editor.

#include <cstdint>

#include "engine/engine/core/IDebugConsole.h"

namespace Engine {

class ConsoleLineEditor;
class DebugConsoleWindow;

class DebugConsole final : public IDebugConsole {
public:
    DebugConsole(DebugConsoleWindow& window, ConsoleLineEditor& editor);

    void ShowWindow(bool show) override;
    bool IsWindowShown() const override;
    std::uint32_t GetMaxHistoryLength() const override;
    // Trimming raises a length below 2 to 2.
    void SetMaxHistoryLength(std::uint32_t length) override;

private:
    DebugConsoleWindow& m_window;
    ConsoleLineEditor& m_editor;
};

} // namespace Engine
