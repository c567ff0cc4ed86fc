// The dragon level: building and dealing, clicks against the dragon, the end of the game,
// undo, the dragon's crawl, its pictures, the pair choice and the segments' windows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DragonLevelTestData.h"
#include "mahjongg/level/SteinDrawer.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace DragonLevelTests {

using ClassicTest::Signals;
using DragonTest::DragonFixture;
using DragonTest::Row;
using Mahjongg::DragonLevel;
using Mahjongg::LevelState;

std::wstring GoalOf(const std::shared_ptr<Engine::GUIWindow>& window)
{
    return window ? window->GetCurrentGoalName() : L"";
}

TEST(DragonLevel, BuildsTheBoardWithAPartnerForEveryTile)
{
    DragonFixture fixture(DragonTest::kOneKindSet, true);
    // Three tiles: an odd board keeps all of them.
    DragonLevel& level = fixture.Make(Row(3));
    ASSERT_EQ(level.GetBoardTiles().size(), 3u);
    ASSERT_EQ(level.GetDragonTiles().size(), 3u);
    EXPECT_EQ(fixture.description.stoneCount, 6);
    for (std::size_t i = 0; i < 3; ++i) {
        const Mahjongg::Stein& partner = *level.GetDragonTiles()[i];
        EXPECT_EQ(partner.GetName(), L"STEIN_" + std::to_wstring(3 + i + 1));
        EXPECT_EQ(partner.GetFinalPose().x, 0.0f);
        EXPECT_EQ(partner.GetFinalPose().y, 0.0f);
        EXPECT_EQ(partner.GetTypName(), L"K");
    }
    // The first segment and both tiles of its pair carry the flag.
    ASSERT_EQ(level.GetSegmentCount(), 1u);
    const Mahjongg::Stein* carried = fixture.Segment(0).GetTile();
    EXPECT_TRUE(DragonLevel::IsOnDragon(*carried));
    std::size_t flaggedBoard = 0;
    for (const auto& tile : level.GetBoardTiles())
        flaggedBoard += DragonLevel::IsOnDragon(*tile) ? 1 : 0;
    EXPECT_EQ(flaggedBoard, 1u);
    EXPECT_EQ(carried->GetDrawingState()[0], 1u);

    // Only the segment's tile is free among the partners; three board moves with it.
    for (const auto& tile : level.GetDragonTiles())
        EXPECT_EQ(tile->IsFree(true), tile.get() == carried);
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    EXPECT_EQ(level.GetMoveCount(), 3);
    EXPECT_EQ(level.GetSnapshotCount(), 1);
    EXPECT_EQ(level.GetCurrentIndex(), 0);

    EXPECT_EQ(GoalOf(fixture.levelWindow), L"ANI_DRAGON_LEVEL");
    EXPECT_EQ(GoalOf(fixture.levelWindow->FindSubWindow(L"DRAGON_HG")), L"ANI_NORMAL");
    const Engine::RECTANGLE<float>& margins = level.GetDrawer()->GetMargins();
    EXPECT_EQ(margins.L, 0.0f);
    EXPECT_EQ(margins.T, 0.2f);
    EXPECT_EQ(margins.R, 1.0f);
    EXPECT_EQ(margins.B, 0.95f);
    // The segment's window is a sub-window of the level window; its camera follows the board's.
    EXPECT_EQ(fixture.Segment(0).GetWindow()->GetParent(), fixture.levelWindow.get());
    EXPECT_EQ(level.GetCameras().size(), 2u);

    fixture.dragon.reset();
    EXPECT_EQ(GoalOf(fixture.levelWindow->FindSubWindow(L"DRAGON_HG")), L"ANI_OFF");
    EXPECT_EQ(fixture.levelWindow->GetSubWindows().size(), 1u);
}

