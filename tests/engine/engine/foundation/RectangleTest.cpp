#include "engine/engine/foundation/RECTANGLE.h"

#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::RECTANGLE;
using Rect = RECTANGLE<float>;
using cml::vector2f;

// Left, top, right, bottom: the order the constructor takes them.
std::array<float, 4> RectEdges(const Rect& r)
{
    return {r.L, r.T, r.R, r.B};
}

TEST(Rectangle, ConstructionAndSize)
{
    const Rect r(1, 2, 5, 8);
    EXPECT_EQ(r.L, 1);
    EXPECT_EQ(r.T, 2);
    EXPECT_EQ(r.R, 5);
    EXPECT_EQ(r.B, 8);
    EXPECT_EQ(RectEdges(Rect(vector2f(1, 2), vector2f(4, 6))), RectEdges(r));
    EXPECT_EQ(RectEdges(Rect(RECTANGLE<std::uint32_t>(1, 2, 4000000000u, 8))), (std::array<float, 4>{1, 2, 4e9f, 8}));
    EXPECT_EQ(RectEdges(Rect()), (std::array<float, 4>{0, 0, 0, 0}));

    EXPECT_EQ(r.GetWidth(), 4);
    EXPECT_EQ(r.GetHeight(), 6);
    EXPECT_EQ(r.GetSize(), vector2f(4, 6));
    EXPECT_EQ(r.GetArea(), 24);
    EXPECT_EQ(r.GetPerimeter(), 20);

    Rect resized = r;
    resized.SetWidth(10);
    resized.SetHeight(1);
    EXPECT_EQ(RectEdges(resized), (std::array<float, 4>{1, 2, 11, 3}));
    EXPECT_EQ(RectEdges(r + vector2f(1, -1)), (std::array<float, 4>{2, 1, 6, 7}));
    resized += vector2f(-1, -2);
    EXPECT_EQ(RectEdges(resized), (std::array<float, 4>{0, 0, 10, 1}));
}

TEST(Rectangle, ContainsIncludesEdges)
{
    const Rect r(0, 0, 10, 5);
    struct Case {
        vector2f point;
        bool inside;
    };
    const Case cases[] = {{{5, 2}, true}, {{0, 0}, true}, {{10, 5}, true}, {{10.01f, 2}, false}, {{5, -1}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point[0] << "," << c.point[1]);
        EXPECT_EQ(r.Contains(c.point), c.inside);
    }
    EXPECT_FALSE(Rect(10, 0, 0, 5).Contains({5, 2})); // edges are not reordered
    EXPECT_TRUE(RECTANGLE<std::uint32_t>(2, 2, 6, 6).Contains({2, 6}));
    EXPECT_FALSE(RECTANGLE<int>(2, 2, 6, 6).Contains({-2, 3}));
}

TEST(Rectangle, HitTestNamesCornersAndEdgesClockwiseFromLeftTop)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        vector2f point;
        int code;
    };
    const Case cases[] = {{{0.5f, 0.5f}, 0}, {{9.5f, 0.5f}, 1}, {{9.5f, 9.5f}, 2}, {{0.5f, 9.5f}, 3},
                          {{5, 0.5f}, 4},    {{9.5f, 5}, 5},    {{5, 9.5f}, 6},    {{0.5f, 5}, 7},
                          {{3, 6}, 8},       {{30, 6}, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point[0] << "," << c.point[1]);
        EXPECT_EQ(r.HitTest(c.point, 1, 0), c.code);
    }
    const RECTANGLE<std::uint32_t> pixels(0, 0, 10, 10);
    EXPECT_EQ(pixels.HitTest({1, 9}, 2, 0), 3);
    EXPECT_EQ(pixels.HitTest({5, 5}, 2, 0), 8);
    EXPECT_EQ(pixels.HitTest({30, 5}, 2, 0), 9);
}

