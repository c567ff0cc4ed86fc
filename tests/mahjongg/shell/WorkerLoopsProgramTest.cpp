// The real program, headless, with its render, update and input loops on workers: each level
// kind played by the mouse, then a display mode typed into the console and a size given to the
// window while the level runs, and a normal end. The sanitizer builds run it too, where the
// threads' races and the program's leaks fail it.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"

// Named: the unity build joins this file with the other program tests.
namespace WorkerLoopsProgramTests {

using BoardFaces::Face;
using BoardFaces::FindFaces;
using BoardFaces::TableShare;
using ProgramRun::kTimeScale;

// Below the dragon's band at the top and the statistics overlay.
constexpr int kBoardTop = 768 / 5;
// Bands of the pharaoh's screen (board_pharao.gui): the field's middle and the player's hand.
constexpr int kFieldTop = 180;
constexpr int kFieldBottom = 620;
constexpr int kHandTop = 645;
constexpr int kHandBottom = 753;

// Four free tiles of one kind in a row as the only level of the kind ("NORMAL", "DRAGON"), with
// the attributes given.
void WriteOneKindLevel(const TestSupport::TempFolder& folder, const std::string& kind, const std::string& attributes)
{
    ProgramRun::WriteOneKindTileSet(folder);
    ProgramRun::WriteOnlyLevel(folder, kind, attributes);
    ProgramRun::WriteFourTileBoard(folder);
}

// Where a level's stones lie at rest, measured on a first run: the board's four faces, or the
// pharaoh's field and the player's hand.
struct Stones {
    std::vector<Face> board;
    std::vector<Face> hand;
};

// One level kind: how its run starts, where its stones are, the moves, and what the moves
// leave on the screenshot after them (and in the logs).
struct LevelKind {
    // Of the test.
    const char* id;
    // The test menu that starts the kind's level, and the arguments after -DEBUG.
    const char* menu;
    const char* arguments;
    // The level's files, for the first run, which only looks, or for the run that plays.
    std::function<void(const TestSupport::TempFolder&, bool looking)> write;
    std::function<Stones(const ProgramRun::Screenshot&)> find;
    std::size_t boardStones;
    std::size_t handStones;
    std::function<void(ProgramRun::StepScript&, const Stones&)> play;
    std::function<void(const ProgramRun::Run&, const Stones&)> check;
};

// GoogleTest names the case by this, not by the bytes.
void PrintTo(const LevelKind& kind, std::ostream* out) { *out << kind.id; }

void Click(ProgramRun::StepScript& script, const Face& face)
{
    script.Move(face.x, face.y);
    script.Click(face.x, face.y);
}

// The bundled content with the kind's level.
void Prepare(const TestSupport::TempFolder& folder, const LevelKind& kind, bool looking)
{
    ProgramRun::CopyContent(folder, ProgramRun::kLevelContent, kind.menu);
    ProgramRun::QuickEntry(folder);
    ProgramRun::ZoomingPlayer(folder);
    kind.write(folder, looking);
}

Stones FindBoard(const ProgramRun::Screenshot& shot) { return {FindFaces(shot, kBoardTop), {}}; }

std::vector<LevelKind> LevelKinds()
{
    return {
        // Both pairs taken, the level won.
        {"Classic", ProgramRun::kBoardMenu, "",
         [](const TestSupport::TempFolder& folder, bool) { WriteOneKindLevel(folder, "NORMAL", ""); },
         FindBoard, 4, 0,
         [](ProgramRun::StepScript& script, const Stones& stones) {
             // The inner pair first: the board keeps its extent.
             BoardFaces::ClickTiles(script, stones.board, {1, 2, 0, 3});
             script.Pause(2500);
         },
         [](const ProgramRun::Run& run, const Stones& stones) {
             for (const Face& face : stones.board)
                 EXPECT_GT(TableShare(run.shots.front(), face), 0.9) << "a tile left at " << face.x;
             const std::string log = run.folder->Read("Logs/MahjonggGame.log");
             EXPECT_NE(log.find("won: 1 tiles left: 0"), std::string::npos) << log;
         }},
        // A board tile taken with its partner on the dragon.
        {"Dragon", ProgramRun::kDragonBoardMenu, "",
         // Too slow to take the board's tiles while the first run looks.
         [](const TestSupport::TempFolder& folder, bool looking) {
             WriteOneKindLevel(folder, "DRAGON", ProgramRun::DragonSpeed(looking ? 0.01 : 0.15));
         },
         FindBoard, 4, 0,
         [](ProgramRun::StepScript& script, const Stones& stones) {
             // The dragon enters once the level is at rest; a second click in case the first
             // came before a segment was in, which on the empty place does nothing.
             script.Pause(2500);
             Click(script, stones.board[1]);
             script.Pause(800);
             Click(script, stones.board[1]);
             script.Pause(400);
         },
         [](const ProgramRun::Run& run, const Stones& stones) {
             for (std::size_t i = 0; i < stones.board.size(); ++i) {
                 if (i == 1)
                     EXPECT_GT(TableShare(run.shots.front(), stones.board[i]), 0.9) << "the clicked tile is gone";
                 else
                     EXPECT_LT(TableShare(run.shots.front(), stones.board[i]), 0.1) << "tile " << i << " stays";
             }
         }},
        // A stone laid out, and the pharaoh's answer.
        {"Pharaoh", ProgramRun::kPharaoBoardMenu, "-LOG_INFO L1",
         [](const TestSupport::TempFolder& folder, bool) { ProgramRun::WritePharaoLevel(folder); },
         [](const ProgramRun::Screenshot& shot) {
             return Stones{FindFaces(shot, kFieldTop, kFieldBottom), FindFaces(shot, kHandTop, kHandBottom)};
         },
         3, 2,
         [](ProgramRun::StepScript& script, const Stones& stones) {
             // The input stays locked for 2 s of the game's time after the level is built; the
             // pharaoh answers a second after the lay-out.
             script.Pause(2500);
             Click(script, stones.hand[0]);
             const int step = stones.board[1].x - stones.board[0].x;
             Click(script, {stones.board[2].x + step, stones.board[2].y});
             script.Pause(2700);
         },
         [](const ProgramRun::Run& run, const Stones& stones) {
             // The player's stone on the first empty place, the pharaoh's on the second.
             const int step = stones.board[1].x - stones.board[0].x;
             for (const int places : {1, 2}) {
                 EXPECT_LT(TableShare(run.shots.front(), {stones.board[2].x + places * step, stones.board[2].y}), 0.1)
                     << "empty place " << places << " still empty";
             }
             const std::string moves = run.folder->Read("Logs/PharaoLevel.log");
             EXPECT_NE(moves.find("Zug gefunden: Auslegen m"), std::string::npos) << moves;
         }},
    };
}

// Opens the console, types the line, runs it and closes the console, from the script's time
// on (after a screenshot, the gap that keeps the next one's name apart), then frames that took
// it. The console takes its keys in their order however long a step takes.
void TypeIntoConsole(ProgramRun::StepScript& script, const std::string& line)
{
    script.text += ProgramRun::ConsoleKeys(script.time, line);
    script.Frames(2);
}

// The window's size in the configuration the run saved at its end (UTF-16, ASCII here).
std::string SavedWindowSize(const TestSupport::TempFolder& folder)
{
    const std::string bytes = folder.Read("data/Verdalune Mahjong/config.cfg");
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        text += bytes[i];
    const std::string key = "WINDOW_SIZE=\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return "none in: " + text;
    const std::size_t start = at + key.size();
    return text.substr(start, text.find('"', start) - start);
}

// Each kind in a test of its own: a sanitizer build takes its time limit for each.
class WorkerLoopsProgram : public testing::TestWithParam<LevelKind> {};

TEST_P(WorkerLoopsProgram, PlaysTheLevelThroughAModeAndASizeChangeToANormalEnd)
{
    const LevelKind& kind = GetParam();
    const int timeout = 60 * kTimeScale;

    // First the stones at rest, with the loops on the main thread: two screenshots that find the
    // same stones.
    TestSupport::TempFolder look;
    Prepare(look, kind, true);
    ProgramRun::StepScript lookScript(ProgramRun::Wait("LEVEL"));
    lookScript.Screenshot();
    lookScript.Pause(300);
    lookScript.Screenshot();
    lookScript.Close();
    ASSERT_EQ(ProgramRun::RunProgram(look, lookScript.text, kind.arguments, timeout), 0) << look.Read("program.out");
    const std::vector<std::filesystem::path> lookShots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(lookShots.size(), 2u) << look.Read("Logs/log.log");
    const Stones first = kind.find(ProgramRun::DecodeScreenshot(look, lookShots[0]));
    const Stones stones = kind.find(ProgramRun::DecodeScreenshot(look, lookShots[1]));
    ASSERT_EQ(stones.board.size(), kind.boardStones) << look.Read("Logs/MahjonggGame.log");
    ASSERT_EQ(stones.hand.size(), kind.handStones) << look.Read("Logs/MahjonggGame.log");
    ASSERT_EQ(first.board.size(), stones.board.size()) << "the stones still moving at the first screenshot";
    for (std::size_t i = 0; i < stones.board.size(); ++i)
        ASSERT_EQ(first.board[i].x, stones.board[i].x) << "the stones still moving at the first screenshot";

    // Then play on workers: the moves and a screenshot of what they did, a display mode typed
    // into the console and a size the player gives the window, a screenshot of that, the close.
    ProgramRun::StepScript script(ProgramRun::Wait("LEVEL"));
    kind.play(script, stones);
    script.Screenshot();
    TypeIntoConsole(script, "D_SetDisplayMode 800 600 0");
    script.text += "0 SIZE 900 700\n";
    script.Frames(3);
    script.Screenshot();
    script.Close();
    ProgramRun::Run run;
    run.folder = std::make_unique<TestSupport::TempFolder>();
    const TestSupport::TempFolder& folder = *run.folder;
    Prepare(folder, kind, false);
    run.exitValue =
        ProgramRun::RunProgram(folder, script.text, std::string(kind.arguments) + " -THREADS 'RENDER UPDATE INPUT'", timeout);
    for (const std::filesystem::path& file : ProgramRun::ScreenshotFiles(folder))
        run.shots.push_back(ProgramRun::DecodeScreenshot(folder, file));
    ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
    ASSERT_EQ(run.shots.size(), 2u) << folder.Read("Logs/log.log");
    ASSERT_EQ(run.shots.front().width, 1024);
    kind.check(run, stones);

    // The typed mode, then the player's size; nothing undoes either.
    const std::string log = folder.Read("Logs/log.log");
    const std::vector<std::string> modes = ProgramRun::ModeChanges(log);
    ASSERT_EQ(modes.size(), 2u) << log;
    EXPECT_NE(modes[0].find("WindowSizePhysical: 800x600\n"), std::string::npos) << modes[0];
    EXPECT_NE(modes[1].find("WindowSizePhysical: 900x700\n"), std::string::npos) << modes[1];
    EXPECT_EQ(run.shots.back().width, 900);
    EXPECT_EQ(run.shots.back().height, 700);

    EXPECT_NE(folder.Read("Logs/MyEngine.log").find("MainLoop ended with:0\n"), std::string::npos) << log;
    EXPECT_EQ(SavedWindowSize(folder), "900 700");
    const std::string game = folder.Read("Logs/MahjonggGame.log");
    EXPECT_EQ(game.find("ERR"), std::string::npos) << game;
}

INSTANTIATE_TEST_SUITE_P(Program, WorkerLoopsProgram, testing::ValuesIn(LevelKinds()),
                         [](const testing::TestParamInfo<LevelKind>& info) { return std::string(info.param.id); });

} // namespace WorkerLoopsProgramTests
