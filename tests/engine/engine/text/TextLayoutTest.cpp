/*
 * Checks how a text layout breaks text into parts, applies inline tags, aligns and justifies
 * lines, places the cursor and decides when a new pass is due. Each test builds a layout from a
 * text, a rectangle and flags, then gives it a font, since without a living font no pass takes
 * place. Update does the pass, and the tests then read the parts, glyph rectangles and cursor
 * back. The expected numbers rest on the fixed metrics of the test font, so a change to those
 * shifts the tables here.
 */
#include "engine/engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixedFont.h"
#include "engine/engine/foundation/Color.h"
#include "engine/engine/text/TextAlign.h"

namespace {

using Engine::TextAlign;
using Rect = Engine::RECTANGLE<float>;

// Place of one glyph's image, not of the cell it stands in: the first glyph of a plain text
// therefore reads 1 and 2, not 0 and 0.
struct Placed {
    wchar_t character;
    float left;
    float top;
};

// Owns the font for the layouts, which refer to it only weakly; font must therefore outlive the
// passes of a layout under test.
class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutTest()
        : font(std::make_shared<TextTest::FixedFont>(&factory, L"FIXED"))
    {
    }

    // Every glyph of a word, with where its image went.
    static std::vector<Placed> WordGlyphs(const Engine::TextLayout& layout)
    {
        std::vector<Placed> placed;
        for (const auto& part : layout.GetParts()) {
            // Blanks are parts of their own kind; the tables list word characters only, so they
            // are left out here.
            if (part.kind != Engine::TextLayoutGlyph::kWord)
                continue;
            for (const auto& glyph : part.glyphs)
                placed.push_back({static_cast<wchar_t>(glyph.character), glyph.rect.L, glyph.rect.T});
        }
        return placed;
    }

    // Declared before font because the constructor hands its address to the font: members are
    // built in this order and destroyed in reverse.
    TextTest::FixedFactory factory{L"FIXED"};
    std::shared_ptr<TextTest::FixedFont> font;
};

} // namespace

