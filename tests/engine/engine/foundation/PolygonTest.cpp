#include "engine/engine/foundation/POLYGON.h"

#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace {

using Polygon = Engine::POLYGON<float>;
using Engine::QUAD;
using Engine::RECTANGLE;
using cml::vector2f;

Polygon Square(float left, float top, float right, float bottom)
{
    return Polygon(QUAD<float>(RECTANGLE<float>(left, top, right, bottom)));
}

Polygon FromPoints(const Polygon::Outline& points)
{
    Polygon polygon = Square(0, 0, 0, 0);
    polygon.SetPoints(points);
    return polygon;
}

// Outline points as a set of thousandths, so that corner order and start do not matter.
std::set<std::pair<int, int>> PointSet(const Polygon& polygon)
{
    std::set<std::pair<int, int>> points;
    for (const vector2f& p : polygon.GetPoints())
        points.emplace(static_cast<int>(std::lround(p[0] * 1000)), static_cast<int>(std::lround(p[1] * 1000)));
    return points;
}

TEST(Polygon, UnitSquareFromAQuad)
{
    Polygon square = Square(0, 0, 1, 1);
    EXPECT_EQ(square.GetPoints(), (Polygon::Outline{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(square.Contains({0.5f, 0.5f}));
    EXPECT_FALSE(square.Contains({1.5f, 0.5f}));
    EXPECT_FLOAT_EQ(square.GetArea(), 1);
    EXPECT_FLOAT_EQ(square.GetPerimeter(), 4);
    EXPECT_EQ(square.GetTriangles().size(), 2u);
    EXPECT_EQ(square.HitTest({0.5f, 0.5f}, 1, 1), 9);
    EXPECT_EQ(square.HitTest({5, 5}, 0, 0), 9);
}

TEST(Polygon, TriangulationKeepsOnlyTheInside)
{
    struct Case {
        const char* name;
        Polygon::Outline points;
        float area;
        std::vector<vector2f> inside, outside;
    };
    const Case cases[] = {
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3, {{0.5f, 1.5f}, {1.5f, 0.5f}}, {{1.5f, 1.5f}}},
        {"clockwise square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 4, {{1, 1}}, {{3, 1}}},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, {{0.5f, 0.5f}}, {{2, 2}}},
        {"crossing itself (bow tie)", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2, {{0.2f, 1}, {1.8f, 1}}, {{1, 0.2f}, {1, 1.8f}}},
        {"points on one line", {{0, 0}, {1, 1}, {2, 2}}, 0, {}, {{1, 1}}},
        {"two points", {{0, 0}, {3, 4}}, 0, {}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon = FromPoints(c.points);
        EXPECT_NEAR(polygon.GetArea(), c.area, 1e-5f);
        for (const vector2f& p : c.inside)
            EXPECT_TRUE(polygon.Contains(p)) << p[0] << "," << p[1];
        for (const vector2f& p : c.outside)
            EXPECT_FALSE(polygon.Contains(p)) << p[0] << "," << p[1];
        float cachedArea = 0;
        for (const Engine::TRIANGLE<float>& triangle : polygon.GetTriangles())
            cachedArea += triangle.GetArea();
        EXPECT_NEAR(cachedArea, c.area, 1e-5f);
    }
}

TEST(Polygon, ChangesShowAtOnceAndGetTrianglesRefreshesTheCache)
{
    Polygon polygon = Square(0, 0, 1, 1);
    ASSERT_EQ(polygon.GetTriangles().size(), 2u);
    polygon.AddPoint({-1, 0.5f}); // after (0, 1), before closing to (0, 0)
    EXPECT_TRUE(polygon.Contains({-0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(polygon.GetArea(), 1.5f);
    EXPECT_EQ(polygon.GetRelPoint({0, 0}), vector2f(-1, 0));
    EXPECT_EQ(polygon.GetTriangles().size(), 3u);
    EXPECT_TRUE(polygon.Contains({-0.5f, 0.5f}));

    polygon.ClearPoints();
    EXPECT_FALSE(polygon.Contains({0.5f, 0.5f}));
    EXPECT_EQ(polygon.GetArea(), 0);
    EXPECT_TRUE(polygon.GetTriangles().empty());
    EXPECT_EQ(polygon.GetRelPoint({1, 1}), vector2f(0, 0));

    // Holes are kept but change nothing in the triangulation.
    Polygon withHole = Square(0, 0, 4, 4);
    withHole.AddHole({{1, 1}, {2, 1}, {2, 2}});
    EXPECT_EQ(withHole.GetHoles().size(), 1u);
    EXPECT_TRUE(withHole.Contains({1.5f, 1.2f}));
    EXPECT_FLOAT_EQ(withHole.GetArea(), 16);
    withHole.Clear();
    EXPECT_TRUE(withHole.GetPoints().empty());
    EXPECT_TRUE(withHole.GetHoles().empty());
}

TEST(Polygon, PerimeterCountsTheClosingEdge)
{
    EXPECT_FLOAT_EQ(FromPoints({{0, 0}, {3, 4}}).GetPerimeter(), 10);
    EXPECT_FLOAT_EQ(FromPoints({{0, 0}, {3, 0}, {3, 4}}).GetPerimeter(), 12);
    EXPECT_EQ(FromPoints({{2, 2}}).GetPerimeter(), 0);
    EXPECT_EQ(FromPoints({}).GetPerimeter(), 0);
}

TEST(Polygon, RelativeCoordinatesUseTheBounds)
{
    Polygon polygon = FromPoints({{1, 2}, {5, 2}, {3, 10}});
    EXPECT_EQ(polygon.GetRelPoint({0.5f, 0.25f}), vector2f(3, 4));
    EXPECT_EQ(polygon.GetRelCoords({3, 4}), vector2f(0.5f, 0.25f));
    // All points share one x: the width counts as 1.
    Polygon upright = FromPoints({{2, 0}, {2, 1}, {2, 4}});
    EXPECT_EQ(upright.GetRelCoords({5, 1}), vector2f(3, 0.25f));
    EXPECT_EQ(upright.GetRelCoords({2, 1}), vector2f(0, 0.25f));
}

TEST(Polygon, RandomPointsLieInside)
{
    EXPECT_EQ(FromPoints({{0, 0}, {1, 1}}).GetRandomPoint(), vector2f(0, 0));

    Polygon polygon = FromPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    const auto& triangles = polygon.GetTriangles();
    std::vector<int> hits(triangles.size());
    for (int i = 0; i < 400; ++i) {
        const vector2f p = polygon.GetRandomPoint();
        ASSERT_TRUE(polygon.Contains(p)) << p[0] << "," << p[1];
        for (size_t k = 0; k < triangles.size(); ++k)
            hits[k] += triangles[k].Contains(p) ? 1 : 0;
    }
    for (size_t k = 0; k < triangles.size(); ++k)
        EXPECT_GT(hits[k], 0) << "triangle " << k;
}

TEST(Polygon, IntersectionReplacesTheTargetsPoints)
{
    using PointSetType = std::set<std::pair<int, int>>;
    const PointSetType overlap{{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}};

    Polygon target = Square(10, 10, 11, 11);
    target.AddHole({{10, 10}, {10.5f, 10}, {10.5f, 10.5f}});
    Polygon::Intersection(target, Square(0, 0, 2, 2), Square(1, 1, 3, 3));
    EXPECT_EQ(PointSet(target), overlap);
    EXPECT_TRUE(target.GetHoles().empty());
    EXPECT_FLOAT_EQ(target.GetArea(), 1);

    // The target may be one of the operands.
    Polygon subject = Square(0, 0, 2, 2);
    Polygon::Intersection(subject, subject, Square(1, 1, 3, 3));
    EXPECT_EQ(PointSet(subject), overlap);

    // Apart: the points stay, the holes go.
    Polygon untouched = Square(0, 0, 1, 1);
    untouched.AddHole({{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}});
    Polygon::Intersection(untouched, untouched, Square(5, 5, 6, 6));
    EXPECT_EQ(untouched.GetPoints(), (Polygon::Outline{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(untouched.GetHoles().empty());
}

TEST(Polygon, IntersectionTruncatesToThousandths)
{
    // 0.0005 becomes 0, 0.0015 and -0.0015 become 1 and -1 thousandths: toward zero.
    Polygon polygon = FromPoints({{-0.0015f, 0.0005f}, {1.0015f, 0.0005f}, {1.0015f, 1}, {-0.0015f, 1}});
    Polygon::Intersection(polygon, polygon, polygon);
    EXPECT_EQ(PointSet(polygon), (std::set<std::pair<int, int>>{{-1, 0}, {1001, 0}, {1001, 1000}, {-1, 1000}}));
}

} // namespace
