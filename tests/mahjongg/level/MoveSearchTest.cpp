// The classic level's deal, move search, shuffle and hint.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/tiles/SteinSet.h"
#include "platform/kernel/DebugOutput.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace MoveSearchTests {

using ClassicTest::ClassicFixture;
using ClassicTest::Signals;
using ClassicTest::Tile;
using Mahjongg::LevelState;

// A row of eight tiles without kinds: the deal goes from both ends inward, pair by pair.
std::wstring Row(int count, const wchar_t* kind = nullptr)
{
    // Neighbours are one unit apart, so they touch and only the two ends are free. A null kind
    // leaves the tile to the deal; a given kind fixes every tile of the row.
    std::wstring row;
    for (int i = 0; i < count; ++i)
        row += Tile(static_cast<float>(i), 0, 0, kind);
    return row;
}

std::vector<std::wstring> Kinds(const Mahjongg::Level& level)
{
    // Kept in tile order, so entry i belongs to the i-th tile of the board text and the deal tests
    // can compare places by index.
    std::vector<std::wstring> kinds;
    for (const auto& tile : level.GetTiles())
        kinds.push_back(tile->GetTypName());
    return kinds;
}

// These kinds list no others as the same, so each accepts only itself and is dealt in twos.
constexpr std::string_view kThreeKinds = R"(<SET NAME="THREE"><TYP NAME="A"/><TYP NAME="B"/><TYP NAME="C"/></SET>)";
// Each of the four kinds accepts the other three, so the deal hands them out together as one group
// of four different tiles.
constexpr std::string_view kGroup = R"(<SET NAME="GROUP">
  <TYP NAME="G1"><SAME>"|G2|" "|G3|" "|G4|"</SAME></TYP><TYP NAME="G2"><SAME>"|G1|" "|G3|" "|G4|"</SAME></TYP>
  <TYP NAME="G3"><SAME>"|G1|" "|G2|" "|G4|"</SAME></TYP><TYP NAME="G4"><SAME>"|G1|" "|G2|" "|G3|"</SAME></TYP>
</SET>)";

TEST(Deal, KindsComeInGroupsFromTheRowEndsInward)
{
    ClassicFixture fixture(kThreeKinds);
    const std::vector<std::wstring> kinds = Kinds(fixture.Make(Row(8)));
    const std::set<std::wstring> known{L"A", L"B", L"C"};
    for (const std::wstring& kind : kinds)
        EXPECT_TRUE(known.contains(kind)) << Engine::ToNarrowString(kind);
    // Tiles i and 7 - i are dealt one after the other: one group of a kind that accepts only
    // itself. The groups of the four refills are those of kinds X, X + 2, X + 1 and X mod 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kinds[i], kinds[7 - i]) << i;
    // With X as A the refills bring A, C, B and A again, so the row reads A C B A A B C A: three
    // kinds, the first three places all different, and place 3 back at the kind of place 0.
    EXPECT_EQ(std::set<std::wstring>(kinds.begin(), kinds.end()).size(), 3u);
    EXPECT_NE(kinds[0], kinds[1]);
    EXPECT_NE(kinds[1], kinds[2]);
    EXPECT_NE(kinds[0], kinds[2]);
    EXPECT_EQ(kinds[0], kinds[3]);
}

TEST(Deal, AGroupOfFourFillsTwoPairsOfPlaces)
{
    ClassicFixture fixture(kGroup);
    const std::vector<std::wstring> kinds = Kinds(fixture.Make(Row(8)));
    // Places fill in the order 0, 7, 1, 6, then 2, 5, 3, 4. The first four take one whole group
    // and the next four a second one. Four places can only equal the set of four kinds if each
    // kind occurs exactly once among them.
    const std::set<std::wstring> outer{kinds[0], kinds[7], kinds[1], kinds[6]};
    const std::set<std::wstring> inner{kinds[2], kinds[5], kinds[3], kinds[4]};
    const std::set<std::wstring> all{L"G1", L"G2", L"G3", L"G4"};
    EXPECT_EQ(outer, all);
    EXPECT_EQ(inner, all);
}