TEST_F(TextLayoutTest, LinesBreakAlignAndJustifyAsTheFlagsSay)
{
    constexpr std::uint32_t W = TextAlign::WORDBREAK;
    // A glyph or a blank advances 10, its image starts 1 right of and 2 below the cell's corner,
    // and lines are 20 apart. In "AB CD" the C stands in the fourth cell, so its image is at 30 +
    // 1 = 31. An empty line keeps its height: in "A\n\nB" the B is at 2 * 20 + 2 = 42, while
    // "\r\n" counts as one break.
    struct Case {
        // Flags inside a tag apply in order: in the last case "!HCENTER" takes HCENTER back and
        // RIGHT remains. B then starts a new line at 100 - 10 + 1 = 91.
        const wchar_t* text;
        Rect rect;
        // HCENTER wins over RIGHT, and VCENTER over BOTTOM. "AB" is 20 wide in 100, so RIGHT
        // starts it at 80 and HCENTER at 40. BOTTOM puts the line at 80; in the rectangle shifted
        // by 0.25 that is 80.25, brought back to a whole pixel unless NO_PIXEL_ACC is set.
        std::uint32_t flags;
        // HBLOCK gives the spare width to the blanks: "A B" is 30 wide in 100, so B moves by 70
        // from 21 to 91; "AB CD" is 50 wide in 55, so C moves from 31 to 36. VBLOCK gives the
        // spare height to the gap between lines: 100 - 40 = 60 moves B from 22 to 82. A single
        // line stays at the top, and when the lines are higher than the rectangle, 40 against 30,
        // they keep their normal distance.
        std::vector<Placed> glyphs;
    } cases[] = {
        {L"AB CD", {0, 0, 100, 100}, 0, {{'A', 1, 2}, {'B', 11, 2}, {'C', 31, 2}, {'D', 41, 2}}},
        // the second word does not fit after "AB " and wraps
        {L"AB CD", {0, 0, 30, 100}, W, {{'A', 1, 2}, {'B', 11, 2}, {'C', 1, 22}, {'D', 11, 22}}},
        // a hyphen ends its word and stays with it
        {L"AB-CD", {0, 0, 35, 100}, W, {{'A', 1, 2}, {'B', 11, 2}, {'-', 21, 2}, {'C', 1, 22}, {'D', 11, 22}}},
        {L"A\r\nB", {0, 0, 100, 100}, 0, {{'A', 1, 2}, {'B', 1, 22}}},
        {L"A\n\nB", {0, 0, 100, 100}, 0, {{'A', 1, 2}, {'B', 1, 42}}},
        {L"AB", {0, 0, 100, 100}, TextAlign::RIGHT, {{'A', 81, 2}, {'B', 91, 2}}},
        {L"AB", {0, 0, 100, 100}, TextAlign::RIGHT | TextAlign::HCENTER, {{'A', 41, 2}, {'B', 51, 2}}},
        {L"AB", {0, 0, 100, 100}, TextAlign::VCENTER | TextAlign::BOTTOM, {{'A', 1, 42}, {'B', 11, 42}}},
        {L"AB", {0, 0, 100, 100}, TextAlign::BOTTOM, {{'A', 1, 82}, {'B', 11, 82}}},
        {L"AB", {0, 0.25f, 100, 100.25f}, TextAlign::BOTTOM, {{'A', 1, 82}, {'B', 11, 82}}},
        {L"AB", {0, 0.25f, 100, 100.25f}, TextAlign::BOTTOM | TextAlign::NO_PIXEL_ACC, {{'A', 1, 82.25f}, {'B', 11, 82.25f}}},
        // a paragraph's last line is not stretched, unless HBLOCK_IGNORE_NEWLINE
        {L"A B\nC", {0, 0, 100, 100}, TextAlign::HBLOCK, {{'A', 1, 2}, {'B', 21, 2}, {'C', 1, 22}}},
        {L"A B\nC", {0, 0, 100, 100}, TextAlign::HBLOCK | TextAlign::HBLOCK_IGNORE_NEWLINE,
         {{'A', 1, 2}, {'B', 91, 2}, {'C', 1, 22}}},
        // a wrapped line is; trimming drops the blank the wrap carried over
        {L"AB CD EF", {0, 0, 55, 100}, W | TextAlign::HBLOCK | TextAlign::TRIM_SPACE,
         {{'A', 1, 2}, {'B', 11, 2}, {'C', 36, 2}, {'D', 46, 2}, {'E', 1, 22}, {'F', 11, 22}}},
        {L"A", {0, 0, 100, 100}, TextAlign::VBLOCK, {{'A', 1, 2}}},
        {L"A\nB", {0, 0, 100, 100}, TextAlign::VBLOCK, {{'A', 1, 2}, {'B', 1, 82}}},
        {L"A\nB", {0, 0, 100, 30}, TextAlign::VBLOCK, {{'A', 1, 2}, {'B', 1, 22}}},
        {L"A<T FLAGS=\"HCENTER !HCENTER RIGHT\">B", {0, 0, 100, 100}, 0, {{'A', 1, 2}, {'B', 91, 22}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " flags " + std::to_string(c.flags));
        Engine::TextLayout layout(c.text, c.rect, c.flags);
        layout.SetFont(font);
        layout.Update();
        const std::vector<Placed> placed = WordGlyphs(layout);
        // Stops the test on a mismatch, because the loop indexes both lists with the same k.
        ASSERT_EQ(placed.size(), c.glyphs.size());
        for (std::size_t k = 0; k < placed.size(); ++k) {
            EXPECT_EQ(placed[k].character, c.glyphs[k].character);
            EXPECT_FLOAT_EQ(placed[k].left, c.glyphs[k].left) << k;
            EXPECT_FLOAT_EQ(placed[k].top, c.glyphs[k].top) << k;
        }
    }
}

TEST_F(TextLayoutTest, TagsSetColourOffsetAndVisibilityAndLeaveTheDisplayText)
{
    const cml::vector4f white(1, 1, 1, 1);
    const cml::vector4f red = Engine::ColorFromARGB(0xFFFF0000);
    const cml::vector4f green = Engine::ColorFromARGB(0xFF00FF00);
    struct Case {
        // A bare T tag returns the colour to white. While IGNORE_TAGS is 1 the COLOR tag has no
        // effect but still leaves the display text, until IGNORE_TAGS="0" ends that state: B is
        // white, C green. A tag in quotes, or a "<" that starts no tag, stays as text. The
        // unfinished "<broken" takes everything up to the next ">" with it.
        const wchar_t* text;
        const wchar_t* display;
        // A tag also ends a word, so A, B and C count as three words although the display text is
        // "ABC".
        std::vector<cml::vector4f> colors; // per word
    } cases[] = {
        {L"<T COLOR=\"0xFFFF0000\" OFFSET=\"3 4\">AB <T>CD", L"AB CD", {red, white}},
        {L"<T IGNORE_TAGS=\"1\">A<T COLOR=\"0xFFFF0000\">B<T IGNORE_TAGS=\"0\"><T COLOR=\"0xFF00FF00\">C", L"ABC",
         {white, white, green}},
        {L"\"<T>\" A<B", L"\"<T>\" A<B", {white, white}},
        {L"<broken A<T>B", L"B", {white}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Engine::TextLayout layout(c.text, Rect(0, 0, 200, 100), 0);
        layout.SetFont(font);
        layout.Update();
        EXPECT_EQ(layout.GetDisplayText(), c.display);
        std::vector<cml::vector4f> colors;
        for (const auto& part : layout.GetParts()) {
            if (part.kind == Engine::TextLayoutGlyph::kWord)
                colors.push_back(part.glyphs.front().color);
        }
        ASSERT_EQ(colors.size(), c.colors.size());
        for (std::size_t k = 0; k < colors.size(); ++k)
            EXPECT_TRUE(Engine::ColorsEqual(colors[k], c.colors[k])) << k;
    }

    Engine::TextLayout offsets(L"<T COLOR=\"0xFFFF0000\" OFFSET=\"3 4\">AB <T>CD", Rect(0, 0, 200, 100), 0);
    offsets.SetFont(font);
    offsets.Update();
    // The bare T tag resets the colour but not the offset, so the blank and CD keep 3 and 4 as
    // well.
    for (const auto& part : offsets.GetParts()) {
        EXPECT_FLOAT_EQ(part.glyphs.front().offset[0], 3.0f);
        EXPECT_FLOAT_EQ(part.glyphs.front().offset[1], 4.0f);
    }
}

TEST_F(TextLayoutTest, TheCursorSitsBeforeAfterOrBeyondItsGlyph)
{
    struct Case {
        const wchar_t* text;
        // May equal the text's length, when no glyph is left to stand before. After "ABC" the
        // cursor is at the right edge of C's image, 20 + 1 + 8 = 29; after a blank the full
        // advance counts, 3 * 10 = 30.
        std::int32_t position;
        // An empty text has no glyph to go by, so the flags alone place the cursor: BOTTOM gives
        // 80 + 2 = 82.
        std::uint32_t flags;
        float left;
        float top;
    } cases[] = {
        {L"ABC", 0, 0, -3.0f, 2.0f},                     // centred on A's left edge (w = 8)
        {L"ABC", 3, 0, 29.0f, 2.0f},                     // right after C's image
        {L"AB ", 3, TextAlign::TRIM_SPACE, 30.0f, 2.0f}, // the kept blank's advance
        {L"AB\n", 3, 0, 0.0f, 22.0f},                    // at the line break, on the next line
        {L"", 0, TextAlign::RIGHT | TextAlign::BOTTOM, 93.0f, 82.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " at " + std::to_string(c.position));
        Engine::TextLayout layout(c.text, Rect(0, 0, 100, 100), c.flags);
        layout.SetFont(font);
        layout.SetCursor(true, c.position, 0);
        layout.Update();
        EXPECT_EQ(layout.GetCursor().character, L'|');
        EXPECT_FLOAT_EQ(layout.GetCursor().rect.L, c.left);
        EXPECT_FLOAT_EQ(layout.GetCursor().rect.T, c.top);
    }
}

TEST_F(TextLayoutTest, MeasuringGivesTheNaturalSizeAndKeepsTheLayoutFlagged)
{
    Engine::TextLayout layout(L"AB", Rect(100, 100, 300, 300), TextAlign::CENTER | TextAlign::CLIP);
    layout.SetFont(font);
    // Measuring leaves CENTER aside: the result starts at the rectangle's own corner and is 2 * 10
    // wide. The layout must stay flagged, or the real placement would be taken as done.
    const Rect measured = layout.GetTextRect(true);
    EXPECT_FLOAT_EQ(measured.L, 100.0f);
    EXPECT_FLOAT_EQ(measured.T, 100.0f);
    EXPECT_FLOAT_EQ(measured.R, 120.0f);
    EXPECT_FLOAT_EQ(measured.B, 114.0f);
    EXPECT_TRUE(layout.IsLayoutFlagged());
    EXPECT_EQ(layout.GetFlags(), static_cast<std::uint32_t>(TextAlign::CENTER | TextAlign::CLIP));
    // Without measuring, the call places the text itself and needs no Update before it: (200 - 20)
    // / 2 = 90 in both directions, added to 100.
    const Rect placed = layout.GetTextRect(false);
    EXPECT_FLOAT_EQ(placed.L, 190.0f);
    EXPECT_FLOAT_EQ(placed.T, 190.0f);
}

TEST_F(TextLayoutTest, SetFontFlagsOnAnotherFontOrGenerationOnly)
{
    Engine::TextLayout layout(L"AB", Rect(0, 0, 100, 100), 0);
    layout.SetFont(font);
    layout.Update();
    const std::int32_t pass = layout.GetPassNumber();
    layout.SetFont(font);
    EXPECT_FALSE(layout.IsLayoutFlagged());
    // A null font is ignored, and the layout keeps the one it has.
    layout.SetFont(nullptr);
    EXPECT_FALSE(layout.IsLayoutFlagged());
    EXPECT_EQ(layout.GetFont().lock(), font);
    // Setting the height the font already has is enough to make it count as changed, so the same
    // pointer flags the layout again.
    font->SetHeight(font->GetHeightField());
    layout.SetFont(font);
    EXPECT_TRUE(layout.IsLayoutFlagged());
    layout.Update();
    EXPECT_EQ(layout.GetPassNumber(), pass + 1);
}

TEST_F(TextLayoutTest, GlyphsWithoutRecordsOrFontTakeNoRoom)
{
    // The font now supplies no glyph records: entry stays null, and each part, blanks included,
    // must come out 0 wide.
    font->withoutGlyphs = true;
    Engine::TextLayout layout(L"AB CD", Rect(0, 0, 100, 100), TextAlign::WORDBREAK);
    layout.SetFont(font);
    layout.Update();
    for (const auto& part : layout.GetParts()) {
        EXPECT_FLOAT_EQ(part.rect.R - part.rect.L, 0.0f);
        for (const auto& glyph : part.glyphs)
            EXPECT_EQ(glyph.entry, nullptr);
    }

    // The font goes away: no pass, and the parts stay as the parse left them.
    Engine::TextLayout orphan(L"AB", Rect(0, 0, 100, 100), 0);
    // The temporary pointer is the font's owner and ends with this statement, so Update finds no
    // font to work with.
    orphan.SetFont(std::make_shared<TextTest::FixedFont>(&factory, L"GONE"));
    orphan.Update();
    EXPECT_EQ(orphan.GetPassNumber(), 0);
    EXPECT_EQ(orphan.GetParts().size(), 1u);
}
