/*
 * Checks the mover that treats lattice points as masses pulled by springs. Update gathers elapsed
 * time in an accumulator and integrates it in whole steps, which move the control points' current
 * positions, while SetQuad moves the rest positions they are pulled to. GrabAt and Release change
 * masses in between, and Load sets up masses and springs from an XML node. Two tests leave the
 * mover out and drive a single spring link or point mass directly, so that forces and caps can be
 * worked out by hand.
 */
#include "engine/engine/rendering/FFD_Spring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FFDMoverTestSupport.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFDSpringType.h"
#include "engine/engine/rendering/FFD_Mover.h"

namespace {

using Engine::FFD;
using Engine::FFD_ControlPoint;
using Engine::FFD_Mover;
using Engine::FFD_PointMass;
using Engine::FFD_Spring;
using Engine::FFD_SpringLink;
using Engine::FFDSpringType;
using Engine::XML::Node;
using FFDTest::Grid;
using FFDTest::MoverNode;

// Needs no TYPE attribute, because the factory builds a spring mover when there is none.
std::shared_ptr<FFD_Spring> SpringFrom(std::shared_ptr<FFD> grid, const Node& node)
{
    auto mover = std::dynamic_pointer_cast<FFD_Spring>(FFD_Mover::CreateFromNode(std::move(grid), node));
    EXPECT_NE(mover, nullptr);
    return mover;
}

// Takes the node by value and returns the extended copy, so the caller's node stays as it was. One
// TYPE text may hold several names separated by blanks, and the stiffness K applies to all of
// them.
Node WithSpringType(Node node, const wchar_t* types, const wchar_t* stiffness = L"1")
{
    Node child(L"SPRING_TYPE");
    child.AddAttribute(Engine::XML::Attribute(L"TYPE", std::wstring(types)));
    child.AddAttribute(Engine::XML::Attribute(L"K", std::wstring(stiffness)));
    node.AddChild(child);
    return node;
}

TEST(FFDSpring, StepsPerUpdateFollowTheSmallerOfTheMoverAndGlobalStep)
{
    // A mass drifting at 100 px/s without damping moves 100 px x step per integration step, so
    // its way shows how many steps an update ran.
    struct Case {
        const wchar_t* timeStep;
        double elapsed;
        int steps;
        double stepLength;
    };
    // 0.045 s holds 2.7 steps of 1/60 s and 4.5 steps of 0.01 s, so 2 and 4 of them run. A
    // negative step is not taken as the smaller one: the global length is used. Sixty such steps
    // would just fill a second, but rounding leaves the remainder a trace short of the last one,
    // hence 59.
    const Case cases[] = {
        {L"0.1", 0.045, 2, 1.0 / 60.0}, // above the global step: the global one
        {L"0.01", 0.045, 4, 0.01},      // below: its own
        {L"1 100", 0.045, 4, 0.01},     // a / b
        {L"-1", 1.0, 59, 1.0 / 60.0},   // unbounded steps; the rest stays for the next update
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.timeStep, c.timeStep + std::wcslen(c.timeStep)));
        auto grid = Grid();
        auto mover = SpringFrom(grid, MoverNode({{L"TIMESTEP", c.timeStep}, {L"USER_DAMPING", L"0"}}));
        mover->GetMass(1, 1).velocity = cml::vector2f(100.0f, 0.0f);
        mover->Update(c.elapsed);
        // One step more or less would shift the point by at least 1 px, so the tolerance still
        // tells the step counts apart.
        EXPECT_NEAR(grid->GetControlPoint(1, 1).current[0], 50.0 + 100.0 * c.steps * c.stepLength, 1e-2);
        // Less than one step may be left over, or the update stopped too early; a negative rest
        // would mean that it ran a step too many.
        EXPECT_LT(mover->GetAccumulator(), c.stepLength);
        EXPECT_GE(mover->GetAccumulator(), 0.0);
        EXPECT_TRUE(mover->IsMoving());
    }
}