TEST(DragonLevel, BuildingFailsWithoutKindsOrPairs)
{
    struct Case {
        const char* what;
        std::string_view set;
        std::wstring board;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"a set without kinds", R"(<SET NAME="EMPTY" SIZE="10 20"/>)", Row(2), DragonLevel::kDealError},
        {"an empty board", DragonTest::kOneKindSet, L"", DragonLevel::kNoSegmentError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragonFixture fixture(c.set);
        fixture.files.Write(L"board.brd",
                            CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + c.board + L"</BOARD>")));
        try {
            DragonLevel level(fixture.description, nullptr, nullptr, fixture.options, fixture.window, nullptr,
                              &fixture.renderer);
            ADD_FAILURE() << "built";
        } catch (const Engine::error& failure) {
            EXPECT_EQ(failure.message, c.error);
        }
    }
}

TEST(DragonLevel, TwoTileBoardIsWonInTwoClicks)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(2));
    Signals signals(level);
    Mahjongg::Stein* first = fixture.Segment(0).GetTile();

    // Either board tile matches the head: the clicked one leaves with it.
    ASSERT_TRUE(fixture.Click(0));
    ASSERT_EQ(signals.pairs.size(), 1u);
    EXPECT_EQ(signals.pairs[0].first, first);
    EXPECT_EQ(signals.pairs[0].second, &fixture.Board(0));
    EXPECT_TRUE(fixture.Board(0).IsRemoved());
    EXPECT_EQ(level.GetFadingSegments().size(), 1u);
    // The emptied dragon takes the next segment at once, at the start.
    ASSERT_EQ(level.GetSegmentCount(), 1u);
    EXPECT_NE(fixture.Segment(0).GetTile(), first);
    EXPECT_EQ(fixture.Segment(0).GetPosition(), 0.0f);
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    EXPECT_EQ(signals.movesDone, 1);
    // Snapshot 0, the board before the pair and the board after it.
    EXPECT_EQ(level.GetSnapshotCount(), 3);

    ASSERT_TRUE(fixture.Click(1));
    EXPECT_EQ(level.GetState(), LevelState::WON);
    ASSERT_EQ(signals.ended.size(), 1u);
    EXPECT_TRUE(signals.ended[0].won);
    EXPECT_EQ(signals.ended[0].left, 0u);
    EXPECT_DOUBLE_EQ(signals.ended[0].points, 1000.0 + 40.0 + 500.0 + level.GetTimePenalty());
    EXPECT_TRUE(signals.noMoves.empty());
    // Clicks after the end are not taken.
    EXPECT_FALSE(fixture.dragon->OnClick({0.5f, 0.5f}));
    EXPECT_EQ(level.GetNestedLockCount(), 0u);
}

TEST(DragonLevel, AClickMatchingNoSegmentIsInvalid)
{
    DragonFixture fixture(ClassicTest::kClassicSet);
    DragonLevel& level = fixture.Make(Row(4));
    Signals signals(level);
    for (std::size_t i = 0; i < 4; ++i) {
        fixture.Board(i).SetTypName(L"X1");
        level.GetDragonTiles()[i]->SetTypName(L"X1");
    }
    fixture.Segment(0).GetTile()->SetTypName(L"X2");
    level.UpdateState();
    ASSERT_EQ(level.GetMoveCount(), 0);
    EXPECT_EQ(level.GetState(), LevelState::MIX_NEEDED);

    std::uint32_t one = 1;
    level.ContinueCombo(one);
    EXPECT_TRUE(fixture.Click(0));
    EXPECT_EQ(signals.invalid, 1);
    EXPECT_EQ(signals.broken, 1);
    EXPECT_TRUE(signals.pairs.empty());
    EXPECT_EQ(level.GetSelected(), nullptr);
    EXPECT_FALSE(fixture.Board(0).IsSelected());
    // Without "DRAGON_ONLY_FIRST" a wrong click brings a segment.
    EXPECT_EQ(level.GetSegmentCount(), 2u);
    // A click beside every tile picks nothing.
    EXPECT_FALSE(level.OnClick({-5.0f, -5.0f}));
}

