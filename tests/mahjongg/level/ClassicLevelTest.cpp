// The classic level: building, clicks, the end of the game, undo and redo, the clock.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/tiles/MixMode.h"
#include "mahjongg/tiles/SteinSet.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/ProgramStates.h"
#include "support/LogLines.h"

namespace ClassicLevelTests {

using ClassicTest::ClassicFixture;
using ClassicTest::Signals;
using ClassicTest::Tile;
using Mahjongg::LevelState;

// Two K tiles apart: both free, one move.
const std::wstring kTwoTiles = Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K");
// Four K tiles apart: two moves after the first pair.
const std::wstring kFourTiles = Tile(0, 0, 0, L"K") + Tile(2, 0, 0, L"K") + Tile(4, 0, 0, L"K") + Tile(6, 0, 0, L"K");

TEST(ClassicLevel, BuildsFromTheBoardFile)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(kFourTiles, L"SIZE_FREE=\"1.5\" DIFF_STONE_COUNT=\"3\"");
    EXPECT_EQ(level.GetTiles().size(), 4u);
    EXPECT_EQ(fixture.description.stoneCount, 8);
    EXPECT_EQ(fixture.description.stonesPerTyp[Mahjongg::SteinTyp::NORMAL], 4);
    EXPECT_EQ(level.GetFreeDistance(), 1.5f);
    // The board's 3 is smaller than the description's no limit.
    EXPECT_EQ(level.GetGroupLimit(), 3u);
    EXPECT_EQ(fixture.Statistic(L"STARTED"), 1.0);
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    EXPECT_EQ(level.GetMoveCount(), 6);
    // No goal tile: only clearing the board wins.
    EXPECT_FALSE(fixture.description.checkGoalsOnly);
    // Snapshot 0 is the dealt board.
    EXPECT_EQ(level.GetSnapshotCount(), 1);
    EXPECT_EQ(level.GetCurrentIndex(), 0);
    ASSERT_TRUE(level.GetCamera());
    EXPECT_EQ(level.GetCameras().size(), 1u);
    EXPECT_EQ(level.GetCamera()->GetDrawers().size(), 1u);
}

// Without a drawing window of its own the level draws, fits and picks through the board window.
TEST(ClassicLevel, UnreadBoardIsLoggedAndLeavesTheBoardEmpty)
{
    ClassicFixture fixture;
    fixture.description.levelFile = L"missing.brd";
    Engine::LogCapture capture;
    Mahjongg::Level& level = fixture.Make(kFourTiles);
    EXPECT_TRUE(level.GetTiles().empty());
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         L"Mahjongg::Level::Level board \"missing.brd\" not read, the board is empty"),
              1);
}

TEST(ClassicLevel, TheBoardWindowServesWhenNoDrawingWindowIsGiven)
{
    ClassicFixture fixture;
    Engine::GUISystem system;
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    const auto board = std::make_shared<Engine::GUIWindow>(&system);
    board->SetSharedThis(board);
    board->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.5f, 0.0f, 1.0f, 1.0f)));
    board->ApplyActualChanges();
    // Laid out already, as a window the GUI drew before: a quad computed later counts as a change.
    board->GetQuad();
    fixture.files.Write(L"board.brd", CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + kTwoTiles + L"</BOARD>")));
    fixture.level = std::make_unique<Mahjongg::Level>(fixture.description, board, nullptr, fixture.options, nullptr,
                                                      &fixture.renderer);
    fixture.Settle();
    Mahjongg::Level& level = *fixture.level;
    ASSERT_TRUE(level.GetCamera()->NeedsFit());

    bool handled = false;
    board->sigDrawStep.emit(board.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, handled);
    EXPECT_FALSE(level.GetCamera()->NeedsFit()) << "fitted at the board window's draw step";
    level.GetDrawer()->Rebuild();
    const std::vector<Engine::QUAD<float>> quads = level.GetDrawer()->GetQuads();
    ASSERT_FALSE(quads.empty());
    for (const Engine::QUAD<float>& quad : quads) {
        const Engine::RECTANGLE<float> bounds = quad.GetBoundingRect();
        EXPECT_GE(bounds.L, 500.0f);
        EXPECT_LE(bounds.R, 1000.0f);
    }
    EXPECT_TRUE(fixture.Click(0));
    EXPECT_TRUE(fixture.At(0).IsSelected());
}

