/*
 * Tests font styles, which are lists of layers telling where and in which colour copies of a glyph
 * are painted. Styles and layers are parsed from short XML texts by LoadStyles and LoadLayer, then
 * compared, blended or asked to paint into CountingPainter, which records the result. Painting a
 * layer first combines its colour with that of the glyph, then lets the draw mode decide, and then
 * paints the copies, placed on rings around the glyph. Loading limits the number of copies, and
 * blending keeps to the same limits.
 */
#include "engine/engine/text/FontStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/LogLines.h"

namespace {

// The first two styles have the same layers under different names. Their slots come as 1, 0, 1, so
// both the sorting and its stability show. The aliases stand with no space between them, and a
// second NAME_ALIASES element must be ignored.
constexpr std::wstring_view kStyles = LR"(<FONTSTYLES>
    <FONTSTYLE NAME="SHADOWED">
        <NAME_ALIASES>"|SHADOW|""|DEFAULT_SHADOW|"</NAME_ALIASES>
        <NAME_ALIASES>"|NOT_READ|"</NAME_ALIASES>
        <STYLE SLOT="1" COLORMODE="FONT_COLOR"/>
        <STYLE SLOT="0" COLOR="0x80000000" COLORMODE="STYLE_COLOR" OFFSET="2 2" SAMPLES="8" RADIUS="1"/>
        <STYLE SLOT="1" COLOR="0xff00ff00" DRAWMODE="IF_FONT_COLOR_IS" DRAWMODECOLOR="0xffff0000"/>
    </FONTSTYLE>
    <FONTSTYLE NAME="RENAMED_COPY">
        <STYLE SLOT="1" COLORMODE="FONT_COLOR"/>
        <STYLE SLOT="0" COLOR="0x80000000" COLORMODE="STYLE_COLOR" OFFSET="2 2" SAMPLES="8" RADIUS="1"/>
        <STYLE SLOT="1" COLOR="0xff00ff00" DRAWMODE="IF_FONT_COLOR_IS" DRAWMODECOLOR="0xffff0000"/>
    </FONTSTYLE>
    <FONTSTYLE/>
</FONTSTYLES>)";

// Gives the styles in the order of the text, so the tests can address them by index.
std::vector<Engine::FontStyle> LoadStyles(std::wstring_view text)
{
    Engine::XML::Node root;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(root, text));
    std::vector<Engine::FontStyle> styles;
    for (const Engine::XML::Node* node : root.GetChildren(L"FONTSTYLE"))
        styles.emplace_back(*node);
    return styles;
}

// Wraps the attributes in a STYLE element, so a table row needs to hold only what it tests.
Engine::FontStyleLayer LoadLayer(std::wstring_view attributes)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, L"<STYLE " + std::wstring(attributes) + L"/>"));
    Engine::FontStyleLayer layer;
    layer.radius = 99.0f; // Load starts from the defaults
    layer.Load(node);
    return layer;
}

// Remembers every copy a layer paints.
class CountingPainter : public Engine::IFontStylePainter {
public:
    // Both lists grow together, so an index names the same copy in each, in painting order.
    void Paint(const cml::vector2f& position, const cml::vector4f& color) override
    {
        positions.push_back(position);
        colors.push_back(color);
    }

    std::vector<cml::vector2f> positions;
    std::vector<cml::vector4f> colors;
};

const cml::vector4f kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const cml::vector4f kRed{1.0f, 0.0f, 0.0f, 1.0f};
const cml::vector4f kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// The alpha is one half as well, so modulating with this colour also halves the alpha.
const cml::vector4f kHalfGrey{0.5f, 0.5f, 0.5f, 0.5f};

} // namespace

