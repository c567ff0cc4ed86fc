/*
 * Builds, orders, compares and blends the layer stacks that texts are painted with. The loading
 * constructor, AddLayer and Interpolate each end in SortLayers, so the stack is in slot order
 * whenever a caller sees it, and comparison relies on that order.
 */
#include "engine/engine/text/FontStyle.h"

#include <algorithm>

#include "engine/engine/foundation/Node.h"

namespace Engine {

FontStyle::FontStyle()
    : NamedObject(std::wstring())
{
}

FontStyle::FontStyle(const XML::Node& node)
    : NamedObject(node)
{
    if (const XML::Node* aliases = node.GetChild(L"NAME_ALIASES"))
        aliases->ForEachProperty(m_aliases);
    for (const XML::Node* child : node.GetChildren(L"STYLE")) {
        FontStyleLayer& layer = m_layers.emplace_back();
        layer.Load(*child);
    }
    SortLayers();
}

FontStyle::FontStyle(const FontStyle& other) = default;
FontStyle& FontStyle::operator=(const FontStyle& other) = default;
FontStyle::~FontStyle() = default;

std::unique_ptr<Object> FontStyle::Clone() const
{
    return std::make_unique<FontStyle>(*this);
}

// Adding order matters only within a slot, since sorting has removed it between slots.
bool FontStyle::operator==(const FontStyle& other) const
{
    return m_layers == other.m_layers;
}

void FontStyle::AddLayer(const FontStyleLayer& layer)
{
    m_layers.push_back(layer);
    SortLayers();
}

void FontStyle::SortLayers()
{
    // The sort has to be stable, or layers sharing a slot could swap and paint over each other
    // differently.
    std::stable_sort(m_layers.begin(), m_layers.end(),
                     [](const FontStyleLayer& a, const FontStyleLayer& b) { return a.slot < b.slot; });
}

FontStyle FontStyle::Interpolate(const FontStyle& a, const FontStyle& b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;

    FontStyle blended;
    std::vector<FontStyleLayer>& layers = blended.m_layers;
    layers.reserve(a.m_layers.size() + b.m_layers.size());
    // Marks layers of b already used, so each serves one partner. With slots 0, 0 in a and 0, 1 in
    // b, the first pair blends, the second 0 and the 1 stay whole, giving three layers.
    std::vector<bool> paired(b.m_layers.size(), false);
    for (const FontStyleLayer& x : a.m_layers) {
        const FontStyleLayer* partner = nullptr;
        for (std::size_t i = 0; i < b.m_layers.size() && partner == nullptr; ++i) {
            if (!paired[i] && b.m_layers[i].slot == x.slot) {
                paired[i] = true;
                partner = &b.m_layers[i];
            }
        }
        layers.push_back(partner != nullptr ? FontStyleLayer::Interpolate(&x, partner, t) : x);
    }
    for (std::size_t i = 0; i < b.m_layers.size(); ++i) {
        if (!paired[i])
            layers.push_back(b.m_layers[i]);
    }
    // Sorting once orders the layers as sorting after every append would: by slot, and in
    // order of appending within a slot.
    blended.SortLayers();
    return blended;
}

} // namespace Engine