TEST(Deal, GroupLimitAndFixedKinds)
{
    // The limit can come from the board's root attribute or from the description's maxStones. With
    // one group allowed, all eight tiles show the same kind; without a limit the four pairs use
    // all three kinds. In the last case every tile names its kind, so nothing is left to deal.
    struct {
        const char* name;
        std::wstring board;
        std::wstring root;
        std::int32_t maxStones;
        std::size_t differentKinds;
    } cases[] = {
        {"the board allows one group", Row(8), L"DIFF_STONE_COUNT=\"1\"", -1, 1},
        {"the description allows one group", Row(8), L"", 1, 1},
        {"0 is no limit", Row(8), L"DIFF_STONE_COUNT=\"0\"", -1, 3},
        {"every kind fixed", Row(8, L"B"), L"", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture(kThreeKinds);
        fixture.description.maxStones = c.maxStones;
        const std::vector<std::wstring> kinds = Kinds(fixture.Make(c.board, c.root));
        EXPECT_EQ(std::set<std::wstring>(kinds.begin(), kinds.end()).size(), c.differentKinds);
    }
}

TEST(Deal, FixedKindsStayAndTheRestIsDealt)
{
    ClassicFixture fixture(kThreeKinds);
    // Two tiles name their kind and two do not. The open ones are dealt as a pair, so they must
    // agree with each other, while which kind they get is left to chance and may be C as well.
    const std::vector<std::wstring> kinds =
        Kinds(fixture.Make(Tile(0, 0, 0, L"C") + Tile(3, 0, 0, L"C") + Tile(6, 0, 0, nullptr) + Tile(9, 0, 0, nullptr)));
    EXPECT_EQ(kinds[0], L"C");
    EXPECT_EQ(kinds[1], L"C");
    EXPECT_EQ(kinds[2], kinds[3]);
    EXPECT_NE(kinds[2], L"");
}

TEST(Deal, NoKindsFailsTheLevel)
{
    ClassicFixture fixture(R"(<SET NAME="EMPTY"/>)");
    fixture.files.Write(L"board.brd", CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + Row(2) + L"</BOARD>")));
    // Started before the level is built, because the message is written while the constructor
    // runs.
    Platform::DebugOutputCapture debug;
    try {
        Mahjongg::Level level(fixture.description, nullptr, nullptr, fixture.options, fixture.window,
                              &fixture.renderer);
        // Reached only if the constructor returns; the failure has to arrive as an exception, with
        // the same text as in the debug output.
        ADD_FAILURE() << "the level was built";
    } catch (const Engine::error& failure) {
        EXPECT_EQ(failure.message, L"ERROR Steinverteilung!");
    }
    EXPECT_NE(debug.Text().find(L"ERROR Steinverteilung!"), std::wstring::npos);

    // Nothing to deal: no failure, also without kinds.
    fixture.files.Write(L"board.brd", CoreTest::ToBytes("<BOARD/>"));
    // A board without tiles has nothing left to clear, so it is won as soon as it is built.
    Mahjongg::Level empty(fixture.description, nullptr, nullptr, fixture.options, fixture.window, &fixture.renderer);
    EXPECT_EQ(empty.GetState(), LevelState::WON);
}