// The board asks the GUI for a frame only while it shows something new: nothing at rest, each
// step of the hint's blink and of a camera glide, and nothing again once they are over.
TEST(ClassicLevel, TheBoardAsksForFramesOnlyWhileItChanges)
{
    ClassicFixture fixture;
    Engine::GUISystem system;
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    const auto board = std::make_shared<Engine::GUIWindow>(&system);
    board->SetSharedThis(board);
    board->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)));
    board->ApplyActualChanges();
    board->GetQuad();
    fixture.files.Write(L"board.brd", CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + kFourTiles + L"</BOARD>")));
    fixture.level = std::make_unique<Mahjongg::Level>(fixture.description, board, nullptr, fixture.options, nullptr,
                                                      &fixture.renderer);
    fixture.Settle();
    Mahjongg::Level& level = *fixture.level;
    // Update steps at 120 a second, each followed by a frame when one was asked for, as the
    // render loop draws it (the camera fits the board in the frame); how many were.
    const auto framesAskedFor = [&](double seconds) {
        int asked = 0;
        for (int i = 0; i < static_cast<int>(seconds * 120.0); ++i) {
            double step = 1.0 / 120.0;
            level.Update(step);
            if (system.TakeFrameChange()) {
                ++asked;
                bool handled = false;
                board->sigDrawStep.emit(board.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, handled);
            }
        }
        return asked;
    };
    framesAskedFor(3.0);
    EXPECT_EQ(framesAskedFor(2.0), 0) << "a board at rest";

    ASSERT_TRUE(level.Tipp());
    EXPECT_GT(framesAskedFor(0.5), 30) << "the hint blinks";
    framesAskedFor(10.0);
    EXPECT_EQ(framesAskedFor(2.0), 0) << "the hint is over";

    const std::shared_ptr<Mahjongg::CameraGUISlot>& camera = level.GetCamera();
    camera->SetZoomAllowed(true);
    camera->SetZoom(camera->GetMaxScale(), 0.5f);
    EXPECT_GT(framesAskedFor(1.0), 30) << "the camera glides";
    framesAskedFor(3.0);
    EXPECT_EQ(framesAskedFor(2.0), 0) << "the glide has ended";
}

TEST(ClassicLevel, StartWaitCoversTheEntryFlight)
{
    ClassicFixture fixture;
    fixture.Settings().startWaitPause = 0.0f;
    fixture.files.Write(L"board.brd", CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + kTwoTiles + L"</BOARD>")));
    Mahjongg::Level level(fixture.description, nullptr, nullptr, fixture.options, fixture.window, &fixture.renderer);
    float longest = 0.0f;
    for (const auto& tile : level.GetTiles())
        longest = std::max(longest, tile->GetChain().GetTotal());
    EXPECT_GT(longest, 0.0f);
    EXPECT_EQ(level.GetStartWait(), longest);

    // Neither the clock nor the penalty runs while the tiles fly in; an input script waiting
    // for the level (WAIT LEVEL) goes on once they are in.
    Platform::ProgramStates::Reset();
    double step = 0.25;
    level.UpdateTime(step);
    EXPECT_EQ(fixture.Statistic(L"PLAYED_TIME"), 0.0);
    EXPECT_EQ(level.GetTimePenalty(), 0.0);
    EXPECT_EQ(Platform::ProgramStates::Count("LEVEL"), 0u);
    bool extra = false;
    level.SkipAnimations(extra);
    EXPECT_EQ(level.GetStartWait(), 0.0f);
    level.UpdateTime(step);
    EXPECT_EQ(Platform::ProgramStates::Count("LEVEL"), 1u);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"PLAYED_TIME"), 0.25);
    EXPECT_DOUBLE_EQ(level.GetTimePenalty(), -0.025);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"POINTS"), 1000.0 - 0.025);
    level.UpdateTime(step);
    EXPECT_EQ(Platform::ProgramStates::Count("LEVEL"), 1u) << "reported once";
    Platform::ProgramStates::Reset();
}

