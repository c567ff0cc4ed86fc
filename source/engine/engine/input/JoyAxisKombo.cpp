/*
 * Moves a joystick axis combination between its fields and a node.
 */
#include "engine/engine/input/JoyAxisKombo.h"

#include "engine/engine/input/KomboNodes.h"

namespace Engine {

JoyAxisKombo::JoyAxisKombo()
    : curve(KomboNodes::DefaultCurve())
{
}

void JoyAxisKombo::Load(const XML::Node& node)
{
    *this = JoyAxisKombo();
    // Appends to axes, so the reset above is what stops a second Load from piling up; it also
    // restores defaults for absent attributes.
    KomboNodes::ReadAxes(node, axes);
    KomboNodes::ReadCurve(node, curve);
    node.GetAttribute(joystick, L"JOYSTICK");
}

void JoyAxisKombo::Save(XML::Node& node) const
{
    KomboNodes::WriteAxes(node, axes);
    KomboNodes::WriteCurve(node, curve);
    node.AddAttribute(XML::Attribute(L"JOYSTICK", joystick));
}

} // namespace Engine
