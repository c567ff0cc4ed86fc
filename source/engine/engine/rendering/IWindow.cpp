#include "engine/engine/rendering/IWindow.h"

#include <utility>

namespace Engine {

IWindow::IWindow(const std::wstring& name)
    : NamedObject(name)
{
}

IWindow::IWindow(const std::wstring& name, DisplayBaseParams* params)
    : NamedObject(name)
    , m_displayParams(params)
{
}

IWindow::~IWindow() = default;

bool IWindow::ApplySettings()
{
    return false;
}

bool IWindow::GetDesktopSize(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&)
{
    return false;
}

std::pair<std::int32_t, std::int32_t> IWindow::GetClientSize() const
{
    const DisplayMode size = GetWindowSize();
    return {size.width, size.height};
}

IWindow::Handle IWindow::GetHandle() const
{
    return nullptr;
}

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