TEST(ClassicLevel, TwoTileBoardIsWonByOnePair)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(kTwoTiles);
    Signals signals(level);

    EXPECT_TRUE(fixture.Click(0));
    EXPECT_EQ(level.GetSelected(), &fixture.At(0));
    EXPECT_TRUE(fixture.At(0).IsSelected());
    EXPECT_TRUE(fixture.Click(1));

    EXPECT_EQ(level.GetState(), LevelState::WON);
    EXPECT_TRUE(level.IsFinished());
    EXPECT_EQ(level.GetSelected(), nullptr);
    EXPECT_FALSE(fixture.At(0).IsSelected());
    ASSERT_EQ(signals.pairs.size(), 1u);
    EXPECT_EQ(signals.pairs[0].first, &fixture.At(0));
    EXPECT_EQ(signals.pairs[0].second, &fixture.At(1));
    EXPECT_DOUBLE_EQ(level.GetPoints(), 1000.0 + 20.0 + 500.0);
    ASSERT_EQ(signals.ended.size(), 1u);
    EXPECT_DOUBLE_EQ(signals.ended[0].points, 1520.0 + level.GetTimePenalty());
    EXPECT_TRUE(signals.ended[0].won);
    EXPECT_EQ(signals.ended[0].left, 0u);
    EXPECT_EQ(signals.movesDone, 1);
    EXPECT_EQ(fixture.Statistic(L"PAIRS_REMOVED"), 1.0);
    EXPECT_EQ(fixture.Statistic(L"GAMES_ENDED"), 1.0);
    EXPECT_EQ(fixture.Statistic(L"WIN"), 1.0);
    EXPECT_EQ(fixture.Statistic(L"LOSE"), 0.0);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"POINTS"), 1520.0);
    EXPECT_EQ(level.GetSnapshotCount(), 2);

    // The end is reported once; giving up afterwards changes nothing, and the reported game
    // cannot be reopened by an undo.
    level.GiveUp();
    bool won = false;
    level.Finish(won);
    EXPECT_EQ(signals.ended.size(), 1u);
    EXPECT_FALSE(level.Tipp());
    EXPECT_FALSE(level.Undo());
    EXPECT_EQ(level.GetState(), LevelState::WON);
    EXPECT_TRUE(fixture.At(0).IsRemoved());
    EXPECT_TRUE(fixture.At(1).IsRemoved());
    EXPECT_DOUBLE_EQ(level.GetPoints(), 1520.0);
    EXPECT_EQ(fixture.Statistic(L"UNDOS"), 0.0);
    EXPECT_EQ(signals.movesDone, 1);
}

TEST(ClassicLevel, ClicksSelectDeselectAndRefuse)
{
    // Tiles: 0 ONE, 1 K, 2 K apart; 3, 4, 5 a row of TWO whose middle is blocked on both sides.
    const std::wstring board = Tile(0, 0, 0, L"ONE") + Tile(2, 0, 0, L"K") + Tile(4, 0, 0, L"K") +
                               Tile(0, 2, 0, L"TWO") + Tile(1, 2, 0, L"TWO") + Tile(2, 2, 0, L"TWO");
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(board);
    Signals signals(level);

    // Nothing under the point.
    EXPECT_FALSE(level.OnClick(cml::vector2f(-500.0f, -500.0f)));
    EXPECT_EQ(level.GetSelected(), nullptr);

    // Selected, then deselected by a second click on it.
    EXPECT_TRUE(fixture.Click(1));
    EXPECT_TRUE(fixture.Click(1));
    EXPECT_EQ(level.GetSelected(), nullptr);
    EXPECT_FALSE(fixture.At(1).IsSelected());
    EXPECT_EQ(signals.invalid, 0);

    // A second free tile that does not match takes the selection.
    EXPECT_TRUE(fixture.Click(1));
    std::uint32_t one = 1;
    level.ContinueCombo(one);
    EXPECT_TRUE(fixture.Click(0));
    EXPECT_EQ(level.GetSelected(), &fixture.At(0));
    EXPECT_FALSE(fixture.At(1).IsSelected());
    EXPECT_EQ(signals.invalid, 1);
    EXPECT_EQ(signals.broken, 1);

    // A blocked tile only breaks the combo; the selection stays.
    level.ContinueCombo(one);
    EXPECT_TRUE(fixture.Click(4));
    EXPECT_EQ(signals.invalid, 2);
    EXPECT_EQ(signals.broken, 2);
    EXPECT_EQ(level.GetSelected(), &fixture.At(0));
    EXPECT_TRUE(signals.pairs.empty());
    EXPECT_EQ(signals.movesDone, 0);
}

