// Shape descriptions in node files: RECTANGLE<float>::Load, RECTANGLE<int>::Load and Save,
// QUAD<float>::Load.
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::QUAD;
using Engine::RECTANGLE;
using Engine::XML::Attribute;
using Engine::XML::Node;
using cml::vector2f;
using Rect = RECTANGLE<float>;
using IntRect = RECTANGLE<std::int32_t>;
using Keys = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

// Left, top, right, bottom.
template <typename Coord>
using Edges = std::array<Coord, 4>;

template <typename Coord>
Edges<Coord> EdgesOf(const RECTANGLE<Coord>& r)
{
    return {r.L, r.T, r.R, r.B};
}

Node Description(const Keys& keys, std::initializer_list<Node> transforms = {})
{
    Node node(L"SHAPE");
    for (const auto& [name, text] : keys)
        node.AddAttribute(Attribute(name, text));
    for (const Node& transform : transforms)
        node.AddChild(transform);
    return node;
}

Node Transform(const Keys& keys)
{
    Node node = Description(keys);
    node.SetName(L"TRANSFORM");
    return node;
}

std::string Trace(const Keys& keys)
{
    std::wstring text;
    for (const auto& [name, value] : keys)
        text.append(name).append(L"=\"").append(value).append(L"\" ");
    return Engine::ToNarrowString(text);
}

template <typename Coord>
RECTANGLE<Coord> Loaded(RECTANGLE<Coord> r, const Node& node, bool withTransforms)
{
    r.Load(node, withTransforms);
    return r;
}

void ExpectNear(const Edges<float>& actual, const Edges<float>& expected)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "edge " << i;
}

void ExpectCorners(const QUAD<float>& quad, const std::array<vector2f, 4>& corners)
{
    const vector2f* actual[] = {&quad.c0, &quad.c1, &quad.c2, &quad.c3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR((*actual[i])[0], corners[i][0], 1e-4f) << "corner " << i;
        EXPECT_NEAR((*actual[i])[1], corners[i][1], 1e-4f) << "corner " << i;
    }
}

TEST(ShapeDescription, ASingleAnchorPlacesThatPointAndKeepsTheSizeInEitherLetterOrder)
{
    struct Case {
        const wchar_t* horizontalFirst;
        const wchar_t* verticalFirst;
        Edges<float> expected;
    };
    // The point (400, 300) on a 100 x 50 rectangle.
    const Case cases[] = {
        {L"LT", L"TL", {400, 300, 500, 350}}, {L"CT", L"TC", {350, 300, 450, 350}},
        {L"RT", L"TR", {300, 300, 400, 350}}, {L"LC", L"CL", {400, 275, 500, 325}},
        {L"CC", L"CC", {350, 275, 450, 325}}, {L"RC", L"CR", {300, 275, 400, 325}},
        {L"LB", L"BL", {400, 250, 500, 300}}, {L"CB", L"BC", {350, 250, 450, 300}},
        {L"RB", L"BR", {300, 250, 400, 300}},
    };
    for (const Case& c : cases) {
        for (const wchar_t* key : {c.horizontalFirst, c.verticalFirst}) {
            const Keys keys = {{key, L"400 300"}};
            SCOPED_TRACE(Trace(keys));
            EXPECT_EQ(EdgesOf(Loaded(Rect(0, 0, 100, 50), Description(keys), false)), c.expected);
        }
    }
}

