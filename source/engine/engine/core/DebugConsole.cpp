#include "engine/engine/core/DebugConsole.h"

#include "engine/engine/core/ConsoleLineEditor.h"
#include "engine/engine/core/DebugConsoleWindow.h"

namespace Engine {

DebugConsole::DebugConsole(DebugConsoleWindow& window, ConsoleLineEditor& editor)
    : m_window(window), m_editor(editor)
{
}

void DebugConsole::ShowWindow(bool show)
{
    m_window.Show(show);
}

bool DebugConsole::IsWindowShown() const
{
    return m_window.IsShown();
}

std::uint32_t DebugConsole::GetMaxHistoryLength() const
{
    return m_editor.GetMaxHistoryLength();
}

void DebugConsole::SetMaxHistoryLength(std::uint32_t length)
{
    m_editor.SetMaxHistoryLength(length);
    m_editor.UpdateConsoleHistory();
}

} // namespace Engine
