// The real program, headless, on the bundled screens with the main menu's play button leading to
// the level selection, for a player who won the first level: the first level is marked, and a
// click marks another, with the loops on the main thread and on workers (where the marks wait
// for the next update step and take the render lock).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

namespace SelectionProgramTests {

const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// In a window of 1024 x 768: the main menu's play button, and a point of the face of the first
// two level buttons (the first category's first row), clear of their texts and stars.
constexpr double kButtonX = 512;
constexpr double kPlayY = 300;
constexpr double kPondX = 83;
constexpr double kBridgeX = 322;
constexpr double kFaceY = 313;
constexpr double kBridgeClickX = 420;
constexpr double kBridgeClickY = 250;

// The faces' fills: the selected level's and the others'.
constexpr ProgramRun::Pixel kSelected{112, 86, 60};
constexpr ProgramRun::Pixel kPlain{74, 58, 48};

bool Near(const ProgramRun::Pixel& a, const ProgramRun::Pixel& b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, ProgramRun::kGameContent);
    ProgramRun::CopyContent(folder, ProgramRun::kSelectionContent);
    folder.Write((kSaveFolder / "profile.prf").string(),
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/><VARIABLES>)"
                 R"(<LEVEL_CATEGORIES_NORMAL STARS="3" NAME="ROOT"><LEVEL_CATEGORIES_NORMAL STARS="3" NAME="NORMAL_1">)"
                 R"(<LEVEL STARS="3" BEATEN="7" NAME="POND"/></LEVEL_CATEGORIES_NORMAL></LEVEL_CATEGORIES_NORMAL>)"
                 R"(</VARIABLES></PROFIL><ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)");
}

TEST(Program, TheLevelSelectionMarksTheFirstLevelAndTheOneClicked)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_PLAY"));
    // The buttons blend in after the frame.
    script.Pause(1500);
    script.Move(kButtonX, kPlayY);
    script.Click(kButtonX, kPlayY);
    script.Until("WINDOW SA_LEVEL_DETAILS");
    // Away from the buttons, once the screen has blended in.
    script.Pause(1500);
    script.Move(900, 700);
    script.Screenshot();
    script.Move(kBridgeClickX, kBridgeClickY);
    script.Click(kBridgeClickX, kBridgeClickY);
    script.Move(900, 700);
    script.Pause(1500);
    script.Screenshot();
    script.Close();

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        ASSERT_EQ(run.exitValue, 0) << run.folder->Read("program.out");
        ASSERT_EQ(run.shots.size(), 2u) << run.folder->Read("Logs/log.log");
        const ProgramRun::Screenshot& first = run.shots[0];
        const ProgramRun::Screenshot& clicked = run.shots[1];
        EXPECT_TRUE(Near(first.At(kPondX, kFaceY), kSelected)) << ProgramRun::Describe(first.At(kPondX, kFaceY));
        EXPECT_TRUE(Near(first.At(kBridgeX, kFaceY), kPlain)) << ProgramRun::Describe(first.At(kBridgeX, kFaceY));
        EXPECT_TRUE(Near(clicked.At(kPondX, kFaceY), kPlain)) << ProgramRun::Describe(clicked.At(kPondX, kFaceY));
        EXPECT_TRUE(Near(clicked.At(kBridgeX, kFaceY), kSelected)) << ProgramRun::Describe(clicked.At(kBridgeX, kFaceY));
        ProgramRun::ExpectNoGUIError(*run.folder);
    }
}

} // namespace SelectionProgramTests