TEST(ClassicLevel, ClickJudgesATileWhereItComesToRest)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(1, 0, 0, L"K") + Tile(2, 0, 0, L"K") +
                                          Tile(5, 0, 0, L"K"));
    // The left neighbour of tile 1 is on its way elsewhere: tile 1 is still blocked where the
    // tiles are now, and free where they will be.
    Mahjongg::PosRotEbene away = fixture.At(0).GetFinalPose();
    away.x = 9.0f;
    fixture.At(0).AnimateMoveTo(away, 1.0f, 0.0f, 0.0f, false);
    level.Refresh();
    ASSERT_FALSE(fixture.At(1).IsFree(false));
    ASSERT_TRUE(fixture.At(1).IsFree(true));
    Signals signals(level);
    EXPECT_TRUE(fixture.Click(1));
    EXPECT_EQ(level.GetSelected(), &fixture.At(1));
    EXPECT_EQ(signals.invalid, 0);
}

TEST(ClassicLevel, HoverMarksOnlyFreeTiles)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K") + Tile(1, 0, 0, L"K") + Tile(2, 0, 0, L"K") +
                                          Tile(4, 0, 0, L"K"));
    level.OnHover(fixture.Middle(fixture.At(0)));
    EXPECT_EQ(level.GetHovered(), &fixture.At(0));
    EXPECT_TRUE(fixture.At(0).IsHovered());
    level.OnHover(fixture.Middle(fixture.At(1)));
    EXPECT_EQ(level.GetHovered(), nullptr);
    EXPECT_FALSE(fixture.At(0).IsHovered());
    EXPECT_FALSE(fixture.At(1).IsHovered());
}

