// The real program, headless, on the bundled menus with a player who chose the wood background:
// the board shows on her background, and a won game leaves its stars, goals, statistic and
// highscore in the profile file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "support/TempFolder.h"

namespace CatalogsProgramTests {

using BoardFaces::Face;

const std::vector<const char*> kContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles",
    "default_propertys.cfg", "sounds.tload", "Sounds", "menu.mnu", "backgrounds.bg", "Backgrounds"};
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// Below the statistics overlay, whose white text would count as faces, and above the in-game
// display's buttons, whose light rims would.
constexpr int kOverlayBottom = 120;
constexpr int kButtonsTop = 700;

// The wood's brown, neither the felt's green nor the clear grey.
bool IsWood(const ProgramRun::Pixel& p) { return p.r > p.g + 25 && p.g > p.b + 10; }

// Four free tiles in a row, the outer pair one kind and the inner another, as the only level,
// with goals a quick game without help reaches; Anna, active, chose the wood and no tutorials.
void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, kContent);
    ProgramRun::CopyContent(folder, ProgramRun::kSelectionContent);
    ProgramRun::QuickEntry(folder);
    ProgramRun::WriteFourTileLevel(folder);
    folder.Write((kSaveFolder / "profile.prf").string(),
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="BACKGROUND" VALUE="WOOD"/><VALUE NAME="AUTOZOOM" VALUE="1"/>)"
                 R"(<VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL><ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL>)"
                 R"(</PROFILMANAGER>)");
}

// From the main menu into the level.
ProgramRun::StepScript PlayFromTheMenu()
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_PLAY"));
    ProgramRun::PlayFromTheMainMenu(script);
    return script;
}

TEST(Program, ThePlayersBackgroundIsBehindTheBoardAndAWonGameIsKeptInTheProfile)
{
    // A look at the board at rest finds the faces and the background beside the board.
    TestSupport::TempFolder look;
    Prepare(look);
    ProgramRun::StepScript looking = PlayFromTheMenu();
    looking.Pause(1500);
    looking.Screenshot();
    looking.Close();
    ASSERT_EQ(ProgramRun::RunProgram(look, looking.text, "", 60 * ProgramRun::kTimeScale), 0) << look.Read("program.out");
    const std::vector<std::filesystem::path> shots = ProgramRun::ScreenshotFiles(look);
    ASSERT_EQ(shots.size(), 1u) << look.Read("Logs/log.log");
    const ProgramRun::Screenshot board = ProgramRun::DecodeScreenshot(look, shots.front());
    ASSERT_EQ(board.width, 1024);
    EXPECT_TRUE(IsWood(board.At(30, 650))) << "beside the board: " << ProgramRun::Describe(board.At(30, 650));
    const std::vector<Face> faces = BoardFaces::FindFaces(board, kOverlayBottom, kButtonsTop);
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");

    // Then the win: the inner pair, then the outer one.
    ProgramRun::StepScript script = PlayFromTheMenu();
    script.Pause(1500);
    for (const std::size_t i : {1, 2, 0, 3}) {
        script.Move(faces[i].x, faces[i].y);
        script.Click(faces[i].x, faces[i].y);
        script.Pause(300);
    }
    // The last pair's removal and the win.
    script.Pause(2500);
    script.Close();

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        const std::string log = folder.Read("Logs/MahjonggGame.log");
        EXPECT_NE(log.find("won: 1 tiles left: 0"), std::string::npos) << log;

        const Engine::XML::Node saved = ProgramRun::ReadNode(folder.Read((kSaveFolder / "profile.prf").string()));
        const Engine::XML::Node* anna = saved.GetChild(L"PROFIL");
        ASSERT_NE(anna, nullptr);
        const Engine::XML::Node* variables = anna->GetChild(L"VARIABLES");
        ASSERT_NE(variables, nullptr);
        const Engine::XML::Node* level = ProgramRun::FindNamed(*variables, L"FOUR");
        ASSERT_NE(level, nullptr) << "the level's node in Anna's data";
        std::uint32_t stars = 0;
        std::uint32_t beaten = 0;
        EXPECT_TRUE(level->GetAttribute(stars, L"STARS"));
        EXPECT_TRUE(level->GetAttribute(beaten, L"BEATEN"));
        EXPECT_EQ(stars, 3u);
        EXPECT_EQ(beaten, 7u);
        const Engine::XML::Node* statistic = level->GetChild(L"STATISTIK");
        ASSERT_NE(statistic, nullptr);
        double wins = 0.0;
        EXPECT_TRUE(statistic->GetAttribute(wins, L"WIN"));
        EXPECT_EQ(wins, 1.0);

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
        // The background stays hers.
        std::wstring background;
        for (const Engine::XML::Node* value : anna->GetChildren(L"VALUE")) {
            std::wstring name;
            if (value->GetAttribute(name, L"NAME") && name == L"BACKGROUND")
                value->GetAttribute(background, L"VALUE");
        }
        EXPECT_EQ(background, L"WOOD");
    }
}

} // namespace CatalogsProgramTests
