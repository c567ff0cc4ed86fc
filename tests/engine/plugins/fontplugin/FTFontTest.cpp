#include "engine/plugins/fontplugin/FTFont.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontPluginFixture.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/BinPacker.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/TextLayout.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using FontPluginTest::FontPluginFixture;

// What FreeType itself renders for a character at a nominal pixel size.
struct Reference {
    unsigned int width = 0;
    unsigned int rows = 0;
    int left = 0;
    int top = 0;
    float advance = 0.0f;
    std::vector<std::uint8_t> pixels;
};

Reference Render(wchar_t character, std::uint32_t pixels)
{
    Reference result;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, FontPluginTest::kDejaVuSans, 0, &face);
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_NOMINAL, pixels * 64, pixels * 64, 72, 72};
    FT_Request_Size(face, &request);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_DEFAULT);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    result.width = bitmap.width;
    result.rows = bitmap.rows;
    result.left = face->glyph->bitmap_left;
    result.top = face->glyph->bitmap_top;
    result.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    for (unsigned int y = 0; y < bitmap.rows; ++y)
        for (unsigned int x = 0; x < bitmap.width; ++x)
            result.pixels.push_back(bitmap.buffer[y * static_cast<unsigned int>(bitmap.pitch) + x]);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

using FTFontTest = FontPluginFixture;

} // namespace