TEST(ClassicLevel, UndoAndRedo)
{
    struct {
        const char* name;
        int pairs;            // pairs removed before the undo
        double pointsBefore;  // set just before the undo; NaN keeps the level's
        bool allowed;
        double pointsAfter;
    } cases[] = {
        {"right after the start", 0, std::nan(""), false, 1000.0},
        {"after a pair", 1, std::nan(""), true, 1000.0 - 50.0},
        {"at -60 points", 1, -60.0, false, -60.0},
        {"at -40 points", 1, -40.0, true, -90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        Mahjongg::Level& level = fixture.Make(kFourTiles);
        for (int i = 0; i < c.pairs; ++i) {
            ASSERT_TRUE(fixture.Click(0));
            ASSERT_TRUE(fixture.Click(1));
        }
        std::uint32_t one = 1;
        level.ContinueCombo(one);
        if (!std::isnan(c.pointsBefore))
            level.SetPoints(c.pointsBefore);
        Signals signals(level);

        EXPECT_EQ(level.Undo(), c.allowed);
        EXPECT_DOUBLE_EQ(level.GetPoints(), c.pointsAfter);
        EXPECT_EQ(signals.movesDone, c.allowed ? 1 : 0);
        EXPECT_EQ(fixture.Statistic(L"UNDOS"), c.allowed ? 1.0 : 0.0);
        if (!c.allowed || c.pairs == 0)
            continue;
        // The pair is back, free, and the moves of the full board with it.
        EXPECT_FALSE(fixture.At(0).IsRemoved());
        EXPECT_FALSE(fixture.At(1).IsRemoved());
        EXPECT_TRUE(fixture.At(0).IsFree(true));
        EXPECT_TRUE(level.GetRemoved().empty());
        EXPECT_EQ(level.GetMoveCount(), 6);
        EXPECT_EQ(signals.broken, 1);
        ASSERT_EQ(signals.movesLeft.size(), 1u);
        EXPECT_EQ(signals.movesLeft[0], 6);
        ASSERT_EQ(signals.noMoves.size(), 1u);
        EXPECT_FALSE(signals.noMoves[0]);
        EXPECT_EQ(level.GetState(), LevelState::PLAYING);

        if (level.GetPoints() < -50.0)
            continue;
        // Forward again, at the same price.
        const double before = level.GetPoints();
        EXPECT_TRUE(level.Redo());
        EXPECT_TRUE(fixture.At(0).IsRemoved());
        EXPECT_EQ(level.GetMoveCount(), 1);
        EXPECT_DOUBLE_EQ(level.GetPoints(), before - 50.0);
        EXPECT_EQ(fixture.Statistic(L"UNDOS"), 2.0);
        EXPECT_FALSE(level.Redo());
    }
}

// Tiles 0 and 1 a K stack, 2 and 3 two ONE apart, 4 and 5 a TWO stack: after the ONE pair the
// two stacks show K and TWO on top, no move.
const std::wstring kStacks = Tile(0, 0, 0, L"K") + Tile(0, 0, 1, L"K") + Tile(3, 0, 0, L"ONE") + Tile(5, 0, 0, L"ONE") +
                             Tile(8, 0, 0, L"TWO") + Tile(8, 0, 1, L"TWO");

TEST(ClassicLevel, NoMoveLeftAfterAPair)
{
    struct {
        const char* name;
        bool autoMix;
        Engine::TriState::Enumeration force;
        double points;
        LevelState::Enumeration state;
        std::vector<bool> noMoves;
        double forcedMixes;
    } cases[] = {
        {"no shuffle", false, Engine::TriState::T_NONE, 1000.0, LevelState::MIX_NEEDED, {true}, 0.0},
        {"the description shuffles", true, Engine::TriState::T_NONE, 1000.0, LevelState::PLAYING, {}, 1.0},
        {"the options forbid it", true, Engine::TriState::T_FALSE, 1000.0, LevelState::MIX_NEEDED, {true}, 0.0},
        {"the options force it", false, Engine::TriState::T_TRUE, 1000.0, LevelState::PLAYING, {}, 1.0},
        {"no points for help", false, Engine::TriState::T_NONE, -300.0, LevelState::LOST, {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        fixture.description.autoMix = c.autoMix;
        fixture.Settings().forceAutoMix = c.force;
        Mahjongg::Level& level = fixture.Make(kStacks);
        ASSERT_EQ(level.GetMoveCount(), 1);
        level.SetPoints(c.points);
        Signals signals(level);
        ASSERT_TRUE(fixture.Click(2));
        ASSERT_TRUE(fixture.Click(3));
        EXPECT_EQ(level.GetState(), c.state);
        EXPECT_EQ(signals.noMoves, c.noMoves);
        EXPECT_EQ(fixture.Statistic(L"FORCED_MIXES"), c.forcedMixes);
        EXPECT_EQ(signals.ended.size(), c.state == LevelState::LOST ? 1u : 0u);
        if (c.state == LevelState::PLAYING) {
            EXPECT_GT(level.GetMoveCount(), 0);
            // Free of charge.
            EXPECT_DOUBLE_EQ(level.GetPoints(), c.points + 20.0);
        }
        // The move is kept for undo in every case.
        EXPECT_EQ(level.GetSnapshotCount(), 2);
        EXPECT_EQ(signals.movesDone, 1);
    }
}

TEST(ClassicLevel, OneFreeTileLeftLoses)
{
    ClassicFixture fixture;
    Mahjongg::Level& level =
        fixture.Make(Tile(0, 0, 0, L"TWO") + Tile(0, 0, 1, L"TWO") + Tile(3, 0, 0, L"K") + Tile(5, 0, 0, L"K"));
    Signals signals(level);
    ASSERT_TRUE(fixture.Click(2));
    ASSERT_TRUE(fixture.Click(3));
    EXPECT_EQ(level.GetState(), LevelState::LOST);
    ASSERT_EQ(signals.ended.size(), 1u);
    EXPECT_FALSE(signals.ended[0].won);
    EXPECT_EQ(signals.ended[0].left, 2u);
    EXPECT_DOUBLE_EQ(level.GetPoints(), 1020.0);
    EXPECT_EQ(fixture.Statistic(L"LOSE"), 1.0);
}

TEST(ClassicLevel, GoalsOnlyWinWhenTheGoalsAreGone)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(Tile(0, 0, 0, L"K", L"GOAL") + Tile(2, 0, 0, L"K", L"GOAL") +
                                          Tile(4, 0, 0, L"X1") + Tile(6, 0, 0, L"X1"));
    EXPECT_TRUE(fixture.description.checkGoalsOnly);
    Signals signals(level);
    ASSERT_TRUE(fixture.Click(0));
    ASSERT_TRUE(fixture.Click(1));
    EXPECT_EQ(level.GetState(), LevelState::WON);
    ASSERT_EQ(signals.ended.size(), 1u);
    EXPECT_EQ(signals.ended[0].left, 2u);
    // Two goal tiles: 2 x 100.
    EXPECT_DOUBLE_EQ(level.GetPoints(), 1000.0 + 200.0 + 500.0);
}

TEST(ClassicLevel, GiveUpAndFinish)
{
    struct {
        const char* name;
        int call;  // 0 give up, 1 finish won, 2 finish lost
        LevelState::Enumeration state;
        bool won;
        double points;
    } cases[] = {
        {"give up", 0, LevelState::LOST, false, 1000.0},
        {"finish won", 1, LevelState::WON, true, 1500.0},
        {"finish lost", 2, LevelState::LOST, false, 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        Mahjongg::Level& level = fixture.Make(kFourTiles);
        Signals signals(level);
        bool won = c.call == 1;
        if (c.call == 0)
            level.GiveUp();
        else
            level.Finish(won);
        EXPECT_EQ(level.GetState(), c.state);
        ASSERT_EQ(signals.ended.size(), 1u);
        EXPECT_EQ(signals.ended[0].won, c.won);
        EXPECT_EQ(signals.ended[0].left, 4u);
        EXPECT_DOUBLE_EQ(signals.ended[0].points, c.points);
    }
}

TEST(ClassicLevel, ClockStandsStillWhileTheTilesAreShuffled)
{
    ClassicFixture fixture;
    fixture.Settings().points[Mahjongg::PointsEvent::DOWN_MULT] = 1.0;
    Mahjongg::Level& level = fixture.Make(kFourTiles);
    float scale = 1.0f;
    bool flag = false;
    level.Mix(scale, flag);
    ASSERT_GT(level.GetMixTimeLeft(), 0.0f);
    double step = level.GetMixTimeLeft() * 0.6;
    level.UpdateTime(step);
    level.UpdateTime(step);
    EXPECT_EQ(fixture.Statistic(L"PLAYED_TIME"), 0.0);
    EXPECT_EQ(level.GetTimePenalty(), 0.0);
    level.UpdateTime(step);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"PLAYED_TIME"), step);

    // The penalty never takes more than the points.
    double long_ = 1e6;
    level.UpdateTime(long_);
    EXPECT_DOUBLE_EQ(level.GetTimePenalty(), -level.GetPoints());
    EXPECT_EQ(fixture.Statistic(L"POINTS"), 0.0);
}

TEST(ClassicLevel, ThePointsInTheStatisticsFollowEveryChangeUpToTheCategory)
{
    ClassicFixture fixture;
    fixture.Settings().points[Mahjongg::PointsEvent::DOWN_MULT] = 1.0;
    Misc::BaseStatistik category;
    fixture.description.statistics->SetParent(&category);
    Mahjongg::Level& level = fixture.Make(kFourTiles);
    bool extra = false;
    level.SkipAnimations(extra);
    double step = 0.5;
    level.UpdateTime(step);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"POINTS"), level.GetPoints() - 0.5);
    EXPECT_DOUBLE_EQ(category.GetValue(L"POINTS"), level.GetPoints() - 0.5);

    // The penalty takes all the points: further steps at rest leave them at 0.
    double long_ = 1e6;
    level.UpdateTime(long_);
    for (int i = 0; i < 3; ++i)
        level.UpdateTime(step);
    EXPECT_EQ(fixture.Statistic(L"POINTS"), 0.0);
    EXPECT_EQ(category.GetValue(L"POINTS"), 0.0);

    // A pair brings points above the penalty again; the next step reports them.
    ASSERT_TRUE(fixture.Click(0));
    ASSERT_TRUE(fixture.Click(1));
    const double shown = std::max(0.0, level.GetPoints() + level.GetTimePenalty() - step);
    level.UpdateTime(step);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"POINTS"), shown);
    EXPECT_DOUBLE_EQ(category.GetValue(L"POINTS"), shown);
    EXPECT_DOUBLE_EQ(category.GetValue(L"PLAYED_TIME"), 0.5 + 1e6 + 4 * 0.5);
    fixture.description.statistics->SetParent(nullptr);
}

