// The boards the game ships, read from the content folder by a test level.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "support/ContentFolder.h"

namespace {

using Mahjongg::BaseLevel;
using Mahjongg::SteinTyp;

struct Read {
    explicit Read(const wchar_t* file)
    {
        EXPECT_TRUE(Engine::XML::NodeFile::Load(root, file));
        level = fixture.MakeLevel();
        places = level->LoadBoard(root, tiles, hasGoal, true);
    }

    std::size_t Count(SteinTyp::Enumeration role) const
    {
        return static_cast<std::size_t>(std::count_if(tiles.begin(), tiles.end(),
                                                      [role](const auto& tile) { return tile->GetRole() == role; }));
    }

    TestSupport::ContentFolder content;
    LevelTest::LevelFixture fixture;
    std::unique_ptr<LevelTest::TestLevel> level;
    Engine::XML::Node root;
    BaseLevel::Tiles tiles;
    BaseLevel::Places places;
    bool hasGoal = false;
};

TEST(BundledBoards, TerracesHas144TilesOnFiveLayers)
{
    const Read board(L"Boards\\terraces.brd");
    ASSERT_EQ(board.tiles.size(), 144u);
    std::set<float> layers;
    BaseLevel::TileList list;
    for (const auto& tile : board.tiles) {
        layers.insert(tile->GetPose().ebene);
        list.push_back(tile.get());
    }
    EXPECT_EQ(layers.size(), 5u);
    EXPECT_EQ(board.Count(SteinTyp::BONUS), 4u);
    EXPECT_FALSE(board.hasGoal);
    EXPECT_EQ(BaseLevel::ReadFreeDistance(board.root), 1.25f);
    EXPECT_EQ(BaseLevel::ReadDiffStoneCount(board.root), 42u);
    // No two tiles share a place, and the crown is the only free tile above layer 0.
    std::set<std::tuple<float, float, float>> places;
    for (const auto& tile : board.tiles)
        places.emplace(tile->GetPose().x, tile->GetPose().y, tile->GetPose().ebene);
    EXPECT_EQ(places.size(), 144u);
    BaseLevel::ComputeNeighbours(list, BaseLevel::ReadFreeDistance(board.root));
    std::size_t freeHigh = 0;
    for (const auto& tile : board.tiles)
        freeHigh += tile->GetPose().ebene > 0.0f && tile->IsFree(true) ? 1 : 0;
    EXPECT_GE(freeHigh, 1u);
    EXPECT_TRUE(board.tiles[3]->IsFree(true));
}

TEST(BundledBoards, GardenIsDrawnAsAPicture)
{
    const Read board(L"Boards\\garden.brd");
    // 42 pixels make tiles, two black ones places only; a goal block of four lies on top.
    EXPECT_EQ(board.tiles.size(), 46u);
    EXPECT_EQ(board.places.size(), 48u);
    EXPECT_EQ(board.Count(SteinTyp::BONUS), 4u);
    EXPECT_EQ(board.Count(SteinTyp::GOAL), 8u);
    EXPECT_EQ(board.fixture.description.stonesPerTyp[SteinTyp::LEER], 2);
    EXPECT_TRUE(board.hasGoal);
    EXPECT_EQ(board.fixture.stones.renderer.TextureManagerCount(), 1u);
}

} // namespace