TEST(FFDSpring, SmallUpdatesGatherInTheAccumulator)
{
    auto grid = Grid();
    auto mover = SpringFrom(grid, MoverNode({{L"USER_DAMPING", L"0"}}));
    mover->GetMass(1, 1).velocity = cml::vector2f(100.0f, 0.0f);
    // 0.01 s is shorter than the step of 1/60 s, so nothing is integrated and the point stays
    // exactly where it was.
    mover->Update(0.01);
    EXPECT_EQ(grid->GetControlPoint(1, 1).current[0], 50.0f);
    EXPECT_DOUBLE_EQ(mover->GetAccumulator(), 0.01);
    // The accumulator now holds 0.02 s, enough for one step of 1/60 s, which moves the point 100 /
    // 60 = 1.67 px.
    mover->Update(0.01);
    EXPECT_NEAR(grid->GetControlPoint(1, 1).current[0], 50.0 + 100.0 / 60.0, 1e-3);
}

TEST(FFDSpring, SpringsOnlyPull)
{
    struct Case {
        const char* name;
        cml::vector2f aAt;
        cml::vector2f bAt;
        bool twoMasses;
        cml::vector2f aVelocity;
        float damping;
        cml::vector2f expectedForceOnA;
    };
    // Compressed to 6 px the spring gives no force. Stretched to 20 px it is 10 px too long, and
    // times stiffness 2 pulls a with 20 towards b. The displaced point is pulled home with 3 x 2 =
    // 6. Rushing home at 100 px/s with damping 1, the damping outweighs that 6; the sum would push
    // the point away, so it is cut to 0.
    const Case cases[] = {
        // Rest length 10 between (0, 0) and (10, 0).
        {"compressed", {2.0f, 0.0f}, {8.0f, 0.0f}, true, {0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
        {"stretched", {-5.0f, 0.0f}, {15.0f, 0.0f}, true, {0.0f, 0.0f}, 0.0f, {20.0f, 0.0f}},
        // From a's rest position (0, 0).
        {"point displaced", {0.0f, 3.0f}, {}, false, {0.0f, 0.0f}, 0.0f, {0.0f, -6.0f}},
        {"point rushing home", {0.0f, 3.0f}, {}, false, {0.0f, -100.0f}, 1.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FFD_ControlPoint pointA;
        FFD_ControlPoint pointB;
        pointB.rest = cml::vector2f(10.0f, 0.0f);
        pointA.current = c.aAt;
        pointB.current = c.bAt;
        FFD_PointMass a;
        FFD_PointMass b;
        a.controlPoint = &pointA;
        b.controlPoint = &pointB;
        a.velocity = c.aVelocity;
        FFD_SpringLink spring;
        spring.a = &a;
        // Without a second mass the spring ties a to its own rest position, which is why its rest
        // length is 0.
        spring.b = c.twoMasses ? &b : nullptr;
        spring.restLength = c.twoMasses ? 10.0f : 0.0f;
        spring.stiffness = 2.0f;
        spring.damping = c.damping;
        spring.Apply();
        EXPECT_NEAR(a.force[0], c.expectedForceOnA[0], 1e-4);
        EXPECT_NEAR(a.force[1], c.expectedForceOnA[1], 1e-4);
        // The second mass receives the opposite force, so a link between two masses adds no net
        // force to the lattice.
        if (c.twoMasses) {
            EXPECT_NEAR(b.force[0], -c.expectedForceOnA[0], 1e-4);
            EXPECT_NEAR(b.force[1], -c.expectedForceOnA[1], 1e-4);
        }
    }
}

TEST(FFDSpring, LoadReadsTheKeysAndTypeNamesWithExclamationMarkClear)
{
    // Shorter lists are filled up with their last value: "2" becomes 2, 2, 2, "3 4" becomes 3, 4,
    // 4, and the single falloff distance serves for both.
    Node node = MoverNode({{L"MASSES", L"2"},
                           {L"MASSES_MAX", L"3 4"},
                           {L"TIMESTEP", L"1 30"},
                           {L"FALLOFF_DISTS", L"7"},
                           {L"MAX_NEAREST_PTS", L"5"},
                           {L"USE_FALLOFF", L"0"}});
    // The names are applied in order: POINT and NEXT_X are set, then !POINT clears the first
    // again, leaving NEXT_X alone.
    node = WithSpringType(node, L"POINT NEXT_X !POINT", L"3");
    auto mover = SpringFrom(Grid(), node);
    EXPECT_EQ(mover->GetMinMasses(), (std::array<float, 3>{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(mover->GetMaxMasses(), (std::array<float, 3>{3.0f, 4.0f, 4.0f}));
    EXPECT_DOUBLE_EQ(mover->GetTimeStep(), 1.0 / 30.0);
    EXPECT_EQ(mover->GetFalloffDistances(), (std::array<float, 2>{7.0f, 7.0f}));
    EXPECT_EQ(mover->GetNearestPointLimit(), 5u);
    EXPECT_FALSE(mover->GetUseFalloff());
    EXPECT_EQ(mover->GetSpringTypes(), FFDSpringType::NEXT_X);
    // Two per row of three columns.
    ASSERT_EQ(mover->GetSprings().size(), 6u);
    for (const FFD_SpringLink& spring : mover->GetSprings()) {
        EXPECT_EQ(spring.type, FFDSpringType::NEXT_X);
        // Three columns over 100 px lie 50 px apart, and the rest length is taken from that
        // spacing.
        EXPECT_FLOAT_EQ(spring.restLength, 50.0f);
        EXPECT_EQ(spring.stiffness, 3.0f);
    }
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float mass = mover->GetMass(i, k).mass;
            EXPECT_GE(mass, 2.0f);
            // The four corners are held to the first maximum, 3; points in the middle row or
            // column may go up to 4.
            EXPECT_LE(mass, (i == 1 || k == 1) ? 4.0f : 3.0f);
        }
    }
}

TEST(FFDSpring, ASecondLoadKeepsTheSpringsOnTheNewMasses)
{
    auto grid = Grid();
    Node node = WithSpringType(MoverNode({{L"MASSES", L"1"}, {L"USE_FALLOFF", L"0"}}), L"POINT DIAGONAL", L"4");
    auto mover = SpringFrom(grid, node);
    const std::size_t springs = mover->GetSprings().size();
    // Nine POINT springs, one per mass, and two diagonals in each of the four cells.
    ASSERT_EQ(springs, 9u + 8u);
    // A grab on the old masses ends with them.
    mover->GrabAt(cml::vector2f(50.0f, 50.0f), 3.0f);

    // This node names no spring types, so the springs and their stiffness of 4 stay, but the
    // masses are replaced. Links hold plain pointers to masses, so each has to be moved over to
    // the new ones. The Release that follows must not write the old grab's masses back.
    mover->Load(MoverNode({{L"MASSES", L"2"}}));
    mover->Release();
    ASSERT_EQ(mover->GetSprings().size(), springs);
    std::vector<const FFD_PointMass*> live;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            live.push_back(&mover->GetMass(i, k));
    for (const FFD_SpringLink& spring : mover->GetSprings()) {
        EXPECT_NE(std::find(live.begin(), live.end(), spring.a), live.end());
        // POINT springs have no second mass, so only the links between two masses are checked
        // here.
        if (spring.b != nullptr) {
            EXPECT_NE(std::find(live.begin(), live.end(), spring.b), live.end());
        }
        EXPECT_EQ(spring.stiffness, 4.0f);
    }
    EXPECT_EQ(mover->GetMass(1, 1).mass, 2.0f);

    // The net still pulls its points home.
    mover->SetQuad(FFDTest::Square(10.0f, 0.0f, 100.0f), false);
    // Bounded to 1800 frames, 30 s of movement, so that a net that never settles fails the check
    // below and does not hang the test.
    for (int frame = 0; frame < 1800 && mover->IsMoving(); ++frame)
        mover->Update(1.0 / 60.0);
    EXPECT_FALSE(mover->IsMoving());
    // Exact equality is fair, because a movement that ends puts the points onto their rest
    // positions.
    EXPECT_EQ(grid->GetControlPoint(2, 2).current, cml::vector2f(110.0f, 100.0f));
}

TEST(FFDSpring, TheFirstUpdateEndsTheInitialMovementAndSnapsOntoTheRestShape)
{
    auto grid = Grid();
    FFD_Spring mover(grid, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(mover.IsMoving());
    grid->GetControlPoint(1, 1).current = cml::vector2f(70.0f, 70.0f);
    // Cleared so that the flag seen at the end can only come from the updates.
    grid->SetChanged(false);
    // Too short for a step: the mover can come to rest only after it has integrated, so it still
    // counts as moving.
    mover.Update(0.001);
    EXPECT_TRUE(mover.IsMoving());
    mover.Update(1.0 / 60.0);
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_EQ(grid->GetControlPoint(1, 1).current, cml::vector2f(50.0f, 50.0f));
    EXPECT_TRUE(grid->IsChanged());
}

TEST(FFDSpring, SetQuadWithoutSnapLeavesThePointsForTheSpringsToPull)
{
    auto grid = Grid();
    auto mover = SpringFrom(grid, WithSpringType(MoverNode({}), L"POINT"));
    // Snapping ends the movement a new mover starts with, so the movement seen afterwards comes
    // from the second SetQuad.
    mover->SetQuad(FFDTest::Square(0.0f, 0.0f, 100.0f), true);
    EXPECT_FALSE(mover->IsMoving());
    mover->SetQuad(FFDTest::Square(5.0f, 0.0f, 100.0f), false);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_EQ(grid->GetControlPoint(0, 0).current, cml::vector2f(0.0f, 0.0f));
    EXPECT_EQ(grid->GetControlPoint(0, 0).rest, cml::vector2f(5.0f, 0.0f));
    mover->Update(1.0 / 60.0);
    // One step takes the corner part of the way from 0 to its new rest position at 5, which tells
    // a pull from a snap.
    EXPECT_GT(grid->GetControlPoint(0, 0).current[0], 0.0f);
    EXPECT_LT(grid->GetControlPoint(0, 0).current[0], 5.0f);
}

TEST(FFDSpring, GrabWithoutFalloffSetsMultiplierTimesFactorAndZeroPins)
{
    auto grid = Grid();
    auto mover = SpringFrom(
        grid, MoverNode({{L"USE_FALLOFF", L"0"}, {L"MASS_MULTIPLY", L"3"}, {L"MAX_SEARCH_RADIUS", L"60"}}));
    // Within 60 px of (0, 0): (0, 0), (1, 0) and (0, 1); (1, 1) is 70.7 px away.
    mover->GrabAt(cml::vector2f(0.0f, 0.0f), 2.0f);
    // Without falloff every mass in range gets the same value, MASS_MULTIPLY 3 times the factor 2.
    EXPECT_EQ(mover->GetMass(0, 0).mass, 6.0f);
    EXPECT_EQ(mover->GetMass(1, 0).mass, 6.0f);
    EXPECT_EQ(mover->GetMass(0, 1).mass, 6.0f);
    EXPECT_EQ(mover->GetMass(1, 1).mass, 1.0f);
    mover->Release();
    EXPECT_EQ(mover->GetMass(0, 0).mass, 1.0f);

    // Factor 0 makes mass and inverse mass both 0, which marks the point as held. Velocity and
    // position are then disturbed on purpose, and the next update has to put the point back at (0,
    // 0).
    mover->GrabAt(cml::vector2f(0.0f, 0.0f), 0.0f);
    FFD_PointMass& pinned = mover->GetMass(0, 0);
    EXPECT_EQ(pinned.mass, 0.0f);
    EXPECT_EQ(pinned.inverseMass, 0.0f);
    pinned.velocity = cml::vector2f(100.0f, 100.0f);
    grid->GetControlPoint(0, 0).current = cml::vector2f(20.0f, 20.0f);
    mover->Update(1.0 / 60.0);
    EXPECT_EQ(grid->GetControlPoint(0, 0).current, cml::vector2f(0.0f, 0.0f));

    // A second grab releases the first.
    mover->GrabAt(cml::vector2f(100.0f, 100.0f), 2.0f);
    EXPECT_EQ(mover->GetMass(0, 0).mass, 1.0f);
    EXPECT_EQ(mover->GetMass(2, 2).mass, 6.0f);
}

TEST(FFDSpring, GrabWithFalloffWeighsByDistance)
{
    auto grid = Grid();
    // Alone in range and both distances negative: 0/0 counts as full weight, so the mass stays.
    auto single = SpringFrom(grid, MoverNode({{L"MASSES", L"1.5"}, {L"MAX_SEARCH_RADIUS", L"10"}}));
    // The corner is 1.4 px away and the next points about 49 px, so only the corner lies within
    // the radius of 10.
    single->GrabAt(cml::vector2f(1.0f, 1.0f), 5.0f);
    EXPECT_EQ(single->GetMass(0, 0).mass, 1.5f);

    // Near 0, far 100: the point at 50 px gets half its own mass and half the target; beyond
    // the limit of two nearest points nothing changes.
    auto weighed = SpringFrom(Grid(), MoverNode({{L"FALLOFF_DISTS", L"0 100"}, {L"MAX_NEAREST_PTS", L"2"}}));
    // At distance 0 the target mass 5 counts in full. At 50 px of 100 the weight is one half, so
    // (0, 1) gets 0.5 x 1 + 0.5 x 5 = 3, while (1, 0) is the third nearest and keeps its 1.
    weighed->GrabAt(cml::vector2f(0.0f, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(weighed->GetMass(0, 0).mass, 5.0f);
    // (0, 1) and (1, 0) are both 50 px away; column-then-row order puts (0, 1) first.
    EXPECT_FLOAT_EQ(weighed->GetMass(0, 1).mass, 3.0f);
    EXPECT_FLOAT_EQ(weighed->GetMass(1, 0).mass, 1.0f);
}

TEST(FFDSpring, CapsClampAndWarnWhileTheGuiConsoleIsOn)
{
    // Level and category are shared by the whole test program; they are put back before the first
    // check, so a failed ASSERT cannot leave them changed.
    const std::int32_t reporting = Engine::Log::ReportingLevel(Engine::LogSeverity::WARN);
    const bool guiConsole = Engine::Log::IsConsoleEnabled(L"GUI");
    Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = Engine::LogLevel::L1;
    Engine::Log::SetConsoleCategory(L"GUI", true);
    std::vector<std::wstring> lines;
    FFD_ControlPoint point;
    FFD_PointMass mass;
    mass.controlPoint = &point;
    {
        Engine::LogCapture capture;
        mass.force = cml::vector2f(300.0f, 400.0f);
        mass.IntegrateForce(0.5, 100.0f, 10.0f, 0.0f);
        // Copied out here because the capture ends with this block.
        lines = capture.Lines();
    }
    Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = reporting;
    Engine::Log::SetConsoleCategory(L"GUI", guiConsole);

    // a = 500 -> 100 px/s^2; v = 50 -> 10 px/s.
    EXPECT_NEAR(mass.velocity.length(), 10.0f, 1e-4);
    // The point moves with the capped velocity: 10 px/s for 0.5 s is 5 px.
    EXPECT_NEAR(point.current.length(), 5.0f, 1e-4);
    // The force is used up by the step; left in place, it would be counted again in the next one.
    EXPECT_EQ(mass.force, cml::vector2f(0.0f, 0.0f));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(L"Engine::FFD_PointMass::IntegrateForce Acceleration 500px/s\u00b2 out of Bounds! -> "
                            L"clamping to 100 px / s\u00b2 "),
              std::wstring::npos);
    EXPECT_NE(lines[1].find(L"Engine::FFD_PointMass::IntegrateForce Velocity 50px/s out of Bounds! -> clamping to "
                            L"10 px / s "),
              std::wstring::npos);
}

TEST(FFDSpring, CloneForGridCopiesSettingsAndSpringValues)
{
    Node node = WithSpringType(MoverNode({{L"MASS_MULTIPLY", L"4"}, {L"TIMESTEP", L"0.01"}}), L"NEXT_Y", L"7");
    auto source = SpringFrom(Grid(), node);
    // A different shape from the source's 3 x 3, so that anything copied along with the old
    // lattice would show.
    auto grid = std::make_shared<FFD>(4, 2, FFDTest::Square(0.0f, 0.0f, 30.0f));
    auto clone = std::dynamic_pointer_cast<FFD_Spring>(source->CloneForGrid(grid));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFFD(), grid);
    EXPECT_EQ(clone->GetColumns(), 4);
    EXPECT_EQ(clone->GetRows(), 2);
    EXPECT_EQ(clone->GetMassMultiplier(), 4.0f);
    EXPECT_DOUBLE_EQ(clone->GetTimeStep(), 0.01);
    EXPECT_EQ(clone->GetSpringTypes(), FFDSpringType::NEXT_Y);
    // The springs are built for the new grid: two rows give one NEXT_Y link in each of the four
    // columns, 30 px long, where the source has six of 50 px. Type and stiffness are carried over.
    ASSERT_EQ(clone->GetSprings().size(), 4u);
    EXPECT_EQ(clone->GetSprings()[0].stiffness, 7.0f);
    EXPECT_FLOAT_EQ(clone->GetSprings()[0].restLength, 30.0f);
    EXPECT_EQ(clone->GetQuad().c2, cml::vector2f(30.0f, 30.0f));
}

} // namespace
