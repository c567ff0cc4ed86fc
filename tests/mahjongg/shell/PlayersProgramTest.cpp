// The real program, headless, on the bundled menus with their start screen and no player yet:
// the start screen leads to the new player's screen, the typed name becomes the active player,
// the players' screen marks the one button and leads back to the main menu, and the next start
// opens on the main menu.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

namespace {

// In a window of 1024 x 768: the main menu's players' button, the players' screen's way back,
// the main menu's exit button.
constexpr double kPlayersX = 901;
constexpr double kPlayersY = 46;
constexpr double kBackX = 512;
constexpr double kBackY = 598;
constexpr double kExitX = 512;
constexpr double kExitY = 599;
// The players' list and the height of its first button.
constexpr int kListLeft = 300;
constexpr int kListRight = 724;
constexpr int kListTop = 229;
constexpr int kButtonHeight = 70;

TEST(Program, ANewPlayerIsStoredAndMarkedAndTheNextStartOpensOnTheMainMenu)
{
    ProgramRun::StepScript script;
    ProgramRun::TypeNewPlayerName(script, "Anna");
    ProgramRun::ConfirmNewPlayer(script);
    script.Until("WINDOW HM_EXIT");
    script.Pause(1500);
    script.Move(kPlayersX, kPlayersY);
    script.Click(kPlayersX, kPlayersY);
    script.Until("WINDOW PR_BACK");
    script.Pause(1500);
    script.Screenshot();
    script.Move(kBackX, kBackY);
    script.Click(kBackX, kBackY);
    script.Until("WINDOW HM_EXIT");
    script.Pause(1500);
    script.Move(kExitX, kExitY);
    script.Click(kExitX, kExitY);

    const auto prepare = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, ProgramRun::kPlayersGameContent);
    };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << "the exit button ends the game\n" << folder.Read("program.out");
        ProgramRun::ExpectInOrder(folder.Read("Logs/Menumanager.log"),
                      {"SetActiveMenu START", "ThrowEvent START_MENU_END", "SetActiveMenu PROFILANLEGEN",
                       "SetActiveMenu HAUPTMENU", "SetActiveMenu PROFIL", "SetActiveMenu HAUPTMENU", "ThrowEvent EXIT"});
        EXPECT_EQ(ProgramRun::SavedPlayers(folder), (std::vector<std::wstring>{L"Anna"}));
        // The one button in the list's first place, marked: the glow of the active player's.
        ASSERT_EQ(run.shots.size(), 1u);
        const int glowing = run.shots[0].Count(kListLeft, kListTop, kListRight, kListTop + kButtonHeight,
                                               [](const ProgramRun::Pixel& p) { return p.r > 200 && p.g > 160; });
        EXPECT_GT(glowing, 200) << "bright pixels of the marked button";

        // The next start: Anna is the active player.
        folder.Write("Logs/Menumanager.log", "");
        ProgramRun::StepScript again(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_EXIT"));
        again.Close();
        ASSERT_EQ(ProgramRun::RunProgram(folder, again.text, "", 60 * ProgramRun::kTimeScale), 0)
            << folder.Read("program.out");
        const std::string menus = folder.Read("Logs/Menumanager.log");
        ProgramRun::ExpectInOrder(menus, {"ThrowEvent START_MENU_END", "SetActiveMenu HAUPTMENU"});
        EXPECT_EQ(menus.find("SetActiveMenu PROFILANLEGEN"), std::string::npos) << menus;
    }
}

} // namespace
