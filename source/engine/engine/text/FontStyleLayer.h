#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumNames.h"

namespace Engine {
namespace XML {
class Node;
}

// How a layer's colour combines with the colour a glyph has from its text. Any other value
// behaves as USE_FONT_COLOR_IF_NOT_WHITE.
struct FontColorMode : EnumNames<FontColorMode> {
    // FONT_COLOR: the glyph's; STYLE_COLOR: the layer's; MODULATE: their product; the last: the
    // glyph's unless it packs to 0xFFFFFFFF (every component at least 254.5 / 255), then the
    // layer's.
    ENGINE_ENUM_MEMBERS(FONT_COLOR, STYLE_COLOR, MODULATE, USE_FONT_COLOR_IF_NOT_WHITE);
};

// Whether a layer paints a glyph: always, or when the layer's draw-mode colour equals or differs
// from the glyph's colour (FONT_COLOR) or the colour the colour mode produced (COLOR), compared
// exactly. Any other value behaves as IF_COLOR_IS_NOT.
struct FontDrawMode : EnumNames<FontDrawMode> {
    ENGINE_ENUM_MEMBERS(ALLWAYS, IF_FONT_COLOR_IS, IF_FONT_COLOR_IS_NOT, IF_COLOR_IS, IF_COLOR_IS_NOT);
};

// Receives the copies of a glyph that a layer paints.
class IFontStylePainter {
public:
    virtual ~IFontStylePainter() = default;
    // One copy of the glyph with its top-left corner at `position`, in `color`.
    virtual void Paint(const cml::vector2f& position, const cml::vector4f& color) = 0;
};

// One drawing layer of a font style: it paints every glyph of a text in its colour, moved by its
// offset, once per sample on each of its rings. A dark layer with an offset and a few samples
// makes a shadow or an outline; several rings make a glow.
struct FontStyleLayer {
    // Bounds of the copies one layer paints per glyph: a file asking for more is clamped when it
    // loads (logged), and painting never goes past them.
    static constexpr std::uint32_t kMaxSamples = 256;
    static constexpr std::uint32_t kMaxRings = 64;

    bool draw = true;                                                        // "DRAW"
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};                             // "COLOR"
    FontColorMode::Enumeration colorMode = FontColorMode::MODULATE;          // "COLORMODE"
    FontDrawMode::Enumeration drawMode = FontDrawMode::ALLWAYS;              // "DRAWMODE"
    cml::vector4f drawModeColor{1.0f, 1.0f, 1.0f, 1.0f};                     // "DRAWMODECOLOR"
    cml::vector2f offset{0.0f, 0.0f};                                        // "OFFSET", pixels
    std::uint32_t samples = 1;                                               // "SAMPLES", at least 1
    std::uint32_t rings = 0;                                                 // "RING"
    float radius = 0.0f;                                                     // "RADIUS", pixels
    std::int32_t slot = 0;                                                   // "SLOT"

    // Fills the layer from a "STYLE" node, starting from the defaults; each key only when present.
    void Load(const XML::Node& node);

    // The layer between a and b at t. A missing side stands for the other side, not drawn;
    // both missing give the default layer. Numbers blend linearly (samples and rings as whole
    // numbers, within their bounds), the modes switch at t = 0.5, the slot is a's.
    static FontStyleLayer Interpolate(const FontStyleLayer* a, const FontStyleLayer* b, float t);

    // The colour the layer paints a glyph of that colour in.
    static cml::vector4f ApplyColorMode(const cml::vector4f& glyphColor, const FontStyleLayer& layer);
    // Whether the layer paints a glyph of that colour, given the colour ApplyColorMode produced.
    bool PassesDrawMode(const cml::vector4f& glyphColor, const cml::vector4f& combinedColor) const;

    // The painting rule for one glyph whose laid-out top-left corner (with the glyph's own tag
    // offset already added) is `glyphPosition`. Nothing when the layer is not drawn or its draw
    // mode refuses the glyph. Otherwise the base is glyphPosition + offset, and for each ring
    // v = 0 .. rings (radius * v / rings, or radius when rings is 0) and on it each sample
    // k = 1 .. samples (the angle k / samples * 360 degrees, converted with the single-precision
    // 0.01745329238474369 per degree), the painter gets base + (sin(angle), cos(angle)) * ring
    // radius in the colour of ApplyColorMode. The sample k = samples lies straight below the
    // base (y grows downwards). Returns the number of copies painted.
    std::uint32_t PaintGlyph(const cml::vector4f& glyphColor, const cml::vector2f& glyphPosition,
                             IFontStylePainter& painter) const;

    // Every field equal, floats compared exactly.
    bool operator==(const FontStyleLayer& other) const;
};

} // namespace Engine