TEST(MoveSearch, EachUnorderedPairOnceInTileOrder)
{
    // Moves are pairs of tile indices, the lower one first. In the first case tiles 0, 2 and 3
    // share a kind and give three pairs. In the third, tile 1 is shut in between 0 and 2, so tile
    // 0 has no partner. In the fourth, the raised tile 1 covers tile 0, which leaves tile 2 alone
    // and only 1 with 3.
    struct {
        const char* name;
        std::wstring board;
        std::vector<std::pair<std::size_t, std::size_t>> moves;
    } cases[] = {
        {"three of a kind and one more", Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"X1") + Tile(4, 0, 0, L"K") +
                                             Tile(6, 0, 0, L"K"),
         {{0, 2}, {0, 3}, {2, 3}}},
        // "ONE" accepts "TWO", which does not accept it back.
        {"one-sided acceptance", Tile(0, 0, 0, L"ONE") + Tile(2, 0, 0, L"TWO"), {}},
        {"a blocked middle", Tile(0, 0, 0, L"K") + Tile(1, 0, 0, L"K") + Tile(2, 0, 0, L"X1") + Tile(4, 0, 0, L"X1"),
         {{2, 3}}},
        {"a covered tile", Tile(0, 0, 0, L"K") + Tile(0.5f, 0.5f, 1, L"X1") + Tile(3, 0, 0, L"K") +
                               Tile(5, 0, 0, L"X1"),
         {{1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        Mahjongg::Level& level = fixture.Make(c.board);
        // Building a board without moves may already have ended the game, and a finished game is
        // not searched. Setting the state here makes the one checked below the result of this
        // search.
        level.SetState(LevelState::PLAYING);
        level.checkZüge();
        std::vector<std::pair<std::size_t, std::size_t>> found;
        for (const auto& move : level.GetMoves()) {
            // Moves hold tile pointers, so they are turned back into indices for the comparison. A
            // pointer that is not among the level's tiles becomes 99, which no expected pair
            // contains.
            const auto index = [&](const Mahjongg::Stein* tile) {
                for (std::size_t i = 0; i < level.GetTiles().size(); ++i) {
                    if (level.GetTiles()[i].get() == tile)
                        return i;
                }
                return std::size_t(99);
            };
            found.emplace_back(index(move.first), index(move.second));
        }
        EXPECT_EQ(found, c.moves);
        EXPECT_EQ(level.GetState(), c.moves.empty() ? LevelState::MIX_NEEDED : LevelState::PLAYING);
        // The hint index points into the move list, so a fresh search must leave it at -1.
        EXPECT_EQ(level.GetHintIndex(), -1);
    }
}

TEST(MoveSearch, LogsEveryPairAndTheCount)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(2.5f, 1, 0, L"K"));
    // The level is lowered before the search, so that its line for each pair is reported too.
    const TestSupport::ReportingLevelsAt levels(Engine::LogLevel::L1);
    Engine::LogCapture capture;
    level.checkZüge();
    // The second search starts in MIX_NEEDED, finds nothing once the kinds differ, and must leave
    // the state as it is while still logging that no move is left.
    level.SetState(LevelState::MIX_NEEDED);
    fixture.At(1).SetTypName(L"X1");
    level.checkZüge();
    std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // Other parts of the level may log in between; only the lines of the search are compared.
    std::erase_if(messages, [](const std::wstring& message) { return message.find(L"checkZüge") == std::wstring::npos; });
    const std::vector<std::wstring> expected{
        L"Mahjongg::Level::checkZüge Zug gefunden:\nS1: Ebene:0 XY:0,0 ->  S2: Ebene:0 XY:2.5,1",
        L"Mahjongg::Level::checkZüge 1 Züge gefunden",
        L"Mahjongg::Level::checkZüge Kein weiterer Zug möglich",
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(level.GetState(), LevelState::MIX_NEEDED);

    // Not in a finished game.
    level.SetState(LevelState::WON);
    // The two tiles match again, so a search would find one move. The count stays 0 because a won
    // game is not searched.
    fixture.At(1).SetTypName(L"K");
    level.checkZüge();
    EXPECT_EQ(level.GetMoveCount(), 0);
    EXPECT_EQ(level.GetState(), LevelState::WON);
}

TEST(MoveSearch, MatchTableAgreesWithTheKindNames)
{
    ClassicFixture fixture;
    const std::shared_ptr<Mahjongg::SteinSet> set = fixture.options->GetActualSteinSet();
    // Both orders of every pair are tried, since acceptance can be one-sided as with ONE and TWO.
    // NONE is not in the set: its index is kNoKind, and the table must answer for it just as the
    // names do.
    const std::vector<std::wstring> names{L"K", L"X1", L"ONE", L"TWO", L"NONE"};
    for (const std::wstring& a : names) {
        for (const std::wstring& b : names) {
            SCOPED_TRACE(Engine::ToNarrowString(a + L" " + b));
            EXPECT_EQ(set->MatchesByIndex(set->GetTypIndex(a), set->GetTypIndex(b)), set->Matches(a, b));
        }
    }
    EXPECT_EQ(set->GetTypIndex(L"NONE"), Mahjongg::SteinSet::kNoKind);
    EXPECT_EQ(set->GetTypIndex(L"TWO"), 6u);
}

TEST(Hint, ShowsAPairAndCostsPoints)
{
    ClassicFixture fixture;
    // The three K tiles give the pairs 0-1, 0-2 and 1-2; X1 has no partner. With several moves to
    // choose from, a second hint can be told from the first.
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K") + Tile(4, 0, 0, L"K") +
                                          Tile(6, 0, 0, L"X1"));
    ASSERT_EQ(level.GetMoveCount(), 3);
    std::uint32_t one = 1;
    // A running combo is needed so that the hint has one to break; the signal counted below shows
    // that it did.
    level.ContinueCombo(one);
    Signals signals(level);

    ASSERT_TRUE(level.Tipp());
    EXPECT_DOUBLE_EQ(level.GetPoints(), 975.0);
    EXPECT_EQ(fixture.Statistic(L"TIPP"), 1.0);
    EXPECT_FLOAT_EQ(level.GetHintTimer(), 2.28f);
    EXPECT_EQ(signals.broken, 1);
    // Which pair is shown is not fixed, so the index is read back instead of expected.
    const std::int32_t first = level.GetHintIndex();
    const auto& move = level.GetMoves()[static_cast<std::size_t>(first)];
    EXPECT_TRUE(move.first->IsHinted());
    EXPECT_TRUE(move.second->IsHinted());
    // Six swings of 0.76 s: the rest pose, one swing out, five back and forth, the rest pose.
    EXPECT_TRUE(move.first->GetChain().running);
    EXPECT_EQ(move.second->GetChain().GetKeys().size(), 13u);
    EXPECT_FLOAT_EQ(move.second->GetChain().GetTotal(), 5.5f * 0.76f);

    // A second hint while the first blinks: refused, free of charge.
    double step = 2.0;
    // 2.28 s less 2.0 s leaves 0.28 s on the hint timer, so the first hint still counts as
    // running.
    level.Update(step);
    EXPECT_FALSE(level.Tipp());
    EXPECT_DOUBLE_EQ(level.GetPoints(), 975.0);
    EXPECT_EQ(fixture.Statistic(L"TIPP"), 1.0);

    // Once it is over, the next hint shows another pair.
    step = 0.3;
    // Another 0.3 s uses up the remaining 0.28 s, and a new hint is allowed.
    level.Update(step);
    ASSERT_TRUE(level.Tipp());
    EXPECT_NE(level.GetHintIndex(), first);
    std::size_t hinted = 0;
    // Any two of the three pairs share a tile, so a mark left over from the first hint would make
    // three hinted tiles. Two shows that the old marks were removed.
    for (const auto& tile : level.GetTiles())
        hinted += tile->IsHinted() ? 1 : 0;
    EXPECT_EQ(hinted, 2u);
}

