/*
 * Moves a key combination between its fields and a node, using the shared KomboNodes helpers.
 */
#include "engine/engine/input/KeyKombo.h"

#include "engine/engine/input/KomboNodes.h"

namespace Engine {

KeyKombo::KeyKombo()
    : curve(KomboNodes::DefaultCurve())
{
}

void KeyKombo::Load(const XML::Node& node)
{
    *this = KeyKombo();
    // Appends one key per text value, so loading twice without the reset above would list keys
    // twice.
    KomboNodes::ReadMembers<VirtualKeyCode>(node, keys);
    KomboNodes::ReadCurve(node, curve);
    KomboNodes::ReadModeAndOnlyThese(node, mode, onlyThese);
}

void KeyKombo::Save(XML::Node& node) const
{
    KomboNodes::WriteMembers<VirtualKeyCode>(node, keys);
    KomboNodes::WriteCurve(node, curve);
    KomboNodes::WriteModeAndOnlyThese(node, mode, onlyThese);
}

} // namespace Engine
