/*
 * Turns the creation settings of a texture into XML attributes and back. Saving leaves out what
 * still has its default value, and loading changes only the settings whose key is present, so an
 * object keeps its earlier values for the rest. The small templates let one piece of code serve
 * the different flag sets and enumerations.
 */
#include "engine/engine/rendering/BaseTextureInfo.h"

#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/internal/HexText.h"

namespace Engine {
namespace {

template <class Names>
void SaveFlags(XML::Node& node, const wchar_t* key, std::int32_t flags, std::int32_t defaultFlags)
{
    if (flags != defaultFlags)
        node.AddAttribute(XML::Attribute(key, Names::FlagsToString(flags)));
}

template <class Names>
void LoadFlags(const XML::Node& node, const wchar_t* key, std::int32_t& flags)
{
    // With the key absent the caller's value stays as it is, which is how the defaults survive a
    // load.
    if (const XML::Attribute* attribute = node.FindAttribute(key))
        flags = Names::FlagsFromString(attribute->GetText());
}

template <class Names>
void LoadName(const XML::Node& node, const wchar_t* key, typename Names::Enumeration& value)
{
    if (const XML::Attribute* attribute = node.FindAttribute(key))
        value = Names::FromString(attribute->GetText());
}

} // namespace

BaseTextureInfo::BaseTextureInfo(const XML::Node& node)
{
    // During construction this runs the Load of this class, even for a derived object, so keys
    // that a derived class adds are not read here.
    Load(node);
}

BaseTextureInfo::~BaseTextureInfo() = default;

void BaseTextureInfo::Save(XML::Node& node) const
{
    // The reference for the comparisons below. If a default in the class changes, nodes saved
    // earlier without that key load with the new default.
    const BaseTextureInfo defaults;
    if (mipLevels != defaults.mipLevels)
        node.AddAttribute(XML::Attribute(L"MIPLEVELS", mipLevels));
    if (mipFilter != defaults.mipFilter)
        node.AddAttribute(XML::Attribute(L"MIPFILTER", static_cast<std::int32_t>(mipFilter)));
    if (filter != defaults.filter)
        node.AddAttribute(XML::Attribute(L"FILTER", static_cast<std::int32_t>(filter)));
    if (colorKey != defaults.colorKey)
        node.AddAttribute(XML::Attribute(L"COLORKEY", ToHexText(colorKey)));
    // The requested format decides whether the key is written, but the actual one is what gets
    // named.
    if (requestedFormat != TextureFormat::UNKNOWN)
        node.AddAttribute(XML::Attribute(L"FORMAT", TextureFormat::ToString(actualFormat)));
    SaveFlags<ResourceUsage>(node, L"USAGE", usage, defaults.usage);
    SaveFlags<CpuAccess>(node, L"CPU_ACCESS", cpuAccess, defaults.cpuAccess);
    SaveFlags<ResourceFlags>(node, L"RESOURCE_FLAGS", resourceFlags, defaults.resourceFlags);
    SaveFlags<BindFlags>(node, L"BIND_FLAGS", bindFlags, defaults.bindFlags);
}

void BaseTextureInfo::Load(const XML::Node& node)
{
    node.GetAttribute(mipLevels, L"MIPLEVELS");
    LoadFlags<ResourceUsage>(node, L"USAGE", usage);
    LoadFlags<CpuAccess>(node, L"CPU_ACCESS", cpuAccess);
    LoadFlags<ResourceFlags>(node, L"RESOURCE_FLAGS", resourceFlags);
    LoadFlags<BindFlags>(node, L"BIND_FLAGS", bindFlags);
    LoadName<TextureFilter>(node, L"MIPFILTER", mipFilter);
    LoadName<TextureFilter>(node, L"FILTER", filter);
    if (const XML::Attribute* colorKeyText = node.FindAttribute(L"COLORKEY"))
        colorKey = ReadHexText(colorKeyText->GetText());
    LoadName<TextureFormat>(node, L"FORMAT", requestedFormat);
}

} // namespace Engine
