/*
 * Checks the mover, rotator, scaler and colour animators, in linear and Catmull form, against
 * values worked out by hand. A typical test builds an animator from a one-line node with Make,
 * advances it with Run, then reads its inner state through As or sends the fixture's window, a
 * square from (100, 100) to (200, 200), through Applied. One second completes a leg in these
 * tests: Applied then shows the target just reached, while the interpolation already holds the
 * next one. Random draws come from a source shared by the animators, so table tests that compare
 * fixed results reset it before each Make.
 */
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GUIAnimatorTestSupport.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIWindowColorCatmull.h"
#include "engine/engine/gui/GUIWindowMoverCatmull.h"
#include "engine/engine/gui/GUIWindowRotatorCatmull.h"
#include "engine/engine/gui/GUIWindowScalerCatmull.h"

namespace {

using Engine::GUIWindowAnimator;
using GUITest::ExpectPoint;

class AnimatorKinds : public GUITest::AnimatorFixture {
protected:
    // Casting to a reference makes a wrong kind throw std::bad_cast, which fails the test instead
    // of handing back a null pointer. The result refers into the animator, so the caller's shared
    // pointer must outlive it.
    template <class Kind>
    const Kind& As(const std::shared_ptr<GUIWindowAnimator>& animator)
    {
        return dynamic_cast<const Kind&>(*animator);
    }
};

TEST_F(AnimatorKinds, MoverWithoutKeysStaysPut)
{
    const auto mover = Make(L"<A TYPE=\"MOVER_LINEAR\"/>");
    Run(*mover, 2.5f);
    EXPECT_EQ(Applied(*mover), window);
}

TEST_F(AnimatorKinds, MoverDrawsItsFirstOffsetOneDegreeOffDown)
{
    // The node has no TYPE, and the cast below shows that this gives a linear mover.
    const auto animator = Make(L"<A DISTANCE=\"10\"/>");
    const auto& mover = As<Engine::GUIWindowMoverLinear>(animator);
    EXPECT_FLOAT_EQ(mover.GetAngle(), 1.0f);
    const cml::vector4f end = mover.GetInterpolation().end;
    // Angle 0 points along positive y and growing angles swing towards negative x, so 1 degree at
    // distance 10 gives (-10 sin 1, 10 cos 1), about (-0.1745, 9.9985).
    EXPECT_NEAR(end[0], -0.1745f, 1e-3f);
    EXPECT_NEAR(end[1], 9.9985f, 1e-3f);
    EXPECT_EQ(end[2], 0.0f);
}

// A turn is half a circle give or take 45 degrees, so the mover roughly heads back at each leg
// end. The plain difference works only because the angle keeps growing: wrapped at 360, a turn
// from 300 by 180 would read as -180.
TEST_F(AnimatorKinds, MoverTurnsAtEveryLegEnd)
{
    const auto animator = Make(L"<A DISTANCE=\"10\"/>");
    const auto& mover = As<Engine::GUIWindowMoverLinear>(animator);
    float angle = mover.GetAngle();
    for (int leg = 0; leg < 5; ++leg) {
        Run(*animator, 1.0f, 0.25f);
        const float turn = mover.GetAngle() - angle;
        EXPECT_GE(turn, 135.0f);
        EXPECT_LE(turn, 225.0f);
        angle = mover.GetAngle();
        const cml::vector4f end = mover.GetInterpolation().end;
        // Converts degrees to radians for the same direction formula as the first offset: x is
        // minus the sine, y the cosine.
        const float radians = angle * 0.017453292f;
        EXPECT_NEAR(end[0], -std::sin(radians) * 10.0f, 1e-3f) << "the new leg runs in the new direction";
        EXPECT_NEAR(end[1], std::cos(radians) * 10.0f, 1e-3f);
    }
}

TEST_F(AnimatorKinds, MoverRelativeDistanceFollowsTheParentSize)
{
    // A relative distance of 0.1 is 60 along y and 80 along x, which matches a parent of 800 x
    // 600. At 270 degrees minus the sine is +1, so the window moves right by 80; at 90 degrees it
    // moves left.
    struct {
        const wchar_t* angle;
        float x;
        float y;
    } cases[] = {{L"0", 0.0f, 60.0f}, {L"270", 80.0f, 0.0f}, {L"90", -80.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.angle));
        // Each case starts from the same random sequence, so its result does not depend on the
        // cases before it.
        GUIWindowAnimator::ResetRandomizer();
        const auto mover = Make(std::wstring(L"<A DISTANCE_REL=\"0.1\" WINKEL_START=\"") + c.angle + L"\"/>");
        Run(*mover, 1.0f, 0.25f);
        const Engine::QUAD<float> moved = Applied(*mover);
        ExpectPoint(moved.c0, 100.0f + c.x, 100.0f + c.y);
        ExpectPoint(moved.c2, 200.0f + c.x, 200.0f + c.y);
    }
}

