#include "engine/engine/rendering/DisplayBaseParams.h"

#include <algorithm>
#include <sstream>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/IWindowParams.h"

namespace Engine {
namespace {

void LoadSize(const XML::Node& node, const std::wstring& key, DisplayMode& size)
{
    std::wstring text;
    if (!node.GetAttribute(text, key))
        return;
    std::wistringstream stream(text);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!(stream >> width >> height) || width <= 0 || height <= 0 || width > 0xFFFFFFFFLL || height > 0xFFFFFFFFLL)
        return;
    size = DisplayMode{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

void LoadText(const XML::Node& node, const std::wstring& key, std::wstring& value)
{
    std::wstring text;
    if (node.GetAttribute(text, key) && !text.empty())
        value = std::move(text);
}

std::wstring SizeText(const DisplayMode& size)
{
    return std::to_wstring(size.width) + L' ' + std::to_wstring(size.height);
}

} // namespace

DisplayBaseParams::~DisplayBaseParams() = default;

void DisplayBaseParams::Load(const XML::Node& node)
{
    LoadText(node, L"ACTUAL_MODE", actualMode);
    LoadSize(node, L"DIMENSIONS", dimensions);
    LoadSize(node, L"RESOLUTION", resolution);
    LoadText(node, L"FORMAT", format);
    LoadText(node, L"RENDERER", renderer);
    node.GetAttribute(saveFxCache, L"SAVE_FXCACHE");
    node.GetAttribute(loadFxCache, L"LOAD_FXCACHE");
    LoadText(node, L"FXCACHE_DIR", fxCacheDir);
    for (const auto& params : m_windowParams) {
        if (const XML::Node* child = node.GetChild(params->GetName()))
            params->Load(*child);
    }
    m_storedConfiguration = node;
}

void DisplayBaseParams::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"ACTUAL_MODE", actualMode));
    node.AddAttribute(XML::Attribute(L"DIMENSIONS", SizeText(dimensions)));
    node.AddAttribute(XML::Attribute(L"RESOLUTION", SizeText(resolution)));
    node.AddAttribute(XML::Attribute(L"FORMAT", format));
    node.AddAttribute(XML::Attribute(L"RENDERER", renderer));
    node.AddAttribute(XML::Attribute(L"SAVE_FXCACHE", saveFxCache));
    node.AddAttribute(XML::Attribute(L"LOAD_FXCACHE", loadFxCache));
    node.AddAttribute(XML::Attribute(L"FXCACHE_DIR", fxCacheDir));
    for (const auto& params : m_windowParams) {
        XML::Node& child = node.AddChild(XML::Node(params->GetName()));
        params->Save(child);
    }
}

void DisplayBaseParams::AddWindowParams(const std::shared_ptr<IWindowParams>& params)
{
    if (!params)
        return;
    m_windowParams.push_back(params);
    if (const XML::Node* child = m_storedConfiguration.GetChild(params->GetName()))
        params->Load(*child);
}

void DisplayBaseParams::RemoveWindowParams(const IWindowParams* params)
{
    std::erase_if(m_windowParams, [&](const auto& entry) { return entry.get() == params; });
}

} // namespace Engine