TEST(DragonLevel, OnlyTheHeadCountsWithDragonOnlyFirst)
{
    DragonFixture fixture(ClassicTest::kClassicSet);
    fixture.Settings().dragonOnlyFirst = true;
    DragonLevel& level = fixture.Make(Row(4));
    Signals signals(level);
    ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    ASSERT_EQ(level.GetSegmentCount(), 2u);
    Mahjongg::Stein* head = fixture.Segment(0).GetTile();
    Mahjongg::Stein* second = fixture.Segment(1).GetTile();
    for (std::size_t i = 0; i < 4; ++i)
        fixture.Board(i).SetTypName(L"X1");
    head->SetTypName(L"X2");
    second->SetTypName(L"X1");
    level.UpdateState();

    // The head's tile is the only free partner, and it is shown selected.
    EXPECT_TRUE(head->IsFree(true));
    EXPECT_FALSE(second->IsFree(true));
    EXPECT_EQ(level.GetSelected(), head);
    EXPECT_TRUE(head->IsSelected());
    EXPECT_EQ(level.GetMoveCount(), 0);

    EXPECT_TRUE(fixture.Click(0));
    EXPECT_EQ(signals.invalid, 1);
    EXPECT_TRUE(signals.pairs.empty());
    // No segment is added by a wrong click in this mode.
    EXPECT_EQ(level.GetSegmentCount(), 2u);

    // The rigid chain: one length apart, whatever the step.
    level.SetComplete(true);
    level.AdvanceDragon(0.5f);
    const std::vector<float> positions = fixture.Positions();
    EXPECT_FLOAT_EQ(positions[0] - positions[1], fixture.description.dragonTileSize);
}

TEST(DragonLevel, PointsReportedAtTheEnd)
{
    struct Case {
        const char* what;
        bool won;
        int end; // 0 give up, 1 finish, 2 the head past the goal
    };
    const Case cases[] = {{"given up", false, 0}, {"finished lost", false, 1}, {"finished won", true, 1},
                          {"head past the goal", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragonFixture fixture;
        DragonLevel& level = fixture.Make(Row(4));
        Signals signals(level);
        double step = 2.0;
        level.UpdateTime(step);
        ASSERT_LT(level.GetTimePenalty(), 0.0);
        if (c.end == 0) {
            level.GiveUp();
        } else if (c.end == 1) {
            bool won = c.won;
            level.Finish(won);
        } else {
            level.SetComplete(true);
            std::vector<float> chain;
            for (std::size_t i = 0; i < level.GetSegmentCount(); ++i)
                chain.push_back(0.98f - 0.1f * static_cast<float>(i));
            fixture.Put(chain);
            level.AdvanceDragon(1.0f);
        }
        ASSERT_EQ(signals.ended.size(), 1u);
        EXPECT_EQ(signals.ended[0].won, c.won);
        EXPECT_EQ(signals.ended[0].points, c.won ? 1000.0 + 500.0 + level.GetTimePenalty() : 0.0);
        // Both lists count: four board tiles and four partners.
        EXPECT_EQ(signals.ended[0].left, 8u);
        EXPECT_EQ(fixture.Statistic(c.won ? L"WIN" : L"LOSE"), 1.0);
        EXPECT_TRUE(level.IsFinished());
        // Nothing moves or ends again afterwards.
        level.GiveUp();
        level.AdvanceDragon(1.0f);
        float scale = 1.0f;
        bool flag = false;
        const double points = level.GetPoints();
        level.Mix(scale, flag);
        EXPECT_EQ(level.GetPoints(), points);
        EXPECT_EQ(signals.ended.size(), 1u);
        EXPECT_FALSE(level.Undo());
    }
}

TEST(DragonLevel, UndoAtTheStartIsRefusedAndAfterAPairRestoresTheSegment)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(4));
    Signals signals(level);
    const double start = level.GetPoints();
    EXPECT_FALSE(level.Undo());
    EXPECT_FALSE(level.Redo());
    EXPECT_EQ(level.GetPoints(), start);
    EXPECT_EQ(fixture.Statistic(L"UNDOS"), 0.0);

    level.SetComplete(true);
    fixture.Put({0.42f});
    Mahjongg::Stein* head = fixture.Segment(0).GetTile();
    ASSERT_TRUE(fixture.Click(0));
    ASSERT_TRUE(head->IsRemoved());
    ASSERT_TRUE(fixture.Board(0).IsRemoved());

    ASSERT_TRUE(level.Undo());
    EXPECT_FALSE(head->IsRemoved());
    EXPECT_FALSE(fixture.Board(0).IsRemoved());
    ASSERT_EQ(level.GetSegmentCount(), 1u);
    EXPECT_EQ(fixture.Segment(0).GetTile(), head);
    EXPECT_EQ(fixture.Segment(0).GetPosition(), 0.42f);
    EXPECT_TRUE(level.GetFadingSegments().empty());
    EXPECT_TRUE(head->IsFree(true));
    EXPECT_TRUE(level.IsComplete());
    EXPECT_EQ(fixture.Statistic(L"UNDOS"), 1.0);
    EXPECT_GT(level.GetMoveCount(), 0);

    // Redo goes forward to the pair; at the newest snapshot it is refused.
    ASSERT_TRUE(level.Redo());
    EXPECT_TRUE(head->IsRemoved());
    EXPECT_FALSE(level.Redo());
    EXPECT_EQ(level.GetNestedLockCount(), 0u);
}

