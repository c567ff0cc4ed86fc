/*
 * Checks the mover that carries a lattice from one quad to another by linear interpolation. The
 * movers come from the factory through an XML node; SetQuad gives a target, Update advances the
 * position from 0 to 1, and the control points' current positions follow the interpolated quad.
 * The tests read the progress back from the mover and from the grid they share with it.
 */
#include "engine/engine/rendering/FFD_LinearMover.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FFDMoverTestSupport.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_Spring.h"

namespace {

using Engine::FFD;
using Engine::FFD_LinearMover;
using Engine::FFD_Mover;
using Engine::FFD_Spring;
using FFDTest::Grid;
using FFDTest::MoverNode;
using FFDTest::Square;

// Adds the TYPE attribute, so callers pass just the settings under test. The cast gives null if
// the factory built another type, which the check reports.
std::shared_ptr<FFD_LinearMover> LinearFrom(std::shared_ptr<FFD> grid, FFDTest::Attributes attributes)
{
    auto node = MoverNode(attributes);
    node.AddAttribute(Engine::XML::Attribute(L"TYPE", std::wstring(L"LINEAR")));
    auto mover = std::dynamic_pointer_cast<FFD_LinearMover>(FFD_Mover::CreateFromNode(std::move(grid), node));
    EXPECT_NE(mover, nullptr);
    return mover;
}

TEST(FFDLinearMover, FactoryBuildsByType)
{
    // LINEAR alone selects the linear mover. An unknown type and a missing attribute, written here
    // as nullptr, both fall back to the spring mover.
    const std::vector<std::pair<const wchar_t*, bool>> cases = {
        {L"LINEAR", true}, {L"SPRING", false}, {L"WOBBLE", false}, {nullptr, false}};
    for (const auto& [type, linear] : cases) {
        auto node = MoverNode({});
        if (type != nullptr)
            node.AddAttribute(Engine::XML::Attribute(L"TYPE", std::wstring(type)));
        auto mover = FFD_Mover::CreateFromNode(Grid(), node);
        EXPECT_EQ(std::dynamic_pointer_cast<FFD_LinearMover>(mover) != nullptr, linear);
        EXPECT_EQ(std::dynamic_pointer_cast<FFD_Spring>(mover) != nullptr, !linear);
    }
}

TEST(FFDLinearMover, RestsOnTheGridAndTheSameTargetNeverRestarts)
{
    auto grid = Grid();
    auto mover = LinearFrom(grid, {{L"SPEED", L"2"}});
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(mover->GetQuad(), Square(0.0f, 0.0f, 100.0f));

    mover->SetQuad(Square(40.0f, 0.0f, 100.0f), false);
    EXPECT_TRUE(mover->IsMoving());
    // Speed 2 means two whole movements a second, so 0.25 s reaches position 0.5. The middle point
    // rests at 50 and heads for 90, so it is then at 70.
    mover->Update(0.25);
    EXPECT_FLOAT_EQ(mover->GetInterpolator().position, 0.5f);
    // Setting the target already being approached must keep the progress; a restart would put the
    // position back to 0.
    mover->SetQuad(Square(40.0f, 0.0f, 100.0f), false);
    EXPECT_FLOAT_EQ(mover->GetInterpolator().position, 0.5f);
    // The lattice follows the interpolated quad; rest positions stay.
    EXPECT_FLOAT_EQ(grid->GetControlPoint(1, 1).current[0], 70.0f);
    EXPECT_FLOAT_EQ(grid->GetControlPoint(1, 1).rest[0], 50.0f);

    // Cleared so that the check below proves this last update marks the grid as changed.
    grid->SetChanged(false);
    mover->Update(0.25);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_TRUE(grid->IsChanged());
    EXPECT_FLOAT_EQ(grid->GetControlPoint(2, 2).current[0], 140.0f);
}

TEST(FFDLinearMover, SpeedByDistanceIsPixelsPerSecondOfTheCentre)
{
    auto mover = LinearFrom(Grid(), {{L"SPEED", L"100"}, {L"SPEED_BY_DISTANCE", L"1"}});
    // The centre goes from x = 50 to x = 250, which is 200 px and takes 2 s at 100 px/s; after one
    // second the left edge is at 100.
    mover->SetQuad(Square(200.0f, 0.0f, 100.0f), false);
    mover->Update(1.0);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_FLOAT_EQ(mover->GetQuad().c0[0], 100.0f);
    mover->Update(1.0);
    EXPECT_FALSE(mover->IsMoving());

    // Same centre: the plain speed, 100 movements a second.
    const Engine::QUAD<float> grown(Engine::RECTANGLE<float>(140.0f, -60.0f, 360.0f, 160.0f));
    mover->SetQuad(grown, false);
    // One hundred movements a second times 0.01 s is one whole movement, so a single update
    // finishes it.
    mover->Update(0.01);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(mover->GetQuad(), grown);
}

TEST(FFDLinearMover, FixedStepMovesOnlyInWholeSteps)
{
    auto grid = Grid();
    auto mover = LinearFrom(grid, {{L"TIMESTEP", L"0.1"}});
    mover->SetQuad(Square(100.0f, 0.0f, 100.0f), false);
    std::vector<float> moves;
    float last = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        // Six frames of 1/60 s fill one step of 0.1 s, so the position should stand still on the
        // frames between.
        mover->Update(1.0 / 60.0);
        const float position = mover->GetInterpolator().position;
        if (position != last) {
            moves.push_back(position - last);
            EXPECT_NEAR(grid->GetControlPoint(0, 0).current[0], 100.0f * position, 1e-3);
            // Rounding in the summed frame times may delay a step by one frame, so the sixth frame
            // or the one after it is accepted.
            EXPECT_TRUE(frame % 6 == 5 || frame % 6 == 0) << frame;
        }
        last = position;
    }
    // Thirty frames are 0.5 s, which is five steps, or four if rounding pushes the last one past
    // the end of the loop.
    ASSERT_GE(moves.size(), 4u);
    ASSERT_LE(moves.size(), 5u);
    for (float move : moves)
        EXPECT_NEAR(move, 0.1f, 1e-5);
}

