#include "engine/engine/core/DebugConsoleWindow.h"

#include "platform/kernel/ConsoleWindow.h"

namespace Engine {

DebugConsoleWindow& DebugConsoleWindow::Instance()
{
    static DebugConsoleWindow window;
    return window;
}

DebugConsoleWindow::DebugConsoleWindow()
{
    if (Platform::AllocConsole()) {
        m_logBuffer = Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE);
        // Bottom right of the screen, behind topmost windows, hidden until asked for.
        const int frameWidth = Platform::GetSystemMetrics(Platform::SM_CXSIZEFRAME);
        const int frameHeight = Platform::GetSystemMetrics(Platform::SM_CYSIZEFRAME);
        const int width = 2 * frameWidth + 660;
        const int height = frameHeight + 430;
        const int x = Platform::GetSystemMetrics(Platform::SM_CXFULLSCREEN) - width;
        const int y = Platform::GetSystemMetrics(Platform::SM_CYFULLSCREEN) - 410;
        Platform::SetWindowPos(Platform::GetConsoleWindow(), Platform::HWND_NOTOPMOST, x, y, width, height,
                               Platform::SWP_FRAMECHANGED | Platform::SWP_HIDEWINDOW);
        m_shown = false;
        SetInputMode(false);
    } else {
        // Someone else's console: it keeps its place and stays as visible as it is.
        m_logBuffer = Platform::GetStdHandle(Platform::STD_OUTPUT_HANDLE);
        m_shown = true;
    }
    m_inputBuffer = Platform::CreateConsoleScreenBuffer();
}

DebugConsoleWindow::~DebugConsoleWindow()
{
    Platform::CloseHandle(m_inputBuffer);
    Platform::CloseHandle(m_logBuffer);
}

void DebugConsoleWindow::Show(bool show)
{
    if (show != m_shown)
        Platform::ShowWindow(Platform::GetConsoleWindow(), show ? Platform::SW_SHOW : Platform::SW_HIDE);
    m_shown = show;
}

void DebugConsoleWindow::SetInputMode(bool input)
{
    const auto window = Platform::GetConsoleWindow();
    if (input) {
        if (!m_shown)
            Platform::ShowWindow(window, Platform::SW_SHOW);
        Platform::SetConsoleTitle(L"Inputconsole");
        Platform::SetConsoleActiveScreenBuffer(m_inputBuffer);
    } else {
        Platform::SetConsoleTitle(L"Logs");
        Platform::SetConsoleActiveScreenBuffer(m_logBuffer);
        if (!m_shown)
            Platform::ShowWindow(window, Platform::SW_HIDE);
    }
}

int DebugConsoleWindow::onInputMode(const bool& input)
{
    SetInputMode(input);
    return 0;
}

} // namespace Engine
