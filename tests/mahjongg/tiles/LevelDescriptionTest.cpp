// Level descriptions and the name tables of the level enumerations.
#include "mahjongg/tiles/LevelDescription.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TriState.h"
#include "mahjongg/tiles/LevelState.h"
#include "mahjongg/tiles/MixMode.h"
#include "mahjongg/tiles/PointsEvent.h"
#include "mahjongg/tiles/TileTestData.h"

namespace {

using Mahjongg::LevelDescription;
using Mahjongg::LevelType;

TEST(LevelDescription, ReadsEveryKeyOverTheDefaults)
{
    LevelDescription description;
    description.note = L"kept?";
    description.tutorialName = L"kept?";
    description.stoneCount = 5;
    description.Load(TileTest::Parse(LR"(<CATEGORY LEVEL_FILE="level\turtle.lvl" NORMAL_STONES_ONLY="1"
        AUTO_MIX="1" CHECK_GOALS_ONLY="0" MAX_STONES="-1" TYPE="DRAGON" DRAGON_SPEED="0.5"
        DRAGON_SPEED_FIRST_TILE="0.3 0.9" DRAGON_TILE_SIZE="0.2" DRAGON_MAX_SPEED_AT="4294967295"
        DRAGON_RANDOM="0.7" PHARAO_STONE_COUNT="12" PHARAO_INIT_SCORE="300" PHARAO_POINTS_MODE="2">
        <ADDITIONAL_FILES>"|a.lvl|" "|b.lvl|"</ADDITIONAL_FILES></CATEGORY>)"));
    EXPECT_EQ(description.levelFile, L"level\\turtle.lvl");
    EXPECT_EQ(description.additionalFiles, (std::vector<std::wstring>{L"a.lvl", L"b.lvl"}));
    EXPECT_TRUE(description.normalStonesOnly && description.autoMix);
    EXPECT_FALSE(description.checkGoalsOnly);
    EXPECT_EQ(description.maxStones, -1);
    EXPECT_EQ(description.type, LevelType::DRAGON);
    EXPECT_FLOAT_EQ(description.dragonSpeed, 0.5f);
    EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[0], 0.3f);
    EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[1], 0.9f);
    EXPECT_FLOAT_EQ(description.dragonTileSize, 0.2f);
    EXPECT_EQ(description.dragonMaxSpeedAt, -1);
    EXPECT_FLOAT_EQ(description.dragonRandom, 0.7f);
    EXPECT_EQ(description.pharaoStoneCount, 12);
    EXPECT_EQ(description.pharaoInitScore, 300u);
    EXPECT_FLOAT_EQ(description.pharaoPointsMode, 2.0f);
    // Defaults first: what the node cannot hold is reset too.
    EXPECT_TRUE(description.note.empty());
    EXPECT_TRUE(description.tutorialName.empty());
    EXPECT_EQ(description.stoneCount, 0);

    description.Load(TileTest::Parse(L"<CATEGORY/>"));
    EXPECT_TRUE(description.checkGoalsOnly);
    EXPECT_EQ(description.maxStones, -1);
    EXPECT_EQ(description.type, LevelType::NORMAL);
    EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[0], 0.15f);
    EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[1], 0.6f);
    EXPECT_EQ(description.dragonMaxSpeedAt, 10);
    EXPECT_TRUE(description.additionalFiles.empty());
}

TEST(LevelDescription, TypeAndFirstTileSpeedsFromTheirTexts)
{
    const struct {
        const wchar_t* attributes;
        LevelType::Enumeration type;
        float first, second;
    } cases[] = {
        {LR"(TYPE="DRAGON" DRAGON_SPEED_FIRST_TILE="0.3")", LevelType::DRAGON, 0.3f, 0.3f},
        // Neither a name nor a number: the member of value 0.
        {LR"(TYPE="Dragon" DRAGON_SPEED_FIRST_TILE="0.3 0.9")", LevelType::NORMAL, 0.3f, 0.9f},
        // A number that is no member: the name that sorts last.
        {LR"(TYPE="7")", LevelType::PHARAO, 0.15f, 0.6f},
        {LR"(TYPE="2")", LevelType::PHARAO, 0.15f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.attributes));
        LevelDescription description;
        description.Load(TileTest::Parse(std::wstring(L"<C ") + c.attributes + L"/>"));
        EXPECT_EQ(description.type, c.type);
        EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[0], c.first);
        EXPECT_FLOAT_EQ(description.dragonSpeedFirstTile[1], c.second);
    }
}

TEST(LevelEnumerations, NamesAndValuesBothWays)
{
    const struct {
        const char* what;
        std::int32_t fromText;
        std::int32_t expected;
    } fromText[] = {
        {"SteinTyp LEER", Mahjongg::SteinTyp::FromString(L"LEER"), 3},
        {"SteinTyp 9", Mahjongg::SteinTyp::FromString(L"9"), Mahjongg::SteinTyp::NORMAL},
        {"MixMode 7", Mahjongg::MixMode::FromString(L"7"), Mahjongg::MixMode::ONLY_NORMAL},
        {"MixMode GOAL_NORMAL_SEPARATE", Mahjongg::MixMode::FromString(L"GOAL_NORMAL_SEPARATE"), 2},
        {"TriState TRUE", Engine::TriState::FromString(L"TRUE"), 1},
        {"TriState 5", Engine::TriState::FromString(L"5"), Engine::TriState::T_TRUE},
        {"TriState -1", Engine::TriState::FromString(L"-1"), Engine::TriState::T_FALSE},
        {"LevelType PHARAO", LevelType::FromString(L"PHARAO"), 2},
    };
    for (const auto& c : fromText) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.fromText, c.expected);
    }
    const struct {
        std::wstring name;
        const wchar_t* expected;
    } toText[] = {
        {Mahjongg::SteinTyp::ToString(Mahjongg::SteinTyp::GOAL), L"GOAL"},
        {Mahjongg::PointsEvent::ToString(7), L"UNDO"},
        {Mahjongg::PointsEvent::ToString(9), L"TIPP"},
        {Mahjongg::PointsEvent::ToString(10), L"END"},
        {Mahjongg::LevelState::ToString(4), L"WON"},
        {Mahjongg::LevelState::ToString(3), L""},
        {LevelType::ToString(1), L"DRAGON"},
    };
    for (const auto& c : toText)
        EXPECT_EQ(c.name, c.expected);
}

} // namespace