TEST(Hint, OneMoveIsShownAgainAndPointsAreNeeded)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K"));
    ASSERT_TRUE(level.Tipp());
    // Ends the running hint at once; otherwise the next call would be refused for that reason.
    // With a single move there is no other pair to go on to, so index 0 comes up again.
    level.SetHintTimer(0.0f);
    ASSERT_TRUE(level.Tipp());
    EXPECT_EQ(level.GetHintIndex(), 0);
    level.SetHintTimer(0.0f);
    // The timer is at zero here, so the refusal below can only come from the points, and it must
    // not take any.
    level.SetPoints(-30.0);
    EXPECT_FALSE(level.Tipp());
    EXPECT_DOUBLE_EQ(level.GetPoints(), -30.0);
}

std::multiset<std::tuple<float, float, float>> Places(const Mahjongg::Level& level, bool goalsOnly = false)
{
    // Records where tiles lie but not which tile lies there, so two layouts are equal if the tiles
    // merely swapped places. The multiset also counts places, so two tiles ending on the same one
    // would show. Final poses are used because a shuffle leaves the tiles still moving towards
    // them.
    std::multiset<std::tuple<float, float, float>> places;
    for (const auto& tile : level.GetTiles()) {
        if (goalsOnly && tile->GetRole() != Mahjongg::SteinTyp::GOAL)
            continue;
        const Mahjongg::PosRotEbene& pose = tile->GetFinalPose();
        places.emplace(pose.x, pose.y, pose.ebene);
    }
    return places;
}