TEST(DragonLevel, NewSegmentsJoinBehindTheRearmost)
{
    struct Case {
        const char* what;
        std::vector<float> before; // head first; empty: the dragon emptied
        float expected;
    };
    const Case cases[] = {
        {"an empty dragon", {}, 0.0f},
        {"the rearmost at 0.35", {0.35f}, 0.0f},
        {"the tail at 0.05", {0.5f, 0.05f}, -0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragonFixture fixture;
        DragonLevel& level = fixture.Make(Row(8));
        if (c.before.empty()) {
            level.RemoveDragonTile(0);
        } else {
            while (level.GetSegmentCount() < c.before.size())
                ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
            fixture.Put(c.before);
        }
        ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
        EXPECT_FLOAT_EQ(fixture.Positions().back(), c.expected);
    }
    // An index outside the dragon removes nothing.
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(2));
    level.RemoveDragonTile(5);
    EXPECT_EQ(level.GetSegmentCount(), 1u);
}

TEST(DragonLevel, EntrySpeedFollowsTheCrowdAtTheStart)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(24));
    level.SetComplete(true);
    // One segment alone at 0: near = 1, 0.15 + 0.45 x 0.1.
    fixture.Put({0.0f});
    level.AdvanceDragon(0.1f);
    EXPECT_NEAR(fixture.Positions()[0], 0.0195f, 1e-6f);
    // Past one length it moves at the normal speed.
    fixture.Put({0.1f});
    level.AdvanceDragon(1.0f);
    EXPECT_NEAR(fixture.Positions()[0], 0.15f, 1e-6f);

    // Ten segments near the start: the tail enters at the fast speed.
    while (level.GetSegmentCount() < 10) {
        level.SetComplete(false);
        ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    }
    level.SetComplete(true);
    fixture.Put(std::vector<float>(10, -0.5f));
    level.AdvanceDragon(0.1f);
    EXPECT_NEAR(fixture.Positions().back(), -0.5f + 0.06f, 1e-6f);
}

TEST(DragonLevel, ASegmentPastOneLengthLetsTheNextJoin)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(8));
    // The rearmost reaches 0.15 in a step of 1 s; the entry speed covers more than the 0.05
    // past one length, so the new segment enters exactly one length behind it.
    fixture.Put({0.1f});
    level.AdvanceDragon(1.0f);
    ASSERT_EQ(level.GetSegmentCount(), 2u);
    EXPECT_NEAR(fixture.Positions()[0], 0.15f, 1e-6f);
    EXPECT_NEAR(fixture.Positions()[1], 0.05f, 1e-6f);
    // A small step lets the new one enter at the start.
    fixture.Put({0.5f, 0.2f});
    level.AdvanceDragon(0.01f);
    ASSERT_EQ(level.GetSegmentCount(), 3u);
    EXPECT_EQ(fixture.Positions()[2], 0.0f);
}