TEST(ShapeDescription, AnchorResolution)
{
    struct Case {
        Keys keys;
        Rect incoming;
        Edges<float> expected;
    };
    const Rect box(0, 0, 100, 50);
    const Case cases[] = {
        {{{L"LT", L"100 100"}, {L"RB", L"300 200"}}, box, {100, 100, 300, 200}},
        {{{L"RB", L"300 200"}, {L"LT", L"100 100"}}, box, {100, 100, 300, 200}},
        {{{L"BR", L"300 200"}, {L"TL", L"100 100"}}, box, {100, 100, 300, 200}},
        {{{L"LT", L"100 100"}, {L"CC", L"200 150"}}, box, {100, 100, 300, 200}},
        {{{L"CC", L"200 150"}, {L"RB", L"300 200"}}, box, {100, 100, 300, 200}},
        {{{L"TR", L"300 100"}, {L"BL", L"100 200"}}, box, {100, 100, 300, 200}},
        {{{L"LC", L"100 150"}, {L"CT", L"200 100"}}, box, {100, 100, 300, 200}},
        // Two anchors on one line keep the incoming extent across it.
        {{{L"LC", L"100 150"}, {L"RC", L"300 150"}}, box, {100, 125, 300, 175}},
        {{{L"CT", L"200 100"}, {L"CB", L"200 300"}}, box, {150, 100, 250, 300}},
        // Only the first two in probing order count; of two spellings the horizontal first.
        {{{L"RB", L"1000 1000"}, {L"CC", L"10 10"}, {L"LT", L"0 0"}}, box, {0, 0, 20, 20}},
        {{{L"TL", L"50 50"}, {L"LT", L"10 10"}}, box, {10, 10, 110, 60}},
        // A single anchor keeps the size the rectangle had, not one its edge keys set.
        {{{L"L", L"0"}, {L"R", L"10"}, {L"CC", L"50 50"}}, box, {0, 25, 100, 75}},
        {{{L"CC", L"400 300"}, {L"SIZE", L"100 50"}}, Rect(0, 0, 7, 7), {350, 275, 450, 325}},
        {{{L"RB", L"100 100"}, {L"SIZE", L"30 40"}}, box, {70, 60, 100, 100}},
        {{{L"SIZE", L"30 40"}}, box, {0, 0, 100, 50}},
        {{{L"LT", L"5"}}, box, {5, 5, 105, 55}},
        // Own divisors: a third number divides both, a fourth y; the denominators do not.
        {{{L"CC", L"1 1 2"}}, Rect(0, 0, 2, 2), {-0.5f, -0.5f, 1.5f, 1.5f}},
        {{{L"CC", L"1 1 2"}, {L"DENOM", L"2"}}, Rect(0, 0, 2, 2), {-0.5f, -0.5f, 1.5f, 1.5f}},
        {{{L"CC", L"1 1"}, {L"DENOM", L"2"}}, Rect(0, 0, 2, 2), {-0.5f, -0.5f, 1.5f, 1.5f}},
        {{{L"CC", L"3 1 3 2"}}, Rect(0, 0, 2, 2), {0, -0.5f, 2, 1.5f}},
        {{{L"LT", L"1 1"}, {L"SIZE", L"3 6 3"}}, box, {1, 1, 2, 3}},
        {{{L"LT", L"10 20"}, {L"RB", L"30 60"}, {L"DENOM", L"2"}}, box, {5, 10, 15, 30}},
        // A divisor of 0 does not divide.
        {{{L"CC", L"4 4 0"}}, Rect(0, 0, 2, 2), {3, 3, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        EXPECT_EQ(EdgesOf(Loaded(c.incoming, Description(c.keys), false)), c.expected);
    }
}

TEST(ShapeDescription, EdgesExtentsAndDenominators)
{
    struct Case {
        Keys keys;
        Edges<float> expected;
    };
    const Case cases[] = {
        {{}, {0, 0, 100, 50}},
        {{{L"L", L"10"}}, {10, 0, 100, 50}},
        {{{L"W", L"5"}, {L"H", L"5"}}, {0, 0, 100, 50}},
        {{{L"L", L"10"}, {L"W", L"5"}, {L"R", L"100"}}, {10, 0, 15, 50}},
        {{{L"R", L"90"}, {L"W", L"30"}}, {60, 0, 90, 50}},
        {{{L"T", L"5"}, {L"H", L"10"}}, {0, 5, 100, 15}},
        {{{L"B", L"40"}, {L"H", L"10"}}, {0, 30, 100, 40}},
        // The denominators divide every edge, also those the node leaves alone.
        {{{L"DENOM", L"2"}}, {0, 0, 50, 25}},
        {{{L"DENOM_X", L"4"}}, {0, 0, 25, 50}},
        {{{L"L", L"8"}, {L"T", L"8"}, {L"DENOM", L"2"}, {L"DENOM_Y", L"4"}}, {4, 2, 50, 12.5f}},
        {{{L"L", L"8"}, {L"T", L"8"}, {L"DENOM", L"2 4"}}, {4, 2, 50, 12.5f}},
        {{{L"DENOM", L"0"}}, {0, 0, 100, 50}},
        {{{L"DENOM", L"4 0"}}, {0, 0, 25, 50}},
        {{{L"DENOM", L"2"}, {L"DENOM_X", L"0"}}, {0, 0, 100, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        EXPECT_EQ(EdgesOf(Loaded(Rect(0, 0, 100, 50), Description(c.keys), false)), c.expected);
    }
}

TEST(ShapeDescription, IntegerLoaderTruncatesTowardZero)
{
    struct Case {
        Keys keys;
        IntRect incoming;
        Edges<std::int32_t> expected;
    };
    const Case cases[] = {
        {{{L"L", L"7"}, {L"R", L"-7"}, {L"DENOM", L"2"}}, IntRect(), {3, 0, -3, 0}},
        {{{L"L", L"2.9"}}, IntRect(), {2, 0, 0, 0}},
        {{{L"CC", L"5 5"}}, IntRect(0, 0, 3, 3), {4, 4, 7, 7}},
        {{{L"CC", L"0 0"}, {L"SIZE", L"-3 -3"}}, IntRect(), {1, 1, -2, -2}},
        {{{L"LT", L"0 0"}, {L"CC", L"3 2"}}, IntRect(), {0, 0, 6, 4}},
        {{{L"CC", L"7 7 2"}}, IntRect(0, 0, 2, 2), {2, 2, 4, 4}},
        // Divisors of 0 do not divide.
        {{{L"L", L"5"}, {L"DENOM", L"0"}}, IntRect(), {5, 0, 0, 0}},
        {{{L"CC", L"4 4 0 0"}}, IntRect(0, 0, 2, 2), {3, 3, 5, 5}},
        {{{L"L", L"9"}, {L"DENOM", L"3"}, {L"DENOM_X", L"0"}}, IntRect(), {9, 0, 0, 0}},
        // The one quotient that leaves 32 bits clamps instead of trapping.
        {{{L"L", L"-2147483648"}, {L"DENOM_X", L"-1"}}, IntRect(), {INT_MAX, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        EXPECT_EQ(EdgesOf(Loaded(c.incoming, Description(c.keys), false)), c.expected);
    }
}

TEST(ShapeDescription, QuadCornersFromTheRectangleKeysThenV0ToV3)
{
    struct Case {
        Keys keys;
        std::array<vector2f, 4> corners;
    };
    // Bounding rectangle (-1, 0) to (10, 12).
    const QUAD<float> incoming({0, 0}, {10, 2}, {8, 12}, {-1, 9});
    const Case cases[] = {
        {{}, {{{-1, 0}, {10, 0}, {10, 12}, {-1, 12}}}},
        {{{L"V1", L"5"}}, {{{-1, 0}, {5, 0}, {10, 12}, {-1, 12}}}},
        {{{L"V0", L"1 2"}, {L"V1", L"3 4"}, {L"V2", L"5 6"}, {L"V3", L"7 8"}, {L"DENOM", L"2"}},
         {{{0.5f, 1}, {1.5f, 2}, {2.5f, 3}, {3.5f, 4}}}},
        {{{L"V0", L"3 3"}, {L"DENOM", L"0"}}, {{{3, 3}, {10, 0}, {10, 12}, {-1, 12}}}},
        // A single anchor keeps the bounding size.
        {{{L"CC", L"0 0"}}, {{{-5.5f, -6}, {5.5f, -6}, {5.5f, 6}, {-5.5f, 6}}}},
        {{{L"LT", L"0 0"}, {L"RB", L"4 4"}, {L"V2", L"8 8"}}, {{{0, 0}, {4, 0}, {8, 8}, {0, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        QUAD<float> quad = incoming;
        quad.Load(Description(c.keys), false);
        ExpectCorners(quad, c.corners);
    }
}

TEST(ShapeDescription, TransformStepOnARectangle)
{
    struct Case {
        Keys keys;
        Edges<float> expected;
    };
    // The rectangle (0, 0) to (4, 2), centre (2, 1).
    const Case cases[] = {
        {{}, {0, 0, 4, 2}},
        // A turned rectangle becomes the box around it: width and height swap about the centre.
        {{{L"ROTATION", L"90"}}, {1, -1, 3, 3}},
        {{{L"ROTATION_DEG", L"90"}}, {1, -1, 3, 3}},
        {{{L"ROTATION_RAD", L"1.5707964"}}, {1, -1, 3, 3}},
        {{{L"ROTATION", L"90"}, {L"ROTATION_RAD", L"0"}}, {0, 0, 4, 2}},
        {{{L"ROTATION", L"180"}, {L"ROTCENTER", L"0 0"}}, {-4, -2, 0, 0}},
        {{{L"ROTATION", L"180"}, {L"ROTCENTER_REL", L"1 1"}}, {4, 2, 8, 4}},
        {{{L"ROTATION", L"90"}, {L"TRANS", L"10 0"}}, {11, -1, 13, 3}},
        // A missing second number of a transform pair is 0.
        {{{L"SCALE", L"2"}}, {0, 0, 8, 0}},
        {{{L"SCALE", L"2 3"}}, {0, 0, 8, 6}},
        {{{L"TRANS", L"5"}}, {5, 0, 9, 2}},
        {{{L"SCALE", L"2 2"}, {L"SCALE_CENTER_REL", L"0.5 0.5"}}, {-2, -1, 6, 3}},
        {{{L"SCALE", L"2 2"}, {L"SCALE_CENTER", L"4 2"}, {L"SCALE_CENTER_REL", L"0.5 0.5"}}, {-4, -2, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        const Node node = Description({}, {Transform(c.keys)});
        ExpectNear(EdgesOf(Loaded(Rect(0, 0, 4, 2), node, true)), c.expected);
        EXPECT_EQ(EdgesOf(Loaded(Rect(0, 0, 4, 2), node, false)), (Edges<float>{0, 0, 4, 2}));
    }
}

TEST(ShapeDescription, ReadableTransformChildrenApplyInDocumentOrder)
{
    Fake::Environment environment;
    environment.variables = {{L"OFF", L"0"}};
    auto off = std::make_shared<Engine::XML::ReadAble>();
    off->key = L"OFF";
    off->unset = false;
    Node skipped = Transform({{L"TRANS", L"100 0"}});
    skipped.SetCondition(off);

    const Node moveThenScale =
        Description({}, {Transform({{L"TRANS", L"10 0"}}), skipped, Transform({{L"SCALE", L"2 2"}})});
    EXPECT_EQ(EdgesOf(Loaded(Rect(0, 0, 4, 2), moveThenScale, true)), (Edges<float>{20, 0, 28, 4}));
    // The second step turns about the centre the first one left.
    const Node moveThenTurn = Description({}, {Transform({{L"TRANS", L"10 0"}}), Transform({{L"ROTATION", L"90"}})});
    ExpectNear(EdgesOf(Loaded(Rect(0, 0, 4, 2), moveThenTurn, true)), {11, -1, 13, 3});
}

TEST(ShapeDescription, QuadTransformsTurnTheCornersAboutTheBilinearCentre)
{
    QUAD<float> turned(Rect(0, 0, 4, 2));
    turned.Load(Description({}, {Transform({{L"ROTATION", L"90"}})}), false);
    ExpectCorners(turned, {{{3, -1}, {3, 3}, {1, 3}, {1, -1}}});

    // Corners (0, 0), (4, 0), (4, 4), (0, 2): bilinear centre (2, 1.5), not the box's (2, 2).
    QUAD<float> scaled(Rect(0, 0, 4, 4));
    scaled.Load(Description({{L"V3", L"0 2"}}, {Transform({{L"SCALE", L"2 2"}, {L"SCALE_CENTER_REL", L"0.5 0.5"}})}),
                false);
    ExpectCorners(scaled, {{{-2, -1.5f}, {6, -1.5f}, {6, 6.5f}, {-2, 2.5f}}});
}

TEST(ShapeDescription, IntegerTransformsAlwaysApplyAndNeverTurn)
{
    struct Case {
        Keys keys;
        Edges<std::int32_t> expected;
    };
    // The rectangle (2, 2) to (4, 4).
    const Case cases[] = {
        {{{L"SCALE", L"2 2"}, {L"TRANS", L"1 1"}}, {5, 5, 9, 9}},
        {{{L"SCALE", L"3"}}, {6, 0, 12, 0}},
        {{{L"SCALE", L"2 2"}, {L"SCALE_CENTER_REL", L"1 1"}}, {0, 0, 4, 4}},
        {{{L"SCALE", L"2 2"}, {L"SCALE_CENTER", L"2 2"}}, {2, 2, 6, 6}},
        {{{L"ROTATION_RAD", L"1"}}, {2, 2, 4, 4}},
        {{{L"ROTATION", L"90"}, {L"ROTCENTER", L"0 0"}}, {2, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys));
        EXPECT_EQ(EdgesOf(Loaded(IntRect(2, 2, 4, 4), Description({}, {Transform(c.keys)}), false)), c.expected);
    }
}

TEST(ShapeDescription, IntegerDescriptionsBeyondTheIntRangeClamp)
{
    struct Case {
        Keys keys;
        Keys transform;
        IntRect incoming;
        Edges<std::int32_t> expected;
    };
    const IntRect whole(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const Case cases[] = {
        {{{L"L", L"2147483647"}, {L"W", L"10"}}, {}, IntRect(), {INT_MAX, 0, INT_MAX, 0}},
        {{{L"R", L"-2147483648"}, {L"W", L"10"}}, {}, IntRect(), {INT_MIN, 0, INT_MIN, 0}},
        {{{L"CC", L"2147483647 -2147483648"}}, {}, IntRect(0, 0, 10, 10), {INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 5}},
        {{{L"LT", L"-2147483648 -2147483648"}, {L"CC", L"2147483647 2147483647"}}, {}, IntRect(),
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {{{L"SIZE", L"4294967295 4294967295"}, {L"RB", L"2147483647 0"}}, {}, IntRect(),
         {0, -INT_MAX, INT_MAX, 0}},
        // Scales and offsets of any int, "4294967295" saturating to INT_MAX on reading.
        {{}, {{L"SCALE", L"2474836 2474836"}}, IntRect(1000, -1000, 2000, 1), {INT_MAX, INT_MIN, INT_MAX, 2474836}},
        {{}, {{L"TRANS", L"4294967295"}}, IntRect(2, 2, 4, 4), {INT_MAX, 2, INT_MAX, 4}},
        {{}, {{L"TRANS", L"-4294967295 -4294967295"}}, IntRect(2, 2, 4, 4),
         {INT_MIN + 2, INT_MIN + 2, INT_MIN + 4, INT_MIN + 4}},
        // The scale about a centre in 64 bits: the int matrix could not hold its offset.
        {{}, {{L"SCALE", L"2474836 2474836"}, {L"SCALE_CENTER", L"1000 1000"}}, IntRect(1000, 1000, 1001, 999),
         {1000, 1000 - 2474836, 2475836, 1000}},
        {{}, {{L"SCALE", L"2 2"}, {L"SCALE_CENTER_REL", L"1 1"}}, whole, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {{}, {{L"SCALE", L"1 1"}, {L"SCALE_CENTER_REL", L"2147483647 -2147483648"}, {L"ROTCENTER_REL", L"-5 5"}},
         whole, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {{}, {{L"SCALE", L"-2147483648 -2147483648"}, {L"SCALE_CENTER", L"2147483647 -2147483648"}}, whole,
         {INT_MAX, INT_MIN, INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.keys) + Trace(c.transform));
        const Node node = c.transform.empty() ? Description(c.keys) : Description(c.keys, {Transform(c.transform)});
        EXPECT_EQ(EdgesOf(Loaded(c.incoming, node, false)), c.expected);
    }
}

TEST(ShapeDescription, IntegerSaveAppendsEdgesThatLoadReadsBack)
{
    for (const IntRect& saved : {IntRect(1, 2, 3, 4), IntRect(-5, 0, INT_MAX, INT_MIN)}) {
        SCOPED_TRACE(Engine::ToNarrowString(saved.ToString()));
        Node node(L"TEX_RECT");
        node.AddAttribute(Attribute(L"NAME", L"first"));
        saved.Save(node);

        std::vector<std::wstring> names;
        for (const Attribute& attribute : node.GetAttributes())
            names.push_back(attribute.GetName());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"NAME", L"L", L"T", L"R", L"B"}));
        EXPECT_EQ(node.GetAttributes()[1].GetText(), std::to_wstring(saved.L));
        EXPECT_EQ(EdgesOf(Loaded(IntRect(9, 9, 9, 9), node, false)), EdgesOf(saved));
    }
}

} // namespace