TEST(ClassicLevel, SnapshotKeepsTheSmallerPointsAndPenalty)
{
    ClassicFixture fixture;
    fixture.Settings().mixTippUndoNeedPoints = false;
    Mahjongg::Level& level = fixture.Make(kFourTiles);
    level.SetPoints(2000.0);
    level.TakeSnapshot(true, true);
    level.SetPoints(1500.0);
    double step = 10.0;
    bool extra = false;
    level.SkipAnimations(extra);
    level.UpdateTime(step);
    const double penalty = level.GetTimePenalty();
    ASSERT_LT(penalty, 0.0);
    // Snapshot 0 had the points of the start and no penalty.
    EXPECT_TRUE(level.Undo());
    EXPECT_DOUBLE_EQ(level.GetPoints(), 1000.0 - 50.0);
    EXPECT_DOUBLE_EQ(level.GetTimePenalty(), penalty);
}

TEST(ClassicLevel, DebugTextHasFiveLines)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(kFourTiles);
    ASSERT_TRUE(fixture.Click(0));
    ASSERT_TRUE(fixture.Click(1));
    EXPECT_EQ(level.DebugText(),
              L"Steine ges: 4\nSteine weg: 2\nSteine da: 2\nZüge möglich: 1\nState: PLAYING\n");
}