TEST(DragonLevel, AGapClosesWhileTheSegmentsAheadWait)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(8));
    ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    level.SetComplete(true);
    // The middle segment was matched: the head waits 0.3 ahead of the tail.
    fixture.Put({0.7f, 0.6f, 0.3f});
    level.RemoveDragonTile(1);
    level.AdvanceDragon(1.0f);
    EXPECT_NEAR(fixture.Positions()[0], 0.7f, 1e-6f);
    EXPECT_NEAR(fixture.Positions()[1], 0.35f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        level.AdvanceDragon(1.0f);
    EXPECT_NEAR(fixture.Positions()[1], 0.55f, 1e-5f);
    EXPECT_NEAR(fixture.Positions()[0], 0.7f, 1e-5f);
    // Once the gap is closed the tail pushes the head one length ahead of it.
    level.AdvanceDragon(1.0f);
    level.AdvanceDragon(1.0f);
    EXPECT_NEAR(fixture.Positions()[1], 0.65f, 1e-5f);
    EXPECT_NEAR(fixture.Positions()[0], 0.75f, 1e-5f);
}

TEST(DragonLevel, TheHeadPastTheGoalLosesOnceExceptInCasualMode)
{
    for (const bool casual : {false, true}) {
        SCOPED_TRACE(casual ? "casual" : "normal");
        DragonFixture fixture;
        DragonLevel& level = fixture.Make(Row(8));
        Signals signals(level);
        ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
        level.SetComplete(true);
        DragonLevel::SetCasualMode(casual);
        fixture.Put({0.97f, 0.87f});
        for (int i = 0; i < 40; ++i)
            level.AdvanceDragon(0.5f);
        if (casual) {
            EXPECT_TRUE(signals.ended.empty());
            EXPECT_LT(fixture.Positions()[0], 1.0f);
            EXPECT_EQ(level.GetState(), LevelState::PLAYING);
        } else {
            ASSERT_EQ(signals.ended.size(), 1u);
            EXPECT_FALSE(signals.ended[0].won);
            EXPECT_EQ(signals.ended[0].points, 0.0);
            EXPECT_EQ(level.GetState(), LevelState::LOST);
        }
    }
}

