#pragma once
// The reading of the size-limit keys that TextureLoadParams and TextureQuality share.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueText.h"

namespace Engine {

// The first blank-separated item of the text read as T; 0 when there is none.
template <class T>
T FirstItem(const std::wstring& text)
{
    const std::vector<std::wstring> items = SplitString(text, L' ');
    return items.empty() ? T{} : XML::ReadValue<T>(items[0]);
}

// "<size>" switches the limit on; "<size> <bool>" sets the switch from the second item.
inline void ReadSizeLimit(const XML::Node& node, const wchar_t* key, std::int32_t& size, bool& use)
{
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return;
    const std::vector<std::wstring> items = SplitString(attribute->GetText(), L' ');
    if (items.empty())
        return;
    size = XML::ReadValue<std::int32_t>(items[0]);
    use = items.size() > 1 ? XML::ReadValue<bool>(items[1]) : true;
}

} // namespace Engine