TEST(ClassicLevel, EmptyBoardIsWonAtOnce)
{
    ClassicFixture fixture;
    fixture.description.levelFile = L"missing.brd";
    Mahjongg::Level level(fixture.description, nullptr, nullptr, fixture.options, fixture.window, &fixture.renderer);
    EXPECT_EQ(level.GetState(), LevelState::WON);
    EXPECT_EQ(fixture.Statistic(L"WIN"), 1.0);
}

// An end decided while the level is built has no listener yet: it is reported at the first
// update, once; a shuffle asked for afterwards does not end the game again.
TEST(ClassicLevel, EndDecidedWhileBuildingIsReportedAtTheFirstUpdate)
{
    struct {
        const char* name;
        std::wstring entries;  // empty: the board file is missing
        bool won;
        std::uint32_t left;
    } cases[] = {
        {"an empty board is won", L"", true, 0},
        {"no matching pair at all is lost", Tile(0, 0, 0, L"X1") + Tile(2, 0, 0, L"X2"), false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        if (c.entries.empty())
            fixture.description.levelFile = L"missing.brd";
        else
            fixture.files.Write(L"board.brd",
                                CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + c.entries + L"</BOARD>")));
        Mahjongg::Level level(fixture.description, nullptr, nullptr, fixture.options, fixture.window,
                              &fixture.renderer);
        Signals signals(level);
        ASSERT_TRUE(level.IsFinished());
        EXPECT_TRUE(signals.ended.empty());

        double step = 0.0;
        level.Update(step);
        ASSERT_EQ(signals.ended.size(), 1u);
        EXPECT_EQ(signals.ended[0].won, c.won);
        EXPECT_EQ(signals.ended[0].left, c.left);

        float jump = 0.0f;
        bool flag = false;
        level.Shuffle(jump, flag);
        level.Update(step);
        EXPECT_EQ(signals.ended.size(), 1u);
        EXPECT_EQ(fixture.Statistic(L"GAMES_ENDED"), 1.0);
    }
}