TEST(DragonLevel, PictureGoalsByIndexAndCount)
{
    struct Case {
        std::int32_t index;
        std::int32_t count;
        const wchar_t* goal;
    };
    const Case cases[] = {
        {0, 1, L"ANI_DRAGON"}, {0, -1, L"ANI_HEAD"}, {0, 5, L"ANI_HEAD"}, {1, -1, L"ANI_ARM"},
        {2, -1, L"ANI_BODY"},  {1, 2, L"ANI_TAIL"},  {1, 3, L"ANI_BODY"}, {2, 3, L"ANI_TAIL"},
        {1, 5, L"ANI_ARM"},    {2, 5, L"ANI_BODY"},  {3, 5, L"ANI_LEG"},  {4, 5, L"ANI_TAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        EXPECT_STREQ(DragonLevel::PictureGoal(c.index, c.count), c.goal);
    }
}

TEST(DragonLevel, OneSegmentShowsTheWholeDragonOnlyWhenComplete)
{
    DragonFixture fixture(DragonTest::kOneKindSet, true);
    DragonLevel& level = fixture.Make(Row(2));
    ASSERT_EQ(level.GetSegmentCount(), 1u);
    EXPECT_EQ(GoalOf(fixture.Segment(0).GetPicture()), L"ANI_HEAD");
    // Growing: the picture stays the head.
    level.AdvanceDragon(0.0f);
    EXPECT_EQ(GoalOf(fixture.Segment(0).GetPicture()), L"ANI_HEAD");
    level.SetComplete(true);
    level.AdvanceDragon(0.0f);
    EXPECT_EQ(GoalOf(fixture.Segment(0).GetPicture()), L"ANI_DRAGON");
}

TEST(DragonLevel, SegmentWindowsFollowThePathAndFadeOut)
{
    DragonFixture fixture(DragonTest::kOneKindSet, true);
    DragonLevel& level = fixture.Make(Row(4));
    level.SetComplete(true);
    fixture.Put({0.5f});
    DragonLevel::DragonTiles& segment = fixture.Segment(0);
    // Half way between the start (0 to 80) and the goal (720 to 800) across the top.
    const Engine::QUAD<float>& quad = segment.GetWindow()->GetQuad();
    EXPECT_NEAR(quad.c0[0], 360.0f, 1e-3f);
    EXPECT_NEAR(quad.c2[0], 440.0f, 1e-3f);
    EXPECT_NEAR(quad.c2[1], 120.0f, 1e-3f);

    // The segment's camera is found over its drawer's area; elsewhere the board's.
    EXPECT_EQ(level.GetCamera(cml::vector2f(400.0f, 60.0f)), segment.GetCamera());
    EXPECT_EQ(level.GetCamera(cml::vector2f(400.0f, 400.0f)), level.GetCamera());
    // The segment's camera fits the tile into its window and never zooms or drags.
    double step = 0.0;
    level.UpdateTime(step);
    const Mahjongg::TileView view = segment.GetDrawer()->GetView();
    EXPECT_GT(view.scale[0], 0.0f);
    segment.GetCamera()->SetZoom(1.5f, 0.0f);
    EXPECT_EQ(segment.GetCamera()->GetZoom(), 1.0f);
    // The board camera draws it, the segment's camera only fits it.
    bool drawnByBoard = false;
    for (const auto& entry : level.GetCamera()->GetDrawers())
        drawnByBoard = drawnByBoard || (entry.drawer == segment.GetDrawer() && entry.draw && !entry.fit);
    EXPECT_TRUE(drawnByBoard);

    const std::shared_ptr<Engine::GUIWindow> window = segment.GetWindow();
    level.RemoveDragonTile(0);
    ASSERT_EQ(level.GetFadingSegments().size(), 1u);
    EXPECT_FALSE(level.GetFadingSegments()[0]->IsFinished());
    EXPECT_EQ(window->GetActiveRequest().goal, L"ANI_OFF");
    // The blend's end finishes the fade; the next frame drops the segment and its window.
    window->sigGoalReached.emit(window.get(), L"ANI_OFF");
    step = 0.01;
    level.UpdateTime(step);
    EXPECT_TRUE(level.GetFadingSegments().empty());
    EXPECT_EQ(window->GetParent(), nullptr);
}

TEST(DragonLevel, AMissingPrefabKeepsTheGamePlayableAndIsLoggedOnce)
{
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    DragonFixture fixture;
    fixture.system = std::make_unique<Engine::GUISystem>();
    fixture.levelWindow = std::make_shared<Engine::GUIWindow>(fixture.system.get());
    fixture.levelWindow->SetSharedThis(fixture.levelWindow);
    DragonLevel& level = fixture.Make(Row(6));
    ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    ASSERT_TRUE(level.AddDragonTile(DragonLevel::kBehindTail, nullptr));
    for (const auto& segment : level.GetSegments()) {
        EXPECT_FALSE(segment->GetWindow());
        EXPECT_FALSE(segment->GetCamera());
        EXPECT_TRUE(segment->GetTile()->IsFree(true));
    }
    EXPECT_EQ(level.GetCameras().size(), 1u);
    EXPECT_TRUE(fixture.levelWindow->GetSubWindows().empty());
    std::size_t lines = 0;
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        lines += message.find(L"DRAGONLEVEL_PREFAB") != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);

    // A pair still goes; the fade of a segment without a window ends at once.
    Signals signals(level);
    ASSERT_TRUE(fixture.Click(0));
    EXPECT_EQ(signals.pairs.size(), 1u);
    ASSERT_EQ(level.GetFadingSegments().size(), 1u);
    EXPECT_TRUE(level.GetFadingSegments()[0]->IsFinished());
    double step = 0.01;
    level.UpdateTime(step);
    EXPECT_TRUE(level.GetFadingSegments().empty());
}

