/*
 * Checks how the two records of texture size limits are read from XML and how FitSize applies them
 * together to a file's size. TextureLoadParams::Load writes over the values already present, while
 * TextureQuality::Load first returns to its defaults. FitSize takes the size as input and output
 * and also reports the scale of each axis, which is the new size divided by the file size.
 */
#include "engine/engine/rendering/TextureQuality.h"

#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/TextureLoadParams.h"

namespace {

using Engine::TextureLoadParams;
using Engine::TextureQuality;

constexpr std::int32_t kInt32Max = 2147483647;

TextureQuality QualityFrom(const wchar_t* attributes)
{
    TextureQuality quality;
    // The first literal is made a std::wstring because two wide character pointers cannot be
    // joined with +.
    quality.Load(TextureTest::ParseNode(std::wstring(L"<QUALTIY ") + attributes + L"/>"));
    return quality;
}

// A second number in MIN_SIZE, MAX_SIZE or SIZE_VERH is the switch, and a number alone turns it
// on. The USE_ keys are applied later and win: MAX_SIZE="256 1" with USE_MAX_SIZE="0" ends with
// 256 stored and the maximum off.
TEST(TextureLoadParams, ReadsItsKeysInTableOrderOverTheCurrentValues)
{
    struct {
        const wchar_t* attributes;
        TextureLoadParams expected;
    } cases[] = {
        {L"", {5, 500, true, false, 0.75f, true}},
        {L"MIN_SIZE=\"128 0\"", {128, 500, false, false, 0.75f, true}},
        {L"MIN_SIZE=\"128\"", {128, 500, true, false, 0.75f, true}},
        {L"MAX_SIZE=\"256 1\" USE_MAX_SIZE=\"0\"", {5, 256, true, false, 0.75f, true}},
        {L"MAX_SIZE=\"256\"", {5, 256, true, true, 0.75f, true}},
        {L"SIZE_VERH=\"0.5 2\"", {5, 500, true, false, 0.5f, true}},
        {L"SIZE_VERH=\"0.5\" USE_SIZE_VERH=\"0\" USE_MIN_SIZE=\"0\"", {5, 500, false, false, 0.5f, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.attributes));
        // Built anew for each case, since Load would otherwise continue from the previous result.
        TextureLoadParams params{5, 500, true, false, 0.75f, true};
        params.Load(TextureTest::ParseNode(std::wstring(L"<TEXTURE_LOAD_PARAMS ") + c.attributes + L"/>"));
        EXPECT_EQ(params, c.expected);
    }
}

TEST(TextureQuality, StartsFromItsDefaultsOnEveryLoad)
{
    TextureQuality quality = QualityFrom(L"MIN_SIZE=\"64 0\" MAX_SIZE=\"128\" KEEP_SIZE_VERH=\"0\"");
    EXPECT_EQ(quality.minSize, 64);
    EXPECT_FALSE(quality.useMinSize);
    EXPECT_EQ(quality.maxSize, 128);
    EXPECT_TRUE(quality.useMaxSize);
    EXPECT_FALSE(quality.keepRatio);

    // Loads into the same object: the 64, the 128 and the switches from the first node must all be
    // gone.
    quality.Load(TextureTest::ParseNode(L"<QUALTIY USE_MAX_SIZE=\"0\"/>"));
    EXPECT_EQ(quality.minSize, 0);
    EXPECT_TRUE(quality.useMinSize);
    EXPECT_EQ(quality.maxSize, kInt32Max);
    EXPECT_FALSE(quality.useMaxSize);
    EXPECT_TRUE(quality.keepRatio);
}

TEST(TextureQuality, FitSizeCombinesBothRecords)
{
    // For a 300 pixel side the ratio gives 150, which the minimum raises to 256. A side of 100 is
    // already below 256 and stays at 100, because the minimum limits shrinking only.
    const TextureLoadParams ratioAndMinimum{256, kInt32Max, true, false, 0.5f, true};
    struct {
        const char* what;
        cml::vector2i file;
        TextureQuality quality;
        TextureLoadParams params;
        cml::vector2i size;
        cml::vector2f scale;
    } cases[] = {
        {"maximum, then the ratio kept", {1024, 512}, {}, {0, 512, false, true, 1.0f, false}, {512, 256}, {0.5f, 0.5f}},
        {"the minimum beats the ratio", {300, 300}, {}, ratioAndMinimum, {256, 256}, {256.0f / 300.0f, 256.0f / 300.0f}},
        {"the minimum does not enlarge", {100, 100}, {}, ratioAndMinimum, {100, 100}, {1.0f, 1.0f}},
        {"quality without minimum keeps the file size", {400, 200}, QualityFrom(L"USE_MIN_SIZE=\"0\""),
         {0, 64, false, true, 0.25f, true}, {400, 200}, {1.0f, 1.0f}},
        {"quality without maximum ignores both maxima", {1024, 1024}, QualityFrom(L"USE_MAX_SIZE=\"0\""),
         {0, 256, false, true, 1.0f, false}, {1024, 1024}, {1.0f, 1.0f}},
        {"the quality's own maximum", {1000, 500}, QualityFrom(L"MAX_SIZE=\"250\" KEEP_SIZE_VERH=\"0\""), {},
         {250, 250}, {0.25f, 0.5f}},
        {"a tiny ratio keeps one pixel", {8, 8}, {}, {0, kInt32Max, false, false, 0.001f, true}, {1, 1}, {0.125f, 0.125f}},
        {"a ratio above 1 never enlarges", {64, 32}, {}, {0, kInt32Max, false, false, 3.0e9f, true}, {64, 32}, {1.0f, 1.0f}},
    };
    // Some cases guard the ends of the range: 8 * 0.001 is below one pixel and must give 1, so the
    // scale is 1/8. 64 * 3.0e9 does not fit in 32 bits and must still give 64.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cml::vector2i size = c.file;
        // No case expects a negative scale, so an output that FitSize leaves unwritten is noticed.
        cml::vector2f scale(-1.0f, -1.0f);
        c.quality.FitSize(size, scale, c.params);
        EXPECT_EQ(size[0], c.size[0]);
        EXPECT_EQ(size[1], c.size[1]);
        EXPECT_FLOAT_EQ(scale[0], c.scale[0]);
        EXPECT_FLOAT_EQ(scale[1], c.scale[1]);
    }
}

} // namespace
