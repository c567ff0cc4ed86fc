/*
 * Reads the image size limits from an XML node over the values already held.
 */
#include "engine/engine/rendering/TextureLoadParams.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/internal/SizeLimitKey.h"

namespace Engine {

void TextureLoadParams::Load(const XML::Node& node)
{
    ReadSizeLimit(node, L"MIN_SIZE", minSize, useMinSize);
    ReadSizeLimit(node, L"MAX_SIZE", maxSize, useMaxSize);
    // MIN_SIZE "64" with USE_MIN_SIZE false stores 64 but leaves the limit off, which works only
    // in this order.
    node.GetAttribute(useMinSize, L"USE_MIN_SIZE");
    node.GetAttribute(useMaxSize, L"USE_MAX_SIZE");
    if (const XML::Attribute* ratio = node.FindAttribute(L"SIZE_VERH"))
        sizeRatio = FirstItem<float>(ratio->GetText());
    node.GetAttribute(useSizeRatio, L"USE_SIZE_VERH");
}

} // namespace Engine
