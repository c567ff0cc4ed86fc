/*
 * Checks the sprites a TextLayout produces, both drawn directly into a recording sprite and built
 * into a FontStyleSlot with style layers. A fixed font with known glyph positions lets the
 * expected coordinates be worked out by hand. The slot tests also follow the stamps, which decide
 * whether a later build has work to do or keeps the existing sprites.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixedFont.h"
#include "engine/engine/foundation/Color.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/TextAlign.h"
#include "engine/engine/text/TextLayout.h"
#include "support/RecordingSprite.h"

namespace {

using Engine::TextAlign;
using Rect = Engine::RECTANGLE<float>;

// Where a sprite is placed and which horizontal span of the font image it shows. Clipping at the
// right edge changes only sourceRight.
struct Expected {
    float x;
    float y;
    float sourceLeft;
    float sourceRight;
};

// The source rectangle of the fixed font's glyph of c starts at (c % 16) * 16.
float SourceLeft(wchar_t c)
{
    // For example 'A' is 65, and 65 % 16 is 1, so its left edge is 16; '_' is 95 and starts at
    // 240.
    return static_cast<float>(c % 16) * 16.0f;
}

class TextDrawTest : public ::testing::Test {
protected:
    TextDrawTest()
        : font(std::make_shared<TextTest::FixedFont>(&factory, L"FIXED"))
    {
    }

    // Returns copies of the recorded sprites; the layout and the recorder are gone when the caller
    // looks at them.
    std::vector<Engine::SpriteDesc> Draw(const wchar_t* text, const Rect& rect, std::uint32_t flags)
    {
        Engine::TextLayout layout(text, rect, flags);
        layout.SetFont(font);
        TestSupport::RecordingSprite sprite;
        layout.Draw(sprite);
        return sprite.sprites;
    }

    static std::shared_ptr<Engine::FontStyle> TwoLayerStyle()
    {
        auto style = std::make_shared<Engine::FontStyle>();
        Engine::FontStyleLayer shadow;
        // The radius moves this layer's sprites: the styled test expects them at y 4 instead of 2,
        // with x unchanged.
        shadow.radius = 2.0f;
        shadow.color = cml::vector4f(0, 0, 0, 1);
        // With this mode the sprites take the layer's black instead of the glyph's own colour.
        shadow.colorMode = Engine::FontColorMode::STYLE_COLOR;
        style->AddLayer(shadow);
        Engine::FontStyleLayer plain;
        // Colour mode and radius keep their defaults, so this layer shows the glyphs in their own
        // colour at their plain position.
        plain.slot = 1;
        style->AddLayer(plain);
        return style;
    }

    // Must stay declared before the font, which receives its address on construction. Members are
    // destroyed in reverse order, so the factory also outlives the fixture's own hold on the font.
    TextTest::FixedFactory factory{L"FIXED"};
    std::shared_ptr<TextTest::FixedFont> font;
};

} // namespace

TEST_F(TextDrawTest, PlainDrawAddsOneSpritePerVisibleGlyphWithAnImage)
{
    // An unscaled glyph is drawn 1 right and 2 down from its cell, is 8 wide and advances by 10,
    // so B stands at 11. Undrawn glyphs still advance: after "AB " the C stands at 31. Clipping
    // counts in texels, not pixels: at size 2, A spans 2 to 18, the edge at 10 leaves 8 pixels,
    // and those show 4 texels.
    struct Case {
        const wchar_t* text;
        Rect rect;
        std::uint32_t flags;
        std::vector<Expected> sprites;
    } cases[] = {
        {L"AB", {0, 0, 100, 100}, 0, {{1, 2, SourceLeft('A'), SourceLeft('A') + 8}, {11, 2, SourceLeft('B'), SourceLeft('B') + 8}}},
        // blanks and 'x' have no image
        {L"A x", {0, 0, 100, 100}, 0, {{1, 2, SourceLeft('A'), SourceLeft('A') + 8}}},
        {L"<T DRAW=\"0\">AB <T DRAW=\"1\">C", {0, 0, 100, 100}, 0, {{31, 2, SourceLeft('C'), SourceLeft('C') + 8}}},
        // B sticks out 4 pixels right of 15 and is cut by as many texels; C lies beyond
        {L"ABC", {0, 0, 15, 100}, TextAlign::CLIP,
         {{1, 2, SourceLeft('A'), SourceLeft('A') + 8}, {11, 2, SourceLeft('B'), SourceLeft('B') + 4}}},
        {L"<T SIZE=\"2\">A", {0, 0, 10, 100}, TextAlign::CLIP, {{2, 4, SourceLeft('A'), SourceLeft('A') + 4}}},
        // a scale of 0 or less draws nothing when clipping, and divides by nothing
        {L"<T SIZE=\"0\">AB<T SIZE=\"-1\">C", {0, 0, 100, 100}, TextAlign::CLIP, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const std::vector<Engine::SpriteDesc> sprites = Draw(c.text, c.rect, c.flags);
        // Stops the test on a mismatch, since the loop indexes both lists by the same k.
        ASSERT_EQ(sprites.size(), c.sprites.size());
        for (std::size_t k = 0; k < sprites.size(); ++k) {
            EXPECT_FLOAT_EQ(sprites[k].position[0], c.sprites[k].x) << k;
            EXPECT_FLOAT_EQ(sprites[k].position[1], c.sprites[k].y) << k;
            EXPECT_FLOAT_EQ(sprites[k].texRect.L, c.sprites[k].sourceLeft) << k;
            EXPECT_FLOAT_EQ(sprites[k].texRect.R, c.sprites[k].sourceRight) << k;
            // The sprite does not keep its texture alive, so this checks that the texture outlasts
            // the layout that drew it.
            EXPECT_FALSE(sprites[k].texture.expired());
        }
    }
}

TEST_F(TextDrawTest, PlainDrawUsesTheGlyphColourScaleAndOffset)
{
    Engine::TextLayout layout(L"<T COLOR=\"0xFF00FFFF\" SIZE=\"2\" OFFSET=\"5 6\">A", Rect(0, 0, 100, 100), 0);
    layout.SetFont(font);
    // The text has one glyph, so position 1 puts the cursor behind it. The cursor is drawn with
    // the character given here.
    layout.SetCursor(true, 1, L'_');
    TestSupport::RecordingSprite sprite;
    layout.Draw(sprite);
    ASSERT_EQ(sprite.sprites.size(), 2u); // the glyph, then the cursor
    const Engine::SpriteDesc& glyph = sprite.sprites[0];
    EXPECT_EQ(Engine::ColorToARGB(glyph.color), 0xFF00FFFFu);
    EXPECT_FLOAT_EQ(glyph.scale[0], 2.0f);
    // The size scales the glyph's own distance of 1 and 2, but not the OFFSET attribute: 1 * 2 + 5
    // = 7 across and 2 * 2 + 6 = 10 down.
    EXPECT_FLOAT_EQ(glyph.position[0], 2.0f + 5.0f);
    EXPECT_FLOAT_EQ(glyph.position[1], 4.0f + 6.0f); // the 40-high line holds it at its top
    EXPECT_FLOAT_EQ(sprite.sprites[1].texRect.L, SourceLeft(L'_'));
}

TEST_F(TextDrawTest, StyledSpritesComeByLayerThenGlyphWithTheCursorLast)
{
    Engine::TextLayout layout(L"AB", Rect(0, 0, 100, 100), 0);
    // With 0 as the character, the cursor appears as '|' in the expected sprites.
    layout.SetCursor(true, 2, 0);
    Engine::FontStyleSlot slot;
    slot.SetFont(font);
    slot.SetFontStyle(TwoLayerStyle());
    EXPECT_TRUE(layout.BuildStyledSprites(slot));

    struct {
        float x;
        float y;
        std::uint32_t color;
        // The position of the character in the text, or -1 for the cursor, which belongs to no
        // character.
        std::int32_t index;
        wchar_t character;
    } expected[] = {
        {1, 4, 0xFF000000, 0, 'A'},   {11, 4, 0xFF000000, 1, 'B'},  {19, 4, 0xFF000000, -1, '|'},
        {1, 2, 0xFFFFFFFF, 0, 'A'},   {11, 2, 0xFFFFFFFF, 1, 'B'},  {19, 2, 0xFFFFFFFF, -1, '|'},
    };
    // The two lists run in parallel: entry k of the infos describes sprite k. Two layers of two
    // glyphs and a cursor make six entries, each layer complete before the next begins.
    const auto& sprites = slot.GetSprites();
    const auto& infos = slot.GetSpriteInfos();
    ASSERT_EQ(sprites.size(), std::size(expected));
    ASSERT_EQ(infos.size(), std::size(expected));
    for (std::size_t k = 0; k < sprites.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(sprites[k].position[0], expected[k].x, 1e-4f);
        EXPECT_NEAR(sprites[k].position[1], expected[k].y, 1e-4f);
        EXPECT_EQ(Engine::ColorToARGB(sprites[k].color), expected[k].color);
        EXPECT_EQ(infos[k].index, expected[k].index);
        EXPECT_EQ(infos[k].character, expected[k].character);
    }
    EXPECT_EQ(infos[0].partText, L"AB");
    EXPECT_EQ(infos[2].partNumber, -1);
    // The slot remembers which layout pass it was built from; a later build compares against this
    // to see whether the text has been laid out again.
    EXPECT_EQ(slot.GetLayoutStamp(), layout.GetPassNumber());
    EXPECT_EQ(slot.GetStyleStamp(), 0);
}

TEST_F(TextDrawTest, AStyledBuildIsKeptUntilSomethingChanges)
{
    Engine::TextLayout layout(L"AB", Rect(0, 0, 100, 100), 0);
    Engine::FontStyleSlot slot;
    slot.SetFont(font);
    slot.SetFontStyle(TwoLayerStyle());
    // The answer tells whether the sprites were rebuilt. The second call finds the layout and the
    // style unchanged and leaves the four sprites, two glyphs in two layers, as they are.
    EXPECT_TRUE(layout.BuildStyledSprites(slot));
    EXPECT_FALSE(layout.BuildStyledSprites(slot));
    EXPECT_EQ(slot.GetSprites().size(), 4u);

    slot.SetFontStyle(TwoLayerStyle()); // equal: nothing changes
    EXPECT_FALSE(layout.BuildStyledSprites(slot));
    // A different text outdates the layout stamp, and the rebuild gives three glyphs in two
    // layers, six sprites.
    layout.SetText(L"ABC");
    EXPECT_TRUE(layout.BuildStyledSprites(slot));
    EXPECT_EQ(slot.GetSprites().size(), 6u);
    slot.SetFontStyle(nullptr);
    // -1 marks a style that has not been built yet, so removing the style forces the next build
    // although the layout is the same.
    EXPECT_EQ(slot.GetStyleStamp(), -1);
    EXPECT_TRUE(layout.BuildStyledSprites(slot));

    // A copy takes the stamps and the style, not the sprites.
    const Engine::FontStyleSlot copy(slot);
    EXPECT_TRUE(copy.GetSprites().empty());
    EXPECT_EQ(copy.GetLayoutStamp(), slot.GetLayoutStamp());
    Engine::FontStyleSlot other;
    other.SetFont(std::make_shared<TextTest::FixedFont>(&factory, L"OTHER"));
    // A slot that was never built starts at -1, even with a font set.
    EXPECT_EQ(other.GetLayoutStamp(), -1);
}

TEST_F(TextDrawTest, AStyleWithoutLayersBuildsWhatThePlainDrawDraws)
{
    const wchar_t* text = L"<T COLOR=\"0xFFFF0000\">AB <T DRAW=\"0\">C <T DRAW=\"1\">D";
    const std::vector<Engine::SpriteDesc> plain = Draw(text, Rect(0, 0, 100, 100), 0);
    Engine::TextLayout layout(text, Rect(0, 0, 100, 100), 0);
    Engine::FontStyleSlot slot;
    slot.SetFont(font);
    // No style was set on this slot, so each visible glyph should give a single sprite, as in the
    // plain drawing.
    EXPECT_TRUE(layout.BuildStyledSprites(slot));
    ASSERT_EQ(slot.GetSprites().size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_FLOAT_EQ(slot.GetSprites()[k].position[0], plain[k].position[0]);
        EXPECT_EQ(Engine::ColorToARGB(slot.GetSprites()[k].color), Engine::ColorToARGB(plain[k].color));
    }
    // The hidden C and the blanks leave no entry in the infos either, so the last one belongs to
    // D.
    EXPECT_EQ(slot.GetSpriteInfos().back().character, L'D');
}

TEST_F(TextDrawTest, ALayoutThatNeverHadAFontDrawsNothingButStampsTheSlot)
{
    Engine::TextLayout layout(L"AB", Rect(0, 0, 100, 100), 0);
    TestSupport::RecordingSprite sprite;
    layout.Draw(sprite);
    EXPECT_TRUE(sprite.sprites.empty());
    Engine::FontStyleSlot slot;
    // Neither the layout nor the slot has a font. The build still counts as done and sets the
    // style stamp to 0, though it yields no sprites.
    EXPECT_TRUE(layout.BuildStyledSprites(slot));
    EXPECT_TRUE(slot.GetSprites().empty());
    EXPECT_EQ(slot.GetStyleStamp(), 0);
}
