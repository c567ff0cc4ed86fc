/*
 * Loads, blends and paints a single layer of a font style. Painting settles the colour first, lets
 * the draw mode accept or refuse the glyph, and then sends the painter one copy per sample on each
 * ring. Counts are bounded on loading, on blending and again on painting, because the fields are
 * public and the direction table has a fixed size.
 */
#include "engine/engine/text/FontStyleLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"

namespace Engine {
namespace {

// Font styles are loaded with the fonts.
constinit LogSource s_log(L"FontManager", L"FONT");

constexpr float kRadiansPerDegree = 0.01745329238474369f;

// A count read from a file, clamped to [least, most]; logged when it was above.
std::uint32_t ReadCount(const XML::Node& node, const wchar_t* key, std::uint32_t least, std::uint32_t most,
                        std::uint32_t fallback)
{
    std::uint32_t value = fallback;
    if (!node.GetAttribute(value, key))
        return fallback;
    // With bounds 1 to 256, a 300 becomes 256 with a warning, while a 0 is raised to 1 silently.
    if (value > most) {
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << "Engine::FontStyleLayer::Load" << " \"" << key << "\" " << value << " is above " << most
                << ", taken as " << most;
        return most;
    }
    return std::max(value, least);
}

// A blended count as a whole number within [least, most]; NaN counts as least.
std::uint32_t BlendCount(std::uint32_t a, std::uint32_t b, float t, std::uint32_t least, std::uint32_t most)
{
    // The unsigned difference wraps when b is smaller, and the signed cast recovers it: from 8 to
    // 2 gives -6, so t = 0.5 yields 5.
    const auto difference = static_cast<std::int32_t>(b - a);
    const float value = static_cast<float>(a) + static_cast<float>(difference) * t;
    // Written as a negation so that NaN lands here too; converting NaN to an integer below would
    // be undefined.
    if (!(value >= static_cast<float>(least)))
        return least;
    if (value >= static_cast<float>(most))
        return most;
    // The fraction is cut off, not rounded: from 1 to 4 at t = 0.5 is 2.5, which gives 2.
    return static_cast<std::uint32_t>(value);
}

// Does not clamp t, so values outside 0 to 1 extrapolate.
template <class Vector>
Vector Blend(const Vector& a, const Vector& b, float t)
{
    Vector blended = a;
    for (int i = 0; i < Vector::size(); ++i)
        blended[i] = a[i] + (b[i] - a[i]) * t;
    return blended;
}

} // namespace

void FontStyleLayer::Load(const XML::Node& node)
{
    *this = FontStyleLayer();
    node.GetAttribute(draw, L"DRAW");
    node.GetAttribute(slot, L"SLOT");
    std::wstring text;
    if (node.GetAttribute(text, L"COLOR"))
        ParseColor(text, color);
    if (node.GetAttribute(text, L"COLORMODE"))
        colorMode = FontColorMode::FromString(text);
    if (node.GetAttribute(text, L"DRAWMODE"))
        drawMode = FontDrawMode::FromString(text);
    if (node.GetAttribute(text, L"DRAWMODECOLOR"))
        ParseColor(text, drawModeColor);
    node.ReadVector2(L"OFFSET", offset);
    samples = ReadCount(node, L"SAMPLES", 1, kMaxSamples, samples);
    rings = ReadCount(node, L"RING", 0, kMaxRings, rings);
    node.GetAttribute(radius, L"RADIUS");
}

FontStyleLayer FontStyleLayer::Interpolate(const FontStyleLayer* a, const FontStyleLayer* b, float t)
{
    if (a == nullptr && b == nullptr)
        return {};
    // Copies, so that drawing can be switched off for a missing side. Its numbers equal the other
    // side's, so they stay constant over the blend.
    FontStyleLayer first = a != nullptr ? *a : *b;
    FontStyleLayer second = b != nullptr ? *b : *a;
    if (a == nullptr)
        first.draw = false;
    if (b == nullptr)
        second.draw = false;

    FontStyleLayer blended;
    // Between the ends one drawn side is enough, so a layer appears or vanishes at an end of the
    // blend and does not fade.
    blended.draw = t <= 0.0f ? first.draw : t >= 1.0f ? second.draw : first.draw || second.draw;
    blended.color = Blend(first.color, second.color, t);
    blended.drawModeColor = Blend(first.drawModeColor, second.drawModeColor, t);
    blended.offset = Blend(first.offset, second.offset, t);
    blended.radius = first.radius + (second.radius - first.radius) * t;
    blended.samples = BlendCount(first.samples, second.samples, t, 1, kMaxSamples);
    blended.rings = BlendCount(first.rings, second.rings, t, 0, kMaxRings);
    blended.colorMode = t < 0.5f ? first.colorMode : second.colorMode;
    blended.drawMode = t < 0.5f ? first.drawMode : second.drawMode;
    blended.slot = first.slot;
    return blended;
}

cml::vector4f FontStyleLayer::ApplyColorMode(const cml::vector4f& glyphColor, const FontStyleLayer& layer)
{
    switch (layer.colorMode) {
    case FontColorMode::FONT_COLOR:
        return glyphColor;
    case FontColorMode::STYLE_COLOR:
        return layer.color;
    case FontColorMode::MODULATE:
        return MultiplyColors(glyphColor, layer.color);
    default:
        // Alpha counts as well: white at half alpha is not taken as white and keeps the glyph's
        // colour.
        return ColorToARGB(glyphColor) == 0xFFFFFFFFu ? layer.color : glyphColor;
    }
}

bool FontStyleLayer::PassesDrawMode(const cml::vector4f& glyphColor, const cml::vector4f& combinedColor) const
{
    switch (drawMode) {
    case FontDrawMode::ALLWAYS:
        return true;
    case FontDrawMode::IF_FONT_COLOR_IS:
        return ColorsEqual(drawModeColor, glyphColor);
    case FontDrawMode::IF_FONT_COLOR_IS_NOT:
        return ColorsDiffer(drawModeColor, glyphColor);
    case FontDrawMode::IF_COLOR_IS:
        return ColorsEqual(drawModeColor, combinedColor);
    default:
        return ColorsDiffer(drawModeColor, combinedColor);
    }
}

std::uint32_t FontStyleLayer::PaintGlyph(const cml::vector4f& glyphColor, const cml::vector2f& glyphPosition,
                                         IFontStylePainter& painter) const
{
    if (!draw)
        return 0;
    // Needed before the draw mode test, since two of the modes compare the combined colour.
    const cml::vector4f paintColor = ApplyColorMode(glyphColor, *this);
    if (!PassesDrawMode(glyphColor, paintColor))
        return 0;

    const cml::vector2f base = glyphPosition + offset;
    const std::uint32_t sampleCount = std::clamp(samples, 1u, kMaxSamples);
    const std::uint32_t ringCount = std::min(rings, kMaxRings);
    // The directions are the same on every ring.
    std::array<cml::vector2f, kMaxSamples> directions;
    for (std::uint32_t k = 1; k <= sampleCount; ++k) {
        // Four samples give 90, 180, 270 and 360 degrees: right, above, left and below the base.
        const float degrees = static_cast<float>(k) / static_cast<float>(sampleCount) * 360.0f;
        const float angle = degrees * kRadiansPerDegree;
        directions[k - 1] = cml::vector2f(std::sin(angle), std::cos(angle));
    }
    // Radius 6 with two rings paints at 0, 3 and 6, and the innermost ring puts all its samples on
    // the base itself. Without rings the single pass uses the full radius.
    for (std::uint32_t v = 0; v <= ringCount; ++v) {
        const float ringRadius =
            ringCount == 0 ? radius : radius * static_cast<float>(v) / static_cast<float>(ringCount);
        for (std::uint32_t k = 0; k < sampleCount; ++k)
            painter.Paint(base + directions[k] * ringRadius, paintColor);
    }
    return (ringCount + 1) * sampleCount;
}

bool FontStyleLayer::operator==(const FontStyleLayer& other) const
{
    // FontStyle's comparison rests on this one, so a new field has to be added here too.
    return draw == other.draw && color == other.color && colorMode == other.colorMode && drawMode == other.drawMode &&
           drawModeColor == other.drawModeColor && offset == other.offset && samples == other.samples &&
           rings == other.rings && radius == other.radius && slot == other.slot;
}

} // namespace Engine
