#include "engine/engine/rendering/IWindow.h"

#include <utility>

namespace Engine {

IWindow::IWindow(const std::wstring& name)
    : NamedObject(name)
{
}

IWindow::~IWindow() = default;

void IWindow::Update(float) {}

void IWindow::SetTitleExpander(TitleExpander expander)
{
    m_titleExpander = std::move(expander);
}

void IWindow::SetQuitHandler(QuitHandler handler)
{
    m_quitHandler = std::move(handler);
}

std::wstring IWindow::ExpandTitle(const std::wstring& title) const
{
    return m_titleExpander ? m_titleExpander(title) : title;
}

void IWindow::NotifyQuit(std::int32_t exitCode) const
{
    if (m_quitHandler)
        m_quitHandler(exitCode);
}

} // namespace Engine
