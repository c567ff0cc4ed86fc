#include "engine/engine/foundation/QUAD.h"

#include <numbers>

#include <gtest/gtest.h>

namespace {

using Engine::QUAD;
using Engine::RECTANGLE;
using cml::vector2f;
using cml::vector2i;

void ExpectNear(const vector2f& actual, const vector2f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual[0], expected[0], tolerance);
    EXPECT_NEAR(actual[1], expected[1], tolerance);
}

void ExpectCorners(const QUAD<float>& quad, const vector2f (&corners)[4])
{
    ExpectNear(quad.c0, corners[0]);
    ExpectNear(quad.c1, corners[1]);
    ExpectNear(quad.c2, corners[2]);
    ExpectNear(quad.c3, corners[3]);
}

const QUAD<float> kSquare({0, 0}, {10, 0}, {10, 10}, {0, 10});

TEST(Quad, ContainsThroughItsTwoTriangles)
{
    struct Case {
        vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{3, 1}, true}, {{1, 3}, true}, {{5, 5}, true}, {{5, 0}, true}, {{10, 10}, true},
        {{11, 5}, false}, {{5, -0.01f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point[0] << "," << c.point[1]);
        EXPECT_EQ(kSquare.Contains(c.point), c.inside);
    }

    // With c0 = c1 only the triangle (c0, c2, c3) holds points.
    const QUAD<float> collapsed({0, 0}, {0, 0}, {10, 10}, {0, 10});
    EXPECT_TRUE(collapsed.Contains({1, 3}));
    EXPECT_FALSE(collapsed.Contains({3, 1}));
}

TEST(Quad, AreaAndPerimeter)
{
    EXPECT_FLOAT_EQ(kSquare.GetArea(), 100);
    EXPECT_FLOAT_EQ(kSquare.GetPerimeter(), 40);
    // A concave quad: the triangles around c0-c2 are (0,0),(4,0),(4,4) and (0,0),(4,4),(3,1).
    const QUAD<float> concave({0, 0}, {4, 0}, {4, 4}, {3, 1});
    EXPECT_FLOAT_EQ(concave.GetArea(), 8 + 4);
    EXPECT_EQ(QUAD<int>({0, 0}, {3, 0}, {3, 3}, {0, 3}).GetArea(), 8); // 4 + 4, each truncated
}

TEST(Quad, HitTestCodesFollowCornersAndEdges)
{
    struct Case {
        const char* name;
        vector2f point;
        float tolerance;
        int code;
    };
    const Case cases[] = {
        {"corner c0", {0.5f, 0.5f}, 1, 0},
        {"corner c1", {9.5f, 0.5f}, 1, 1},
        {"corner c2", {9.5f, 9.5f}, 1, 2},
        {"corner c3", {0.5f, 9.5f}, 1, 3},
        {"top edge", {5, 0.5f}, 1, 4},
        {"right edge", {9.5f, 5}, 1, 5},
        {"bottom edge", {5, 9.5f}, 1, 6},
        {"left edge", {0.5f, 5}, 1, 7},
        {"outside near the left edge", {-0.5f, 5}, 1, 7},
        {"near the diagonal only", {5, 5.3f}, 1, 8},
        {"inside the second triangle", {2, 7}, 1, 8},
        {"inside the first triangle", {7, 2}, 1, 8},
        {"outside", {20, 5}, 1, 9},
        {"on the edge with tolerance 0", {5, 0}, 0, 8},
        {"corner with tolerance 0", {0, 0}, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kSquare.HitTest(c.point, c.tolerance, 0), c.code);
    }
}