TEST_F(AnimatorKinds, MoverMovesTheAnimatedCornersOnlyWithTheWeight)
{
    // Corners run from top left clockwise, so BL is the last entry of the shifts. With angle 0 the
    // offset is (0, 10), and weight 0.5 turns it into a shift of 5.
    struct {
        const wchar_t* corners;
        float weight;
        std::array<float, 4> shifts; // y shift of corners 0 to 3
    } cases[] = {
        {L"TL TR", 1.0f, {10.0f, 10.0f, 0.0f, 0.0f}},
        {L"BL", 1.0f, {0.0f, 0.0f, 0.0f, 10.0f}},
        {L"ALL", 0.5f, {5.0f, 5.0f, 5.0f, 5.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.corners));
        GUIWindowAnimator::ResetRandomizer();
        const auto mover = Make(std::wstring(L"<A DISTANCE=\"10\" WINKEL_START=\"0\" ANIMATE_VERTEX=\"") + c.corners +
                                L"\"/>");
        Run(*mover, 1.0f, 0.25f);
        const Engine::QUAD<float> moved = Applied(*mover, c.weight);
        ExpectPoint(moved.c0, 100.0f, 100.0f + c.shifts[0]);
        ExpectPoint(moved.c1, 200.0f, 100.0f + c.shifts[1]);
        ExpectPoint(moved.c2, 200.0f, 200.0f + c.shifts[2]);
        ExpectPoint(moved.c3, 100.0f, 200.0f + c.shifts[3]);
    }
}

