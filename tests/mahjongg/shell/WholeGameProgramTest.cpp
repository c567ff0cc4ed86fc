// The real program, headless, on the whole bundled game with no player yet, played from its start
// to its end: the start screen, the new player's name, the main menu, the level selection, a
// board of four tiles won with a hint, an undo and a redo on the way, the evaluation screen with
// its stars (the helps cost the third), back to the main menu and out by its exit button. The
// player and the won level are in the profile file, the options in theirs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/TempFolder.h"

namespace WholeGameProgramTests {

using BoardFaces::Face;

// Every file and folder of the bundled game but the tutorials, whose strips would stand between
// the screens (their own tests play them).
const std::vector<const char*> kContent = {
    "Init.ini", "splash.spl", "branding", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn",
    "StonePreview.cfg", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds", "music.msc", "Boards", "level",
    "backgrounds.bg", "Backgrounds", "font.fnt", "font_auswertung.fnt", "font_profile.fnt", "font_selection.fnt",
    "font_statistics.fnt", "texte.lng", "texte_auswertung.lng", "texte_ingame.lng", "texte_previews.lng",
    "texte_profile.lng", "texte_resolution.lng", "texte_selection.lng", "texte_statistics.lng", "texte_tutorial.lng",
    "menu.mnu", "menu_auswertung.mnu", "menu_previews.mnu", "menu_profile.mnu", "menu_resolution.mnu",
    "menu_selection.mnu", "menu_start.mnu", "menu_statistics.mnu"};
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// In a window of 1024 x 768: the main menu's exit button, and the in-game display's hint, undo
// and redo buttons.
constexpr double kExitX = 512;
constexpr double kExitY = 599;
constexpr double kHudButtonY = 737;
constexpr double kHintX = 220;
constexpr double kUndoX = 363;
constexpr double kRedoX = 507;
// The main menu's greeting of the active player, in white on the blue.
constexpr int kGreetingLeft = 380;
constexpr int kGreetingTop = 205;
constexpr int kGreetingRight = 644;
constexpr int kGreetingBottom = 235;
// The board's rows: below the in-game display's top row and the statistics overlay, above its
// buttons.
constexpr int kOverlayBottom = 120;
constexpr int kButtonsTop = 700;
// The middles of the evaluation's three stars and a spot of the panel beside them.
constexpr int kStarX = 240;
constexpr int kStarY[] = {250, 343, 436};
constexpr int kPanelX = 290;
constexpr int kPanelY = 300;

// Four free tiles in a row, the outer pair one kind and the inner another, as the first classic
// level, whose goals are a quick win with less than three helps; no profile file. The start's
// points pay for the helps.
void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, kContent);
    ProgramRun::QuickEntry(folder);
    ProgramRun::WriteFourTileLevel(folder);
}

// From the start screen through the new player's name to the main menu (its screenshot), then
// through the level selection onto the board at rest (its screenshot).
ProgramRun::StepScript ToTheBoard()
{
    ProgramRun::StepScript script;
    ProgramRun::TypeNewPlayerName(script, "Anna");
    ProgramRun::ConfirmNewPlayer(script);
    script.Until("WINDOW HM_PLAY");
    script.Pause(1500);
    script.Screenshot();
    ProgramRun::PlayFromTheMainMenu(script);
    script.Pause(1500);
    script.Screenshot();
    return script;
}