TEST(FontStyle, LoadsItsLayersInStableSlotOrderAndItsAliases)
{
    const std::vector<Engine::FontStyle> styles = LoadStyles(kStyles);
    ASSERT_EQ(styles.size(), 3u);
    const Engine::FontStyle& shadowed = styles[0];
    EXPECT_EQ(shadowed.GetName(), L"SHADOWED");
    EXPECT_EQ(shadowed.GetAliases(), (std::set<std::wstring>{L"DEFAULT_SHADOW", L"SHADOW"}));
    const std::vector<Engine::FontStyleLayer>& layers = shadowed.GetLayers();
    ASSERT_EQ(layers.size(), 3u);
    // Sorted by slot the layers read 0, 1, 1. The two of slot 1 keep their file order, which
    // matters because later layers are painted after earlier ones.
    EXPECT_EQ(layers[0].slot, 0);
    EXPECT_EQ(layers[0].colorMode, Engine::FontColorMode::STYLE_COLOR);
    EXPECT_EQ(layers[1].colorMode, Engine::FontColorMode::FONT_COLOR); // slot 1, first in the file
    EXPECT_EQ(layers[2].drawMode, Engine::FontDrawMode::IF_FONT_COLOR_IS);

    // No "NAME": named after its id; no "STYLE": no layers.
    EXPECT_EQ(styles[2].GetName(), std::to_wstring(styles[2].GetID()));
    EXPECT_TRUE(styles[2].GetLayers().empty());

    // Added by code, a layer goes after the layers of its slot.
    Engine::FontStyle style = shadowed;
    Engine::FontStyleLayer added;
    added.slot = 0;
    added.rings = 5;
    style.AddLayer(added);
    // Slot 0 already has one layer, so the new one lands at index 1, ahead of both layers of slot
    // 1.
    EXPECT_EQ(style.GetLayers()[1], added);
}

