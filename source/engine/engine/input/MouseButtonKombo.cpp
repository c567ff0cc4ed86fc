#include "engine/engine/input/MouseButtonKombo.h"

#include "engine/engine/input/KomboNodes.h"

namespace Engine {

MouseButtonKombo::MouseButtonKombo()
    : curve(KomboNodes::DefaultCurve())
{
}

void MouseButtonKombo::Load(const XML::Node& node)
{
    *this = MouseButtonKombo();
    KomboNodes::ReadMembers<MouseButton>(node, buttons);
    KomboNodes::ReadCurve(node, curve);
    KomboNodes::ReadModeAndOnlyThese(node, mode, onlyThese);
}

void MouseButtonKombo::Save(XML::Node& node) const
{
    KomboNodes::WriteMembers<MouseButton>(node, buttons);
    KomboNodes::WriteCurve(node, curve);
    KomboNodes::WriteModeAndOnlyThese(node, mode, onlyThese);
}

} // namespace Engine
