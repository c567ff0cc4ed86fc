// The real program, headless, opening on a pharaoh level of its category file and played with
// the mouse through the input script: a hand stone laid out on a highlighted place, then the
// pharaoh's answer about a second later.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"

// Named: the unity build joins this file with the other program tests.
namespace PharaoProgramTests {

using BoardFaces::Face;
using BoardFaces::FindFaces;
using BoardFaces::TableShare;
using ProgramRun::kTimeScale;

// Bands of the 1024 x 768 screen (board_pharao.gui): the field's middle, clear of the next
// stones' text above it, and the player's hand.
constexpr int kFieldTop = 180;
constexpr int kFieldBottom = 620;
constexpr int kHandTop = 645;
constexpr int kHandBottom = 753;

// The mean brightness in a square about the point.
double Brightness(const ProgramRun::Screenshot& shot, const Face& at)
{
    return BoardFaces::MeanAround(shot, at, [](const ProgramRun::Pixel& p) { return (p.r + p.g + p.b) / 3.0; });
}

// The pharaoh answers a second of the game's time after the player's lay-out, and the test
// looks in between. A sanitizer's build can take longer than that from the click to the
// screenshot: there the pharaoh waits as much longer as the scripts' pauses do.
void StretchThePharaohsWait(const TestSupport::TempFolder& folder)
{
    if (kTimeScale == 1)
        return;
    std::string options = folder.Read("default_propertys.cfg");
    const std::string wait = "PHARAO_POST_THINK_TIME=\"1\"";
    const std::size_t at = options.find(wait);
    ASSERT_NE(at, std::string::npos);
    options.replace(at, wait.size(), "PHARAO_POST_THINK_TIME=\"" + std::to_string(kTimeScale) + "\"");
    folder.Write("default_propertys.cfg", options);
}

// The pharaoh level and the move search's lines of detail 2.
const std::string kArguments = "-LOG_INFO L1";

TEST(Program, PharaohLevelLayOutAndThePharaohsAnswer)
{
    // First look at the stones at rest: the field's three faces and the player's two.
    TestSupport::TempFolder look;
    ProgramRun::CopyContent(look, ProgramRun::kLevelContent, ProgramRun::kPharaoBoardMenu);
    ProgramRun::QuickEntry(look);
    ProgramRun::ZoomingPlayer(look);
    ProgramRun::WritePharaoLevel(look);
    ProgramRun::StepScript lookScript(ProgramRun::Wait("LEVEL"));
    lookScript.Screenshot();
    lookScript.Pause(300);
    lookScript.Screenshot();
    lookScript.Close();
    ASSERT_EQ(ProgramRun::RunProgram(look, lookScript.text, kArguments, 60 * kTimeScale), 0) << look.Read("program.out");
    const std::vector<std::filesystem::path> lookShots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(lookShots.size(), 2u) << look.Read("Logs/log.log");
    const ProgramRun::Screenshot board = ProgramRun::DecodeScreenshot(look, lookShots.back());
    ASSERT_EQ(board.width, 1024);
    const std::vector<Face> field = FindFaces(board, kFieldTop, kFieldBottom);
    ASSERT_EQ(field.size(), 3u) << look.Read("Logs/MahjonggGame.log");
    const std::vector<Face> hand = FindFaces(board, kHandTop, kHandBottom);
    ASSERT_EQ(hand.size(), 2u);
    const ProgramRun::Screenshot earlier = ProgramRun::DecodeScreenshot(look, lookShots.front());
    ASSERT_EQ(FindFaces(earlier, kFieldTop, kFieldBottom).size(), 3u) << "still moving at the first screenshot";
    ASSERT_EQ(FindFaces(earlier, kHandTop, kHandBottom).size(), 2u) << "still moving at the first screenshot";
    const int step = field[1].x - field[0].x;
    ASSERT_GT(step, 30);
    EXPECT_NEAR(field[2].x - field[1].x, step, 2);
    // The two empty places continue the row.
    const Face player{field[2].x + step, field[2].y};
    const Face pharaoh{field[2].x + 2 * step, field[2].y};
    ASSERT_LT(pharaoh.x + 10, board.width);

    // Then play: select the hand stone, lay it on the first place; the pharaoh lays a second
    // later, on the other one.
    TestSupport::TempFolder play;
    ProgramRun::CopyContent(play, ProgramRun::kLevelContent, ProgramRun::kPharaoBoardMenu);
    ProgramRun::QuickEntry(play);
    ProgramRun::ZoomingPlayer(play);
    ProgramRun::WritePharaoLevel(play);
    StretchThePharaohsWait(play);
    ProgramRun::StepScript script(ProgramRun::Wait("LEVEL"));
    const auto click = [&script](const Face& face) {
        script.Move(face.x, face.y);
        script.Click(face.x, face.y);
    };
    // The input stays locked for 2 s of the game's time after the level is built.
    script.Pause(2500);
    click(hand[0]);
    script.Screenshot();
    // The pharaoh answers a second of the game's time after the lay-out: the screenshot between
    // comes a few frames after the click.
    click(player);
    script.Screenshot();
    script.Pause(2700);
    script.Screenshot();
    script.Close();
    ASSERT_EQ(ProgramRun::RunProgram(play, script.text, kArguments, 60 * kTimeScale), 0) << play.Read("program.out");

    const std::vector<std::filesystem::path> shots = ProgramRun::ScreenshotFiles(play);
    ASSERT_EQ(shots.size(), 3u) << play.Read("Logs/log.log");
    const ProgramRun::Screenshot selected = ProgramRun::DecodeScreenshot(play, shots[0]);
    const ProgramRun::Screenshot laid = ProgramRun::DecodeScreenshot(play, shots[1]);
    const ProgramRun::Screenshot answered = ProgramRun::DecodeScreenshot(play, shots[2]);

    // With the hand stone selected both free places are highlighted.
    for (const Face& place : {player, pharaoh}) {
        EXPECT_GT(TableShare(board, place), 0.9);
        EXPECT_GT(Brightness(selected, place), Brightness(board, place) + 20.0) << "no highlight";
    }
    // The pharaoh waits a second after the lay-out; a few seconds later its stone lies on the
    // other place.
    EXPECT_GT(TableShare(laid, pharaoh), 0.9);
    EXPECT_LT(TableShare(answered, player), 0.1);
    EXPECT_LT(TableShare(answered, pharaoh), 0.1);
    // The field's own stones stay.
    for (const Face& face : field)
        EXPECT_LT(TableShare(answered, face), 0.1);

    const std::string moves = play.Read("Logs/PharaoLevel.log");
    EXPECT_NE(moves.find("Zug gefunden: Auslegen m"), std::string::npos) << moves;
    const std::string game = play.Read("Logs/MahjonggGame.log");
    EXPECT_NE(game.find("StartLevel PHARAO"), std::string::npos) << game;
    EXPECT_EQ(game.find("ERR"), std::string::npos) << game;
}

} // namespace PharaoProgramTests