TEST_F(FTFontTest, ABitmapGlyphIsFreeTypesBitmapInsideAFramedRectangle)
{
    const auto font = MakeFont(32);
    const auto glyph = font->GetGlyph(L'A');
    const Reference reference = Render(L'A', 32);
    ASSERT_NE(glyph, nullptr);
    ASSERT_TRUE(glyph->hasImage);
    ASSERT_NE(glyph->texture, nullptr);
    EXPECT_EQ(glyph->character, L'A');
    EXPECT_EQ(glyph->width, static_cast<std::int32_t>(reference.width));
    EXPECT_EQ(glyph->height, reference.rows);
    EXPECT_FLOAT_EQ(glyph->advance, reference.advance);
    EXPECT_FLOAT_EQ(glyph->offsetX, static_cast<float>(reference.left));
    EXPECT_FLOAT_EQ(glyph->offsetY, 32.0f - static_cast<float>(reference.top));
    EXPECT_FLOAT_EQ(glyph->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(glyph->texRect.R - glyph->texRect.L, static_cast<float>(reference.width));
    EXPECT_FLOAT_EQ(glyph->texRect.B - glyph->texRect.T, static_cast<float>(reference.rows));
    EXPECT_GE(glyph->texRect.L, 1.0f); // the frame of the packed rectangle
    EXPECT_GE(glyph->texRect.T, 1.0f);

    // Page pixels: white with the coverage as alpha, the frame transparent.
    Engine::Texture2D& page = *glyph->texture;
    for (unsigned int y = 0; y < reference.rows; y += 3) {
        for (unsigned int x = 0; x < reference.width; x += 3) {
            const float expected = static_cast<float>(reference.pixels[y * reference.width + x]) / 255.0f;
            EXPECT_NEAR(Alpha(page, glyph->texRect.L + static_cast<float>(x), glyph->texRect.T + static_cast<float>(y)),
                        expected, 1.0f / 255.0f);
        }
    }
    EXPECT_FLOAT_EQ(Alpha(page, glyph->texRect.L - 1.0f, glyph->texRect.T - 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(page, glyph->texRect.R, glyph->texRect.B), 0.0f);
}

TEST_F(FTFontTest, BlanksAndUnmappedCharactersHaveNoImage)
{
    struct {
        std::uint32_t width;
        wchar_t character;
        float advance;
        float offsetY;
    } cases[] = {
        {0, L' ', Render(L' ', 32).advance, 16.0f},
        {0, 0xFFFF, 0.0f, 0.0f},
        {7, 0xFFFF, 7.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.character) << " width " << c.width);
        const auto font = MakeFont(32);
        font->SetWidth(c.width);
        const auto glyph = font->GetGlyph(static_cast<std::uint16_t>(c.character));
        ASSERT_NE(glyph, nullptr);
        EXPECT_FALSE(glyph->hasImage);
        EXPECT_EQ(glyph->texture, nullptr);
        EXPECT_FLOAT_EQ(glyph->advance, c.advance);
        EXPECT_FLOAT_EQ(glyph->offsetY, c.offsetY);
        EXPECT_FLOAT_EQ(glyph->offsetX, 0.0f);
    }
}

TEST_F(FTFontTest, AMultiplierRendersLargerAndScalesBack)
{
    factory->SetMultiplier(2);
    const auto font = MakeFont(20);
    const auto glyph = font->GetGlyph(L'g');
    const Reference large = Render(L'g', 40);
    ASSERT_TRUE(glyph->hasImage);
    EXPECT_EQ(glyph->width, static_cast<std::int32_t>(large.width / 2));
    EXPECT_EQ(glyph->height, large.rows / 2);
    EXPECT_FLOAT_EQ(glyph->advance, large.advance / 2.0f);
    EXPECT_FLOAT_EQ(glyph->offsetX, static_cast<float>(large.left) / 2.0f);
    EXPECT_FLOAT_EQ(glyph->offsetY, (40.0f - static_cast<float>(large.top)) / 2.0f);
    EXPECT_FLOAT_EQ(glyph->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(glyph->scaleY, 0.5f);
    EXPECT_FLOAT_EQ(glyph->texRect.R - glyph->texRect.L, static_cast<float>(large.width));
}

TEST_F(FTFontTest, DistanceFieldsHaveAMarginAndGoFromInsideToOutside)
{
    factory->SetMultiplier(4);
    const auto bitmapFont = MakeFont(32, L"DejaVu Sans", L"BITMAP");
    const auto bitmapGlyph = bitmapFont->GetGlyph(0x2588); // full block
    factory->SetCreateDistanceField(true);
    factory->SetDistanceFieldSize(2);
    const auto font = MakeFont(32, L"DejaVu Sans", L"FIELD");
    const auto block = font->GetGlyph(0x2588);
    ASSERT_NE(block->texture, nullptr);
    EXPECT_FLOAT_EQ(block->texRect.R - block->texRect.L, static_cast<float>(block->width + 4));
    EXPECT_FLOAT_EQ(block->texRect.B - block->texRect.T, static_cast<float>(block->height + 4));
    EXPECT_FLOAT_EQ(block->offsetX, bitmapGlyph->offsetX - 2.0f);
    EXPECT_FLOAT_EQ(block->offsetY, bitmapGlyph->offsetY - 2.0f);
    EXPECT_FLOAT_EQ(block->scaleX, 1.0f);

    Engine::Texture2D& page = *block->texture;
    const float middleY = block->texRect.T + 2.0f + static_cast<float>(block->height / 2);
    EXPECT_FLOAT_EQ(Alpha(page, block->texRect.L + 2.0f + static_cast<float>(block->width / 2), middleY), 1.0f);
    // the first column of the glyph sits on its outline
    EXPECT_NEAR(Alpha(page, block->texRect.L + 2.0f, middleY), 0.5f, 0.15f);

    const auto ring = font->GetGlyph(L'O');
    ASSERT_NE(ring->texture, nullptr);
    const float centreX = ring->texRect.L + 2.0f + static_cast<float>(ring->width / 2);
    const float centreY = ring->texRect.T + 2.0f + static_cast<float>(ring->height / 2);
    EXPECT_FLOAT_EQ(Alpha(*ring->texture, centreX, centreY), 0.0f); // the hole, far outside
}

TEST_F(FTFontTest, GlyphsAreCachedUntilASettingChanges)
{
    const auto font = MakeFont(20);
    const auto first = font->GetGlyph(L'a');
    EXPECT_EQ(font->GetGlyph(L'a'), first);
    font->SetHeight(20);
    const auto second = font->GetGlyph(L'a');
    EXPECT_NE(second, first);
    EXPECT_EQ(font->GetCachedGlyphCount(), 1u);
}

TEST_F(FTFontTest, FontsShareThePagesOfTheFactory)
{
    factory->SetTextureSize(64);
    const auto first = MakeFont(20, L"DejaVu Sans", L"FIRST");
    const auto second = MakeFont(20, L"DejaVu Sans", L"SECOND");
    const auto glyph = first->GetGlyph(L'i');
    ASSERT_EQ(factory->GetPages().size(), 1u);
    EXPECT_EQ(second->GetGlyph(L'i')->texture, glyph->texture); // room left on the first font's page
    EXPECT_EQ(second->GetPages(), factory->GetPages());

    for (wchar_t c = L'A'; c <= L'Z' && factory->GetPages().size() == 1; ++c)
        first->GetGlyph(static_cast<std::uint16_t>(c));
    ASSERT_EQ(factory->GetPages().size(), 2u);
    EXPECT_EQ(first->GetPages(), factory->GetPages());

    // A change of one font makes the other render its glyphs on those pages again; its glyphs on
    // the other page stay.
    const auto newPage = factory->GetPages().back();
    const std::size_t cached = first->GetCachedGlyphCount();
    second->SetFontName(L"DejaVu Sans");
    EXPECT_EQ(factory->GetPages(), (Font::FreetypeFontFactory::Pages{newPage}));
    EXPECT_EQ(first->GetPages(), (Font::FreetypeFontFactory::Pages{newPage}));
    EXPECT_GE(first->GetCachedGlyphCount(), 1u);
    EXPECT_LT(first->GetCachedGlyphCount(), cached);
    const auto again = first->GetGlyph(L'i');
    EXPECT_NE(again, glyph);
    EXPECT_TRUE(again->hasImage); // still from the face Create opened
}

TEST_F(FTFontTest, AModeChangeEmptiesCachesAndPagesOrRendersTheGlyphsAgain)
{
    for (const bool recreate : {false, true}) {
        SCOPED_TRACE(recreate);
        Font::FreetypeFontFactory::RecreateAllGlyphs() = recreate;
        const auto font = MakeFont(20);
        const auto before = font->GetGlyph(L'a');
        font->GetGlyph(L'b');
        Engine::MyEngine::Instance().GetDisplay()->ModeChangedSignal.emit(Engine::DisplayModeFullscreen());
        EXPECT_EQ(font->GetCachedGlyphCount(), recreate ? 2u : 0u);
        EXPECT_EQ(factory->GetPages().size(), recreate ? 1u : 0u);
        EXPECT_NE(font->GetGlyph(L'a'), before);
    }
    Font::FreetypeFontFactory::RecreateAllGlyphs() = false;
}

TEST_F(FTFontTest, TheRendererGoingLeavesThePagesToIt)
{
    const auto font = MakeFont(20);
    font->GetGlyph(L'a');
    const std::size_t textures = renderer->Textures().GetUnnamedCount();
    renderer->RendererDestroyedSignal.emit();
    EXPECT_TRUE(factory->GetPages().empty());
    EXPECT_EQ(renderer->Textures().GetUnnamedCount(), textures);
}

TEST_F(FTFontTest, AGlyphLargerThanAPageGivesUpAfterItsRetries)
{
    TestSupport::AllLogLevels levels;
    factory->SetTextureSize(16);
    const auto font = MakeFont(64);
    Engine::LogCapture capture;
    const auto glyph = font->GetGlyph(L'M');
    ASSERT_NE(glyph, nullptr);
    EXPECT_FALSE(glyph->hasImage);
    EXPECT_EQ(glyph->texture, nullptr);
    EXPECT_EQ(font->GetGlyph(L'M'), glyph); // no further tries
    EXPECT_EQ(TestSupport::LogMessages(capture),
              (std::vector<std::wstring>{L"Font::FTFont::GetGlyph F: character 77 failed 2 times; drawn as nothing"}));
}

TEST_F(FTFontTest, FontsWithoutAUsableFaceGiveNoImages)
{
    const auto missing = MakeFont(20, L"No Such Face");
    EXPECT_FALSE(missing->IsCreated());
    EXPECT_EQ(missing->GetGlyph(L'a'), nullptr);

    const std::vector<std::uint8_t> garbage(100, 0x5A);
    manager->AddFontResource(std::make_shared<Engine::IFontResourceHandle>(
        L"Garbage", std::make_shared<Engine::FileBuffer>(garbage.data(), static_cast<std::uint32_t>(garbage.size()))));
    const auto broken = MakeFont(20, L"Garbage");
    EXPECT_TRUE(broken->IsCreated());
    EXPECT_FALSE(broken->HasFace());
    const auto glyph = broken->GetGlyph(L'a');
    ASSERT_NE(glyph, nullptr);
    EXPECT_FALSE(glyph->hasImage);
}

TEST_F(FTFontTest, TheFactoryBoundsWhatAFontFileAsksFor)
{
    TestSupport::AllLogLevels levels;
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, LR"(<FONT_FACTORY NAME="FT_FONT_FACTORY" TEXTURE_SIZE="100000"
        DISTFIELD_SIZE="99" MULTIPLIKATOR="0" MIN_INTENSITY="300" CREATE_DISTFIELD="1" RECREATE_ALL_GLYPHS="0"/>)");
    Engine::LogCapture capture;
    factory->LoadFactory(node);
    EXPECT_EQ(factory->GetTextureSize(), 4096u);
    EXPECT_EQ(factory->GetDistanceFieldSize(), 16u);
    EXPECT_EQ(factory->GetMultiplier(), 1u);
    EXPECT_EQ(factory->GetMinIntensity(), 255u);
    EXPECT_TRUE(factory->GetCreateDistanceField());
    EXPECT_EQ(TestSupport::LogMessages(capture),
              (std::vector<std::wstring>{L"Font::FreetypeFontFactory::Load TEXTURE_SIZE 100000 cut to 4096",
                                         L"Font::FreetypeFontFactory::Load DISTFIELD_SIZE 99 cut to 16",
                                         L"Font::FreetypeFontFactory::Load MULTIPLIKATOR 0 cut to 1",
                                         L"Font::FreetypeFontFactory::Load MIN_INTENSITY 300 cut to 255"}));
    EXPECT_EQ(factory->GetName(), L"FT_FONT_FACTORY");
}

TEST_F(FTFontTest, APageIsClearedAndCarriesAPacker)
{
    factory->SetTextureSize(32);
    const auto page = factory->CreatePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTextureInfo().width, 32);
    EXPECT_TRUE(page->HasComponent<Engine::BinPacker<std::uint32_t>>());
    EXPECT_FLOAT_EQ(Alpha(*page, 31, 31), 0.0f);
    EXPECT_EQ(factory->GetPages().back(), page);
}

