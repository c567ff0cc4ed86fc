// The real program, headless, opening on the board screen, whose entry starts the level of its
// category file, and played with the mouse through the input script: a copy of the content whose
// only level is a small board.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"

namespace {

using ProgramRun::kTimeScale;
using BoardFaces::Face;
using BoardFaces::FindFaces;
using BoardFaces::TableShare;

// Below the statistics overlay, whose white text would count as faces.
constexpr int kOverlayBottom = 120;

// How much redder than blue a square about the face's centre is, on average.
double Warmth(const ProgramRun::Screenshot& shot, const Face& face)
{
    return BoardFaces::MeanAround(shot, face, [](const ProgramRun::Pixel& p) { return p.r - p.b; });
}

// Two screenshots of the level at rest, more than a second apart.
std::string LookAtTheLevel()
{
    ProgramRun::StepScript look(ProgramRun::Wait("LEVEL"));
    look.Screenshot();
    look.Pause(300);
    look.Screenshot();
    look.Close();
    return look.text;
}

} // namespace

TEST(Program, OpensOnTheLevelAndPlaysItWithTheMouseUntilItIsWon)
{
    // Outer tiles one kind, inner tiles another, without goals.
    const auto prepare = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, ProgramRun::kLevelContent, ProgramRun::kBoardMenu);
        ProgramRun::QuickEntry(folder);
        ProgramRun::ZoomingPlayer(folder);
        ProgramRun::WriteFourTileLevel(folder, "");
    };

    // First look at the board once the level is dealt and at rest, to find the faces: two
    // screenshots that find the same faces show the tiles at rest.
    TestSupport::TempFolder look;
    prepare(look);
    ASSERT_EQ(ProgramRun::RunProgram(look, LookAtTheLevel(), "", 60 * kTimeScale), 0) << look.Read("program.out");
    const std::vector<std::filesystem::path> lookShots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(lookShots.size(), 2u) << look.Read("Logs/log.log");
    const ProgramRun::Screenshot board = ProgramRun::DecodeScreenshot(look, lookShots.back());
    ASSERT_EQ(board.width, 1024);
    const std::vector<Face> faces = FindFaces(board, kOverlayBottom);
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");
    const std::vector<Face> before = FindFaces(ProgramRun::DecodeScreenshot(look, lookShots.front()), kOverlayBottom);
    ASSERT_EQ(before.size(), 4u) << "the tiles still moving at the first screenshot";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(before[i].x, faces[i].x);
        EXPECT_EQ(before[i].y, faces[i].y);
    }
    for (std::size_t i = 1; i < faces.size(); ++i)
        EXPECT_GT(faces[i].x - faces[i - 1].x, 40) << "faces " << i - 1 << " and " << i;
    // The board is centred in the window.
    EXPECT_NEAR((faces.front().x + faces.back().x) / 2, 512, 8);

    // Then play: a mismatching click (the selection moves to the clicked tile), the inner pair,
    // an outer tile selected, a screenshot, its partner; with the loops on the main thread and on
    // workers, where the board window's clicks come on the input worker and the level runs on the
    // update worker.
    ProgramRun::StepScript script(ProgramRun::Wait("LEVEL"));
    BoardFaces::ClickTiles(script, faces, {0, 1, 2, 0});
    script.Screenshot();
    BoardFaces::ClickTiles(script, faces, {3});
    // The last pair's removal and the win.
    script.Pause(2500);
    script.Close();

    for (const ProgramRun::Run& run : ProgramRun::RunInBothLoopModes(script.text, "", 60 * kTimeScale, prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& play = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << play.Read("program.out");
        ASSERT_EQ(run.shots.size(), 1u) << play.Read("Logs/log.log");
        const ProgramRun::Screenshot& afterPair = run.shots.front();
        for (std::size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE("face " + std::to_string(i));
            EXPECT_LT(TableShare(board, faces[i]), 0.1) << "every tile on the board at first";
            if (i == 1 || i == 2)
                EXPECT_GT(TableShare(afterPair, faces[i]), 0.9) << "the inner pair is gone";
            else
                EXPECT_LT(TableShare(afterPair, faces[i]), 0.1) << "the outer tiles stay";
        }
        // The selected tile is marked (tinted warm), its partner not.
        EXPECT_GT(Warmth(afterPair, faces[0]), Warmth(afterPair, faces[3]) + 25.0);

        const std::string log = play.Read("Logs/MahjonggGame.log");
        EXPECT_NE(log.find("won: 1 tiles left: 0"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERR"), std::string::npos) << log;
    }
}

namespace {

// The top fifth of the screen, where the dragon crawls.
constexpr int kDragonBand = 768 / 5;

} // namespace

TEST(Program, OpensOnTheDragonLevelWhoseDragonEntersAndTakesPairsUntilItReachesItsGoal)
{
    // The dragon crawls in real time: on the sanitizers' slower time scale of the script it
    // crawls as much slower, so it stands where the script expects it.
    const auto prepare = [](const TestSupport::TempFolder& folder, double speed) {
        ProgramRun::CopyContent(folder, ProgramRun::kLevelContent, ProgramRun::kDragonBoardMenu);
        ProgramRun::QuickEntry(folder);
        ProgramRun::ZoomingPlayer(folder);
        ProgramRun::WriteOneKindTileSet(folder);
        ProgramRun::WriteOnlyLevel(folder, "DRAGON", ProgramRun::DragonSpeed(speed));
        ProgramRun::WriteFourTileBoard(folder);
    };

    // The board's faces at rest, below the dragon, with a dragon too slow to end the game.
    TestSupport::TempFolder look;
    prepare(look, 0.01);
    ASSERT_EQ(ProgramRun::RunProgram(look, LookAtTheLevel(), "", 60 * kTimeScale), 0)
        << look.Read("program.out");
    const std::vector<std::filesystem::path> lookShots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(lookShots.size(), 2u) << look.Read("Logs/log.log");
    const std::vector<Face> faces = FindFaces(ProgramRun::DecodeScreenshot(look, lookShots.back()), kDragonBand);
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");
    const std::vector<Face> before = FindFaces(ProgramRun::DecodeScreenshot(look, lookShots.front()), kDragonBand);
    ASSERT_EQ(before.size(), 4u) << "the tiles still moving at the first screenshot";
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(before[i].x, faces[i].x);

    // Play with a fast dragon: a click on an inner board tile (the board keeps its extent) takes
    // it and its partner on the dragon; the rest of the dragon reaches its goal. Also with the
    // render loop drawing the segments on a worker while the update worker changes the dragon.
    const Face& clicked = faces[1];
    // The dragon enters once the level is at rest. A second click in case the first came
    // before a segment was in: on the empty place it does nothing.
    ProgramRun::StepScript play(ProgramRun::Wait("LEVEL"));
    play.Pause(2500);
    play.Move(clicked.x, clicked.y);
    play.Click(clicked.x, clicked.y);
    play.Pause(800);
    play.Click(clicked.x, clicked.y);
    play.Pause(400);
    play.Screenshot();
    // The rest of the dragon reaches its goal.
    play.Pause(12000);
    play.Close();
    const std::string& script = play.text;
    const auto fastDragon = [&prepare](const TestSupport::TempFolder& folder) { prepare(folder, 0.15); };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script, "", 60 * kTimeScale, fastDragon)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& play = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << play.Read("program.out");
        ASSERT_EQ(run.shots.size(), 1u) << play.Read("Logs/log.log");
        const ProgramRun::Screenshot& taken = run.shots.front();

        // The segments are in view: tile faces in the top fifth.
        EXPECT_GT(taken.Count(0, 0, taken.width, kDragonBand, BoardFaces::IsFace), 400)
            << "face pixels of the dragon's tiles";
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (&faces[i] == &clicked)
                EXPECT_GT(TableShare(taken, faces[i]), 0.9) << "the clicked tile is gone";
            else
                EXPECT_LT(TableShare(taken, faces[i]), 0.1) << "face " << i << " stays";
        }

        const std::string log = play.Read("Logs/MahjonggGame.log");
        EXPECT_NE(log.find("points: 0 won: 0 tiles left: 6"), std::string::npos) << log;
    }
}