TEST(Shuffle, MixDealsTheTilesOntoTheirPlacesAgain)
{
    ClassicFixture fixture;
    // The last two tiles are stacked at (0, 2), so the comparison of places covers the layer as
    // well.
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K") + Tile(4, 0, 0, L"X1") +
                                          Tile(6, 0, 0, L"X1") + Tile(0, 2, 0, L"X2") + Tile(0, 2, 1, L"X2"));
    const auto before = Places(level);
    std::uint32_t one = 1;
    // A combo and a selected tile are set up first, because the mix has to end both.
    level.ContinueCombo(one);
    ASSERT_TRUE(fixture.Click(0));
    Signals signals(level);
    // Mix takes both arguments by reference, so they need to be named variables.
    float scale = 1.0f;
    bool flag = false;
    level.Mix(scale, flag);
    EXPECT_EQ(Places(level), before);
    EXPECT_EQ(level.GetSelected(), nullptr);
    EXPECT_FALSE(fixture.At(0).IsSelected());
    EXPECT_EQ(signals.broken, 1);
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    EXPECT_GT(level.GetMixTimeLeft(), 0.0f);
    ASSERT_FALSE(signals.movesLeft.empty());
    EXPECT_EQ(signals.movesLeft.back(), level.GetMoveCount());
    // Exactly one such signal, and it says that moves exist: the shuffle ended in a layout that
    // can be played.
    EXPECT_EQ(signals.noMoves, std::vector<bool>{false});
    EXPECT_DOUBLE_EQ(level.GetPoints(), 750.0);
    EXPECT_EQ(fixture.Statistic(L"MIX"), 1.0);
    EXPECT_EQ(level.GetSnapshotCount(), 2);

    // Below the price: refused.
    level.SetPoints(-251.0);
    // A refused mix must leave no trace: the statistic stays at 1 and no further snapshot is
    // taken.
    level.Mix(scale, flag);
    EXPECT_EQ(fixture.Statistic(L"MIX"), 1.0);
    EXPECT_EQ(level.GetSnapshotCount(), 2);
}

