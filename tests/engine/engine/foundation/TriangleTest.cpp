#include "engine/engine/foundation/TRIANGLE.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

using Engine::TRIANGLE;
using cml::vector2f;

TEST(Triangle, ContainsItsInsideAndBoundaryOnly)
{
    const TRIANGLE<float> triangle({0, 0}, {10, 0}, {0, 10});
    struct Case {
        vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{2, 2}, true}, {{5, 0}, true},    {{0, 0}, true},   {{5, 5}, true}, // boundary counts
        {{6, 6}, false}, {{-1, 2}, false}, {{2, -0.001f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point[0] << "," << c.point[1]);
        EXPECT_EQ(triangle.Contains(c.point), c.inside);
    }

    const TRIANGLE<float> degenerate({0, 0}, {0, 0}, {10, 10});
    EXPECT_TRUE(degenerate.IsDegenerate());
    EXPECT_FALSE(triangle.IsDegenerate());
    EXPECT_FALSE(degenerate.Contains({0, 0}));
    EXPECT_FALSE(degenerate.Contains({5, 5}));
}

TEST(Triangle, AreaAndPerimeter)
{
    const TRIANGLE<float> triangle({0, 0}, {4, 0}, {0, 3});
    EXPECT_FLOAT_EQ(triangle.GetArea(), 6);
    EXPECT_FLOAT_EQ(triangle.GetPerimeter(), 12);
    // Clockwise or not, the area is positive.
    EXPECT_FLOAT_EQ(TRIANGLE<float>({0, 0}, {0, 3}, {4, 0}).GetArea(), 6);

    // Integer areas truncate the doubled area before halving it: 9 / 2.
    const TRIANGLE<int> integer({0, 0}, {3, 0}, {0, 3});
    EXPECT_EQ(integer.GetArea(), 4);
    EXPECT_EQ(integer.GetPerimeter(), 10); // 3 + 3 + 4.24
    using Point = TRIANGLE<std::uint32_t>::Point;
    const TRIANGLE<std::uint32_t> unsignedTriangle(Point(0, 0), Point(3, 0), Point(0, 3));
    EXPECT_EQ(unsignedTriangle.GetArea(), 4u);
}

TEST(Triangle, RelativeCoordinatesRunAlongCAndB)
{
    const TRIANGLE<float> triangle({1, 1}, {1, 5}, {5, 1});
    struct Case {
        vector2f relative, point;
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}}, {{1, 0}, {5, 1}}, {{0, 1}, {1, 5}}, {{0.25f, 0.5f}, {2, 3}}, {{2, -1}, {9, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relative[0] << "," << c.relative[1]);
        const vector2f point = triangle.GetRelPoint(c.relative);
        EXPECT_FLOAT_EQ(point[0], c.point[0]);
        EXPECT_FLOAT_EQ(point[1], c.point[1]);
        const vector2f relative = triangle.GetRelCoords(c.point);
        EXPECT_NEAR(relative[0], c.relative[0], 1e-6f);
        EXPECT_NEAR(relative[1], c.relative[1], 1e-6f);
    }
}

TEST(Triangle, HitTestPrefersVerticesThenEdges)
{
    const TRIANGLE<float> triangle({0, 0}, {10, 0}, {0, 10});
    struct Case {
        const char* name;
        vector2f point;
        float tolerance;
        int code;
    };
    const Case cases[] = {
        {"near a", {0.5f, 0.5f}, 1, 0},
        {"near b", {9.5f, 0.2f}, 1, 1},
        {"near c", {0.2f, 9.5f}, 1, 2},
        {"near a-b", {5, 0.5f}, 1, 4},
        {"near b-c", {5, 5.2f}, 1, 5},
        {"near c-a, outside", {-0.5f, 5}, 1, 6},
        {"inside", {2, 2}, 1, 8},
        {"outside", {20, 20}, 1, 9},
        {"on an edge with tolerance 0", {5, 0}, 0, 8},
        {"on a vertex with tolerance 0", {0, 0}, 0, 8},
        {"tolerance equal to the distance is not near", {0, -1}, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(triangle.HitTest(c.point, c.tolerance, 0), c.code);
    }

    // Equally near a and b: the nearest vertex is taken to be c, which is too far, so the
    // edge a-b wins.
    const TRIANGLE<float> tall({0, 0}, {2, 0}, {1, 10});
    EXPECT_EQ(tall.HitTest({1, 0.1f}, 2, 0), 4);

    // A degenerate triangle still reports its vertices and edges, and is otherwise outside.
    const TRIANGLE<float> degenerate({0, 0}, {0, 0}, {10, 0});
    EXPECT_EQ(degenerate.HitTest({5, 0.5f}, 1, 0), 6);
    EXPECT_EQ(degenerate.HitTest({9.8f, 0}, 1, 0), 2);
    EXPECT_EQ(degenerate.HitTest({5, 0}, 0, 0), 9);
}

TEST(Triangle, IntegerHitTestUsesTruncatedDistances)
{
    const TRIANGLE<int> triangle({0, 0}, {10, 0}, {0, 10});
    EXPECT_EQ(triangle.HitTest({1, 1}, 2, 0), 0);   // 1.41 truncates to 1
    EXPECT_EQ(triangle.HitTest({3, 3}, 2, 0), 8);   // 2.83 to b-c truncates to 2, not below 2
    // Within a segment the integer t is 0, so an edge measures to its start: 1 from a-b is
    // measured as 5 from a.
    EXPECT_EQ(triangle.HitTest({5, 1}, 2, 0), 8);
    EXPECT_EQ(triangle.HitTest({20, 20}, 2, 0), 9);

    using Point = TRIANGLE<std::uint32_t>::Point;
    const TRIANGLE<std::uint32_t> unsignedTriangle(Point(0, 0), Point(10, 0), Point(0, 10));
    EXPECT_EQ(unsignedTriangle.HitTest(Point(1, 1), 2, 0), 0);
    EXPECT_EQ(unsignedTriangle.HitTest(Point(3, 3), 2, 0), 8);
    EXPECT_EQ(unsignedTriangle.HitTest(Point(20, 20), 2, 0), 9);
    EXPECT_FALSE(unsignedTriangle.Contains(Point(8, 8)));
}

} // namespace
