/*
 * Reads and writes a 2D texture's size as XML attributes, on top of the keys the base class
 * handles.
 */
#include "engine/engine/rendering/Texture2DInfo.h"

#include <array>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"

namespace Engine {

Texture2DInfo::Texture2DInfo(const XML::Node& node)
{
    Load(node);
}

void Texture2DInfo::Save(XML::Node& node) const
{
    BaseTextureInfo::Save(node);
    // A width equal to the image's is left out, so loading that node into a fresh object leaves
    // width at kUnset.
    if (width != kUnset && width != imageWidth)
        node.AddAttribute(XML::Attribute(L"WIDTH", width));
    if (height != kUnset && height != imageHeight)
        node.AddAttribute(XML::Attribute(L"HEIGHT", height));
}

void Texture2DInfo::Load(const XML::Node& node)
{
    BaseTextureInfo::Load(node);
    if (const XML::Attribute* size = node.FindAttribute(L"SIZE")) {
        std::array<std::int32_t, 2> values{};
        XML::ValueList(size->GetText(), L' ').GetInts(values, false);
        width = values[0];
        height = values[1];
    }
    // SIZE "64 32" together with WIDTH "128" ends as 128 by 32.
    node.GetAttribute(width, L"WIDTH");
    node.GetAttribute(height, L"HEIGHT");
}

} // namespace Engine