TEST(Shuffle, GoalsStayAmongTheGoalPlaces)
{
    ClassicFixture fixture;
    fixture.Settings().mixMode = Mahjongg::MixMode::GOAL_NORMAL_SEPARATE;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K", L"GOAL") + Tile(2, 0, 0, L"K", L"GOAL") +
                                          Tile(4, 0, 0, L"X1") + Tile(6, 0, 0, L"X1") + Tile(8, 0, 0, L"X2") +
                                          Tile(10, 0, 0, L"X2"));
    // The two goal places, (0, 0) and (2, 0). Goals may swap these between them, but no normal
    // tile may take one.
    const auto goals = Places(level, true);
    // A single shuffle could leave the goals in place by chance, so it is repeated.
    for (int round = 0; round < 5; ++round) {
        float scale = 1.0f;
        bool flag = false;
        // Every mix costs points. They are refilled each round, since a refused mix would leave
        // the tiles untouched and the check would then pass without testing anything.
        level.SetPoints(1000.0);
        level.Mix(scale, flag);
        EXPECT_EQ(Places(level, true), goals);
    }
}

TEST(Shuffle, OnlyNormalWithOnlyGoalsLeftChangesNothing)
{
    ClassicFixture fixture;
    fixture.Settings().mixMode = Mahjongg::MixMode::ONLY_NORMAL;
    // Two goal stacks showing K and X1: no move, and no tile that ONLY_NORMAL may move.
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"X1", L"GOAL") + Tile(0, 0, 1, L"K", L"GOAL") +
                                          Tile(3, 0, 0, L"K", L"GOAL") + Tile(3, 0, 1, L"X1", L"GOAL"));
    // The tops are K over X1 and X1 over K. They do not match each other, and their partners lie
    // covered beneath, so a shuffle is needed from the start.
    EXPECT_EQ(level.GetState(), LevelState::MIX_NEEDED);
    // Poses are kept per tile, which is stricter than comparing places: even a swap between two
    // tiles would be noticed.
    std::vector<Mahjongg::PosRotEbene> poses;
    for (const auto& tile : level.GetTiles())
        poses.push_back(tile->GetFinalPose());
    Signals signals(level);
    float scale = 1.0f;
    bool flag = false;
    level.Mix(scale, flag);
    for (std::size_t i = 0; i < poses.size(); ++i)
        EXPECT_TRUE(fixture.At(i).GetFinalPose() == poses[i]) << i;
    // The mix has solved nothing, so the level keeps asking for one and the signal reports again
    // that no move exists.
    EXPECT_EQ(level.GetState(), LevelState::MIX_NEEDED);
    EXPECT_EQ(signals.noMoves, std::vector<bool>{true});
}

TEST(Shuffle, AllTilesWithoutAnyMatchingPairLose)
{
    ClassicFixture fixture;
    Mahjongg::Level& level =
        fixture.Make(Tile(0, 0, 0, L"X1") + Tile(2, 0, 0, L"X2") + Tile(4, 0, 0, L"X3") + Tile(6, 0, 0, L"X4"));
    // Built, shuffled without end in sight, and given up.
    EXPECT_EQ(level.GetState(), LevelState::LOST);
    // The loss is counted once, although it happens while the level is still being built.
    EXPECT_EQ(fixture.Statistic(L"LOSE"), 1.0);
}

TEST(Shuffle, AlternatePathsRiseAndSetDown)
{
    ClassicFixture fixture;
    // Chooses the other kind of shuffle path; the deal onto the places is not what this test looks
    // at.
    fixture.Settings().alternateMix = true;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K") + Tile(4, 0, 0, L"X1") +
                                          Tile(6, 0, 0, L"X1"));
    float scale = 1.0f;
    bool flag = false;
    level.Mix(scale, flag);
    float longest = 0.0f;
    for (const auto& tile : level.GetTiles()) {
        // Each tile's path has seven keys, but their durations may differ from tile to tile, so
        // the longest is collected.
        EXPECT_EQ(tile->GetChain().GetKeys().size(), 7u);
        longest = std::max(longest, tile->GetChain().GetTotal());
    }
    // The level counts as mixing until the last tile has arrived, so the time left is that of the
    // longest path and not a fixed span.
    EXPECT_FLOAT_EQ(level.GetMixTimeLeft(), longest);
}

} // namespace MoveSearchTests