TEST(FontStyle, LayerKeys)
{
    // Starts from a default layer and applies one change, so a row names just the fields that
    // differ and the comparison also proves that the others kept their defaults.
    const auto layer = [](auto change) {
        Engine::FontStyleLayer expected;
        change(expected);
        return expected;
    };
    // OFFSET takes up to two numbers: a missing second one is 0, a third is ignored, and repeated
    // blanks do no harm. SAMPLES="0" comes out as the default layer, whose sample count is 1.
    struct {
        std::wstring attributes;
        Engine::FontStyleLayer expected;
    } cases[] = {
        {L"", Engine::FontStyleLayer()},
        {L"DRAW=\"0\" SLOT=\"-3\" RADIUS=\"2.5\" RING=\"3\" SAMPLES=\"12\"", layer([](auto& l) {
             l.draw = false;
             l.slot = -3;
             l.radius = 2.5f;
             l.rings = 3;
             l.samples = 12;
         })},
        {L"COLOR=\"0x80ff0000\" DRAWMODECOLOR=\"RGB255A0\"", layer([](auto& l) {
             // The hexadecimal form starts with the alpha: 0x80 is 128, so alpha is 128 / 255, and
             // ff0000 is red.
             l.color = cml::vector4f(1.0f, 0.0f, 0.0f, 128.0f / 255.0f);
             // This form gives one value for red, green and blue together and one for alpha, so
             // the result is white with alpha 0.
             l.drawModeColor = cml::vector4f(1.0f, 1.0f, 1.0f, 0.0f);
         })},
        {L"OFFSET=\"3\"", layer([](auto& l) { l.offset = cml::vector2f(3.0f, 0.0f); })},
        {L"OFFSET=\"  -1   4 9\"", layer([](auto& l) { l.offset = cml::vector2f(-1.0f, 4.0f); })},
        {L"SAMPLES=\"0\"", Engine::FontStyleLayer()},
        {L"COLORMODE=\"USE_FONT_COLOR_IF_NOT_WHITE\" DRAWMODE=\"IF_COLOR_IS\"", layer([](auto& l) {
             l.colorMode = Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE;
             l.drawMode = Engine::FontDrawMode::IF_COLOR_IS;
         })},
        // A member's number is that member, a text that is no number counts as 0 (names are
        // case-sensitive), any other number gives the member whose name sorts last.
        {L"COLORMODE=\"1\" DRAWMODE=\"4\"", layer([](auto& l) {
             l.colorMode = Engine::FontColorMode::STYLE_COLOR;
             l.drawMode = Engine::FontDrawMode::IF_COLOR_IS_NOT;
         })},
        {L"COLORMODE=\"modulate\" DRAWMODE=\"7\"", layer([](auto& l) {
             l.colorMode = Engine::FontColorMode::FONT_COLOR;
             l.drawMode = Engine::FontDrawMode::IF_FONT_COLOR_IS_NOT;
         })},
        {L"COLORMODE=\"-2\"", layer([](auto& l) { l.colorMode = Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.attributes));
        EXPECT_TRUE(LoadLayer(c.attributes) == c.expected);
    }
}

TEST(FontStyle, CountsOfCopiesAreClampedWhenTheyLoad)
{
    // The limits themselves, 64 and 256, pass without a message; one above is cut and reported. As
    // RING="2" paints three rings, the limits allow at most 65 x 256 = 16640 copies of a glyph per
    // layer.
    struct {
        std::wstring attributes;
        std::uint32_t samples;
        std::uint32_t rings;
        std::vector<std::wstring> messages;
    } cases[] = {
        {L"RING=\"64\" SAMPLES=\"256\"", 256, 64, {}},
        {L"RING=\"4294967295\"", 1, 64,
         {L"Engine::FontStyleLayer::Load \"RING\" 4294967295 is above 64, taken as 64"}},
        {L"SAMPLES=\"100000\" RING=\"65\"", 256, 64,
         {L"Engine::FontStyleLayer::Load \"SAMPLES\" 100000 is above 256, taken as 256",
          L"Engine::FontStyleLayer::Load \"RING\" 65 is above 64, taken as 64"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.attributes));
        // Made anew for each row, before the layer loads, so messages of an earlier row cannot
        // appear in this one.
        Engine::LogCapture capture;
        const Engine::FontStyleLayer layer = LoadLayer(c.attributes);
        EXPECT_EQ(layer.samples, c.samples);
        EXPECT_EQ(layer.rings, c.rings);
        EXPECT_EQ(TestSupport::LogMessages(capture), c.messages);
    }
}

TEST(FontStyle, StylesCompareByTheirLayersOnly)
{
    const std::vector<Engine::FontStyle> styles = LoadStyles(kStyles);
    EXPECT_TRUE(styles[0] == styles[1]); // other name, no aliases
    Engine::FontStyle changed = styles[1];
    // A copy of the last layer with another radius is added, so the changed style has four layers
    // against three.
    Engine::FontStyleLayer layer = changed.GetLayers().back();
    layer.radius = 0.5f;
    changed.AddLayer(layer);
    EXPECT_FALSE(styles[0] == changed);
    EXPECT_FALSE(styles[0] == styles[2]);
    // A copy keeps name and aliases under a new id.
    const Engine::FontStyle copy = styles[0];
    EXPECT_EQ(copy.GetName(), L"SHADOWED");
    EXPECT_EQ(copy.GetAliases(), styles[0].GetAliases());
    // The id belongs to the object and is not part of what a copy takes over, nor of the
    // comparison.
    EXPECT_NE(copy.GetID(), styles[0].GetID());
}

TEST(FontStyle, InterpolatePairsLayersBySlotAndKeepsTheRestWhole)
{
    const std::vector<Engine::FontStyle> styles = LoadStyles(LR"(<FONTSTYLES>
        <FONTSTYLE NAME="NORMAL">
            <NAME_ALIASES>"|PLAIN|"</NAME_ALIASES>
            <STYLE SLOT="0" COLOR="0xff000000" OFFSET="4 4" SAMPLES="2"/>
            <STYLE SLOT="1" COLOR="0xffffffff" COLORMODE="FONT_COLOR" DRAWMODE="ALLWAYS" RADIUS="0" SAMPLES="1"/>
        </FONTSTYLE>
        <FONTSTYLE NAME="HIGHLIGHT">
            <STYLE SLOT="1" COLOR="0x00000000" COLORMODE="STYLE_COLOR" DRAWMODE="IF_COLOR_IS_NOT" RADIUS="4"
                   SAMPLES="9" RING="2" OFFSET="8 -8" DRAW="0"/>
            <STYLE SLOT="2" COLOR="0xff00ff00"/>
        </FONTSTYLE>
    </FONTSTYLES>)");
    const Engine::FontStyle& normal = styles[0];
    const Engine::FontStyle& highlight = styles[1];
    // The layer of slot 0 exists only in the first style and the layer of slot 2 only in the
    // second. Slot 1 is in both and is the one to be blended.
    const Engine::FontStyleLayer& below = normal.GetLayers()[0];
    const Engine::FontStyleLayer& above = highlight.GetLayers()[1];

    const Engine::FontStyle quarter = Engine::FontStyle::Interpolate(normal, highlight, 0.25f);
    // A blend between two styles is neither of them, so it carries no name and no aliases.
    EXPECT_EQ(quarter.GetName(), L"");
    EXPECT_TRUE(quarter.GetAliases().empty());
    ASSERT_EQ(quarter.GetLayers().size(), 3u);
    // Layers without a partner are taken over unchanged: their colours are not weakened by the
    // distance to the other style.
    EXPECT_EQ(quarter.GetLayers()[0], below);
    EXPECT_EQ(quarter.GetLayers()[2], above);
    const Engine::FontStyleLayer& blended = quarter.GetLayers()[1];
    // One side is drawn and the other is not, and on the way between them the blend is drawn.
    EXPECT_TRUE(blended.draw);
    // Each channel goes from 1 to 0, so a quarter of the way leaves 0.75. The offset moves from 0
    // to 8 and -8, giving 2 and -2, and the radius from 0 to 4, giving 1.
    EXPECT_EQ(blended.color, cml::vector4f(0.75f, 0.75f, 0.75f, 0.75f));
    EXPECT_EQ(blended.offset, cml::vector2f(2.0f, -2.0f));
    EXPECT_EQ(blended.radius, 1.0f);
    EXPECT_EQ(blended.samples, 3u); // 1 + 8 x 0.25
    EXPECT_EQ(blended.rings, 0u);   // 0.5 cut
    EXPECT_EQ(blended.slot, 1);
    // Modes cannot be mixed, so they switch: at 0.25 those of the first style hold, from 0.5 those
    // of the second.
    EXPECT_EQ(blended.colorMode, Engine::FontColorMode::FONT_COLOR);
    EXPECT_EQ(blended.drawMode, Engine::FontDrawMode::ALLWAYS);

    const Engine::FontStyle half = Engine::FontStyle::Interpolate(normal, highlight, 0.5f);
    EXPECT_EQ(half.GetLayers()[1].colorMode, Engine::FontColorMode::STYLE_COLOR);
    EXPECT_EQ(half.GetLayers()[1].drawMode, Engine::FontDrawMode::IF_COLOR_IS_NOT);
    // 2 x 0.5 is exactly 1, the first whole ring.
    EXPECT_EQ(half.GetLayers()[1].rings, 1u);
    EXPECT_EQ(half.GetLayers()[0], below);

    // The end points are copies, names included.
    const Engine::FontStyle start = Engine::FontStyle::Interpolate(normal, highlight, 0.0f);
    EXPECT_EQ(start.GetName(), L"NORMAL");
    EXPECT_EQ(start.GetAliases(), normal.GetAliases());
    EXPECT_TRUE(start == normal);
    // A value beyond 1 acts like the end point and does not extrapolate.
    const Engine::FontStyle end = Engine::FontStyle::Interpolate(normal, highlight, 1.5f);
    EXPECT_EQ(end.GetName(), L"HIGHLIGHT");
    EXPECT_TRUE(end == highlight);
    // At the end point the not-drawn layer is not drawn; just before, it is.
    EXPECT_TRUE(Engine::FontStyle::Interpolate(normal, highlight, 0.99f).GetLayers()[1].draw);
}

TEST(FontStyle, LayerInterpolationWithAMissingSide)
{
    Engine::FontStyleLayer layer;
    layer.color = kRed;
    layer.samples = 5;
    layer.slot = 3;
    // A null side stands for a layer that the other style does not have. The present layer is then
    // returned with its own colour and counts; only its draw flag depends on the time, false at
    // the end where the layer is missing and true on the way.
    struct {
        const char* what;
        const Engine::FontStyleLayer* a;
        const Engine::FontStyleLayer* b;
        float t;
        bool draw;
    } cases[] = {
        {"appearing, at the start", nullptr, &layer, 0.0f, false},
        {"appearing, on the way", nullptr, &layer, 0.5f, true},
        {"vanishing, at the end", &layer, nullptr, 1.0f, false},
        {"vanishing, on the way", &layer, nullptr, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::FontStyleLayer expected = layer;
        expected.draw = c.draw;
        EXPECT_EQ(Engine::FontStyleLayer::Interpolate(c.a, c.b, c.t), expected);
    }
    // With both sides missing the result is a default layer, so null pointers are allowed in both
    // places at once.
    EXPECT_EQ(Engine::FontStyleLayer::Interpolate(nullptr, nullptr, 0.5f), Engine::FontStyleLayer());

    // Counts stay whole numbers within their bounds, even beyond the end points.
    Engine::FontStyleLayer many = layer;
    many.samples = 256;
    many.rings = 64;
    // Going on in a straight line would give 5 + 251 x 3 = 758 samples, and 5 - 753 = -748 for the
    // next check. The results are held at the bounds 256 and 1.
    EXPECT_EQ(Engine::FontStyleLayer::Interpolate(&layer, &many, 3.0f).samples, 256u);
    EXPECT_EQ(Engine::FontStyleLayer::Interpolate(&layer, &many, -3.0f).samples, 1u);
    // Converting a NaN to an unsigned integer is undefined in C++, so it has to be caught before
    // the count is cut to a whole number. The lowest count, 0 rings, is expected.
    EXPECT_EQ(Engine::FontStyleLayer::Interpolate(&many, &layer, std::nanf("")).rings, 0u);
}

TEST(FontStyle, PaintingPositions)
{
    const cml::vector2f glyph(10.0f, 20.0f);
    // Sample i of n lies at the angle (i + 1) / n of a full turn, with the sine for x and the
    // cosine for y, where y grows downwards. Four samples go right, up, left, down; a single one
    // makes the full turn and lies straight below, at (0, 3) for radius 3. OFFSET is added to
    // that, giving (1, 2).
    struct {
        std::wstring attributes;
        std::vector<cml::vector2f> offsets; // from the glyph, in order
    } cases[] = {
        {L"", {{0.0f, 0.0f}}},
        {L"SAMPLES=\"4\" RADIUS=\"2\"", {{2.0f, 0.0f}, {0.0f, -2.0f}, {-2.0f, 0.0f}, {0.0f, 2.0f}}},
        {L"SAMPLES=\"1\" RADIUS=\"3\"", {{0.0f, 3.0f}}},
        {L"SAMPLES=\"1\" RADIUS=\"3\" OFFSET=\"1 -1\"", {{1.0f, 2.0f}}},
        {L"SAMPLES=\"2\" RING=\"1\" RADIUS=\"2\"", {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, -2.0f}, {0.0f, 2.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.attributes));
        CountingPainter painter;
        // The returned number is that of all copies painted, including those that fall on the same
        // spot, as in the inner ring of radius 0 in the last row.
        EXPECT_EQ(LoadLayer(c.attributes).PaintGlyph(kWhite, glyph, painter), c.offsets.size());
        ASSERT_EQ(painter.positions.size(), c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            // The comparison needs a tolerance because sine and cosine do not give exact zeros at
            // quarter turns.
            EXPECT_NEAR(painter.positions[i][0], glyph[0] + c.offsets[i][0], 1e-5f) << i;
            EXPECT_NEAR(painter.positions[i][1], glyph[1] + c.offsets[i][1], 1e-5f) << i;
        }
    }

    // Three rings of radius 0, 2 and 4, each with eight samples, the last one straight below.
    CountingPainter painter;
    // RING="2" means two rings beyond the centre, so three in all, with the radius growing evenly
    // from 0 to RADIUS: 3 x 8 = 24 copies.
    EXPECT_EQ(LoadLayer(L"RING=\"2\" RADIUS=\"4\" SAMPLES=\"8\"").PaintGlyph(kWhite, glyph, painter), 24u);
    ASSERT_EQ(painter.positions.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        // The integer division i / 8 is the number of the ring, 0 to 2, which makes the expected
        // radius 0, 2 or 4. Copies are painted ring by ring from the inside.
        const float ring = 2.0f * static_cast<float>(i / 8);
        const cml::vector2f offset = painter.positions[i] - glyph;
        EXPECT_NEAR(offset.length(), ring, 1e-5f) << i;
        if (i % 8 == 7) {
            EXPECT_NEAR(offset[0], 0.0f, 1e-5f) << i;
            EXPECT_NEAR(offset[1], ring, 1e-5f) << i;
        }
    }
}

TEST(FontStyle, ColourAndDrawModes)
{
    struct {
        const char* what;
        // Plain integers, so that rows can hold numbers that belong to no member, such as 17 and
        // -1. Draw mode 0 lets the glyph through whatever its colour.
        std::int32_t colorMode;
        std::int32_t drawMode;
        cml::vector4f drawModeColor;
        cml::vector4f glyph;
        bool paints;
        // The combined colour is expected in rows that do not paint as well, because it is worked
        // out before the draw mode is asked.
        cml::vector4f painted;
    } cases[] = {
        {"the glyph's colour", Engine::FontColorMode::FONT_COLOR, 0, kWhite, kRed, true, kRed},
        {"the layer's colour", Engine::FontColorMode::STYLE_COLOR, 0, kWhite, kRed, true, kHalfGrey},
        {"modulated", Engine::FontColorMode::MODULATE, 0, kWhite, kRed, true, {0.5f, 0.0f, 0.0f, 0.5f}},
        {"not white: the glyph's", Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE, 0, kWhite, kRed, true, kRed},
        {"white: the layer's", Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE, 0, kWhite, kWhite, true, kHalfGrey},
        {"alpha 0.999 packs to white", Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE, 0, kWhite,
         {1.0f, 1.0f, 1.0f, 0.999f}, true, kHalfGrey},
        {"alpha 0.99 does not", Engine::FontColorMode::USE_FONT_COLOR_IF_NOT_WHITE, 0, kWhite,
         {1.0f, 1.0f, 1.0f, 0.99f}, true, {1.0f, 1.0f, 1.0f, 0.99f}},
        {"an unknown colour mode acts as the last", 17, 0, kWhite, kWhite, true, kHalfGrey},
        {"only red glyphs: red", Engine::FontColorMode::FONT_COLOR, Engine::FontDrawMode::IF_FONT_COLOR_IS, kRed, kRed,
         true, kRed},
        {"only red glyphs: green", Engine::FontColorMode::FONT_COLOR, Engine::FontDrawMode::IF_FONT_COLOR_IS, kRed,
         kGreen, false, kGreen},
        {"all but red glyphs: red", Engine::FontColorMode::STYLE_COLOR, Engine::FontDrawMode::IF_FONT_COLOR_IS_NOT,
         kRed, kRed, false, kHalfGrey},
        {"all but red glyphs: green", Engine::FontColorMode::STYLE_COLOR, Engine::FontDrawMode::IF_FONT_COLOR_IS_NOT,
         kRed, kGreen, true, kHalfGrey},
        {"the combined colour is grey", Engine::FontColorMode::STYLE_COLOR, Engine::FontDrawMode::IF_COLOR_IS, kHalfGrey,
         kRed, true, kHalfGrey},
        {"the combined colour is not grey", Engine::FontColorMode::FONT_COLOR, Engine::FontDrawMode::IF_COLOR_IS,
         kHalfGrey, kRed, false, kRed},
        {"the combined colour differs", Engine::FontColorMode::FONT_COLOR, Engine::FontDrawMode::IF_COLOR_IS_NOT,
         kHalfGrey, kRed, true, kRed},
        {"an unknown draw mode acts as the last", Engine::FontColorMode::STYLE_COLOR, -1, kHalfGrey, kRed, false,
         kHalfGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::FontStyleLayer layer;
        // With this layer colour, modulating a red glyph gives (0.5, 0, 0, 0.5). Colours are
        // compared after packing to 8 bits per channel: 0.999 x 255 = 254.7 rounds to 255 and
        // counts as white, while 0.99 x 255 = 252.5 does not.
        layer.color = kHalfGrey;
        layer.colorMode = static_cast<Engine::FontColorMode::Enumeration>(c.colorMode);
        // An unknown number set by code acts as the member with the highest number,
        // IF_COLOR_IS_NOT. Loading such a number from a text gives the name that sorts last,
        // IF_FONT_COLOR_IS_NOT, so the two ways differ.
        layer.drawMode = static_cast<Engine::FontDrawMode::Enumeration>(c.drawMode);
        layer.drawModeColor = c.drawModeColor;
        const cml::vector4f combined = Engine::FontStyleLayer::ApplyColorMode(c.glyph, layer);
        EXPECT_EQ(combined, c.painted);
        // Both colours are passed because the modes look at different ones: the IF_FONT_COLOR
        // modes at the colour of the glyph, the IF_COLOR modes at the combined one.
        EXPECT_EQ(layer.PassesDrawMode(c.glyph, combined), c.paints);

        CountingPainter painter;
        // Checks that PaintGlyph joins the two steps above: one copy in the combined colour when
        // the mode lets it pass, otherwise none and a count of 0.
        EXPECT_EQ(layer.PaintGlyph(c.glyph, {0.0f, 0.0f}, painter), c.paints ? 1u : 0u);
        EXPECT_EQ(painter.colors, c.paints ? std::vector<cml::vector4f>{c.painted} : std::vector<cml::vector4f>{});
    }

    Engine::FontStyleLayer hidden;
    // A layer that is switched off paints nothing even though its default modes would let a white
    // glyph through.
    hidden.draw = false;
    CountingPainter painter;
    EXPECT_EQ(hidden.PaintGlyph(kWhite, {0.0f, 0.0f}, painter), 0u);
    EXPECT_TRUE(painter.positions.empty());
}
