// The real program, headless, on the bundled menus with no player yet: on the new player's
// screen a name is typed without a click into the field, the pointer resting on the OK button,
// and the keyboard ends the typing, as a player's keys arrive (each key with the character the
// system makes of it). Return stores the name and goes to the main menu, as the OK button does;
// Escape drops the player being set up.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

// A namespace of its own: the folder's tests build as one unit.
namespace NewPlayerKeys {

// The OK button's middle in a window of 1024 x 768.
constexpr double kOkX = 512;
constexpr double kOkY = 522;

TEST(Program, TheKeysGoToTheNameFieldReturnStoresTheNameAsOKDoesAndEscapeDropsIt)
{
    struct Case {
        const char* name;
        // The key's set-1 scan code.
        int scanCode;
        // Shown once the key was taken.
        const char* windowAfter;
        // The last screen change, after the new player's screen.
        const char* menuAfter;
        std::vector<std::wstring> players;
    };
    const Case cases[] = {
        {"Return", 0x1C, "HM_EXIT", "SetActiveMenu HAUPTMENU", {L"Anna"}},
        {"Escape", 0x01, "START_LOGO", "UndoLastActiveMenu START", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun::StepScript script;
        script.Move(kOkX, kOkY);
        script.Until("WINDOW NP_NAMENSEINGABE");
        script.Pause(1000);
        script.text += std::to_string(script.time) + " CHAR Anna\n";
        script.Frames(2);
        script.text += "0 SCANDOWN " + std::to_string(c.scanCode) + "\n";
        script.Frames(2);
        script.text += "0 SCANUP " + std::to_string(c.scanCode) + "\n";
        script.Until(std::string("WINDOW ") + c.windowAfter);
        script.Close();

        const auto prepare = [](const TestSupport::TempFolder& folder) {
            ProgramRun::CopyContent(folder, ProgramRun::kPlayersGameContent);
        };
        for (const ProgramRun::Run& run :
             ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, prepare)) {
            SCOPED_TRACE(run.name);
            const TestSupport::TempFolder& folder = *run.folder;
            ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
            const std::string menus = folder.Read("Logs/Menumanager.log");
            const std::size_t typing = menus.find("SetActiveMenu PROFILANLEGEN");
            ASSERT_NE(typing, std::string::npos) << menus;
            EXPECT_NE(menus.find(c.menuAfter, typing), std::string::npos) << menus;
            // Leaving the screen ends the typing: the name without a line break.
            const std::string children = folder.Read("Logs/IMenuActionChild.log");
            EXPECT_NE(children.find("\"NP_NAMENSEINGABE\" NP_NAMENSEINGABE: \"Anna\""), std::string::npos)
                << children;
            EXPECT_EQ(ProgramRun::SavedPlayers(folder), c.players);
        }
    }
}

} // namespace NewPlayerKeys