TEST(Quad, RelativeCoordinatesInvertTheBilinearMap)
{
    const QUAD<float> parallelogram({0, 0}, {4, 0}, {6, 3}, {2, 3});
    const vector2f expected[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const vector2f* corners[] = {&parallelogram.c0, &parallelogram.c1, &parallelogram.c2, &parallelogram.c3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(parallelogram.GetRelCoords(*corners[i]), expected[i], 1e-5f);
        ExpectNear(parallelogram.GetRelPoint(expected[i]), *corners[i]);
    }
    const vector2f outside = parallelogram.GetRelCoords({-3, 1});
    EXPECT_LT(outside[0], 0);
    EXPECT_EQ(QUAD<float>::ClassifyRelPoint(outside, 0.1f, 0.1f), 9);

    // A quad that is no parallelogram: four fixed Newton steps get close.
    const QUAD<float> irregular({0, 0}, {4, 0}, {5, 3}, {-1, 2});
    ExpectNear(irregular.GetRelPoint({0.5f, 0.5f}), {2, 1.25f});
    for (const vector2f relative : {vector2f(0.3f, 0.6f), vector2f(0.9f, 0.1f), vector2f(0.5f, 0.5f)}) {
        SCOPED_TRACE(testing::Message() << relative[0] << "," << relative[1]);
        ExpectNear(irregular.GetRelCoords(irregular.GetRelPoint(relative)), relative, 1e-4f);
    }

    // A quad collapsed to a point has no Jacobian; the answer stays finite.
    const QUAD<float> point({1, 1}, {1, 1}, {1, 1}, {1, 1});
    ExpectNear(point.GetRelCoords({3, 3}), {0.5f, 0.5f});
}

TEST(Quad, ClassifyRelPoint)
{
    struct Case {
        vector2f relative;
        float cornerMargin, edgeMargin;
        int code;
    };
    const Case cases[] = {
        {{-0.1f, 0.5f}, 0.1f, 0.1f, 9}, {{-0.1f, 0.5f}, 0.5f, 0.5f, 9}, {{0.5f, 1.01f}, 0.1f, 0.1f, 9},
        {{0.5f, 0.5f}, 0.1f, 0.1f, 8},  {{0.05f, 0.05f}, 0.1f, 0.1f, 0}, {{0.95f, 0.05f}, 0.1f, 0.1f, 1},
        {{0.95f, 0.95f}, 0.1f, 0.1f, 2}, {{0.05f, 0.95f}, 0.1f, 0.1f, 3}, {{0.5f, 0.05f}, 0.1f, 0.1f, 4},
        {{0.95f, 0.5f}, 0.1f, 0.1f, 5},  {{0.5f, 0.95f}, 0.1f, 0.1f, 6},  {{0.05f, 0.5f}, 0.1f, 0.1f, 7},
        // Without a corner margin the left edge is tested before the top edge.
        {{0.05f, 0.05f}, 0, 0.1f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relative[0] << "," << c.relative[1] << " margins " << c.cornerMargin
                                        << "," << c.edgeMargin);
        EXPECT_EQ(QUAD<float>::ClassifyRelPoint(c.relative, c.cornerMargin, c.edgeMargin), c.code);
    }
}

TEST(Quad, EdgesBoundsAndFitting)
{
    const QUAD<float> quad({0, 0}, {3, 0}, {3, 4}, {0, 4});
    const struct {
        int edge;
        float length;
    } edges[] = {{0, 3}, {1, 4}, {2, 3}, {3, 4}, {4, 3}, {-1, 3}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.edge);
        EXPECT_FLOAT_EQ(quad.GetEdgeLength(e.edge), e.length);
    }

    const RECTANGLE<float> bounds = QUAD<float>({1, 5}, {4, 2}, {3, 7}, {-1, 3}).GetBoundingRect();
    EXPECT_EQ(bounds.L, -1);
    EXPECT_EQ(bounds.T, 2);
    EXPECT_EQ(bounds.R, 4);
    EXPECT_EQ(bounds.B, 7);

    QUAD<float> fitted({0, 0}, {2, 0}, {2, 1}, {1, 1});
    fitted.FitToRect(RECTANGLE<float>(10, 10, 14, 12));
    ExpectCorners(fitted, {{10, 10}, {14, 10}, {14, 12}, {12, 12}});

    // A point quad has an empty bounding rectangle, which counts as size 1.
    QUAD<float> dot({3, 3}, {3, 3}, {3, 3}, {3, 3});
    EXPECT_TRUE(dot.IsPoint());
    EXPECT_FALSE(fitted.IsPoint());
    dot.FitToRect(RECTANGLE<float>(10, 10, 14, 12));
    EXPECT_TRUE(dot.IsPoint());
    ExpectNear(dot.c0, {10, 10});
}

TEST(Quad, NearnessPairsCornersByIndex)
{
    const QUAD<float> moved({0.5f, 0}, {10, 0.5f}, {10, 10}, {0, 10.9f});
    EXPECT_TRUE(kSquare.IsNear(moved, 1));
    EXPECT_FALSE(kSquare.IsNear(moved, 0.8f));
    const QUAD<float> turned(kSquare.c1, kSquare.c2, kSquare.c3, kSquare.c0);
    EXPECT_FALSE(kSquare.IsNear(turned, 1));
}

TEST(Quad, ArithmeticAndRelativeQuads)
{
    const QUAD<float> other({1, 2}, {3, 4}, {5, 6}, {7, 8});
    EXPECT_TRUE((kSquare + other) - other == kSquare);
    EXPECT_TRUE(kSquare != other);
    ExpectCorners(other * 2, {{2, 4}, {6, 8}, {10, 12}, {14, 16}});

    const QUAD<float> inner({0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f});
    const QUAD<float> absolute = kSquare.GetRelQuad(inner);
    ExpectCorners(absolute, {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    ExpectCorners(kSquare.ToRelQuad(absolute), {inner.c0, inner.c1, inner.c2, inner.c3});
}

TEST(Quad, TransformMapsEveryCorner)
{
    QUAD<float> quad(RECTANGLE<float>(0, 0, 2, 1));
    ExpectCorners(quad, {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    const vector2f center(1, 0.5f), translation(10, 0);
    quad.Transform(nullptr, std::numbers::pi_v<float> / 2, &center, &translation);
    ExpectCorners(quad, {{11.5f, -0.5f}, {11.5f, 1.5f}, {10.5f, 1.5f}, {10.5f, -0.5f}});

    QUAD<float> scaled(RECTANGLE<float>(0, 0, 2, 1));
    const vector2f scale(2, 2), scaleCenter(1, 0.5f);
    scaled.Transform(&scale, &scaleCenter, nullptr, 0.0f, nullptr);
    ExpectCorners(scaled, {{-1, -0.5f}, {3, -0.5f}, {3, 1.5f}, {-1, 1.5f}});

    QUAD<int> integer(RECTANGLE<int>(0, 0, 2, 1));
    const vector2i integerScale(3, 2), integerMove(1, 1);
    integer.Transform(&integerScale, 0, nullptr, &integerMove);
    const RECTANGLE<int> integerBounds = integer.GetBoundingRect();
    EXPECT_EQ(integerBounds.L, 1);
    EXPECT_EQ(integerBounds.T, 1);
    EXPECT_EQ(integerBounds.R, 7);
    EXPECT_EQ(integerBounds.B, 3);
}

} // namespace