// A pair for a new segment is a free board tile with a matching dragon tile; with
// "DRAGON_RANDOM" 1.0 any unpaired board tile, free or not, may be taken.
TEST(DragonLevel, RandomPairingIgnoresFreedom)
{
    // A row of nine touching tiles: only the two ends are free.
    const std::wstring board = Row(9, 0.0f, 1.0f);
    for (const float chance : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "DRAGON_RANDOM " << chance);
        std::size_t blocked = 0;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::srand(seed);
            DragonFixture fixture;
            fixture.description.dragonRandom = chance;
            DragonLevel& level = fixture.Make(board);
            for (const auto& tile : level.GetBoardTiles()) {
                if (DragonLevel::IsOnDragon(*tile) && !tile->IsFree(true))
                    ++blocked;
            }
        }
        if (chance == 0.0f)
            EXPECT_EQ(blocked, 0u);
        else
            EXPECT_GT(blocked, 0u);
    }
}

TEST(DragonLevel, SkippingPutsTheHeadAtOneLengthAndAdvancesAheadOfTime)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(12));
    bool advance = true;
    level.SkipAnimations(advance);
    EXPECT_EQ(level.GetStartWait(), 0.0f);
    // Four rounds of one length: four more segments, the chain spaced one length apart.
    ASSERT_EQ(level.GetSegmentCount(), 5u);
    const std::vector<float> positions = fixture.Positions();
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i - 1] - positions[i], 0.1f, 1e-5f);
    EXPECT_NEAR(positions.front(), 0.5f, 1e-5f);
}

TEST(DragonLevel, MixReshufflesTheBoardOnlyAndHintShowsABoardAndADragonTile)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(Row(6));
    std::vector<Mahjongg::PosRotEbene> partners;
    for (const auto& tile : level.GetDragonTiles())
        partners.push_back(tile->GetFinalPose());
    float scale = 0.0f;
    bool flag = false;
    level.Mix(scale, flag);
    EXPECT_EQ(fixture.Statistic(L"MIX"), 1.0);
    for (std::size_t i = 0; i < partners.size(); ++i)
        EXPECT_EQ(level.GetDragonTiles()[i]->GetFinalPose().x, partners[i].x);

    ASSERT_TRUE(level.Tipp());
    EXPECT_EQ(fixture.Statistic(L"TIPP"), 1.0);
    std::size_t hinted = 0;
    for (const auto& tile : level.GetBoardTiles())
        hinted += tile->IsHinted() ? 1 : 0;
    EXPECT_EQ(hinted, 1u);
    EXPECT_TRUE(fixture.Segment(0).GetTile()->IsHinted());
    EXPECT_EQ(level.DebugText(), L"Steine ges: 12\nSteine weg: 0\nSteine da: 12\nZüge möglich: 6\nState: PLAYING\n");
}

TEST(DragonLevel, MoveSearchPairsBoardAndDragonTilesAndLogsThem)
{
    DragonFixture fixture;
    DragonLevel& level = fixture.Make(ClassicTest::Tile(0, 0, 0, nullptr) + ClassicTest::Tile(2.5f, 1, 0, nullptr));
    const TestSupport::ReportingLevelsAt levels(Engine::LogLevel::L1);
    Engine::LogCapture capture;
    level.checkZüge();
    // A board pair is no move: every move takes a board tile and the head's tile.
    ASSERT_EQ(level.GetMoveCount(), 2);
    for (const auto& move : level.GetMoves()) {
        EXPECT_NE(std::find_if(level.GetBoardTiles().begin(), level.GetBoardTiles().end(),
                               [&move](const auto& tile) { return tile.get() == move.first; }),
                  level.GetBoardTiles().end());
        EXPECT_EQ(move.second, fixture.Segment(0).GetTile());
    }
    std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    std::erase_if(messages,
                  [](const std::wstring& message) { return message.find(L"checkZüge") == std::wstring::npos; });
    const std::vector<std::wstring> expected{
        L"Mahjongg::DragonLevel::checkZüge Zug gefunden:\nS1: Ebene:0 XY:0,0 ->  S2: Ebene:0 XY:0,0",
        L"Mahjongg::DragonLevel::checkZüge Zug gefunden:\nS1: Ebene:0 XY:2.5,1 ->  S2: Ebene:0 XY:0,0",
        L"Mahjongg::DragonLevel::checkZüge 2 Züge gefunden",
    };
    EXPECT_EQ(messages, expected);
}

