#include "engine/engine/input/MouseAxisKombo.h"

#include "engine/engine/input/KomboNodes.h"

namespace Engine {

MouseAxisKombo::MouseAxisKombo()
    : curve(KomboNodes::DefaultCurve())
{
}

void MouseAxisKombo::Load(const XML::Node& node)
{
    *this = MouseAxisKombo();
    KomboNodes::ReadAxes(node, axes);
    KomboNodes::ReadCurve(node, curve);
}

void MouseAxisKombo::Save(XML::Node& node) const
{
    KomboNodes::WriteAxes(node, axes);
    KomboNodes::WriteCurve(node, curve);
}

} // namespace Engine
