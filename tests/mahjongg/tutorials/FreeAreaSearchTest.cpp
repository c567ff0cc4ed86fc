/*
 * Checks the search for free rectangles in an area from which rectangular holes are taken. A test
 * builds a search from an area, adds holes, and compares the rectangles of one or more of the four
 * sweep orientations, combined or not, and the largest one found. Fixed layouts pin exact edges
 * and their order in the result; a random test then checks properties that must hold for any
 * layout. Edges are written as left, right, top, bottom here, while a rectangle is constructed
 * from left, top, right, bottom.
 */
#include "mahjongg/tutorials/FreeAreaSearch.h"

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rect = Tutorial::FreeAreaSearch::Rect;
using Edges = std::array<float, 4>; // left, right, top, bottom

Rect Make(const Edges& e)
{
    // The middle two edges swap places here: {0, 100, 20, 80} becomes left 0, top 20, right 100,
    // bottom 80.
    return Rect(e[0], e[2], e[1], e[3]);
}

std::vector<Edges> EdgesOf(const std::vector<Rect>& rects)
{
    std::vector<Edges> out;
    // Back to the order of Edges, so that results compare with the tables through the equality of
    // std::array.
    for (const Rect& r : rects)
        out.push_back({r.L, r.R, r.T, r.B});
    return out;
}

Edges EdgesOf(const Rect& r)
{
    return {r.L, r.R, r.T, r.B};
}

