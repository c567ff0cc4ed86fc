#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/text/FontStyleLayer.h"

namespace Engine {

// How a text is painted: a stack of layers (FontStyleLayer), painted in order, so a layer of a
// lower slot lies below the layers after it. Styles are loaded from the "FONTSTYLE" nodes of the
// font files and found by name or by one of their aliases; texts blend between two of them.
class FontStyle : public NamedObject {
public:
    // No name, no layers, no aliases.
    FontStyle();
    // A "FONTSTYLE" node: "NAME" (else the object id), the text values of the first
    // "NAME_ALIASES" child as aliases, and a layer per "STYLE" child, ordered by slot.
    explicit FontStyle(const XML::Node& node);
    // A copy has a new object id and the same name, layers and aliases.
    FontStyle(const FontStyle& other);
    FontStyle& operator=(const FontStyle& other);
    ~FontStyle() override;

    std::unique_ptr<Object> Clone() const override;

    // Styles look alike when their layers are equal pairwise; names and aliases do not count.
    bool operator==(const FontStyle& other) const;

    // Sorted by slot; layers of one slot in the order they were added.
    const std::vector<FontStyleLayer>& GetLayers() const { return m_layers; }
    // Appended after the layers of its slot and those before it.
    void AddLayer(const FontStyleLayer& layer);
    const std::set<std::wstring>& GetAliases() const { return m_aliases; }

    // The style between a and b at t: a copy of a for t <= 0, of b for t >= 1. In between, an
    // unnamed style whose layers pair up by slot, each layer of a with the first unpaired layer
    // of b of its slot, blended (FontStyleLayer::Interpolate); a layer without a partner is
    // kept whole, so it stays fully visible during the blend.
    static FontStyle Interpolate(const FontStyle& a, const FontStyle& b, float t);

private:
    void SortLayers();

    std::vector<FontStyleLayer> m_layers;
    std::set<std::wstring> m_aliases;
};

} // namespace Engine
