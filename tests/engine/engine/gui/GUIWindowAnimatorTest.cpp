/*
 * Builds animators from parsed nodes, steps them in time and checks what they hold or what they do
 * to a quad or a color. An update moves the timing channel first; its value then scales the time
 * given to the blend channel, to the animator's own motion and to its sub-animators. Applying uses
 * the weight, which joins the blend value, the window's options and a factor from the caller. Many
 * expected numbers rest on legs of one second and on a repeatable sequence of random draws, so the
 * step sizes and the order of draws matter when a test is changed.
 */
#include "engine/engine/gui/GUIWindowAnimator.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUIAnimatorTestSupport.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/foundation/VM.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIWindowColorCatmull.h"
#include "engine/engine/gui/GUIWindowMoverCatmull.h"
#include "engine/engine/gui/GUIWindowRotatorCatmull.h"
#include "engine/engine/gui/GUIWindowScalerCatmull.h"
#include "support/LogLines.h"

namespace {

using Engine::GUIAnimatorOptions;
using Engine::GUIWindowAnimator;
using GUITest::AnimatorFixture;
using GUITest::Parse;

// Adds nothing to the shared fixture and just gives the tests their suite name. Make, Run, Applied
// and the window, parent and state values used below come from the base class.
class Animator : public AnimatorFixture {};

// Weight and time scale over time; every step is 0.25 s, so legs end exactly.
TEST_F(Animator, ChannelsFollowTheirKeys)
{
    // The seconds count from the creation of the animator, not from the probe before, so the
    // probes of a case must be listed in rising order.
    struct Probe {
        float seconds;
        float weight;
        float timeScale;
    };
    // The last case shows the order inside one update. A step of 0.25 s first moves the timing
    // value from 1 to 1.25, and the blend then takes 0.25 x 1.25 = 0.3125 of its way from 1 to 0,
    // which leaves 0.6875. Stepping the blend first would give 0.75.
    struct {
        const wchar_t* node;
        std::vector<Probe> probes;
    } cases[] = {
        {L"<A TYPE=\"MOVER_LINEAR\"/>", {{0.0f, 1.0f, 1.0f}, {0.75f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f}}},
        // The pair (0.5, 0): from 1 to 0.5 in the first second, then on to 0.
        {L"<A BLEND_VERH=\"0.5\"/>", {{0.5f, 0.75f, 1.0f}, {1.0f, 0.5f, 1.0f}, {1.5f, 0.25f, 1.0f}, {2.0f, 0.0f, 1.0f}}},
        // The timing value runs from 1 to 0 in its first leg and stays there; so does the blend.
        {L"<A TIMING=\"0\"/>", {{0.5f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}}},
        {L"<A TIMING=\"2 2\"/>", {{0.25f, 1.0f, 1.25f}, {1.0f, 1.0f, 2.0f}}},
        // The timing value scales the blend channel's time: twice as fast with 2.
        {L"<A TIMING=\"2 2\" BLEND_VERH=\"0\"/>", {{0.25f, 0.6875f, 1.25f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        // Restarts the random draws before the node is loaded, so that a case does not depend on
        // how many draws the cases before it used.
        GUIWindowAnimator::ResetRandomizer();
        const auto animator = Make(c.node);
        float passed = 0.0f;
        for (const Probe& probe : c.probes) {
            // Only the time since the last probe is run. With probes at 0.5 and 1.0 that is 0.5 s
            // each, or two steps of 0.25 s.
            Run(*animator, probe.seconds - passed, 0.25f);
            passed = probe.seconds;
            SCOPED_TRACE(probe.seconds);
            EXPECT_FLOAT_EQ(animator->GetWeight({}, 1.0f), probe.weight);
            EXPECT_FLOAT_EQ(animator->GetTimingChannel().interpolation.current, probe.timeScale);
        }
    }
}

TEST_F(Animator, ATimingOfZeroStopsTheKindAndTheSubAnimators)
{
    const auto animator = Make(L"<A TIMING=\"0\" DISTANCE=\"10\"><ANIMATOR TYPE=\"COLOR_LINEAR\"/></A>");
    // In the first second the time scale is still on its way from 1 to 0, so both the mover and
    // its color sub-animator report a change, and their flags arrive combined in one value.
    EXPECT_EQ(Run(*animator, 0.5f, 0.25f), GUIWindowAnimator::kQuadChanged | GUIWindowAnimator::kColorChanged);
    Run(*animator, 0.5f, 0.25f);
    const auto& sub = static_cast<const Engine::GUIWindowColorLinear&>(*animator->GetSubAnimators().front());
    // Copied as a number once the scale has reached 0. The sub reference stays live, so the
    // comparison at the end would notice any further movement.
    const float subPosition = sub.GetInterpolation().position;
    EXPECT_EQ(animator->Update(0.25f), 0);
    EXPECT_EQ(animator->Update(0.25f), 0);
    EXPECT_FLOAT_EQ(sub.GetInterpolation().position, subPosition);
}

// With pulsation the ends would alternate between 0 and 1 and the set could hold two values at
// most. More than four different ends in eight legs therefore proves real draws, while still
// leaving room for a few repeats.
TEST_F(Animator, BlendPulsateOffDrawsWeightsBetweenThePair)
{
    const auto animator = Make(L"<A BLEND_PULSATE=\"0\" BLEND_VERH=\"0 1\"/>");
    std::set<float> ends;
    for (int leg = 0; leg < 8; ++leg) {
        // Read before the leg is run, so the first value checked is the target chosen on loading.
        // Each run of one second then finishes exactly one leg.
        const float end = animator->GetBlendChannel().interpolation.end;
        EXPECT_GE(end, 0.0f);
        EXPECT_LE(end, 1.0f);
        ends.insert(end);
        Run(*animator, 1.0f, 0.25f);
    }
    EXPECT_GT(ends.size(), 4u) << "a new draw at every leg end";
}

// Without the attribute a blend sets out from 1, as the 0.5 case of the channel test shows. Here
// the first leg already starts at the pair's first value, 0.5, and heads for the second, 0.25.
TEST_F(Animator, InitInMotionStartsTheChannelsAtADrawnValue)
{
    const auto animator = Make(L"<A INIT_IN_MOTION=\"1\" BLEND_VERH=\"0.5 0.25\"/>");
    EXPECT_FLOAT_EQ(animator->GetBlendChannel().interpolation.start, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetBlendChannel().interpolation.end, 0.25f);
}

// The weight is the blend value times the option, limited to 0..1, then multiplied by the ratio
// for the option's name and by the caller's factor. For DIALOG with an option of 3 this is 1 x 3,
// limited to 1, times 2 = 2. A name without an entry, or no name, takes the default ratio 0.5, and
// a negative option ends at 0.
TEST_F(Animator, WeightTakesTheOptionRatioAfterTheClamp)
{
    const auto animator = Make(L"<A DISTANCE=\"10\" WINKEL_START=\"0\" DEFAULT_OPTIONS_BLEND_VERH=\"0.5\">"
                               L"<OPTIONS_BLEND_VERH OPTIONS_NAME=\"DIALOG\" BLEND_VERH=\"2\"/>"
                               L"<OPTIONS_BLEND_VERH OPTIONS_NAME=\"OFF\" BLEND_VERH=\"0\"/></A>");
    // The options carry a pointer to the name, not the text, so these strings have to be variables
    // that outlive the calls below.
    const std::wstring dialog = L"DIALOG";
    const std::wstring other = L"MENU";
    const std::wstring off = L"OFF";
    EXPECT_FLOAT_EQ(animator->GetWeight({3.0f, &dialog}, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(animator->GetWeight({1.0f, &other}, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetWeight({1.0f, nullptr}, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(animator->GetWeight({-1.0f, &dialog}, 1.0f), 0.0f);

    // One second brings the mover to its full offset of 10. The DIALOG weight of 2 doubles it, so
    // the corner goes down by 20 to y = 120. This also shows that a weight above 1 is not cut off
    // again when applied.
    Run(*animator, 1.0f, 0.25f);
    Engine::QUAD<float> quad = window;
    animator->ApplyToQuad(quad, parent, GUIAnimatorOptions{1.0f, &dialog}, 1.0f);
    GUITest::ExpectPoint(quad.c0, 100.0f, 120.0f);
    // ApplyToQuad changes the quad in place, so it has to be set back before the next call.
    quad = window;
    animator->ApplyToQuad(quad, parent, GUIAnimatorOptions{1.0f, &off}, 1.0f);
    EXPECT_EQ(quad, window);
}

TEST_F(Animator, WeightReadsTheOptionsBlock)
{
    const auto animator = Make(L"<A><OPTIONS_BLEND_VERH OPTIONS_NAME=\"DIALOG\" BLEND_VERH=\"2\"/></A>");
    Engine::GUIOptions options;
    options.SetMoverBlendVerh(0.25f);
    // The block has no matching name yet, so the ratio is 1 and the weight is the option itself.
    // With the name DIALOG the same 0.25 is doubled to 0.5.
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(&options), 1.0f), 0.25f);
    ASSERT_TRUE(options.SetName(L"DIALOG"));
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(&options), 1.0f), 0.5f);
    // The option is limited with the blend value before the ratio.
    options.SetMoverBlendVerh(4.0f);
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(&options), 1.0f), 2.0f);
    // A missing options block is allowed and counts as neutral: option 1 and no name.
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(nullptr), 1.0f), 1.0f);

    // A window's state hands out its own block.
    Engine::GUIAnim state;
    state.Options().SetMoverBlendVerh(0.25f);
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(state), 1.0f), 0.25f);
    ASSERT_TRUE(state.Options().SetName(L"DIALOG"));
    EXPECT_FLOAT_EQ(animator->GetWeight(GUIWindowAnimator::ReadOptions(state), 1.0f), 0.5f);
}