TEST(DragonLevel, HoverFindsAFreeBoardTileElseTheHead)
{
    DragonFixture fixture(DragonTest::kOneKindSet, true);
    // Two tiles apart, then one on top of another.
    DragonLevel& level =
        fixture.Make(Row(2) + ClassicTest::Tile(4, 0, 1, nullptr) + ClassicTest::Tile(4, 0, 0, nullptr));
    level.SetComplete(true);
    fixture.Put({0.5f});
    double step = 0.0;
    level.UpdateTime(step);

    level.OnHover(fixture.Middle(fixture.Board(0)));
    EXPECT_EQ(level.GetHovered(), &fixture.Board(0));
    EXPECT_TRUE(fixture.Board(0).IsHovered());
    // A covered tile is not hovered.
    level.OnHover(fixture.Middle(fixture.Board(3)));
    EXPECT_EQ(level.GetHovered(), &fixture.Board(2));
    EXPECT_FALSE(fixture.Board(0).IsHovered());

    // Over the head's window its tile is hovered.
    const auto& drawer = fixture.Segment(0).GetDrawer();
    drawer->Rebuild();
    cml::vector2f head{-1.0f, -1.0f};
    for (const Mahjongg::SteinFace& face : drawer->GetRecords()) {
        if (face.kind == Mahjongg::SteinFace::PLAIN)
            head = face.placement.position + face.placement.size * 0.5f;
    }
    EXPECT_GT(head[0], 360.0f);
    EXPECT_LT(head[0], 440.0f);
    level.OnHover(head);
    EXPECT_EQ(level.GetHovered(), fixture.Segment(0).GetTile());
    level.OnHover(cml::vector2f(-50.0f, -50.0f));
    EXPECT_EQ(level.GetHovered(), nullptr);
}

TEST(DragonLevel, HostileTuningStaysBounded)
{
    struct Case {
        const char* what;
        float length;
        std::int32_t maxSpeedAt;
        float speed;
    };
    const float nan = std::nanf("");
    const Case cases[] = {{"no length", 0.0f, 10, 0.05f},
                          {"a negative length", -1.0f, 10, 0.05f},
                          {"no crowd for the fast speed", 0.1f, 0, 0.05f},
                          {"a negative crowd", 0.1f, -3, 0.05f},
                          {"a speed of no number", 0.1f, 10, nan},
                          {"a length of no number", nan, 10, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragonFixture fixture;
        fixture.description.dragonTileSize = c.length;
        fixture.description.dragonMaxSpeedAt = c.maxSpeedAt;
        fixture.description.dragonSpeed = c.speed;
        DragonLevel& level = fixture.Make(Row(6));
        bool advance = true;
        level.SkipAnimations(advance);
        for (int frame = 0; frame < 50; ++frame) {
            double step = 0.1;
            level.UpdateTime(step);
        }
        EXPECT_LE(level.GetSegmentCount(), level.GetDragonTiles().size());
        EXPECT_EQ(level.GetNestedLockCount(), 0u);
    }
    // No crowd needed: one segment at the start enters at the fast speed.
    DragonFixture fixture;
    fixture.description.dragonMaxSpeedAt = 0;
    DragonLevel& level = fixture.Make(Row(6));
    level.SetComplete(true);
    fixture.Put({0.0f});
    level.AdvanceDragon(0.1f);
    EXPECT_NEAR(fixture.Positions()[0], 0.06f, 1e-6f);
}

} // namespace DragonLevelTests