bool InteriorsMeet(const Rect& a, const Rect& b)
{
    // Strict comparisons, so shared edges do not count: 0 to 50 and 50 to 60 do not meet, because
    // 50 < 50 is false.
    return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

TEST(FreeAreaSearch, OneHoleInTheMiddle)
{
    Tutorial::FreeAreaSearch search(Make({0, 100, 0, 100}));
    ASSERT_TRUE(search.AddHole(Make({40, 60, 40, 60}), false));

    // The areas are 4000, 800, 2400 and 2400, together 9600, which is 10000 less the hole's 400.
    // The comparison includes the order of the rectangles.
    EXPECT_EQ(EdgesOf(search.FreeRects(0, false)),
              (std::vector<Edges>{{0, 100, 0, 40}, {0, 40, 40, 60}, {60, 100, 40, 100}, {0, 60, 60, 100}}));
    // Combining recuts the same 9600 into 4000, 4000, 800 and 800 and puts the largest first: the
    // space below the hole becomes one band of full width.
    EXPECT_EQ(EdgesOf(search.FreeRects(0, true)),
              (std::vector<Edges>{{0, 100, 60, 100}, {0, 100, 0, 40}, {0, 40, 40, 60}, {60, 100, 40, 60}}));
    for (int orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        // The hole is centred, so each orientation must find a band of 100 x 40 along one side of
        // the area.
        EXPECT_EQ(search.FreeRects(orientation, true).front().GetArea(), 4000.0f);
    }
    EXPECT_EQ(EdgesOf(search.FindLargest()), (Edges{0, 100, 60, 100}));
}

TEST(FreeAreaSearch, FreeSpaceOfSimpleLayouts)
{
    struct Case {
        const char* name;
        std::vector<Edges> holes;
        std::vector<Edges> free; // FreeRects(0, no combine)
        Edges largest;
    };
    // In the stacked case the sweep's own largest piece is 40 x 80 = 3200, yet the largest
    // rectangle is the full-height strip of 40 x 100 = 4000, so the result is not limited to the
    // pieces listed for orientation 0. With everything covered there are no free rectangles, and
    // the largest falls back to the whole area.
    const Case cases[] = {
        {"no holes", {}, {{0, 100, 0, 100}}, {0, 100, 0, 100}},
        {"left half covered: no bands of no height", {{0, 50, 0, 100}}, {{50, 100, 0, 100}}, {50, 100, 0, 100}},
        {"stacked holes act as one", {{40, 60, 20, 50}, {40, 60, 50, 80}},
         {{0, 100, 0, 20}, {0, 40, 20, 80}, {60, 100, 20, 100}, {0, 60, 80, 100}}, {0, 40, 0, 100}},
        {"everything covered", {{0, 100, 0, 100}}, {}, {0, 100, 0, 100}},
        {"hole at the right edge", {{80, 100, 0, 10}}, {{0, 80, 0, 10}, {0, 100, 10, 100}}, {0, 100, 10, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tutorial::FreeAreaSearch search(Make({0, 100, 0, 100}));
        for (const Edges& hole : c.holes)
            ASSERT_TRUE(search.AddHole(Make(hole), false));
        EXPECT_EQ(EdgesOf(search.FreeRects(0, false)), c.free);
        EXPECT_EQ(EdgesOf(search.FindLargest()), c.largest);
    }
}

TEST(FreeAreaSearch, AddHoleClipsRefusesAndSplits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<Edges> first; // added without split
        Edges hole;
        bool split;
        bool result;
        std::vector<Edges> holes;
    };
    // A hole is cut to the area first and refused if nothing with width and height is left; an
    // infinite edge is refused, not clipped. In the split case the new hole of 400 loses the 100
    // already covered and is stored as pieces of 200 and 100, which keeps the stored holes free of
    // overlap. A hole that is covered completely returns true although nothing is added.
    const Case cases[] = {
        {"outside", {}, {200, 300, 0, 10}, false, false, {}},
        {"clipped to the area", {}, {-10, 10, 90, 120}, false, true, {{0, 10, 90, 100}}},
        {"touching the area only", {}, {100, 120, 0, 10}, false, false, {}},
        {"no height", {}, {10, 20, 5, 5}, true, false, {}},
        {"not a number", {}, {nan, 20, 0, 10}, false, false, {}},
        {"infinite", {}, {0, inf, 0, 10}, true, false, {}},
        {"overlap refused", {{0, 50, 0, 50}}, {40, 60, 40, 60}, false, false, {{0, 50, 0, 50}}},
        {"touching accepted", {{0, 50, 0, 50}}, {50, 60, 0, 50}, false, true, {{0, 50, 0, 50}, {50, 60, 0, 50}}},
        {"overlap split", {{0, 50, 0, 50}}, {40, 60, 40, 60}, true, true,
         {{0, 50, 0, 50}, {40, 60, 50, 60}, {50, 60, 40, 50}}},
        {"covered by a hole", {{0, 50, 0, 50}}, {10, 20, 10, 20}, true, true, {{0, 50, 0, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tutorial::FreeAreaSearch search(Make({0, 100, 0, 100}));
        for (const Edges& hole : c.first)
            ASSERT_TRUE(search.AddHole(Make(hole), false));
        EXPECT_EQ(search.AddHole(Make(c.hole), c.split), c.result);
        EXPECT_EQ(EdgesOf(search.GetHoles()), c.holes);
    }
}

TEST(FreeAreaSearch, AreasThatAreNotFiniteOrInvertedAreEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A right edge that is not a number, left beyond right, and a height of zero. Such an area
    // accepts no hole, even with splitting, and has no free rectangles in any orientation.
    for (const Edges& area : {Edges{0, nan, 0, 100}, Edges{100, 0, 0, 100}, Edges{0, 100, 100, 100}}) {
        Tutorial::FreeAreaSearch search(Make(area));
        EXPECT_FALSE(search.AddHole(Make({10, 20, 10, 20}), true));
        for (int orientation = 0; orientation < 4; ++orientation)
            EXPECT_TRUE(search.FreeRects(orientation, false).empty());
    }
}

// Whatever the holes, the uncombined rectangles of every sweep cover the area minus the holes
// exactly: inside the area, clear of the holes and of each other, and of the right total area.
TEST(FreeAreaSearch, UncombinedRectanglesTileTheFreeSpace)
{
    // The fixed seed repeats the same layouts on each run with the same standard library.
    std::mt19937 random(72);
    // Coordinates reach 20 beyond the left and top edges and further at the bottom, so some holes
    // are clipped, some lie outside, and equal pairs give holes without width or height.
    std::uniform_int_distribution<int> coordinate(-20, 120);
    std::uniform_int_distribution<int> count(0, 8);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const Rect area = Make({0, 100, 0, 80});
        Tutorial::FreeAreaSearch search(area);
        const int holes = count(random);
        for (int i = 0; i < holes; ++i) {
            const int x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
            // The result is ignored on purpose, since refusals are expected: holes with an odd
            // index may not be split and fail on overlap. The checks below use the holes that were
            // really stored.
            search.AddHole(Rect(float(std::min(x0, x1)), float(std::min(y0, y1)), float(std::max(x0, x1)),
                                float(std::max(y0, y1))),
                           i % 2 == 0);
        }
        float holeArea = 0.0f;
        for (const Rect& hole : search.GetHoles())
            holeArea += hole.GetArea();
        for (int orientation = 0; orientation < 4; ++orientation) {
            SCOPED_TRACE(orientation);
            const std::vector<Rect> rects = search.FreeRects(orientation, false);
            float freeArea = 0.0f;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Rect& r = rects[i];
                ASSERT_TRUE(r.L >= area.L && r.R <= area.R && r.T >= area.T && r.B <= area.B && r.L < r.R && r.T < r.B)
                    << r.ToString();
                for (const Rect& hole : search.GetHoles())
                    ASSERT_FALSE(InteriorsMeet(r, hole)) << r.ToString() << " " << hole.ToString();
                for (std::size_t j = i + 1; j < rects.size(); ++j)
                    ASSERT_FALSE(InteriorsMeet(r, rects[j])) << r.ToString() << " " << rects[j].ToString();
                freeArea += r.GetArea();
            }
            // Exact equality works because the coordinates are whole numbers and the sums stay at
            // or below 8000, which float holds without rounding. With the overlap checks above,
            // equal areas prove that no gap is left.
            EXPECT_EQ(freeArea + holeArea, area.GetArea());
            const std::vector<Rect> combined = search.FreeRects(orientation, true);
            for (std::size_t i = 1; i < combined.size(); ++i)
                EXPECT_GE(combined[i - 1].GetArea(), combined[i].GetArea());
        }
    }
}

} // namespace