int Difference(const ProgramRun::Pixel& a, const ProgramRun::Pixel& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(Program, AWholeGameFromTheStartScreenToTheExitButton)
{
    // A look at the board at rest finds the faces.
    TestSupport::TempFolder look;
    Prepare(look);
    ProgramRun::StepScript looking = ToTheBoard();
    looking.Close();
    ASSERT_EQ(ProgramRun::RunProgram(look, looking.text, "", 90 * ProgramRun::kTimeScale), 0) << look.Read("program.out");
    const std::vector<std::filesystem::path> shots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(shots.size(), 2u) << look.Read("Logs/log.log");
    const std::vector<Face> faces =
        BoardFaces::FindFaces(ProgramRun::DecodeScreenshot(look, shots.back()), kOverlayBottom, kButtonsTop);
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");

    // The inner pair, a hint, its undo and redo, the outer pair; the evaluation, back to the main
    // menu, out.
    ProgramRun::StepScript script = ToTheBoard();
    for (const std::size_t i : {1, 2}) {
        script.Move(faces[i].x, faces[i].y);
        script.Click(faces[i].x, faces[i].y);
        script.Pause(300);
    }
    script.Pause(1000);
    for (const double x : {kHintX, kUndoX, kRedoX}) {
        script.Move(x, kHudButtonY);
        script.Click(x, kHudButtonY);
        script.Pause(1000);
    }
    for (const std::size_t i : {0, 3}) {
        script.Move(faces[i].x, faces[i].y);
        script.Click(faces[i].x, faces[i].y);
        script.Pause(300);
    }
    script.Until("WINDOW A_STAR_UNDO_MIX_TIPP_NORMAL");
    script.Pause(1500);
    script.Screenshot();
    script.text += std::to_string(script.time) + " KEYDOWN 0x1B\n" + std::to_string(script.time + 50) + " KEYUP 0x1B\n";
    script.Frames(1);
    script.Until("WINDOW HM_EXIT");
    script.Pause(1500);
    script.Move(kExitX, kExitY);
    script.Click(kExitX, kExitY);

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 90 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << "the exit button ends the game\n" << folder.Read("program.out");
        ProgramRun::ExpectInOrder(folder.Read("Logs/Menumanager.log"),
                      {"SetActiveMenu START", "SetActiveMenu PROFILANLEGEN", "SetActiveMenu HAUPTMENU",
                       "SetActiveMenu SPIELAUSWAHL", "SetActiveMenu AUSWERTUNG", "SetActiveMenu HAUPTMENU",
                       "ThrowEvent EXIT"});
        const std::string log = folder.Read("Logs/MahjonggGame.log");
        EXPECT_NE(log.find("won: 1 tiles left: 0"), std::string::npos) << log;
        // The hint, the undo and the redo reach the level's limit of help: its goal is missed.
        EXPECT_NE(log.find("Mahjongg::MahjonggGame::ShowEvaluation stars: 2 goals: 5"), std::string::npos) << log;
        ProgramRun::ExpectNoGUIError(folder);

        ASSERT_EQ(run.shots.size(), 3u);
        // The main menu greets the new player; the board as the look saw it, then the stars standing out of the evaluation's panel.
        const int greeting = run.shots[0].Count(kGreetingLeft, kGreetingTop, kGreetingRight, kGreetingBottom,
                                                [](const ProgramRun::Pixel& p) { return std::min({p.r, p.g, p.b}) > 200; });
        EXPECT_GT(greeting, 150) << "white pixels of the greeting";
        EXPECT_EQ(BoardFaces::FindFaces(run.shots[1], kOverlayBottom, kButtonsTop).size(), 4u);
        const ProgramRun::Screenshot& evaluation = run.shots[2];
        ASSERT_EQ(evaluation.width, 1024);
        const ProgramRun::Pixel panel = evaluation.At(kPanelX, kPanelY);
        for (const int y : {kStarY[0], kStarY[1]})
            EXPECT_GT(Difference(evaluation.At(kStarX, y), panel), 90)
                << y << ": " << ProgramRun::Describe(evaluation.At(kStarX, y));
        EXPECT_LT(Difference(evaluation.At(kStarX, kStarY[2]), panel), 60)
            << "the help's star stays dark: " << ProgramRun::Describe(evaluation.At(kStarX, kStarY[2]));

        // The new player with her won level, and the options file.
        const Engine::XML::Node saved = ProgramRun::ReadNode(folder.Read((kSaveFolder / "profile.prf").string()));
        const Engine::XML::Node* anna = saved.GetChild(L"PROFIL");
        ASSERT_NE(anna, nullptr);
        std::vector<std::wstring> name;
        if (const Engine::XML::Node* child = anna->GetChild(L"NAME"))
            child->ForEachProperty(name);
        EXPECT_EQ(name, (std::vector<std::wstring>{L"Anna"}));
        const Engine::XML::Node* variables = anna->GetChild(L"VARIABLES");
        ASSERT_NE(variables, nullptr);
        const Engine::XML::Node* level = ProgramRun::FindNamed(*variables, L"FOUR");
        ASSERT_NE(level, nullptr) << "the level's node in Anna's data";
        std::uint32_t stars = 0;
        EXPECT_TRUE(level->GetAttribute(stars, L"STARS"));
        std::uint32_t beaten = 0;
        EXPECT_TRUE(level->GetAttribute(beaten, L"BEATEN"));
        EXPECT_EQ(stars, 2u);
        EXPECT_EQ(beaten, 5u) << "the time's and the win's goals";
        const Engine::XML::Node* global = saved.GetChild(L"VARIABLES");
        ASSERT_NE(global, nullptr);
        const Engine::XML::Node* highscores = ProgramRun::FindNamed(*global, L"FOUR");
        ASSERT_NE(highscores, nullptr) << "the level's node in the global data";
        ASSERT_NE(highscores->GetChild(L"HIGHSCORES"), nullptr);
        const auto entries = highscores->GetChild(L"HIGHSCORES")->GetChildren(L"HIGHSCORE");
        ASSERT_EQ(entries.size(), 1u);
        std::wstring player;
        entries.front()->GetAttribute(player, L"NAME");
        EXPECT_EQ(player, L"Anna");
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / kSaveFolder / "propertys.cfg"));
    }
}

} // namespace WholeGameProgramTests
