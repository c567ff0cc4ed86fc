#include "engine/engine/rendering/IWindow.h"

namespace Engine {

IWindow::IWindow(const std::wstring& name, DisplayBaseParams* params)
    : NamedObject(name)
    , m_displayParams(params)
{
}

IWindow::~IWindow() = default;

void IWindow::UpdateCursor(float) {}

bool IWindow::GetDesktopSize(cml::vector2i&, cml::vector2i&)
{
    return false;
}

} // namespace Engine
