/*
 * Stores the settings for transparent pixels as XML attributes and reads them back over the
 * current values.
 */
#include "engine/engine/rendering/TextureAlphaTreatment.h"

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/internal/HexText.h"

namespace Engine {

void TextureAlphaTreatment::Save(XML::Node& node) const
{
    // An unset flag leaves no key, so loading such a node does not turn off a flag that is already
    // on.
    if (edgeColor)
        node.AddAttribute(XML::Attribute(L"ALPHARANDCOLOR", true));
    if (transparentColorSet)
        node.AddAttribute(XML::Attribute(L"ALPHA0COLOR", ToHexText(ColorToARGB(transparentColor))));
}

void TextureAlphaTreatment::Load(const XML::Node& node)
{
    node.GetAttribute(edgeColor, L"ALPHARANDCOLOR");
    if (const XML::Attribute* color = node.FindAttribute(L"ALPHA0COLOR")) {
        transparentColor = ColorFromARGB(ReadHexText(color->GetText()));
        // The key's presence alone switches the colour on, whatever its value.
        transparentColorSet = true;
    }
}

} // namespace Engine