// Tiles 0 and 1 a K stack, 2 and 3 an X1 stack, all goals, and a free pair of normal X2 tiles:
// after the X2 pair only the goal stacks are left, showing K and X1 on top, no move.
TEST(ClassicLevel, AShuffleThatMayMoveNoTileLeftTellsThatNoMoveIsLeft)
{
    struct {
        const char* name;
        Mahjongg::MixMode::Enumeration mode;
        LevelState::Enumeration state;
        std::vector<bool> noMoves;
    } cases[] = {
        {"goals stay where they are", Mahjongg::MixMode::ONLY_NORMAL, LevelState::MIX_NEEDED, {true}},
        {"goals are shuffled apart", Mahjongg::MixMode::GOAL_NORMAL_SEPARATE, LevelState::PLAYING, {}},
        {"every tile is shuffled", Mahjongg::MixMode::ALL, LevelState::PLAYING, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFixture fixture;
        fixture.description.autoMix = true;
        fixture.Settings().mixMode = c.mode;
        Mahjongg::Level& level =
            fixture.Make(Tile(0, 0, 0, L"K", L"GOAL") + Tile(0, 0, 1, L"X1", L"GOAL") + Tile(4, 0, 0, L"X1", L"GOAL") +
                         Tile(4, 0, 1, L"K", L"GOAL") + Tile(8, 0, 0, L"X2") + Tile(10, 0, 0, L"X2"));
        ASSERT_EQ(level.GetMoveCount(), 1);
        Signals signals(level);
        ASSERT_TRUE(fixture.Click(4));
        ASSERT_TRUE(fixture.Click(5));
        EXPECT_EQ(level.GetState(), c.state);
        EXPECT_EQ(signals.noMoves, c.noMoves);
        EXPECT_TRUE(signals.ended.empty());
    }
}

// Asked through the level interface, as the game asks any kind.
TEST(ClassicLevel, CameraAtAPointOnlyInsideTheDrawingWindow)
{
    ClassicFixture fixture;
    fixture.window->screen = Engine::RECTANGLE<float>(500.0f, 0.0f, 1000.0f, 500.0f);
    Mahjongg::BaseLevel& level = fixture.Make(kTwoTiles);
    const struct {
        cml::vector2f position;
        bool inside;
    } cases[] = {
        {{750.0f, 250.0f}, true}, {{501.0f, 1.0f}, true}, {{100.0f, 250.0f}, false}, {{750.0f, 700.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position[0] << "," << c.position[1]);
        EXPECT_EQ(level.GetCamera(c.position), c.inside ? level.GetCamera() : nullptr);
    }
}

// Hiding the board lays every tile out again with the blank face; a repeated request changes nothing.
TEST(ClassicLevel, HidingTheBoardLaysTheTilesOutAgain)
{
    ClassicFixture fixture;
    Mahjongg::Level& level = fixture.Make(kTwoTiles);
    struct Listener : SigSlot::has_slots {
        int onChanged(Mahjongg::SteinSet& set)
        {
            sets.push_back(&set);
            return 0;
        }
        std::vector<Mahjongg::SteinSet*> sets;
    } listener;
    fixture.options->SteinSetChanged.connect(&listener, &Listener::onChanged);
    Mahjongg::SteinSet* current = fixture.options->GetActualSteinSet().get();
    const struct {
        bool hidden;
        bool changed;
    } steps[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.hidden);
        const std::size_t changes = listener.sets.size();
        const int redraws = fixture.window->redraws;
        level.SetBoardHidden(step.hidden);
        EXPECT_EQ(level.IsBoardHidden(), step.hidden);
        EXPECT_EQ(level.GetTileRenderFlag().load(), step.hidden) << "the tiles' blank switch";
        EXPECT_EQ(listener.sets.size(), changes + (step.changed ? 1 : 0));
        EXPECT_EQ(fixture.window->redraws > redraws, step.changed) << "the board drawn again";
    }
    EXPECT_EQ(listener.sets, (std::vector<Mahjongg::SteinSet*>(2, current)));
}

} // namespace ClassicLevelTests
