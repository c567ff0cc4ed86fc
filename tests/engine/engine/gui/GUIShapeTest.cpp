/*
 * Checks the geometry of GUI shapes with hand-worked numbers. Goals parsed from XML show how
 * attribute text becomes ratios, limits and a rotation. Shapes filled through setters are then
 * laid out in a parent quad by ComputeQuad, which scales the relative quad by the parent, adds the
 * absolute one and applies ratio, limits and rotation. Further tests blend two shapes with
 * Interpolate or change one with Move and Resize, then read the result back through the getters.
 * Most tests walk a table of cases and build a fresh shape for each row, so rows do not affect one
 * another.
 */
#include "engine/engine/gui/GUIShape.h"

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"

namespace ShapeTest {

using Engine::GUIShape;
using Engine::GUIShapeGoal;
using Engine::QUAD;
using Vector = GUIShape::Vector;

using GUITest::Parse;

using GUITest::Rect;

// Compares corner by corner with EXPECT, so one failure does not hide the others, and the trace
// names the corner. For a quad from Rect the corners run clockwise from the top left: c0, c1, c2,
// c3.
void ExpectQuadNear(const QUAD<float>& actual, const QUAD<float>& expected, float tolerance = 1e-3f)
{
    const Vector* a[] = {&actual.c0, &actual.c1, &actual.c2, &actual.c3};
    const Vector* e[] = {&expected.c0, &expected.c1, &expected.c2, &expected.c3};
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_NEAR((*a[corner])[0], (*e[corner])[0], tolerance);
        EXPECT_NEAR((*a[corner])[1], (*e[corner])[1], tolerance);
    }
}

// False as soon as one coordinate is NaN or infinite. A comparison with expected numbers would not
// be enough where just the absence of such values is asked for.
bool Finite(const QUAD<float>& quad)
{
    for (const Vector* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3}) {
        if (!std::isfinite((*corner)[0]) || !std::isfinite((*corner)[1]))
            return false;
    }
    return true;
}

