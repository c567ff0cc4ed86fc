#include "engine/plugins/windesktop/WinDesktopParams.h"

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"

namespace WinDesktop {

WinDesktopParams::WinDesktopParams()
    : IWindowParams(L"WinDesktopParams")
{
}

WinDesktopParams::~WinDesktopParams() = default;

bool WinDesktopParams::Load(const Engine::XML::Node& node)
{
    const bool named = IWindowParams::Load(node);
    node.GetAttribute(style, L"STYLE");
    return named;
}

void WinDesktopParams::Save(Engine::XML::Node& node) const
{
    IWindowParams::Save(node);
    node.AddAttribute(Engine::XML::Attribute(L"STYLE", style));
}

} // namespace WinDesktop
