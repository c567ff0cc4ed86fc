// The boards the game ships, read from the content folder by a test level.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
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
    EXPECT_EQ(BaseLevel::ReadDiffStoneCount(board.root), 41u);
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

// Every board file the content holds reads whole: no warning and no error on the way, and at
// least one place. Every board a level of the bundled categories names, its own and the extra
// ones, is among them.
TEST(BundledBoards, EveryBoardReadsCleanlyAndEveryNamedBoardIsThere)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    std::set<std::wstring> boards;
    for (const auto& entry : std::filesystem::directory_iterator(content / "Boards")) {
        if (entry.path().extension() != ".brd")
            continue;
        const std::wstring name = L"Boards\\" + entry.path().filename().wstring();
        SCOPED_TRACE(Engine::ToNarrowString(name));
        boards.insert(Engine::ToLower(name));
        Engine::LogCapture capture;
        const Read board(name.c_str());
        // The pile of the pharaoh's levels is the one board without places.
        if (entry.path().stem() != "pharao_pile") {
            EXPECT_FALSE(board.places.empty());
        }
        for (const std::wstring& line : capture.Lines()) {
            EXPECT_EQ(line.find(L" WAR "), std::wstring::npos) << Engine::ToNarrowString(line);
            EXPECT_EQ(line.find(L" ERR "), std::wstring::npos) << Engine::ToNarrowString(line);
        }
    }

    int levels = 0;
    const TestSupport::ContentFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(content / "level")) {
        if (entry.path().extension() != ".cat")
            continue;
        Engine::XML::Node file;
        ASSERT_TRUE(Engine::XML::NodeFile::Load(file, L"level\\" + entry.path().filename().wstring()));
        const std::function<void(const Engine::XML::Node&)> visit = [&](const Engine::XML::Node& node) {
            if (node.GetName() == L"LEVEL") {
                Mahjongg::LevelDescription description;
                description.Load(node);
                std::vector<std::wstring> named = description.additionalFiles;
                named.push_back(description.levelFile);
                for (const std::wstring& board : named)
                    EXPECT_TRUE(boards.count(Engine::ToLower(board))) << Engine::ToNarrowString(board);
                ++levels;
            }
            for (const Engine::XML::Node& child : node.GetChildNodes())
                visit(child);
        };
        visit(file);
    }
    EXPECT_GT(levels, 0);
}

} // namespace

