/*
 * Places tiles or bare places at given coordinates, lets BaseLevel relate them by distance and
 * checks what follows: neighbour lists, free or blocked tiles, deal priorities and move counts. A
 * tile test fills a LevelFixture, then passes its list and a free distance to ComputeNeighbours,
 * and reads the results from the tiles, so that call has to come after the placing. Tiles keep
 * separate lists for the pose they have now and the pose they move to, and the flag of IsFree
 * picks between them.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Randomizer.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/tiles/BoardPosition.h"

namespace {

using LevelTest::LevelFixture;
using Mahjongg::BaseLevel;
using Mahjongg::Stein;

struct Place {
    float x;
    float y;
    std::int32_t layer;
    bool removed = false;
};

TEST(Neighbours, FreeTilesFollowTheGeometry)
{
    struct {
        const char* name;
        // Sideways reach within which a tile counts as a neighbour: tiles 1.3 apart leave the
        // middle one free at 1.25 and block it at 1.5.
        float freeDistance;
        std::vector<Place> tiles;
        // Per tile: free ('F'), blocked ('B'); removed tiles are skipped ('-').
        std::string expected;
    } cases[] = {
        {"a row of three", 1.25f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "FBF"},
        {"1.3 apart with 1.25", 1.25f, {{0, 0, 0}, {1.3f, 0, 0}, {2.6f, 0, 0}}, "FFF"},
        {"1.3 apart with 1.5", 1.5f, {{0, 0, 0}, {1.3f, 0, 0}, {2.6f, 0, 0}}, "FBF"},
        {"half covered from a higher layer", 1.25f, {{0, 0, 0}, {0.5f, 0.5f, 1}}, "BF"},
        {"a higher tile over a gap", 1.25f, {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}, {3, 0, 0}}, "FFFF"},
        {"a removed tile blocks nothing", 1.25f, {{0, 0, 0, true}, {1, 0, 0}, {2, 0, 0}}, "-FF"},
        {"a removed tile on top", 1.25f, {{0, 0, 0}, {0, 0, 1, true}}, "F-"},
        {"rows apart do not block", 1.25f, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, "FFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFixture fixture;
        for (const Place& place : c.tiles)
            fixture.Tile(place.x, place.y, place.layer)->SetRemoved(place.removed);
        BaseLevel::ComputeNeighbours(fixture.List(), c.freeDistance);
        // One letter per tile in the order of placing. In a row at 0, 1 and 2 the middle tile has
        // a neighbour on both sides and reads B, while each end has one open side and reads F.
        std::string free;
        for (const auto& tile : fixture.tiles)
            free += tile->IsRemoved() ? '-' : tile->IsFree(true) ? 'F' : 'B';
        EXPECT_EQ(free, c.expected);
    }
}

TEST(Neighbours, ListsFollowCurrentAndFinalPoses)
{
    LevelFixture fixture;
    const auto left = fixture.Tile(0, 0, 0);
    const auto right = fixture.Tile(1, 0, 0);
    // The right tile is on its way to a place over the left one.
    right->AnimateMoveTo({0.25f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0.0f, 0.0f, false);
    // No time has passed since the move was ordered, so the plain lists still see the right tile
    // at x = 1 while the FINAL lists already see it at 0.25 on layer 1.
    BaseLevel::ComputeNeighbours(fixture.List(), 1.25f);
    EXPECT_EQ(left->GetNeighbours(Stein::RIGHT), Stein::List{right.get()});
    EXPECT_TRUE(left->GetNeighbours(Stein::TOP).empty());
    EXPECT_EQ(left->GetNeighbours(Stein::FINAL_TOP), Stein::List{right.get()});
    EXPECT_TRUE(left->GetNeighbours(Stein::FINAL_RIGHT).empty());
    EXPECT_EQ(right->GetNeighbours(Stein::LEFT), Stein::List{left.get()});
    EXPECT_TRUE(right->GetNeighbours(Stein::FINAL_TOP).empty());
    EXPECT_TRUE(left->IsFree(false));
    EXPECT_FALSE(left->IsFree(true));
    // The row end gets the smaller deal priority: one tile reachable against two.
    EXPECT_LT(right->GetDealPriority(), 1.5f);
}

TEST(Neighbours, DealPrioritiesMatchTheTilesOwnCount)
{
    LevelFixture fixture;
    // Two rows of four on layer 0 and a second layer over the first row: i = 9 gives column 1, row
    // 0, layer 1, right on top of tile 1.
    for (int i = 0; i < 12; ++i)
        fixture.Tile(static_cast<float>(i % 4), static_cast<float>(i / 4 % 2), i / 8);
    fixture.tiles[3]->SetRemoved(true);
    // Both passes start the randomizer afresh and take the tiles in the same order, so a random
    // share comes out equal and the exact comparison holds.
    Engine::MyMath::ResetTileRandomizer();
    BaseLevel::ComputeNeighbours(fixture.List(), 1.25f);
    std::vector<float> batch;
    for (const auto& tile : fixture.tiles)
        batch.push_back(tile->GetDealPriority());
    Engine::MyMath::ResetTileRandomizer();
    for (const auto& tile : fixture.tiles) {
        tile->ComputeDealPriority();
        // The loop variable is a reference into the vector, so its address minus the start of the
        // data is the tile's index in batch.
        EXPECT_EQ(tile->GetDealPriority(), batch[&tile - fixture.tiles.data()]) << tile->GetName();
    }
    // A row end with nothing on it reaches itself only; a tile under the top layer more.
    EXPECT_LT(batch[4], 2.0f);
    EXPECT_GE(batch[1], 2.0f);
}

TEST(Neighbours, CountsDistinctMovesBetweenLists)
{
    LevelFixture fixture;
    const auto a = fixture.Tile(0, 0, 0);
    const auto b = fixture.Tile(0, 3, 0);
    const auto c = fixture.Tile(0, 6, 0);
    const auto other = fixture.Tile(0, 9, 0, L"ONE");
    BaseLevel::ComputeNeighbours(fixture.List(), 1.25f);
    // Three free tiles of one kind: three moves, each unordered pair once.
    EXPECT_EQ(BaseLevel::CountMovesBetween(fixture.List(), fixture.List()), 3u);
    EXPECT_EQ(BaseLevel::CountMovesBetween({a.get()}, {b.get(), c.get(), other.get()}), 2u);
    b->SetRemoved(true);
    // Only a with c is left, and the count drops without computing the neighbours again.
    EXPECT_EQ(BaseLevel::CountMovesBetween(fixture.List(), fixture.List()), 1u);
}

TEST(Neighbours, PlacesRelateByTheSameGeometry)
{
    LevelFixture fixture;
    const auto& options = fixture.stones.options;
    Mahjongg::BoardPosition ground({0, 0, 0, 0, 1, 1}, options);
    Mahjongg::BoardPosition beside({1, 0, 0, 0, 1, 1}, options);
    Mahjongg::BoardPosition top({0.5f, 0, 1, 0, 1, 1}, options);
    Mahjongg::BoardPosition far({3, 0, 0, 0, 1, 1}, options);
    // The place at 0.5 on layer 1 overlaps both 0 and 1 below it; the one at 3 is 2 away from its
    // nearest, beyond 1.25.
    BaseLevel::ComputePositionNeighbours({&ground, &beside, &top, &far}, 1.25f);
    EXPECT_EQ(ground.GetRight(), Mahjongg::BoardPosition::List{&beside});
    EXPECT_EQ(ground.GetAbove(), Mahjongg::BoardPosition::List{&top});
    EXPECT_EQ(beside.GetLeft(), Mahjongg::BoardPosition::List{&ground});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(top.GetBelow(), (Mahjongg::BoardPosition::List{&ground, &beside}));
    EXPECT_TRUE(far.GetLeft().empty());
}

} // namespace

namespace NeighbourEdgeTests {

// A layer at the edge of the 32-bit range rounds beyond it as a float pose; it counts as the
// highest (or lowest) layer.
TEST(Neighbours, LayersAtTheEdgeOfTheRange)
{
    LevelTest::LevelFixture fixture;
    const auto low = fixture.Tile(0, 0, std::numeric_limits<std::int32_t>::min());
    // 2147483647 becomes 2147483648 as a float, which no longer fits a 32-bit integer.
    const auto high = fixture.Tile(0.5f, 0, std::numeric_limits<std::int32_t>::max());
    const auto beside = fixture.Tile(1.5f, 0, std::numeric_limits<std::int32_t>::max());
    Mahjongg::BaseLevel::ComputeNeighbours(fixture.List(), 1.25f);
    EXPECT_FALSE(low->IsFree(true));
    EXPECT_TRUE(high->IsFree(true));
    ASSERT_EQ(high->GetNeighbours(Mahjongg::Stein::FINAL_RIGHT).size(), 1u);
    EXPECT_EQ(high->GetNeighbours(Mahjongg::Stein::FINAL_RIGHT).front(), beside.get());
}

} // namespace NeighbourEdgeTests