TEST_F(AnimatorKinds, CatmullMoverTurnsBetweenItsFirstPointsAndShowsP1AtTheStart)
{
    const auto animator = Make(L"<A TYPE=\"MOVER_CATMULL\" DISTANCE=\"10\"/>");
    const auto& mover = As<Engine::GUIWindowMoverCatmull>(animator);
    // Held by reference on purpose: the reads after Run see the shifted row, whereas p3 is copied
    // beforehand to keep the old value.
    const auto& points = mover.GetCurve().points;
    EXPECT_EQ(points[0], cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(points[1], cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // P2 and P3 point in different directions: the angle turned after P2.
    EXPECT_GT((points[2] - points[3]).length_squared(), 100.0f);
    EXPECT_EQ(mover.GetOffset(), points[1]);
    const cml::vector4f p3 = points[3];
    Run(*animator, 1.0f, 0.25f);
    EXPECT_EQ(points[2], p3) << "the row moved on by one";
    EXPECT_FLOAT_EQ(mover.GetCurve().s, 0.0f);
}

TEST_F(AnimatorKinds, RotatorReadsItsRanges)
{
    // Values 0 and 2 bound the first range, values 1 and 3 the second. A single 30 therefore
    // swings between exactly 30 and 0, and "30 60" between exactly 30 and 60. With three values
    // the last one is repeated, giving 1 to 3 and 2 to 3.
    struct {
        const wchar_t* rotation;
        std::array<float, 4> values;
    } cases[] = {
        {L"30", {30.0f, 0.0f, 30.0f, 0.0f}},
        {L"30 60", {30.0f, 60.0f, 30.0f, 60.0f}},
        {L"1 2 3", {1.0f, 2.0f, 3.0f, 3.0f}},
        {L"-10 10 20 40", {-10.0f, 10.0f, 20.0f, 40.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.rotation));
        const auto rotator = Make(std::wstring(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"") + c.rotation + L"\"/>");
        EXPECT_EQ(As<Engine::GUIWindowRotatorLinear>(rotator).GetRotationValues(), c.values);
    }
}

TEST_F(AnimatorKinds, PulsatingRotatorAlternatesItsRanges)
{
    const auto animator = Make(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"-10 10 20 40\"/>");
    const auto& rotator = As<Engine::GUIWindowRotatorLinear>(animator);
    // The phase after a draw tells which range the draw came from: false after the second.
    for (int leg = 0; leg < 8; ++leg) {
        // The ranges are -10 to 20 and 10 to 40. They overlap between 10 and 20, so the end value
        // alone could not tell which range it was drawn from.
        const float end = rotator.GetInterpolation().end;
        if (rotator.GetPulsatePhase()) {
            EXPECT_GE(end, -10.0f);
            EXPECT_LE(end, 20.0f);
        } else {
            EXPECT_GE(end, 10.0f);
            EXPECT_LE(end, 40.0f);
        }
        // Saved before the run because the leg end draws again and flips the phase.
        const bool phase = rotator.GetPulsatePhase();
        Run(*animator, 1.0f, 0.25f);
        EXPECT_NE(rotator.GetPulsatePhase(), phase);
    }
}

TEST_F(AnimatorKinds, RotatorTurnsAboutItsCentre)
{
    // Equal values leave the draw no freedom, so the angle is exactly 90. The relative centre (0,
    // 0) is the top left corner, which stays put, while the top right corner's offset (100, 0)
    // becomes (0, 100).
    const auto rotator = Make(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"90 90\" ROTATION_CENTER_REL=\"0 0\"/>");
    Run(*rotator, 1.0f, 0.25f);
    Engine::QUAD<float> turned = Applied(*rotator);
    ExpectPoint(turned.c0, 100.0f, 100.0f);
    ExpectPoint(turned.c1, 100.0f, 200.0f);
    ExpectPoint(turned.c2, 0.0f, 200.0f);
    // Half the weight, half the angle; about the default centre (150, 150).
    const auto half = Make(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"180 180\" ANIMATE_VERTEX=\"TL\"/>");
    Run(*half, 1.0f, 0.25f);
    turned = Applied(*half, 0.5f);
    // Half of 180 degrees takes the top left offset (-50, -50) to (50, -50), that is to (200,
    // 100). The top right corner is not animated and already lies there, so both corners coincide.
    ExpectPoint(turned.c0, 200.0f, 100.0f);
    ExpectPoint(turned.c1, 200.0f, 100.0f);
}

TEST_F(AnimatorKinds, RotatorCopyKeepsItsLeg)
{
    const auto animator = Make(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"-10 10 20 40\"/>");
    // Stopping half way through the leg gives the copy a position in mid-leg to carry over.
    Run(*animator, 0.5f, 0.25f);
    const auto& rotator = As<Engine::GUIWindowRotatorLinear>(animator);
    const Engine::GUIWindowRotatorLinear copy(rotator);
    EXPECT_EQ(copy.GetInterpolation().position, rotator.GetInterpolation().position);
    EXPECT_EQ(copy.GetInterpolation().end, rotator.GetInterpolation().end);
    EXPECT_EQ(copy.GetInterpolation().start, 0.0f);
}

TEST_F(AnimatorKinds, ScalerPulsatesBetweenItsPoles)
{
    const auto animator = Make(L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"0.5 2\"/>");
    const auto& scaler = As<Engine::GUIWindowScalerLinear>(animator);
    // The two missing values are filled with the last one given, which leaves the poles (0.5, 2)
    // and (2, 2).
    EXPECT_EQ(scaler.GetScaleValues(), (std::array<float, 4>{0.5f, 2.0f, 2.0f, 2.0f}));
    const cml::vector2f a(0.5f, 2.0f);
    const cml::vector2f b(2.0f, 2.0f);
    const cml::vector2f first = scaler.GetInterpolation().end;
    // Either pole may be drawn first, so the test notes which one it was and expects strict
    // alternation from there.
    EXPECT_TRUE(first == a || first == b);
    Run(*animator, 1.0f, 0.25f);
    EXPECT_EQ(scaler.GetInterpolation().end, first == a ? b : a);
    Run(*animator, 1.0f, 0.25f);
    EXPECT_EQ(scaler.GetInterpolation().end, first);
}

TEST_F(AnimatorKinds, ScalerAppliesItsWeightedScale)
{
    struct {
        const wchar_t* node;
        float weight;
        Engine::QUAD<float> start;
        Engine::QUAD<float> expected;
    } cases[] = {
        // S = w v + (1 - w): weight 0.5 on 3 scales by 2 about the centre (150, 150).
        {L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"3\"/>", 0.5f, window, GUITest::Rect(50.0f, 50.0f, 250.0f, 250.0f)},
        {L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"2\" SCALE_CENTER_REL=\"0 0\"/>", 1.0f, window,
         GUITest::Rect(100.0f, 100.0f, 300.0f, 300.0f)},
        {L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"2\" SCALE_CENTER_REL=\"0 0\" SCALE_CENTER=\"10 20\"/>", 1.0f, window,
         GUITest::Rect(90.0f, 80.0f, 290.0f, 280.0f)},
        // Along the quad's own axes each corner moves half as far: 2 x 2 by 2 becomes 3 x 3.
        {L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"2\" SCALE_LOCAL_AXIS=\"1\"/>", 1.0f, GUITest::Rect(0.0f, 0.0f, 2.0f, 2.0f),
         GUITest::Rect(-0.5f, -0.5f, 2.5f, 2.5f)},
    };
    // In the third case the absolute centre is added to the relative one, giving (110, 120). The
    // left edge becomes 110 + 2 x (100 - 110) = 90 and the top edge 120 + 2 x (100 - 120) = 80. In
    // the last case, ordinary scaling by 2 would have given 4 x 4 instead of 3 x 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        GUIWindowAnimator::ResetRandomizer();
        const auto scaler = Make(c.node);
        Run(*scaler, 1.0f, 0.25f);
        // ApplyToQuad changes the quad in place, so it works on a copy of the start.
        Engine::QUAD<float> quad = c.start;
        scaler->ApplyToQuad(quad, parent, state, c.weight);
        EXPECT_TRUE(quad.IsNear(c.expected, 1e-3f));
    }
}

TEST_F(AnimatorKinds, UniformScalerKeepsTheProportion)
{
    const auto animator = Make(L"<A TYPE=\"SCALER_LINEAR\" SCALE_REL=\"1 1 2 2\" PULSATE=\"0\" SCALE_UNIFORM=\"1\"/>");
    const auto& scaler = As<Engine::GUIWindowScalerLinear>(animator);
    // Covers the target set at creation and those of the next three legs. Only the equality of x
    // and y matters, not the value drawn.
    for (int leg = 0; leg < 4; ++leg) {
        const cml::vector2f end = scaler.GetInterpolation().end;
        EXPECT_FLOAT_EQ(end[0], end[1]);
        Run(*animator, 1.0f, 0.25f);
    }
}

TEST_F(AnimatorKinds, ColorFactorTintsEveryChannel)
{
    const auto color = Make(L"<A TYPE=\"COLOR_LINEAR\" COLOR=\"RGB255Af0.5\"/>");
    Run(*color, 1.0f, 0.25f);
    // The colour is multiplied by the factor (1, 1, 1, 0.5): red, green and blue keep their values
    // and alpha drops from 0.8 to 0.4.
    cml::vector4f tinted(0.2f, 0.4f, 0.6f, 0.8f);
    color->ApplyToColor(tinted, state, 1.0f);
    EXPECT_FLOAT_EQ(tinted[0], 0.2f);
    EXPECT_FLOAT_EQ(tinted[2], 0.6f);
    EXPECT_FLOAT_EQ(tinted[3], 0.4f);
    // Weight 0.5: the factor 0.5 x 0.5 + 0.5.
    tinted = cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    color->ApplyToColor(tinted, state, 0.5f);
    EXPECT_FLOAT_EQ(tinted[3], 0.75f);
}

TEST_F(AnimatorKinds, ColorKeysSetTheirPairs)
{
    const auto animator =
        Make(L"<A TYPE=\"COLOR_LINEAR\" COLOR=\"RGBA255 RGBA0\" COLOR_MIN=\"0xff000000 0xff00ff00\" "
             L"COLOR_MAX=\"RGf0.5\"/>");
    // COLOR_MIN fills the first pair and COLOR_MAX the second, so nothing of COLOR remains. The
    // hexadecimal form puts alpha in the top byte, then red, green and blue. A single colour
    // serves both places of its pair, and channels it does not name stay 0.
    const auto& colors = As<Engine::GUIWindowColorLinear>(animator).GetColors();
    EXPECT_EQ(colors[0], cml::vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(colors[1], cml::vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(colors[2], cml::vector4f(0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(colors[3], cml::vector4f(0.5f, 0.5f, 0.0f, 0.0f));
}

TEST_F(AnimatorKinds, DigitalColorJumpsHalfWay)
{
    const auto linear = Make(L"<A TYPE=\"COLOR_LINEAR\" DIGITAL=\"1\" COLOR=\"RGBA0\"/>");
    const auto& digital = As<Engine::GUIWindowColorLinear>(linear);
    // A quarter of the leg still shows the starting factor of 1. The second quarter reaches 0.5,
    // and the jump happens at that point, not after it.
    Run(*linear, 0.25f, 0.25f);
    EXPECT_EQ(digital.GetFactor(), cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    Run(*linear, 0.25f, 0.25f);
    EXPECT_EQ(digital.GetFactor(), cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    const auto catmull = Make(L"<A TYPE=\"COLOR_CATMULL\" DIGITAL=\"1\" COLOR=\"RGBA0\"/>");
    const auto& curve = As<Engine::GUIWindowColorCatmull>(catmull);
    Run(*catmull, 0.25f, 0.25f);
    // The digital curve shows its control points themselves, P1 before the middle and P2 from
    // there on, so exact comparison works.
    EXPECT_EQ(curve.GetFactor(), curve.GetCurve().points[1]);
    Run(*catmull, 0.25f, 0.25f);
    EXPECT_EQ(curve.GetFactor(), curve.GetCurve().points[2]);
}

// These nodes give no distance, angle, scale or colour, so the returned bit tells what kind of
// thing the animator changes, not whether anything visibly moved.
TEST_F(AnimatorKinds, ColorAnimatorReturnsTheColorBit)
{
    for (const wchar_t* type : {L"COLOR_LINEAR", L"COLOR_CATMULL"}) {
        const auto color = Make(std::wstring(L"<A TYPE=\"") + type + L"\"/>");
        EXPECT_EQ(color->Update(0.1f), GUIWindowAnimator::kColorChanged);
    }
    for (const wchar_t* type : {L"MOVER_CATMULL", L"ROTATOR_CATMULL", L"SCALER_CATMULL"}) {
        const auto quad = Make(std::wstring(L"<A TYPE=\"") + type + L"\"/>");
        EXPECT_EQ(quad->Update(0.1f), GUIWindowAnimator::kQuadChanged);
    }
}

TEST_F(AnimatorKinds, ConstructedKindsRunWithoutLoad)
{
    Engine::GUIWindowScalerCatmull scaler;
    Engine::GUIWindowRotatorCatmull rotator;
    Engine::GUIWindowMoverCatmull mover;
    Engine::GUIWindowColorCatmull color;
    // The array only borrows the four local objects, which lets one loop run different kinds
    // through the base class.
    for (GUIWindowAnimator* animator : std::array<GUIWindowAnimator*, 4>{&scaler, &rotator, &mover, &color})
        Run(*animator, 3.0f);
    EXPECT_EQ(Applied(scaler), window) << "a scaler without keys pulsates between (1, 1) and (1, 1)";
    EXPECT_EQ(Applied(rotator), window);
    EXPECT_EQ(Applied(mover), window);
    // A colour animator without keys pulsates between transparent black colours.
    cml::vector4f tinted(1.0f, 1.0f, 1.0f, 1.0f);
    color.ApplyToColor(tinted, state, 1.0f);
    EXPECT_NEAR(tinted[3], 0.0f, 1e-5f);
}

} // namespace