TEST(FFDLinearMover, SpeedZeroSnaps)
{
    auto grid = Grid();
    auto mover = LinearFrom(grid, {{L"SPEED", L"0"}});
    // No snap is asked for and no Update follows, yet the movement is complete at once. Rest
    // positions move along with the current ones; the far corner is 30 + 10 = 40.
    mover->SetQuad(Square(30.0f, 30.0f, 10.0f), false);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(grid->GetControlPoint(2, 2).current, cml::vector2f(40.0f, 40.0f));
    EXPECT_EQ(grid->GetControlPoint(2, 2).rest, cml::vector2f(40.0f, 40.0f));
}

TEST(FFDLinearMover, CloneRestsOnTheNewGridWithTheSameSettings)
{
    auto mover = LinearFrom(Grid(), {{L"SPEED", L"3"}, {L"TIMESTEP", L"1 20"}});
    // Leaves the original in the middle of a movement, to show that the clone takes over the
    // settings but neither the target nor the movement.
    mover->SetQuad(Square(50.0f, 0.0f, 100.0f), false);
    auto grid = std::make_shared<FFD>(2, 2, Square(5.0f, 5.0f, 20.0f));
    auto clone = std::dynamic_pointer_cast<FFD_LinearMover>(mover->CloneForGrid(grid));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSpeed(), 3.0f);
    // "1 20" is read as the fraction 1 / 20.
    EXPECT_FLOAT_EQ(clone->GetTimeStep(), 0.05f);
    EXPECT_FALSE(clone->IsMoving());
    EXPECT_EQ(clone->GetQuad(), Square(5.0f, 5.0f, 20.0f));
}

} // namespace