// Two numbers a b give the ratios a / b and b / a, so 4 3 becomes 1.333 and 0.75. With three or
// four, the second ratio comes from the later numbers: 1 / 2 = 0.5 for 4 3 1 2. A single number
// gives 1, and a zero divisor gives 0 instead of infinity. VERH_PARAM_X replaces the first ratio
// and leaves the second.
TEST(GUIShapeGoal, ReadsTheRatioAndLimitForms)
{
    struct Case {
        const wchar_t* attributes;
        Vector ratio;
        // -1 stands in both places when no minimum is given. Once the attribute is present, a
        // missing second number becomes 0 instead.
        Vector minimum;
    } cases[] = {
        {L"VERH_PARAM=\"2\"", {1.0f, 1.0f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM=\"4 3\"", {1.3333334f, 0.75f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM=\"4 0\"", {0.0f, 0.0f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM=\"4 3 1\"", {1.3333334f, 1.0f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM=\"4 3 1 2\"", {1.3333334f, 0.5f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM=\"4 3\" VERH_PARAM_X=\"2 1\"", {2.0f, 0.75f}, {-1.0f, -1.0f}},
        {L"VERH_PARAM_Y=\"5\"", {0.0f, 1.0f}, {-1.0f, -1.0f}},
        {L"MIN_SIZE_RELATIV=\"0.5\"", {0.0f, 0.0f}, {0.5f, 0.0f}},
        {L"MIN_SIZE_RELATIV=\"0.5 0.25\"", {0.0f, 0.0f}, {0.5f, 0.25f}},
        // Three or four numbers a b c d: a / c and b / d (a missing d repeats c), each guarded by
        // its own divisor.
        {L"MIN_SIZE_RELATIV=\"1 2 4\"", {0.0f, 0.0f}, {0.25f, 0.5f}},
        {L"MIN_SIZE_RELATIV=\"1 2 4 8\"", {0.0f, 0.0f}, {0.25f, 0.25f}},
        {L"MIN_SIZE_RELATIV=\"1 -2 0 8\"", {0.0f, 0.0f}, {0.0f, -0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.attributes));
        const GUIShapeGoal goal(Parse(std::wstring(L"<SHAPE_GOAL ") + c.attributes + L"/>"), nullptr);
        EXPECT_FLOAT_EQ(goal.GetVerhParam(0)[0], c.ratio[0]);
        EXPECT_FLOAT_EQ(goal.GetVerhParam(0)[1], c.ratio[1]);
        EXPECT_FLOAT_EQ(goal.GetMinSizeRelativ(0)[0], c.minimum[0]);
        EXPECT_FLOAT_EQ(goal.GetMinSizeRelativ(0)[1], c.minimum[1]);
    }
}

TEST(GUIShapeGoal, RotationInRadiansWinsOverDegrees)
{
    const GUIShapeGoal goal(Parse(L"<SHAPE_GOAL ROTATION=\"10\" ROTATION_DEG=\"20\" ROTATION_RAD=\"0.017453292\"/>"),
                            nullptr);
    // 0.017453292 radians are one degree: the rotation is kept in degrees, whichever attribute it
    // came from.
    EXPECT_FLOAT_EQ(goal.GetRotation(0), 1.0f);
    const GUIShapeGoal degrees(Parse(L"<SHAPE_GOAL ROTATION=\"10\" ROTATION_DEG=\"20\"/>"), nullptr);
    // Without the radians, ROTATION_DEG wins over ROTATION.
    EXPECT_FLOAT_EQ(degrees.GetRotation(0), 20.0f);
}

TEST(GUIShape, ANewShapeHasItsDefaults)
{
    const GUIShape shape;
    EXPECT_EQ(shape.GetRelativ(0), QUAD<float>());
    EXPECT_EQ(shape.GetVerhParamCenter(0), Vector(0.5f, 0.5f));
    EXPECT_TRUE(shape.GetVerhParamUseMin(0));
    EXPECT_EQ(shape.GetMinSizeRelativ(0), Vector(-1.0f, -1.0f));
    EXPECT_EQ(shape.GetMaxSizeRelativ(0)[0], GUIShape::kNoMaximum);
    EXPECT_TRUE(shape.GetMoveRelativ(0) && shape.GetSizeRelativ(0));
    // A new shape already counts as changed, so tests that want to see the flag being set must
    // clear it first.
    EXPECT_TRUE(shape.IsChanged());
    EXPECT_FALSE(shape.IsQuadDirty() || shape.IsFFDReset());
}

// The first ratio gives the width from the height, the second the height from the width. In a
// parent of 200 by 100, 4:3 fits inside as 133.33 by 100. To cover, it keeps the width of 200 and
// grows to a height of 150, from -25 to 125. The centre is the point that stays in place: at 0 the
// left edge is fixed, at 0.5 both sides move equally.
TEST(GUIShape, RatioShrinksOrGrowsAboutItsCentre)
{
    const QUAD<float> parent = Rect(0, 0, 200, 100);
    struct Case {
        const char* what;
        Vector ratio;
        bool useMinimum;
        Vector center;
        QUAD<float> expected;
    } cases[] = {
        {"fit inside", {4.0f / 3.0f, 0.75f}, true, {0.5f, 0.5f}, Rect(100 - 66.6667f, 0, 100 + 66.6667f, 100)},
        {"cover", {4.0f / 3.0f, 0.75f}, false, {0.5f, 0.5f}, Rect(0, -25, 200, 125)},
        {"fit inside, left fixed", {4.0f / 3.0f, 0.75f}, true, {0.0f, 0.0f}, Rect(0, 0, 133.3333f, 100)},
        {"width from the height", {0.5f, 0.0f}, true, {0.5f, 0.5f}, Rect(75, 0, 125, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIShape shape;
        shape.SetRelativ(Rect(0, 0, 1, 1));
        shape.SetVerhParam(c.ratio);
        shape.SetVerhParamUseMin(c.useMinimum);
        shape.SetVerhParamCenter(c.center);
        QUAD<float> out;
        // ComputeQuad both fills out and returns the quad, so the call can stand inside the
        // comparison.
        ExpectQuadNear(shape.ComputeQuad(out, parent), c.expected);
    }

    // Only a width ratio of 2: the width becomes twice the natural height.
    const GUIShapeGoal wide(Parse(L"<SHAPE_GOAL VERH_PARAM_X=\"2 1\"><RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/>"
                                  L"</SHAPE_GOAL>"),
                            nullptr);
    QUAD<float> out;
    // The natural size is 300 by 100. Twice the height is 200, centred in 300, which gives 50 to
    // 250.
    ExpectQuadNear(wide.ComputeQuad(out, Rect(0, 0, 300, 100)), Rect(50, 0, 250, 100));
}

TEST(GUIShape, ComputesRelativeAbsoluteLimitsAndRotation)
{
    GUIShape shape;
    shape.SetRelativ(Rect(0.25f, 0.25f, 0.75f, 0.75f));
    shape.SetAbsolut(Rect(10, 0, 10, 0));
    QUAD<float> out;
    // Left is 0.25 * 200 + 10 = 60 and right 0.75 * 200 + 10 = 160. The absolute quad has no
    // vertical part, so top and bottom stay at 25 and 75.
    ExpectQuadNear(shape.ComputeQuad(out, Rect(0, 0, 200, 100)), Rect(60, 25, 160, 75));

    // At least 80 % of the parent's width: stretched about the left edge.
    shape.SetMinSizeRelativ(Vector(0.8f, 0.0f));
    // 0.8 * 200 = 160, so the right edge moves from 160 to 60 + 160 = 220. A minimum of 0 leaves
    // the height alone.
    ExpectQuadNear(shape.ComputeQuad(out, Rect(0, 0, 200, 100)), Rect(60, 25, 220, 75));
    // At most 10 % wide: the maximum is tested after the minimum and wins.
    shape.SetMaxSizeRelativ(Vector(0.1f, 1.0f));
    // The minimum of 160 is still set, yet the width becomes 0.1 * 200 = 20, from 60 to 80.
    ExpectQuadNear(shape.ComputeQuad(out, Rect(0, 0, 200, 100)), Rect(60, 25, 80, 75));

    // A quarter turn about the centre.
    GUIShape turned;
    turned.SetRelativ(Rect(0, 0, 1, 1));
    turned.SetRotation(90.0f);
    // The top edge, 200 long and level before, must stand upright afterwards with its length kept:
    // the turn happens in the parent's units and not in relative ones, where a parent that is not
    // square would distort it. The absolute values leave the direction of the turn open.
    turned.ComputeQuad(out, Rect(0, 0, 200, 100));
    EXPECT_NEAR((out.c0 + out.c2)[0] / 2, 100.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(out.c1[0] - out.c0[0]), 0.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(out.c1[1] - out.c0[1]), 200.0f, 1e-2f);
}

// In a parent without extent the relative quad shrinks to the point (40, 30), and the absolute
// quad still adds 5 on each side. The resulting 10 by 10 square shows that the 2:1 ratio was
// passed over, as it would have changed one of the sides.
TEST(GUIShape, PointParentSkipsOnlyTheRatio)
{
    GUIShape shape;
    shape.SetRelativ(Rect(0, 0, 1, 1));
    shape.SetAbsolut(Rect(-5, -5, 5, 5));
    shape.SetVerhParam(Vector(2.0f, 0.5f));
    QUAD<float> out;
    shape.ComputeQuad(out, Rect(40, 30, 40, 30));
    ExpectQuadNear(out, Rect(35, 25, 45, 35));
}

// Each row puts a zero extent where a ratio or limit would divide by it or scale it. What is
// checked is that every coordinate stays finite, not where the quad ends up.
TEST(GUIShape, DegenerateQuadsGiveNoNaN)
{
    struct Case {
        const char* what;
        QUAD<float> relativ;
        Vector ratio;
        Vector minimum;
        QUAD<float> parent;
    } cases[] = {
        {"natural quad of no width", Rect(0.5f, 0, 0.5f, 1), {4.0f / 3.0f, 0.75f}, {-1, -1}, Rect(0, 0, 200, 100)},
        {"natural quad of no height", Rect(0, 0.5f, 1, 0.5f), {0.0f, 2.0f}, {-1, -1}, Rect(0, 0, 200, 100)},
        {"parent of no width", Rect(0, 0, 1, 1), {1.0f, 1.0f}, {-1, -1}, Rect(5, 0, 5, 100)},
        {"no extent under a minimum", Rect(0.5f, 0.5f, 0.5f, 0.5f), {0, 0}, {0.5f, 0.5f}, Rect(0, 0, 200, 100)},
        {"limits in a point parent", Rect(0, 0, 1, 1), {0, 0}, {0.5f, 0.5f}, Rect(3, 3, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIShape shape;
        shape.SetRelativ(c.relativ);
        shape.SetVerhParam(c.ratio);
        shape.SetMinSizeRelativ(c.minimum);
        // The rotation sends the degenerate quads through the turning step as well.
        shape.SetRotation(30.0f);
        QUAD<float> out;
        EXPECT_TRUE(Finite(shape.ComputeQuad(out, c.parent)));
    }
}

// With the modulo flag, 350 to 10 runs forward over 20 degrees and is at 360 halfway; without it,
// the plain mean is 180. At exactly half a turn the way goes backwards, so 0 to 180 gives -90.
// Results are not brought back into one turn: 720 to 90 gives 405, which is 45 plus a full turn.
TEST(GUIShape, InterpolateTurnsThroughTheShorterArc)
{
    struct Case {
        float from;
        float to;
        bool modulo;
        float expected;
    } cases[] = {
        {350, 10, true, 360}, {350, 10, false, 180}, {0, 180, true, -90}, {-30, 30, true, 360}, {720, 90, true, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.modulo ? " modulo" : ""));
        GUIShape from;
        GUIShape to;
        from.SetRotation(c.from);
        to.SetRotation(c.to);
        // The flag is set on the target shape alone, which is enough to choose the shorter arc.
        to.SetRotateMod360(c.modulo);
        GUIShape result;
        result.Interpolate(from, to, 0.5f);
        EXPECT_FLOAT_EQ(result.GetRotation(0), c.expected);
    }
}

// Quads are mixed in proportion, while flags and ratios cannot be halfway and switch as a whole.
// The point of switching differs by field, so the test looks at exactly 0.5 and exactly 1.
TEST(GUIShape, InterpolateSwitchesDiscreteFieldsAtTheMiddle)
{
    GUIShape from;
    GUIShape to;
    from.SetName(L"FROM");
    to.SetName(L"TO");
    from.SetRelativ(Rect(0, 0, 1, 1));
    to.SetRelativ(Rect(1, 1, 2, 2));
    to.SetMoveRelativ(false);
    to.SetVerhParam(Vector(2.0f, 0.0f));
    from.SetRotateMod360(true);

    GUIShape result;
    // Cleared so that the check further down shows that Interpolate itself sets it.
    result.SetChanged(false);
    result.Interpolate(from, to, 0.5f);
    EXPECT_EQ(result.GetRelativ(0), Rect(0.5f, 0.5f, 1.5f, 1.5f));
    EXPECT_FALSE(result.GetMoveRelativ(0)) << "the to shape's from t = 0.5 on";
    // The target's ratio in full; a mixed one would be (1, 0).
    EXPECT_EQ(result.GetVerhParam(0), Vector(2.0f, 0.0f));
    EXPECT_EQ(result.GetName(), L"FROM") << "the name switches only above 0.5";
    // Just the from shape has this flag, and it still holds at 0.5: before the end, one of the two
    // shapes having it is enough.
    EXPECT_TRUE(result.GetRotateMod360(0));
    EXPECT_TRUE(result.IsChanged());

    result.Interpolate(from, to, 1.0f);
    EXPECT_FALSE(result.GetRotateMod360(0)) << "at t = 1 exactly the to shape's alone";
    EXPECT_EQ(result.GetName(), L"TO");

    // A shape blended with itself is not changed by it.
    result.SetChanged(false);
    result.Interpolate(to, to, 0.3f);
    EXPECT_FALSE(result.IsChanged());
}

// Codes 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom and left
// edges; other codes leave the quad as it is. When kept rectangular, neighbouring corners follow
// and an edge uses just the part of the delta across it: code 4 moves the top by 3 and ignores the
// 2. Otherwise the named corners take the full delta, so code 4 moves c0 to (12, 13) and c1 to
// (22, 13).
TEST(GUIShape, ResizeMovesCornersAndEdges)
{
    const QUAD<float> start = Rect(10, 10, 20, 20);
    const Vector d(2.0f, 3.0f);
    struct Case {
        int code;
        bool keep;
        QUAD<float> expected;
    } cases[] = {
        {0, false, {{12, 13}, {20, 10}, {20, 20}, {10, 20}}},
        {0, true, Rect(12, 13, 20, 20)},
        {1, true, Rect(10, 13, 22, 20)},
        {2, true, Rect(10, 10, 22, 23)},
        {3, true, Rect(12, 10, 20, 23)},
        {2, false, {{10, 10}, {20, 10}, {22, 23}, {10, 20}}},
        {4, false, {{12, 13}, {22, 13}, {20, 20}, {10, 20}}},
        {4, true, Rect(10, 13, 20, 20)},
        {5, true, Rect(10, 10, 22, 20)},
        {6, true, Rect(10, 10, 20, 23)},
        {7, true, Rect(12, 10, 20, 20)},
        {7, false, {{12, 13}, {20, 10}, {20, 20}, {12, 23}}},
        {8, true, start},
        {9, false, start},
        {-1, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.keep ? " rectangular" : ""));
        GUIShape shape;
        // With relative sizing off, the delta goes unscaled into the absolute quad, so the size of
        // the parent does not enter the expected numbers.
        shape.SetSizeRelativ(false);
        shape.SetAbsolut(start);
        shape.SetChanged(false);
        shape.Resize(Rect(0, 0, 100, 100), d, c.code, c.keep);
        EXPECT_EQ(shape.GetAbsolut(0), c.expected);
        // The flag is set for every code in the table, even for 8, 9 and -1, which leave the quad
        // alone.
        EXPECT_TRUE(shape.IsChanged());
    }
}

// The delta comes in the parent's units. For a relative quad it is divided by the parent's size,
// so 20 of 200 and 10 of 100 both become 0.1; an absolute quad takes it as it is.
TEST(GUIShape, MoveShiftsTheRelativeOrAbsoluteQuad)
{
    GUIShape shape;
    shape.SetRelativ(Rect(0, 0, 0.5f, 0.5f));
    shape.Move(Rect(0, 0, 200, 100), Vector(20.0f, 10.0f));
    ExpectQuadNear(shape.GetRelativ(0), Rect(0.1f, 0.1f, 0.6f, 0.6f), 1e-4f);
    shape.SetMoveRelativ(false);
    shape.Move(Rect(0, 0, 200, 100), Vector(20.0f, 10.0f));
    // The absolute quad was zero before, so it now holds the bare delta in all four corners.
    EXPECT_EQ(shape.GetAbsolut(0), Rect(20, 10, 20, 10));

    // Relative sizing in a parent: the delta's share of the parent.
    GUIShape sized;
    sized.SetRelativ(Rect(0, 0, 0.5f, 0.5f));
    // Code 2 pulls the bottom right corner: 0.5 + 20 / 200 and 0.5 + 10 / 100 both give 0.6, and
    // the top left corner stays at 0.
    sized.Resize(Rect(0, 0, 200, 100), Vector(20.0f, 10.0f), 2, true);
    ExpectQuadNear(sized.GetRelativ(0), Rect(0, 0, 0.6f, 0.6f), 1e-4f);
}

} // namespace ShapeTest
