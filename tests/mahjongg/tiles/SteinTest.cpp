// Tiles: matching, the animation builders, undo snapshots, the deal priority, the screen
// geometry and the frame step. Neighbour lists are filled by hand here.
#include "mahjongg/tiles/Stein.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/StringUtils.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinTestData.h"

namespace {

using Mahjongg::PosRotEbene;
using Mahjongg::Stein;
using Mahjongg::SteinTyp;

// Compares field by field, so a failure names the field that differs. Brace lists in the tests
// follow the same order: x, y, ebene, rotation, alpha, scale. The comparison allows for float
// rounding, not for a visible difference.
void ExpectPose(const PosRotEbene& actual, const PosRotEbene& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.ebene, expected.ebene);
    EXPECT_FLOAT_EQ(actual.rotation, expected.rotation);
    EXPECT_FLOAT_EQ(actual.alpha, expected.alpha);
    EXPECT_FLOAT_EQ(actual.scale, expected.scale);
}

// The first numbers the shared tile generator gives after a reset, drawn as the builders draw.
float FirstRandom(float low, float high)
{
    // A new generator per call means the result is the first number of the sequence each time, and
    // the shared generator does not advance. It matches a builder only if the shared one was reset
    // just before and the builder's wait is its first draw.
    Engine::MyMath::RandomizerKISS fresh;
    return fresh.RandomRange(low, high);
}

// The tests build tiles through Make, start a movement with one of the builders, and read the
// resulting key chain or play it with StepTiles. The chain carries the pose: its last key is the
// final pose, and the current pose depends on how far its time has run. Tests that predict a
// random wait must reset the tile generator right before the builder draws.
class SteinTest : public ::testing::Test {
protected:
    // The number of tiles made so far becomes the new tile's index, read before the tile is added,
    // so the first one is STEIN_0. The list also keeps the tiles alive for the raw neighbour
    // pointers.
    std::shared_ptr<Stein> Make(float x, float y, std::int32_t layer, const wchar_t* kind = L"K",
                                SteinTyp::Enumeration role = SteinTyp::NORMAL)
    {
        auto tile = std::make_shared<Stein>(x, y, layer, role, static_cast<std::uint32_t>(tiles.size()), nullptr,
                                            stones.options);
        tile->SetTypName(kind);
        tiles.push_back(tile);
        return tile;
    }

    // Plays every chain to its end.
    void Settle()
    {
        // Stops as soon as a step reports no movement. The limit of 1000 steps, 50 seconds of
        // chain time at normal speed, keeps a chain that does not end from hanging the test.
        for (int i = 0; i < 1000 && Mahjongg::StepTiles(tiles, 0.05f); ++i) {
        }
    }

    // Declared before the tiles and therefore destroyed after them, as members go in reverse
    // order.
    TileTest::StoneOptions stones;
    std::vector<std::shared_ptr<Stein>> tiles;
};

TEST_F(SteinTest, ANewTileHoldsItsPoseFromTheStart)
{
    const auto tile = Make(3.0f, 4.0f, 2);
    EXPECT_EQ(tile->GetName(), L"STEIN_0");
    // The layer number becomes the ebene value; the tile starts unrotated, opaque and at full
    // scale.
    ExpectPose(tile->GetPose(), {3.0f, 4.0f, 2.0f, 0.0f, 1.0f, 1.0f});
    ExpectPose(tile->GetFinalPose(), tile->GetPose());
    // The chain of a new tile runs even though both its keys hold the same pose. The first frame
    // step relies on this to report the tile once.
    EXPECT_TRUE(tile->GetChain().running);
    EXPECT_EQ(tile->GetChain().GetKeys().size(), 2u);
    EXPECT_EQ(tile->GetDrawingState(), Stein::DrawingState{});
    EXPECT_EQ(tile->GetTyp()->GetName(), L"K");
}

TEST_F(SteinTest, TilesMatchWhenEachKindAcceptsTheOther)
{
    // An unknown kind name resolves to no kind, and such a tile matches nothing, not even another
    // tile with the same name.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool matches;
    } cases[] = {
        {L"K", L"K", true},
        {L"ONE", L"TWO", false},
        {L"TWO", L"ONE", false},
        {L"NOPE", L"NOPE", false},
        {L"K", L"NOPE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.a) + L" " + c.b));
        const auto a = Make(0, 0, 0, c.a);
        const auto b = Make(1, 0, 0, c.b);
        EXPECT_EQ(Stein::Matches(*a, *b), c.matches);
    }
    EXPECT_EQ(Make(0, 0, 0, L"NOPE")->GetTyp(), nullptr);
}

