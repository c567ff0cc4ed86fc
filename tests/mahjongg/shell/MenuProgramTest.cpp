// The real program, headless, on the bundled menu file: it opens on the main menu, whose buttons
// open the options (Escape goes back), switch the language, start the level and end the game.

#include <cstdint>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/TempFolder.h"

namespace {

// The main menu's buttons in a window of 1024 x 768: a column in the middle.
constexpr double kButtonX = 512;
constexpr double kPlayY = 300;
constexpr double kOptionsY = 399;
constexpr double kLanguageY = 499;
constexpr double kExitY = 599;

// Escape pressed for a frame: the menus' way back.
void PressEscape(ProgramRun::StepScript& script)
{
    script.text += std::to_string(script.time) + " KEYDOWN 0x1B\n";
    script.Frames(2);
    script.text += "0 KEYUP 0x1B\n";
    script.Frames(1);
}

bool IsBlue(const ProgramRun::Pixel& p) { return p.b > p.r + 20; }
bool IsBrown(const ProgramRun::Pixel& p) { return p.r > p.b + 10; }
bool IsGreen(const ProgramRun::Pixel& p) { return p.g > p.r + 10 && p.g > p.b; }

// The run's configuration names the language it ended in.
std::wstring SavedLanguage(const TestSupport::TempFolder& folder)
{
    const std::string bytes = folder.Read("data/Verdalune Mahjong/config.cfg");
    Engine::XML::Node config;
    if (!Engine::XML::NodeFile::FromBytes(config,
                                          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        return L"(no configuration)";
    const Engine::XML::Node* language = config.GetChild(L"LANGUAGE");
    std::wstring active;
    if (language != nullptr)
        language->GetAttribute(active, L"ACTIVE_LANGUAGE");
    return active;
}

TEST(Program, TheMainMenuLeadsToTheOptionsTheLevelAndTheEnd)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_EXIT"));
    // The buttons blend in after the frame.
    script.Pause(1500);
    script.Screenshot();
    script.Move(kButtonX, kOptionsY);
    script.Click(kButtonX, kOptionsY);
    script.Until("WINDOW OPTIONS");
    script.Pause(1000);
    PressEscape(script);
    script.Until("WINDOW HM_LANGUAGE");
    script.Pause(1500);
    script.Move(kButtonX, kLanguageY);
    script.Click(kButtonX, kLanguageY);
    ProgramRun::PlayFromTheMainMenu(script);
    script.Screenshot();
    // Back through the level selection.
    PressEscape(script);
    script.Until("WINDOW SA_START");
    script.Pause(1000);
    PressEscape(script);
    script.Until("WINDOW HM_EXIT");
    script.Pause(1500);
    script.Move(kButtonX, kExitY);
    script.Click(kButtonX, kExitY);

    const auto copyContent = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, ProgramRun::kGameContent);
        ProgramRun::CopyContent(folder, ProgramRun::kSelectionContent);
    };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, copyContent)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << "the last button ends the game\n" << folder.Read("program.out");
        const std::string menus = folder.Read("Logs/Menumanager.log");
        for (const char* line : {"SetActiveMenu HAUPTMENU", "SetActiveMenu OPTIONEN", "UndoLastActiveMenu HAUPTMENU",
                                 "SetActiveMenu INGAME", "ThrowEvent EXIT"}) {
            EXPECT_NE(menus.find(line), std::string::npos) << line << "\n" << menus;
        }
        EXPECT_EQ(SavedLanguage(folder), L"GER") << "the language button switched to German";

        ASSERT_EQ(run.shots.size(), 2u);
        const ProgramRun::Screenshot& menu = run.shots[0];
        ASSERT_EQ(menu.width, 1024);
        EXPECT_TRUE(IsBrown(menu.At(kButtonX, kPlayY))) << ProgramRun::Describe(menu.At(kButtonX, kPlayY));
        EXPECT_TRUE(IsBlue(menu.At(100, 700))) << ProgramRun::Describe(menu.At(100, 700));
        const ProgramRun::Screenshot& board = run.shots[1];
        // Left of the board, between the values on top and the buttons below.
        EXPECT_TRUE(IsGreen(board.At(30, 400))) << "the table: " << ProgramRun::Describe(board.At(30, 400));
    }
}

} // namespace