TEST_F(FTFontTest, AFontTagTakesARegisteredFontAndAFontThatWentTakesNoRoom)
{
    auto small = MakeFont(10, L"DejaVu Sans", L"SMALL");
    ASSERT_TRUE(manager->GetFonts().Add(small));
    const auto big = MakeFont(30, L"DejaVu Sans", L"BIG");
    Engine::TextLayout layout(L"<T FONT=\"SMALL\">ab", Engine::RECTANGLE<float>(0, 0, 200, 100), 0);
    layout.SetFont(big);
    layout.Update();
    ASSERT_EQ(layout.GetParts().size(), 1u);
    EXPECT_EQ(layout.GetParts()[0].font.lock(), small);
    EXPECT_EQ(layout.GetParts()[0].glyphs[0].entry, small->GetGlyph(L'a'));
    EXPECT_GT(layout.GetParts()[0].rect.R - layout.GetParts()[0].rect.L, 0.0f);

    manager->RemoveFont(small);
    small.reset();
    layout.SetRect(Engine::RECTANGLE<float>(0, 0, 300, 100));
    layout.Update();
    const Engine::TextLayoutPart& part = layout.GetParts()[0];
    EXPECT_EQ(part.glyphs[0].entry, nullptr);
    EXPECT_FLOAT_EQ(part.rect.R - part.rect.L, 0.0f);
    TestSupport::RecordingSprite sprite;
    layout.Draw(sprite);
    EXPECT_TRUE(sprite.sprites.empty());
}