TEST_F(SteinTest, TheWiggleTurnsToMinusAndPlusFiveDegrees)
{
    // A count of n gives 2n - 1 swings between the two zero keys, starting and ending on the minus
    // side. For 3 that is five swings and seven keys; at half a second per swing this makes 2.5
    // seconds, which the factor 2 stretches to 5.
    const struct {
        std::int32_t count;
        std::vector<float> rotations;
        float total;
    } cases[] = {
        {1, {0, -5, 0}, 0.5f},
        {0, {0, -5, 0}, 0.5f}, // a count below 1 counts as 1
        {3, {0, -5, 5, -5, 5, -5, 0}, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto tile = Make(1.0f, 2.0f, 1);
        tile->AnimateWiggle(c.count, 2.0f);
        const auto& keys = tile->GetChain().GetKeys();
        // An assertion, because the loop below indexes the expected rotations by the key count.
        ASSERT_EQ(keys.size(), c.rotations.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_FLOAT_EQ(keys[i].value.rotation, c.rotations[i]);
        EXPECT_FLOAT_EQ(tile->GetChain().GetTotal(), 2.0f * c.total);
        EXPECT_FLOAT_EQ(tile->GetChain().GetTime(), 0.0f);
    }
}

TEST_F(SteinTest, AMoveThatIsNotProportionalTakesTheSameTimeForAnyDistance)
{
    // Can be taken once up front: the generator is reset for each distance, so both moves draw
    // this same wait.
    const float wait = FirstRandom(0.1f, 0.5f);
    for (const float distance : {1.0f, 40.0f}) {
        SCOPED_TRACE(distance);
        // The reset comes before the tile is made, so the expected total also depends on
        // construction drawing nothing from the shared generator.
        Engine::MyMath::ResetTileRandomizer();
        const auto tile = Make(0.0f, 0.0f, 0);
        const PosRotEbene target{distance, 0.0f, 2.0f, 0.0f, 1.0f, 1.0f};
        const float total = tile->AnimateMoveTo(target, 3.0f, 0.25f, 10.0f, false);
        // The factor 3 scales everything, the wait included: 3 x (wait + 0.25 + 0.4 + 1), where
        // 0.4 is the lift of 10 up and down at 50 per second. The distance does not appear.
        EXPECT_FLOAT_EQ(total, 3.0f * (wait + 0.25f + 2.0f * 10.0f / 50.0f + 1.0f));
        ExpectPose(tile->GetFinalPose(), target);
        // The travel is lifted and turns once.
        const auto& keys = tile->GetChain().GetKeys();
        ASSERT_EQ(keys.size(), 6u);
        // At this key the tile is above its target, still lifted and a full turn round. The final
        // pose has rotation 0, which looks the same as -360.
        ExpectPose(keys[3].value, {distance, 0.0f, 10.0f, -360.0f, 1.0f, 1.0f});
    }
    // Proportional: the travel takes speed x distance / 5.
    Engine::MyMath::ResetTileRandomizer();
    const auto tile = Make(0.0f, 0.0f, 0);
    // The offset 30, 40 has length 50, so the travel takes 10 seconds. Delay and lift are 0, and
    // the fixed second of the other mode does not apply.
    EXPECT_FLOAT_EQ(tile->AnimateMoveTo({30.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0.0f, 0.0f, true),
                    wait + 50.0f / 5.0f);
}

TEST_F(SteinTest, ARemovedPairFliesOffTowardsItsOpenSidesAndScores)
{
    // A tile leaves through a side without neighbours. When both tiles are open on both sides, the
    // first goes left and the second right so that they part; when both are open on the left
    // alone, they leave the same way.
    const struct {
        const char* name;
        bool aHasLeft, aHasRight, bHasLeft, bHasRight;
        float aTo, bTo;  // x offsets of the last keys
    } cases[] = {
        {"a open left, b open right", false, true, true, false, -10.0f, 10.0f},
        {"a open right, b open left", true, false, false, true, 10.0f, -10.0f},
        {"both open on both sides", false, false, false, false, -10.0f, 10.0f},
        {"a open left, b open left", false, true, false, true, -10.0f, -10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = Make(5.0f, 1.0f, 0, L"K", SteinTyp::NORMAL);
        const auto b = Make(9.0f, 1.0f, 1, L"K", SteinTyp::BONUS);
        const auto other = Make(20.0f, 20.0f, 0);
        // The neighbour used here lies far away, which shows that the lists decide whether a side
        // is open, not the positions.
        const auto fill = [&other](Stein& tile, Stein::Neighbours side, bool has) {
            if (has)
                tile.GetNeighbours(side).push_back(other.get());
        };
        fill(*a, Stein::LEFT, c.aHasLeft);
        fill(*a, Stein::RIGHT, c.aHasRight);
        fill(*b, Stein::LEFT, c.bHasLeft);
        fill(*b, Stein::RIGHT, c.bHasRight);
        double points = 1.0;
        Stein::AnimateRemovePair(*a, *b, 2.0f, points, 3.0, *stones.options);
        // The points are added to what is already there: a NORMAL and a BONUS tile give 10 + 50,
        // times the factor 3, so 1 becomes 181.
        EXPECT_DOUBLE_EQ(points, 1.0 + 3.0 * 10.0 + 3.0 * 50.0);

        // Each tile rises 10 above its own layer, to 10 and 11. The turning direction belongs to
        // the tile's place in the pair, minus for the first and plus for the second, whichever
        // side it leaves by. The fade to alpha 0 is complete at the last key.
        ExpectPose(a->GetChain().GetKeys()[2].value, {5.0f, 1.0f, 10.0f, -90.0f, 1.0f, 1.0f});
        ExpectPose(a->GetFinalPose(), {5.0f + c.aTo, 1.0f, 10.0f, -270.0f, 0.0f, 1.0f});
        ExpectPose(b->GetChain().GetKeys()[2].value, {9.0f, 1.0f, 11.0f, 90.0f, 1.0f, 1.0f});
        ExpectPose(b->GetFinalPose(), {9.0f + c.bTo, 1.0f, 11.0f, 270.0f, 0.0f, 1.0f});
        EXPECT_FLOAT_EQ(a->GetChain().GetKeys()[3].duration, 0.0f);
        EXPECT_FLOAT_EQ(a->GetChain().GetKeys()[2].duration, 2.0f * 0.5f);
    }
}

TEST_F(SteinTest, SettleAndDealInEndAtTheFinalPose)
{
    const auto tile = Make(2.0f, 3.0f, 1);
    tile->AnimateSettle();
    EXPECT_EQ(tile->GetChain().GetKeys().size(), 2u);
    EXPECT_FLOAT_EQ(tile->GetChain().GetTotal(), 0.1f);
    EXPECT_FLOAT_EQ(tile->GetChain().GetTime(), 0.0f);

    Engine::MyMath::ResetTileRandomizer();
    const float wait = FirstRandom(0.1f, 0.5f);
    tile->AnimateDealIn(2.0f, 1.0f);
    // The speed factor again covers the wait as well: 2 x (wait + 1 + 2 + 0.2), the 1 being the
    // delay passed in.
    EXPECT_FLOAT_EQ(tile->GetChain().GetTotal(), 2.0f * (wait + 1.0f + 2.0f + 0.2f));
    const PosRotEbene start = tile->GetPose();
    // The starting direction is left open and the distance of 25 is checked, with a tolerance for
    // the float rounding of the two offsets. The tile also starts 10 layers up and one full turn
    // round.
    EXPECT_NEAR(std::hypot(start.x - 2.0f, start.y - 3.0f), 25.0f, 1e-4);
    EXPECT_FLOAT_EQ(start.ebene, 11.0f);
    EXPECT_FLOAT_EQ(start.rotation, 360.0f);

    // Clears the moved flag left by the builder, so the true below has to come from the step
    // itself.
    tile->TakeMoved();
    EXPECT_TRUE(Mahjongg::StepTiles(tiles, 0.1f));
    Settle();
    ExpectPose(tile->GetPose(), {2.0f, 3.0f, 1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_FALSE(Mahjongg::StepTiles(tiles, 0.1f));
}

TEST_F(SteinTest, UndoOfARemovalSlidesTheTileBack)
{
    const auto a = Make(5.0f, 1.0f, 0);
    const auto b = Make(7.0f, 1.0f, 0);
    a->GetDrawingState()[0] = 1;
    // The snapshot must be taken before anything changes. The values set after the removal all
    // differ from it, so each restored field proves itself.
    a->TakeSnapshot(true, true);

    double points = 0.0;
    Stein::AnimateRemovePair(*a, *b, 1.0f, points, 1.0, *stones.options);
    a->SetRemoved(true);
    a->SetSelected(true);
    a->GetDrawingState()[0] = 7;
    a->SetRole(SteinTyp::GOAL);
    a->SetTypName(L"TWO");
    a->SetReversed(true);
    // Playing the removal to its end puts the tile at its final pose, where the way back has to
    // start.
    Settle();
    // Copied before the undo, because the undo replaces the chain that this pose comes from.
    const PosRotEbene away = a->GetFinalPose();
    EXPECT_FLOAT_EQ(away.alpha, 0.0f);

    EXPECT_EQ(a->Step(0), 0);
    EXPECT_FALSE(a->IsRemoved());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(a->GetDrawingState()[0], 1);
    EXPECT_EQ(a->GetRole(), SteinTyp::NORMAL);
    EXPECT_EQ(a->GetTypName(), L"K");
    EXPECT_TRUE(a->IsReversed()); // not part of the snapshot
    EXPECT_TRUE(a->HasMoved());
    const auto& keys = a->GetChain().GetKeys();
    ASSERT_EQ(keys.size(), 2u);
    // The undo does not jump: it builds a two-key chain from where the tile stands to its old
    // place, half a second long, starting at time 0.
    ExpectPose(keys[0].value, away);
    ExpectPose(keys[1].value, {5.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(a->GetChain().GetTotal(), 0.5f);
    EXPECT_FLOAT_EQ(a->GetChain().GetTime(), 0.0f);

    // A restore to the same final pose does not touch the chain.
    Settle();
    // The slide back has set the moved flag; without clearing it, the check below could not tell
    // whether the second restore moved anything.
    a->TakeMoved();
    a->Step(0);
    EXPECT_FALSE(a->HasMoved());
    // The time still stands at the end of the half second. A rebuilt chain would show 0.
    EXPECT_FLOAT_EQ(a->GetChain().GetTime(), 0.5f);
}

TEST_F(SteinTest, TheDealPriorityCountsTheTilesReachableOnTheShorterSide)
{
    // A row of five, and one tile on top of the middle one.
    std::vector<std::shared_ptr<Stein>> row;
    for (int i = 0; i < 5; ++i)
        row.push_back(Make(static_cast<float>(i), 0.0f, 0));
    for (int i = 0; i < 5; ++i) {
        // Each tile lists its direct neighbours alone, so a count beyond 2 requires following the
        // lists from tile to tile.
        if (i > 0)
            row[i]->GetNeighbours(Stein::FINAL_LEFT).push_back(row[i - 1].get());
        if (i < 4)
            row[i]->GetNeighbours(Stein::FINAL_RIGHT).push_back(row[i + 1].get());
    }
    // The tile counts itself on both sides and the smaller side is used. Index 1 reaches 2 tiles
    // to the left and 4 to the right, giving 2; the middle one reaches 3 either way; the ends give
    // 1.
    const struct {
        int index;
        float low;
    } cases[] = {{0, 1.0f}, {4, 1.0f}, {2, 3.0f}, {1, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        row[c.index]->ComputeDealPriority();
        // A random part from 0 up to 0.5 separates equal counts. Being less than 1, it cannot
        // reorder different counts.
        EXPECT_GE(row[c.index]->GetDealPriority(), c.low);
        EXPECT_LT(row[c.index]->GetDealPriority(), c.low + 0.5f);
    }
    // Compares the stored priorities, so both must have been computed first. The lower one sorts
    // first.
    EXPECT_TRUE(Stein::CompareDealPriority(row[0].get(), row[2].get()));
    EXPECT_FALSE(Stein::CompareDealPriority(row[2].get(), row[0].get()));

    // A tile on top counts on both sides, once.
    const auto top = Make(2.0f, 0.0f, 1);
    // Two tiles of the row list the same top tile. Counted once, the left side gives itself, two
    // neighbours and the top, so 4; counting it per list would give 5.
    row[2]->GetNeighbours(Stein::FINAL_TOP).push_back(top.get());
    row[1]->GetNeighbours(Stein::FINAL_TOP).push_back(top.get());
    Engine::MyMath::ResetTileRandomizer();
    row[2]->ComputeDealPriority();
    EXPECT_FLOAT_EQ(row[2]->GetDealPriority(), 4.0f + FirstRandom(0.0f, 0.5f));
}

TEST_F(SteinTest, TheScreenRectangleAndItsInverseAgreeWithPerspective)
{
    // With this factor, layer 2 is drawn at 1 + 0.1 x 2 = 1.2 times the size. The tile is built
    // directly because it needs these options and not the fixture's.
    TileTest::StoneOptions perspective(L"SCALEMULTEBENE=\"0.1\"");
    perspective.options->GetSettings().usePerspective = true;
    Stein tile(3.0f, 2.0f, 2, SteinTyp::NORMAL, 0, nullptr, perspective.options);
    Mahjongg::TileView view;
    view.scale = {2.0f, 1.5f};
    view.offset = {10.0f, 20.0f};
    view.pivot = {100.0f, 50.0f};
    view.depthOffset = {3.0f, -4.0f};

    // O + (s x p + L x e - (O - B) / z) x z x f with f = 1.2; size 10 x 20 x z x f.
    const Engine::RECTANGLE<float> rect = tile.GetScreenRect(view);
    // In numbers: 100 + (24 + 6 - 45) x 2.4 = 64 for the left edge and 50 + (32 - 8 - 20) x 1.8 =
    // 57.2 for the top; the size is 24 x 36.
    EXPECT_FLOAT_EQ(rect.L, 100.0f + (8.0f * 3.0f + 3.0f * 2.0f - 90.0f / 2.0f) * 2.0f * 1.2f);
    EXPECT_FLOAT_EQ(rect.T, 50.0f + (16.0f * 2.0f - 4.0f * 2.0f - 30.0f / 1.5f) * 1.5f * 1.2f);
    EXPECT_FLOAT_EQ(rect.GetWidth(), 10.0f * 2.0f * 1.2f);
    EXPECT_FLOAT_EQ(rect.GetHeight(), 20.0f * 1.5f * 1.2f);

    Engine::RECTANGLE<float> moved = rect;
    moved.L += 48.0f;
    moved.T -= 36.0f;
    // Uses the already shifted left edge, so the rectangle is exactly half as wide. The tile's
    // scale of 0.5 follows from the width; the bottom edge is left as it was.
    moved.R = moved.L + rect.GetWidth() * 0.5f;
    ASSERT_TRUE(tile.SetPoseFromScreen(moved, view));
    EXPECT_TRUE(tile.HasMoved());
    // One unit of x covers 8 x 2 x 1.2 = 19.2 pixels and one of y 28.8. The shift of 48 and -36
    // therefore moves the tile by 2.5 and -1.25, to 5.5 and 0.75.
    ExpectPose(tile.GetPose(), {3.0f + 48.0f / (8.0f * 2.0f * 1.2f), 2.0f - 36.0f / (16.0f * 1.5f * 1.2f), 2.0f, 0.0f,
                                1.0f, 0.5f});
    // The pose from the screen becomes the final pose too, with the chain at its end, so later
    // steps do not carry the tile away again.
    ExpectPose(tile.GetFinalPose(), tile.GetPose());
    EXPECT_FLOAT_EQ(tile.GetChain().GetTime(), 1.0f);
    const Engine::RECTANGLE<float> again = tile.GetScreenRect(view);
    EXPECT_NEAR(again.L, moved.L, 1e-3);
    EXPECT_NEAR(again.T, moved.T, 1e-3);
    EXPECT_NEAR(again.R, moved.R, 1e-3);

    // A degenerate view or perspective leaves the pose alone.
    const PosRotEbene before = tile.GetPose();
    Mahjongg::TileView flat = view;
    // The inverse divides by the view scale and by the perspective factor. With either at 0 there
    // is no solution, so the call returns false.
    flat.scale = {0.0f, 1.5f};
    EXPECT_FALSE(tile.SetPoseFromScreen(rect, flat));
    perspective.options->GetSettings().scaleMultEbene = -0.5f; // f = 0 on layer 2
    EXPECT_FALSE(tile.SetPoseFromScreen(rect, view));
    ExpectPose(tile.GetPose(), before);
}

TEST_F(SteinTest, TheFrameStepAdvancesRunningChainsOnlyAndReportsMoves)
{
    const auto a = Make(0.0f, 0.0f, 0);
    const auto b = Make(1.0f, 0.0f, 0);
    // A new tile's chain stands at its end but re-blends on its first step.
    EXPECT_TRUE(Mahjongg::StepTiles(tiles, 0.016f));
    EXPECT_FALSE(Mahjongg::StepTiles(tiles, 0.016f));

    a->AnimateSettle();
    // A paused chain keeps its time although it has not ended. The moved flag is cleared
    // afterwards so that the false below reflects the pause.
    a->GetChain().running = false;
    a->TakeMoved();
    EXPECT_FALSE(Mahjongg::StepTiles(tiles, 0.016f));
    a->GetChain().running = true;
    a->GetChain().speed = 2.0f;
    EXPECT_TRUE(Mahjongg::StepTiles(tiles, 0.025f));
    // The chain's own speed multiplies the frame time: 0.025 x 2 = 0.05, half of the 0.1 that
    // settling takes.
    EXPECT_FLOAT_EQ(a->GetChain().GetTime(), 0.05f);
    // The step reports the move through its return value and clears the tile's flag, so the same
    // move is not reported twice.
    EXPECT_FALSE(a->HasMoved());
}

} // namespace
