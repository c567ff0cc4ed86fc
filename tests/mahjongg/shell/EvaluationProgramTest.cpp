// The real program, headless, on the bundled menus with the in-game display and the evaluation
// screen: a level won from the main menu shows, two seconds after its end, the evaluation screen,
// with its three stars; it is entered once.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"
#include "support/TempFolder.h"

namespace EvaluationProgramTests {

using BoardFaces::Face;

const std::vector<const char*> kContent = {
    "Init.ini", "font.fnt", "font_auswertung.fnt", "texte.lng", "texte_ingame.lng", "texte_auswertung.lng", "Fonts",
    "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds",
    "menu.mnu", "menu_auswertung.mnu"};
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";


// Four free tiles in a row, the outer pair one kind and the inner another, as the only level,
// with goals a quick game without help reaches; Anna, active, without tutorials.
void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, kContent);
    ProgramRun::CopyContent(folder, ProgramRun::kSelectionContent);
    ProgramRun::QuickEntry(folder);
    ProgramRun::WriteFourTileLevel(folder);
    folder.Write((kSaveFolder / "profile.prf").string(),
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL>)"
                 R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)");
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(Program, AWonLevelShowsTheEvaluationScreenOnceWithItsThreeStars)
{
    // A look at the board at rest finds the faces.
    TestSupport::TempFolder look;
    Prepare(look);
    const std::vector<Face> faces = BoardFaces::FindInGameFaces(ProgramRun::ShotOfTheBoardAtRest(look));
    ASSERT_EQ(faces.size(), 4u) << look.Read("Logs/MahjonggGame.log");

    // The win, then the evaluation screen with its three stars (their order and delays are the
    // evaluation tests' own: a screenshot between two stars would race a loaded machine).
    ProgramRun::StepScript script = ProgramRun::PlayFromTheStart();
    script.Pause(1500);
    BoardFaces::ClickTiles(script, faces, {1, 2, 0, 3});
    script.Until("WINDOW A_STAR_UNDO_MIX_TIPP_NORMAL");
    script.Pause(1500);
    script.Screenshot();
    script.Close();

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        const std::string log = folder.Read("Logs/MahjonggGame.log");
        EXPECT_EQ(Count(log, "won: 1 tiles left: 0"), 1u) << log;
        EXPECT_EQ(Count(log, "Mahjongg::MahjonggGame::ShowEvaluation"), 1u) << log;
        EXPECT_NE(log.find("Mahjongg::MahjonggGame::ShowEvaluation stars: 3 goals: 7"), std::string::npos) << log;
        ASSERT_EQ(run.shots.size(), 1u);
        const ProgramRun::Screenshot& screen = run.shots.front();
        ASSERT_EQ(screen.width, 1024);
        // Each star stands out of the panel it lies on.
        const std::vector<int> stars = BoardFaces::StarContrasts(screen);
        for (std::size_t i = 0; i < stars.size(); ++i)
            EXPECT_GT(stars[i], 90) << "star " << i;
    }
}

} // namespace EvaluationProgramTests
