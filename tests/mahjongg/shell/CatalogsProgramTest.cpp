// The real program, headless, on the bundled menus with a player who chose the wood background:
// the board shows on her background, and a won game leaves its stars, goals, statistic and
// highscore in the profile file.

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

TEST(Program, ThePlayersBackgroundIsBehindTheBoardAndAWonGameIsKeptInTheProfile)
{
    // A look at the board at rest finds the faces and the background beside the board.
    TestSupport::TempFolder look;
    Prepare(look);
    const ProgramRun::Screenshot board = ProgramRun::ShotOfTheBoardAtRest(look);
    ASSERT_EQ(board.width, 1024);
    EXPECT_TRUE(IsWood(board.At(30, 650))) << "beside the board: " << ProgramRun::Describe(board.At(30, 650));
    const std::vector<Face> faces = BoardFaces::FindInGameFaces(board);
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");

    // Then the win: the inner pair, then the outer one.
    ProgramRun::StepScript script = ProgramRun::PlayFromTheStart();
    script.Pause(1500);
    BoardFaces::ClickTiles(script, faces, {1, 2, 0, 3});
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
        const ProgramRun::LevelRecords four = ProgramRun::ReadLevelRecords(saved, *anna, L"FOUR");
        EXPECT_EQ(four.stars, 3u);
        EXPECT_EQ(four.beaten, 7u);
        EXPECT_EQ(four.wins, 1.0);
        EXPECT_EQ(four.highscores, (std::vector<std::wstring>{L"Anna"}));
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
