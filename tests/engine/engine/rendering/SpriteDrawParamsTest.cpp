/*
 * Checks how sprite draw parameters are read from the attributes of an XML node and how two
 * records compare. The loading tests turn a piece of attribute text into a node, load it over a
 * fixed set of defaults and look at the resulting fields, so an attribute left out shows up as an
 * untouched default. The equality test changes one field at a time and expects a difference, with
 * subdivide as the exception.
 */
#include "engine/engine/rendering/SpriteDrawParams.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using cml::vector2f;
using cml::vector2i;
using cml::vector4f;
using Engine::SpriteDrawParams;
using Engine::SpriteDrawType;

// As the GUI texture layer builds it before reading its node.
SpriteDrawParams LayerDefaults()
{
    return SpriteDrawParams(vector4f(1, 1, 1, 1), 0, 0, vector2f(1, 1), vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), 0,
                            vector2f(1, 1), vector2i(1, 1), vector4f(0, 0, 0, 0));
}

// Takes the inside of a start tag, quotes included, and loads it over the defaults. A parse
// failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value; loading then goes on with whatever the node holds.
SpriteDrawParams Loaded(const std::wstring& attributes)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, L"<LAYER " + attributes + L" />"));
    SpriteDrawParams params = LayerDefaults();
    params.Load(node);
    return params;
}

TEST(SpriteDrawParamsLoad, AttributesFillTheirFields)
{
    const SpriteDrawParams params = Loaded(
        LR"(COLORKEY="0x80ff0000" NUMBER="3" NUMBER_FRAMES="1 2" FFDPARAMS="1 2 3 4" USERPARAMS="9 9 9 9" )"
        LR"(USERPARAMS_COLOR="0xff00ff00" DRAWTYPE_X="USE_COUNT MIRROR" DRAWTYPE_Y="COUNT FRONT !FRONT BACK" )"
        LR"(SCALE_OPTIONS="USE_RENDERWINDOWVERH SCALE_RECT" USERSCALE="2" SUBDIVIDE="3")");
    EXPECT_NEAR(params.colorKey[0], 1.0f, 1e-6f);
    // The text is in the order alpha, red, green, blue, while the field is red first: 0x80 ends up
    // at index 3 as 128/255, and the first ff at index 0 as 1.
    EXPECT_NEAR(params.colorKey[3], 128.0f / 255.0f, 1e-6f);
    // One number for two components: the missing one becomes 0 and does not keep its default of 1.
    // USERSCALE behaves the same way.
    EXPECT_EQ(params.number, vector2f(3, 0));
    EXPECT_EQ(params.numberFrames, vector4f(1, 2, 0, 0));
    EXPECT_EQ(params.ffdParams, vector4f(1, 2, 3, 4));
    // The colour form comes later and wins.
    EXPECT_EQ(params.userParams, vector4f(0, 1, 0, 1));
    // USE_COUNT is 8 and MIRROR is 1.
    EXPECT_EQ(params.drawTypeX, 9);
    // Words are taken from left to right: FRONT is set, then cleared by !FRONT, and BACK is added.
    // The short names COUNT and BACK stand for USE_COUNT and ALIGN_BACK.
    EXPECT_EQ(params.drawTypeY, SpriteDrawType::USE_COUNT | SpriteDrawType::ALIGN_BACK);
    // Two names give three bits, 8 + 4 + 1, so at least one of them stands for more than a single
    // bit.
    EXPECT_EQ(params.scaleOptions, 13);
    EXPECT_EQ(params.userScale, vector2f(2, 0));
    // A single number fills both components here, unlike NUMBER above.
    EXPECT_EQ(params.subdivide, vector2i(3, 3));
}

TEST(SpriteDrawParamsLoad, FlagNamesOrTogetherAndBangClears)
{
    struct Case {
        const wchar_t* text;
        std::int32_t expected;
    };
    // Names are matched whole: STRETCHFAKTOR_INV gives 512 without the 32 of STRETCHFAKTOR,
    // although it begins with the same letters. FRAME SCALE adds up to 272, that is 256 + 16.
    const Case cases[] = {
        {L"USE_COUNT MIRROR", 9},
        {L"USE_COUNT MIRROR !MIRROR", 8},
        {L"STRETCHFAKTOR_INV", 512},
        {L"STRETCHFAKTOR", 32},
        {L"FRAME SCALE", 272},
        {L"DEFAULT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(Loaded(std::wstring(L"DRAWTYPE_X=\"") + c.text + L"\"").drawTypeX, c.expected);
    }
    // Short names are the sprite draw types' own: to the scale options "RECT_POS" is unknown.
    EXPECT_EQ(Loaded(L"SCALE_OPTIONS=\"RECT_POS\"").scaleOptions, Engine::SpriteScaleOptions::NONE);
    // The full name is needed here, and an unknown name sets no bit instead of failing the load.
    EXPECT_EQ(Loaded(L"SCALE_OPTIONS=\"SCALE_RECT_POS\"").scaleOptions, Engine::SpriteScaleOptions::SCALE_RECT_POS);
}

TEST(SpriteDrawParamsLoad, MissingAttributesLeaveTheRecordAsConstructed)
{
    const SpriteDrawParams params = Loaded(L"NAME=\"plain\"");
    EXPECT_EQ(params, LayerDefaults());
    // Needs its own check, because the comparison above takes no notice of subdivide.
    EXPECT_EQ(params.subdivide, vector2i(1, 1));
}

TEST(SpriteDrawParamsEquality, SubdivideTakesNoPart)
{
    SpriteDrawParams a = LayerDefaults();
    SpriteDrawParams b = LayerDefaults();
    b.subdivide = vector2i(4, 4);
    EXPECT_EQ(a, b);
    struct Change {
        const char* field;
        void (*apply)(SpriteDrawParams&);
    };
    // Each entry moves one component away from its default, often not the first, so a comparison
    // that looked at the first component alone would be caught.
    const Change changes[] = {
        {"drawTypeY", [](SpriteDrawParams& p) { p.drawTypeY = 1; }},
        {"number", [](SpriteDrawParams& p) { p.number[1] = 2; }},
        {"numberFrames", [](SpriteDrawParams& p) { p.numberFrames[3] = 1; }},
        {"colorKey", [](SpriteDrawParams& p) { p.colorKey[0] = 0.5f; }},
        {"ffdParams", [](SpriteDrawParams& p) { p.ffdParams[2] = 1; }},
        {"userParams", [](SpriteDrawParams& p) { p.userParams[1] = 1; }},
        {"scaleOptions", [](SpriteDrawParams& p) { p.scaleOptions = 2; }},
        {"userScale", [](SpriteDrawParams& p) { p.userScale[0] = 3; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.field);
        // A fresh copy each time; otherwise an earlier change would hide a field that the
        // comparison misses.
        SpriteDrawParams changed = a;
        change.apply(changed);
        EXPECT_FALSE(changed == a);
    }
}

} // namespace