TEST(Rectangle, IntersectsNeedsAreaWhileIntersectionAcceptsTouching)
{
    struct Case {
        const char* name;
        Rect a, b;
        bool intersects, intersection;
        std::array<float, 4> overlap;
    };
    const std::array<float, 4> untouched{-1, -1, -1, -1};
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 6, 15, 20}, true, true, {5, 6, 10, 10}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, true, {2, 3, 4, 5}},
        {"sharing an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, true, {10, 0, 10, 10}},
        {"sharing a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, false, true, {10, 10, 10, 10}},
        {"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, false, false, untouched},
        {"apart vertically", {0, 0, 10, 10}, {0, -5, 10, -1}, false, false, untouched},
        {"edges given reversed", {10, 10, 0, 0}, {15, 20, 5, 6}, true, true, {5, 6, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
        Rect overlap(-1, -1, -1, -1);
        EXPECT_EQ(Rect::Intersection(c.a, c.b, overlap), c.intersection);
        EXPECT_EQ(RectEdges(overlap), c.overlap);
    }
}

TEST(Rectangle, SubtractAppendsBottomTopRightLeft)
{
    using Pieces = std::vector<std::array<float, 4>>;
    struct Case {
        const char* name;
        Rect a, b;
        bool result;
        Pieces pieces;
    };
    const Case cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, {}},
        {"covered", {2, 2, 8, 8}, {0, 0, 10, 10}, true, {}},
        {"hole in the middle",
         {0, 0, 10, 10},
         {3, 4, 6, 7},
         true,
         {{0, 7, 10, 10}, {0, 0, 10, 4}, {6, 4, 10, 7}, {0, 4, 3, 7}}},
        {"right half covered", {0, 0, 10, 10}, {5, -5, 15, 15}, true, {{0, 0, 5, 10}}},
        {"top-left corner covered", {0, 0, 10, 10}, {-5, -5, 4, 3}, true, {{0, 3, 10, 10}, {4, 0, 10, 3}}},
        {"only touching leaves a", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> list{Rect(-1, -1, -1, -1)};
        EXPECT_EQ(Rect::Subtract(list, c.a, c.b), c.result);
        ASSERT_EQ(list.size(), c.pieces.size() + 1);
        EXPECT_EQ(RectEdges(list[0]), (std::array<float, 4>{-1, -1, -1, -1})); // appended, not replaced
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(RectEdges(list[i + 1]), c.pieces[i]) << "piece " << i;
    }

    // The rectangle cut may itself live in the list that grows.
    std::vector<Rect> pieces{Rect(0, 0, 10, 10)};
    pieces.shrink_to_fit();
    Rect::Subtract(pieces, pieces[0], Rect(3, 4, 6, 7));
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(RectEdges(pieces[4]), (std::array<float, 4>{0, 4, 3, 7}));
}

TEST(Rectangle, RelativeCoordinates)
{
    const Rect r(10, 20, 30, 60);
    EXPECT_EQ(r.GetRelPoint({0.5f, 0.25f}), vector2f(20, 30));
    EXPECT_EQ(r.GetRelCoords({20, 30}), vector2f(0.5f, 0.25f));
    EXPECT_EQ(r.GetRelCoords({0, 80}), vector2f(-0.5f, 1.5f));
    // A zero width divides by 1.
    EXPECT_EQ(Rect(10, 20, 10, 60).GetRelCoords({13, 40}), vector2f(3, 0.5f));

    // Integer rectangles take integer relative coordinates; unsigned ones take floats.
    EXPECT_EQ(RECTANGLE<int>(10, 20, 30, 60).GetRelPoint({2, -1}), cml::vector2i(50, -20));
    const RECTANGLE<std::uint32_t> pixels(10, 20, 30, 60);
    EXPECT_EQ(pixels.GetRelPoint({0.5f, 0.26f}), (RECTANGLE<std::uint32_t>::Point(20, 30)));
    EXPECT_EQ(pixels.GetRelCoords({0, 80}), vector2f(-0.5f, 1.5f));
}

TEST(Rectangle, IntegerMeasuresBeyondTheIntRangeClamp)
{
    using IntRect = RECTANGLE<int>;
    const IntRect whole(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(whole.GetWidth(), INT_MAX);
    EXPECT_EQ(whole.GetSize(), cml::vector2i(INT_MAX, INT_MAX));
    EXPECT_EQ(whole.GetArea(), INT_MAX);
    EXPECT_EQ(whole.GetPerimeter(), INT_MAX);
    EXPECT_EQ(IntRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN).GetArea(), INT_MAX) << "two negative extents";
    EXPECT_EQ(IntRect(INT_MAX, 0, INT_MIN, 1).GetArea(), INT_MIN);

    struct Case {
        IntRect rectangle;
        cml::vector2i relative;
        cml::vector2i point;
    };
    const Case points[] = {
        {whole, {1, 1}, {INT_MAX, INT_MAX}},
        {whole, {0, 0}, {INT_MIN, INT_MIN}},
        {whole, {2, -1}, {INT_MAX, INT_MIN}},
        {IntRect(0, 0, 10, 10), {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}},
        {IntRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}},
    };
    for (const Case& c : points) {
        SCOPED_TRACE(Engine::ToNarrowString(c.rectangle.ToString()));
        EXPECT_EQ(c.rectangle.GetRelPoint(c.relative), c.point);
    }
    EXPECT_EQ(whole.GetRelCoords({INT_MAX, INT_MIN}), cml::vector2i(1, 0));
    EXPECT_EQ(IntRect(INT_MIN, INT_MAX, INT_MIN, INT_MAX).GetRelCoords({INT_MAX, INT_MIN}),
              cml::vector2i(INT_MAX, INT_MIN))
        << "a zero extent divides by 1";

    const RECTANGLE<std::uint32_t> pixels(10, 20, 30, 60);
    EXPECT_EQ(pixels.GetRelPoint({-1, 3e9f}), (RECTANGLE<std::uint32_t>::Point(0, UINT32_MAX)));
    EXPECT_EQ(pixels.GetRelPoint({std::numeric_limits<float>::quiet_NaN(), 0}), (RECTANGLE<std::uint32_t>::Point(0, 20)));
}

TEST(Rectangle, SetSizeAroundKeepsTheAnchor)
{
    struct Case {
        vector2f anchor;
        std::array<float, 4> edges;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {3, 3, 7, 7}}, {{0, 0}, {0, 0, 4, 4}}, {{1, 1}, {6, 6, 10, 10}}, {{1, 0}, {6, 0, 10, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor[0] << "," << c.anchor[1]);
        Rect r(0, 0, 10, 10);
        r.SetSizeAround({4, 4}, c.anchor);
        EXPECT_EQ(RectEdges(r), c.edges);
    }
}

TEST(Rectangle, UniteAndTransform)
{
    Rect r(0, 0, 2, 1);
    r.Unite(Rect(-1, 0.5f, 1, 3));
    EXPECT_EQ(RectEdges(r), (std::array<float, 4>{-1, 0, 2, 3}));

    // A rotated rectangle grows to the box around its turned corners.
    Rect turned(0, 0, 2, 1);
    turned.Transform(nullptr, std::numbers::pi_v<float> / 4, nullptr, nullptr);
    const float half = std::numbers::sqrt2_v<float> / 2;
    EXPECT_NEAR(turned.L, -half, 1e-5f);
    EXPECT_NEAR(turned.T, 0, 1e-5f);
    EXPECT_NEAR(turned.R, 2 * half, 1e-5f);
    EXPECT_NEAR(turned.B, 3 * half, 1e-5f);

    Rect scaled(0, 0, 2, 1);
    const vector2f scale(2, 3), center(1, 0);
    scaled.Transform(&scale, &center, nullptr, 0.0f, nullptr);
    EXPECT_EQ(RectEdges(scaled), (std::array<float, 4>{-1, 0, 3, 3}));

    RECTANGLE<int> texels(1, 1, 3, 2);
    const cml::vector2i integerScale(2, 2);
    texels.Transform(&integerScale, 0, nullptr, nullptr);
    EXPECT_EQ(texels.L, 2);
    EXPECT_EQ(texels.B, 4);
}

TEST(Rectangle, ToStringListsLeftTopRightBottom)
{
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), L"L: 1 T: 2 R: 3 B: 4");
    EXPECT_EQ(Rect(-0.5f, 2.25f, 1234567.0f, 0).ToString(), L"L: -0.5 T: 2.25 R: 1.23457e+06 B: 0");
    EXPECT_EQ(RECTANGLE<int>(-1, 2, 3, 4).ToString(), L"L: -1 T: 2 R: 3 B: 4");
}

} // namespace
