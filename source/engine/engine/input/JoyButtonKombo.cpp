/*
 * Moves a joystick button combination between its fields and a node, with Save writing the parts
 * Load reads.
 */
#include "engine/engine/input/JoyButtonKombo.h"

#include "engine/engine/input/KomboNodes.h"

namespace Engine {

JoyButtonKombo::JoyButtonKombo()
    : curve(KomboNodes::DefaultCurve())
{
}

void JoyButtonKombo::Load(const XML::Node& node)
{
    *this = JoyButtonKombo();
    // Appends to buttons, which the reset above has emptied; mode and onlyThese likewise keep
    // their defaults when absent.
    KomboNodes::ReadMembers<JoyButton>(node, buttons);
    KomboNodes::ReadCurve(node, curve);
    node.GetAttribute(joystick, L"JOYSTICK");
    KomboNodes::ReadModeAndOnlyThese(node, mode, onlyThese);
}

void JoyButtonKombo::Save(XML::Node& node) const
{
    KomboNodes::WriteMembers<JoyButton>(node, buttons);
    KomboNodes::WriteCurve(node, curve);
    node.AddAttribute(XML::Attribute(L"JOYSTICK", joystick));
    KomboNodes::WriteModeAndOnlyThese(node, mode, onlyThese);
}

} // namespace Engine