// Weight and time are separate. A weight of 0 skips the work of applying, but the sub-animator
// keeps its phase going, so it does not resume from an old position when the weight rises again.
TEST_F(Animator, WeightZeroSkipsSubAnimatorsInApplyWhileUpdateStepsThem)
{
    const auto animator = Make(L"<A BLEND_VERH=\"0 0\"><ANIMATOR TYPE=\"COLOR_LINEAR\" COLOR=\"RGBA0\"/></A>");
    // The blend still sets out from 1 even with the pair (0, 0), so one whole leg has to pass
    // before the weight is 0.
    Run(*animator, 1.0f, 0.25f);
    ASSERT_FLOAT_EQ(animator->GetWeight({}, 1.0f), 0.0f);
    const auto& sub = static_cast<const Engine::GUIWindowColorLinear&>(*animator->GetSubAnimators().front());
    const float before = sub.GetInterpolation().position;
    Run(*animator, 0.5f, 0.25f);
    EXPECT_NE(sub.GetInterpolation().position, before);
    cml::vector4f color(1.0f, 1.0f, 1.0f, 1.0f);
    animator->ApplyToColor(color, state, 1.0f);
    EXPECT_EQ(color, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(Animator, CornersAreReadAsAFlagSet)
{
    // The bits are TL 1, TR 2, BL 4 and BR 8. A single side names two corners: B is 4 + 8 and R is
    // 2 + 8, joined to 14. A word with ! takes its corner out of what was read so far, so "L !TL"
    // is 5 - 1 = 4.
    struct {
        const wchar_t* text;
        std::int32_t corners;
    } cases[] = {
        {L"TL TR", 3}, {L"BL", 4}, {L"ALL !BR", 7}, {L"", 0}, {L"B R", 14}, {L"L !TL", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(Make(L"<A ANIMATE_VERTEX=\"" + std::wstring(c.text) + L"\"/>")->GetCorners(), c.corners);
    }
    // A node without the attribute animates all four corners: 1 + 2 + 4 + 8.
    EXPECT_EQ(Make(L"<A/>")->GetCorners(), 15);
}

TEST(AnimatorCatmullRom, RunsThroughTheInnerPoints)
{
    const cml::vector4f p0(0.0f, 1.0f, 2.0f, 3.0f);
    const cml::vector4f p1(1.0f, -1.0f, 4.0f, 0.5f);
    const cml::vector4f p2(3.0f, 2.0f, -2.0f, 0.0f);
    const cml::vector4f p3(7.0f, 0.0f, 1.0f, 9.0f);
    // At 0 the curve must give the inner point exactly. At 1 the terms are added up in floating
    // point, so p2 is compared with a small tolerance.
    EXPECT_EQ(Engine::CatmullRom(p0, p1, p2, p3, 0.0f), p1);
    const cml::vector4f end = Engine::CatmullRom(p0, p1, p2, p3, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(end[i], p2[i], 1e-5f);
    // Four equal points must give that same value everywhere, even for 1.5, which lies beyond the
    // segment.
    for (const float s : {0.0f, 0.3f, 0.5f, 1.0f, 1.5f})
        EXPECT_FLOAT_EQ(Engine::CatmullRom(2.5f, 2.5f, 2.5f, 2.5f, s), 2.5f);
    // The tangent at p1 is (p2 - p0) / 2: halfway along a straight row the curve is at the middle.
    EXPECT_FLOAT_EQ(Engine::CatmullRom(0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 1.5f);
}

TEST_F(Animator, BlendProgramDecidesTheTargets)
{
    // In these postfix programs PUSH_VAR stores the value written before it in the variable, and
    // POP_VAR puts the variable's value on the stack. The program runs once on loading and again
    // when a leg ends. LAST starts at 1, so the last case gives 1 + 0.5 = 1.5 and then 1.5 + 0.5 =
    // 2. Targets are not limited to 1 here; that happens when the weight is formed.
    struct {
        const char* what;
        const wchar_t* commands;
        float firstEnd;
        float secondEnd;
    } cases[] = {
        {"returns NEW", L"0.25 PUSH_VAR NEW 1 RETURN", 0.25f, 0.25f},
        // Without RETURN the pulsation between the pair's values decides.
        {"no RETURN", L"0.25 PUSH_VAR NEW", 0.5f, 0.1f},
        // A RETURN without a usable NEW falls back the same way: no 0, no NaN.
        {"NEW never set", L"1 RETURN", 0.5f, 0.1f},
        {"NEW not a number", L"abc PUSH_VAR NEW 1 RETURN", 0.5f, 0.1f},
        // The inputs: LAST is the end value of the leg that ends, NOW the current value.
        {"reads LAST", L"POP_VAR LAST 0.5 ADD PUSH_VAR NEW 1 RETURN", 1.5f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUIWindowAnimator::ResetRandomizer();
        const auto animator = Make(std::wstring(L"<A BLEND_VERH=\"0.5 0.1\"><BLEND_PROGRAM><COMMANDS>\"|") +
                                   c.commands + L"|\"</COMMANDS></BLEND_PROGRAM></A>");
        // The machine exists because the node has a program. It is checked first, since the
        // fallback cases would otherwise also pass with a program that was never loaded.
        ASSERT_NE(animator->GetMachine(), nullptr);
        EXPECT_FLOAT_EQ(animator->GetBlendChannel().interpolation.end, c.firstEnd);
        Run(*animator, 1.0f, 0.25f);
        EXPECT_FLOAT_EQ(animator->GetBlendChannel().interpolation.end, c.secondEnd);
    }
}

// All programs of an animator share one machine, so its stack must fit the most demanding of them:
// 40, not 4 and not the sum 44. Without any program no machine is made.
TEST_F(Animator, MachineIsAsLargeAsTheLargestProgramStack)
{
    EXPECT_EQ(Make(L"<A/>")->GetMachine(), nullptr);
    const auto animator = Make(L"<A><TIME_PROGRAM STACK_SIZE=\"4\"/><PROGRAM STACK_SIZE=\"40\"/></A>");
    ASSERT_NE(animator->GetMachine(), nullptr);
    EXPECT_EQ(animator->GetMachine()->GetCapacity(), 40);
}

TEST_F(Animator, MoverProgramGivesTheFourOffsets)
{
    const auto animator = Make(L"<A><PROGRAM><COMMANDS>\"|1 PUSH_VAR X_ABS 2 PUSH_VAR Y_ABS 0.5 PUSH_VAR X_REL "
                               L"0.25 PUSH_VAR Y_REL 1 RETURN|\"</COMMANDS></PROGRAM></A>");
    const auto& mover = static_cast<const Engine::GUIWindowMoverLinear&>(*animator);
    // The vector's order is absolute x, absolute y, relative x, relative y. The relative parts are
    // fractions of the parent's size.
    EXPECT_EQ(mover.GetInterpolation().end, cml::vector4f(1.0f, 2.0f, 0.5f, 0.25f));
    Run(*animator, 1.0f, 0.25f);
    // (800 x 0.5 + 1, 600 x 0.25 + 2)
    GUITest::ExpectPoint(Applied(*animator).c2, 601.0f, 352.0f);
}

// The outputs count as a set. With three of the four missing, the X_ABS of 1 is dropped as well
// and the usual random offset is used: length 10 at one degree, so -10 sin 1 = -0.1745 and 10 cos
// 1 = 9.998.
TEST_F(Animator, MoverProgramWithAMissingOutputFallsBackToTheDraw)
{
    const auto animator = Make(L"<A DISTANCE=\"10\"><PROGRAM><COMMANDS>\"|1 PUSH_VAR X_ABS 1 RETURN|\"</COMMANDS>"
                               L"</PROGRAM></A>");
    const auto& end = static_cast<const Engine::GUIWindowMoverLinear&>(*animator).GetInterpolation().end;
    EXPECT_NEAR(end[0], -0.1745f, 1e-3f);
    EXPECT_NEAR(end[1], 9.998f, 1e-3f);
}

// Nodes for the factory: the exact type names, case included.
TEST_F(Animator, FactoryMakesTheNamedKindElseALinearMover)
{
    struct {
        const wchar_t* type;
        // A type_info cannot be copied, so the table holds a reference; the object behind a typeid
        // lasts until the program ends.
        const std::type_info& kind;
    } cases[] = {
        {L"MOVER_LINEAR", typeid(Engine::GUIWindowMoverLinear)},
        {L"MOVER_CATMULL", typeid(Engine::GUIWindowMoverCatmull)},
        {L"ROTATOR_LINEAR", typeid(Engine::GUIWindowRotatorLinear)},
        {L"ROTATOR_CATMULL", typeid(Engine::GUIWindowRotatorCatmull)},
        {L"SCALER_LINEAR", typeid(Engine::GUIWindowScalerLinear)},
        {L"SCALER_CATMULL", typeid(Engine::GUIWindowScalerCatmull)},
        {L"COLOR_LINEAR", typeid(Engine::GUIWindowColorLinear)},
        {L"COLOR_CATMULL", typeid(Engine::GUIWindowColorCatmull)},
        {L"color_catmull", typeid(Engine::GUIWindowMoverLinear)},
        {L"WOBBLER", typeid(Engine::GUIWindowMoverLinear)},
        {nullptr, typeid(Engine::GUIWindowMoverLinear)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type != nullptr ? Engine::ToNarrowString(c.type) : "no TYPE");
        const std::wstring type = c.type != nullptr ? std::wstring(L" TYPE=\"") + c.type + L"\"" : L"";
        const auto animator = Make(L"<A" + type + L" DISTANCE=\"10\" BLEND_VERH=\"0.5\"/>");
        ASSERT_NE(animator, nullptr);
        // typeid gives the real type of the object only through a reference to the polymorphic
        // base; applied to the smart pointer itself it would name the pointer's type.
        const GUIWindowAnimator& made = *animator;
        EXPECT_EQ(typeid(made), c.kind);
        EXPECT_FLOAT_EQ(animator->GetBlendChannel().pair[0], 0.5f) << "the node was loaded";
    }
    // A mover made for an unknown type reads the mover's keys.
    const auto unknown = Make(L"<A TYPE=\"mover_linear\" DISTANCE=\"10\"/>");
    EXPECT_NEAR(static_cast<const Engine::GUIWindowMoverLinear&>(*unknown).GetInterpolation().end[1], 9.998f, 1e-3f);
}

TEST_F(Animator, SubAnimatorsAreMoversFirstThenAnimatorsOfReadableNodes)
{
    // The ANIMATOR stands before the MOVER on purpose, so that the expected order cannot come from
    // the order in the node.
    Engine::XML::Node node = Parse(L"<A><ANIMATOR TYPE=\"COLOR_LINEAR\"/><MOVER TYPE=\"SCALER_LINEAR\"/></A>");
    Engine::XML::Node hidden(L"MOVER");
    hidden.AddAttribute(Engine::XML::Attribute(L"TYPE", L"ROTATOR_LINEAR"));
    auto condition = std::make_shared<Engine::XML::ReadAble>();
    condition->unset = false;
    condition->subConditions.emplace_back();
    condition->invertSubs = true;
    hidden.SetCondition(condition);
    // Makes sure the inverted sub-condition really hides the node. If it were readable, a third
    // sub-animator would be expected instead of two.
    ASSERT_FALSE(hidden.IsReadable());
    node.AddChild(hidden);

    const auto animator = GUIWindowAnimator::CreateFromNode(node);
    ASSERT_EQ(animator->GetSubAnimators().size(), 2u);
    const GUIWindowAnimator& first = *animator->GetSubAnimators()[0];
    const GUIWindowAnimator& second = *animator->GetSubAnimators()[1];
    EXPECT_EQ(typeid(first), typeid(Engine::GUIWindowScalerLinear));
    EXPECT_EQ(typeid(second), typeid(Engine::GUIWindowColorLinear));
}

// Load adds to the sub-animators a clone already has instead of replacing them. The copies are
// objects of their own, so loading into the clone leaves the template with its single one.
TEST_F(Animator, ClonedTemplateKeepsItsSubAnimatorsBeforeTheLoadedOnes)
{
    const auto templ = Make(L"<A TYPE=\"ROTATOR_LINEAR\"><ANIMATOR TYPE=\"COLOR_CATMULL\"/></A>");
    const std::unique_ptr<GUIWindowAnimator> clone = templ->Clone();
    clone->Load(Parse(L"<A><MOVER TYPE=\"SCALER_CATMULL\"/></A>"));
    ASSERT_EQ(clone->GetSubAnimators().size(), 2u);
    const GUIWindowAnimator& first = *clone->GetSubAnimators()[0];
    const GUIWindowAnimator& second = *clone->GetSubAnimators()[1];
    EXPECT_EQ(typeid(first), typeid(Engine::GUIWindowColorCatmull));
    EXPECT_EQ(typeid(second), typeid(Engine::GUIWindowScalerCatmull));
    EXPECT_NE(clone->GetSubAnimators()[0], templ->GetSubAnimators()[0]);
    EXPECT_EQ(templ->GetSubAnimators().size(), 1u);
}

TEST_F(Animator, CloneStepsAlone)
{
    const auto templ = Make(L"<A TYPE=\"MOVER_CATMULL\" DISTANCE=\"10\"><BLEND_PROGRAM><COMMANDS>\"|0.5 PUSH_VAR NEW 1 "
                            L"RETURN|\"</COMMANDS></BLEND_PROGRAM><ANIMATOR TYPE=\"COLOR_LINEAR\"/></A>");
    // The clone needs its own machine, program, channels and sub-animators. Anything shared would
    // let one window's animation push another's along.
    const std::unique_ptr<GUIWindowAnimator> clone = templ->Clone();
    ASSERT_NE(clone->GetMachine(), nullptr);
    EXPECT_NE(clone->GetMachine(), templ->GetMachine());
    EXPECT_NE(clone->GetBlendProgram(), templ->GetBlendProgram());
    EXPECT_TRUE(clone->GetBlendChannel().interpolation.running);

    const auto& templSub = static_cast<const Engine::GUIWindowColorLinear&>(*templ->GetSubAnimators().front());
    const auto& templCurve = static_cast<const Engine::GUIWindowMoverCatmull&>(*templ).GetCurve();
    // These are copies of the numbers, while templCurve and templSub refer to the live template,
    // so a step that leaked over from the clone would show.
    const float templS = templCurve.s;
    const float templSubPosition = templSub.GetInterpolation().position;
    const float templBlend = templ->GetBlendChannel().interpolation.position;
    Run(*clone, 0.75f, 0.25f);
    EXPECT_EQ(templCurve.s, templS);
    EXPECT_EQ(templSub.GetInterpolation().position, templSubPosition);
    EXPECT_EQ(templ->GetBlendChannel().interpolation.position, templBlend);
    EXPECT_GT(clone->GetBlendChannel().interpolation.position, 0.0f);
}

// "TIME" 0 would be an endless speed; such a key is ignored and the time factor stays.
TEST_F(Animator, TimeOfZeroOrLessIsIgnored)
{
    // The speed is 1 / TIME: 2 gives 0.5 and 0.5 gives 2. In "2 0" one bad value is enough to drop
    // the whole key, so the speed stays 1 rather than becoming 0.5.
    struct {
        const wchar_t* time;
        float speed;
    } cases[] = {{L"0", 1.0f}, {L"-2", 1.0f}, {L"2 0", 1.0f}, {L"abc", 1.0f}, {L"2", 0.5f}, {L"0.5 0.5", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.time));
        const auto animator = Make(std::wstring(L"<A TYPE=\"ROTATOR_LINEAR\" ROTATION=\"10 20\" TIME=\"") + c.time +
                                   L"\"/>");
        const auto& rotator = static_cast<const Engine::GUIWindowRotatorLinear&>(*animator);
        EXPECT_FLOAT_EQ(rotator.GetInterpolation().speed, c.speed);
        // A step of zero is the critical one: an endless speed times 0 is NaN, and a position that
        // is NaN once stays so in later steps.
        animator->Update(0.0f);
        animator->Update(0.5f);
        EXPECT_FALSE(std::isnan(rotator.GetInterpolation().position));
    }
}

TEST_F(Animator, NestingDeeperThanSixteenLevelsIsSkippedWithOneWarning)
{
    std::wstring text;
    for (int level = 0; level < 20; ++level)
        text += L"<MOVER TYPE=\"SCALER_LINEAR\">";
    for (int level = 0; level < 20; ++level)
        text += L"</MOVER>";
    Engine::LogCapture capture;
    const auto animator = Make(text);
    // The root counts as the first level. Of the 20 nested nodes the outermost 16 are built and
    // the inner four are left out.
    int depth = 1;
    for (const GUIWindowAnimator* level = animator.get(); !level->GetSubAnimators().empty(); ++depth)
        level = level->GetSubAnimators().front().get();
    EXPECT_EQ(depth, GUIWindowAnimator::kMaxNesting);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // The warning comes once where the tree is cut, not once for each of the four levels dropped.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Engine::GUIWindowAnimator::Load \"MOVER\" (TYPE \"SCALER_LINEAR\"): sub-animators "
                           L"nested deeper than 16 levels skipped");
    // The bounded tree steps, applies and clones.
    Run(*animator, 0.5f);
    Applied(*animator);
    EXPECT_EQ(animator->Clone()->GetSubAnimators().size(), 1u);
}

} // namespace
