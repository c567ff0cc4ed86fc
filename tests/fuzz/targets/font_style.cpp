// Font styles: a "FONTSTYLE" node (the root, or its first "FONTSTYLE" child) loaded, blended
// with itself and with an empty style, and every layer of the blend painted for one glyph into
// a sink that only counts.
#include <algorithm>
#include <cstdint>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontStyle.h"
#include "fuzz/FuzzTarget.h"

namespace {

class CountingPainter final : public Engine::IFontStylePainter {
public:
    void Paint(const cml::vector2f&, const cml::vector4f&) override { ++count; }
    std::uint64_t count = 0;
};

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    const Engine::XML::Node* node = root.GetName() == L"FONTSTYLE" ? &root : root.GetChild(L"FONTSTYLE");
    const Engine::FontStyle style(node != nullptr ? *node : root);

    const Engine::FontStyle blended = Engine::FontStyle::Interpolate(style, style, 0.5f);
    Fuzz::Check(blended.GetLayers().size() == style.GetLayers().size(), "a style blended with itself keeps its layers");
    const Engine::FontStyle fading = Engine::FontStyle::Interpolate(style, Engine::FontStyle(), 0.25f);
    Fuzz::Check(fading.GetLayers().size() == style.GetLayers().size(), "unpaired layers are kept whole");

    constexpr std::uint64_t kMostPerLayer =
        (Engine::FontStyleLayer::kMaxRings + 1) * std::uint64_t{Engine::FontStyleLayer::kMaxSamples};
    for (const Engine::FontStyleLayer& layer : blended.GetLayers()) {
        CountingPainter painter;
        const std::uint32_t painted = layer.PaintGlyph({1.0f, 1.0f, 1.0f, 1.0f}, {10.0f, 20.0f}, painter);
        Fuzz::Check(painted == painter.count && painted <= kMostPerLayer, "a layer paints a bounded number of copies");
    }
}

const Fuzz::Registration kTarget{"font_style", Run};

} // namespace
