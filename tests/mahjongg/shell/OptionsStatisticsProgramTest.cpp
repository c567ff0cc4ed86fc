// The real program, headless, on the bundled menus with a player who won the only level once:
// on the options screen the next background picture is chosen and kept in her profile; the
// statistics screen, from the main menu, lights the trophy of the kind whose levels she won.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/TempFolder.h"

namespace OptionsStatisticsProgram {

const std::vector<const char*> kContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles",
    "default_propertys.cfg", "sounds.tload", "Sounds", "menu.mnu", "backgrounds.bg", "Backgrounds",
    "menu_statistics.mnu", "texte_statistics.lng", "font_statistics.fnt"};
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// A window of 1024 x 768: the main menu's options and statistics buttons, the background
// list's "next" button on the options screen, and the middles of the NORMAL and DRAGON trophies.
constexpr double kButtonX = 512;
constexpr double kOptionsY = 400;
constexpr double kStatisticsY = 691;
constexpr double kNextBackgroundX = 477;
constexpr double kNextBackgroundY = 527;
constexpr double kTrophyX = 692;
constexpr double kNormalTrophyY = 329;
constexpr double kDragonTrophyY = 447;

// One NORMAL level, won once by Anna, active, on the felt; DRAGON has a level never played.
void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, kContent);
    folder.Write("level/categories.cat",
                 "<CATEGORIES><CATEGORIES_NORMAL SAVE_NAME=\"LEVEL_CATEGORIES_NORMAL\">"
                 "<CATEGORY_NORMAL NAME=\"ONLY\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\"><LEVEL NAME=\"FOUR\"/>"
                 "</CATEGORY_NORMAL></CATEGORIES_NORMAL><CATEGORIES_DRAGON SAVE_NAME=\"LEVEL_CATEGORIES_DRAGON\">"
                 "<CATEGORY_DRAGON NAME=\"D\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\"><LEVEL NAME=\"FIVE\"/>"
                 "</CATEGORY_DRAGON></CATEGORIES_DRAGON></CATEGORIES>");
    folder.Write((kSaveFolder / "profile.prf").string(),
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="BACKGROUND" VALUE="FELT"/>)"
                 R"(<VALUE NAME="SHOW_TUTORIALS" VALUE="0"/><VARIABLES><LEVEL_CATEGORIES_NORMAL NAME="ROOT">)"
                 R"(<STATISTIK STARTED="1" WIN="1"/><LEVEL_CATEGORIES_NORMAL NAME="ONLY"><STATISTIK STARTED="1" WIN="1"/>)"
                 R"(<LEVEL NAME="FOUR"><STATISTIK STARTED="1" WIN="1"/></LEVEL></LEVEL_CATEGORIES_NORMAL>)"
                 R"(</LEVEL_CATEGORIES_NORMAL></VARIABLES></PROFIL><ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL>)"
                 R"(</PROFILMANAGER>)");
}

int Brightness(const ProgramRun::Pixel& p)
{
    return p.r + p.g + p.b;
}

std::wstring StoredBackground(const TestSupport::TempFolder& folder)
{
    const std::string bytes = folder.Read((kSaveFolder / "profile.prf").string());
    Engine::XML::Node saved;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(
        saved, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    const Engine::XML::Node* anna = saved.GetChild(L"PROFIL");
    std::wstring background;
    for (const Engine::XML::Node* value : anna ? anna->GetChildren(L"VALUE") : std::vector<const Engine::XML::Node*>{}) {
        std::wstring name;
        if (value->GetAttribute(name, L"NAME") && name == L"BACKGROUND")
            value->GetAttribute(background, L"VALUE");
    }
    return background;
}

TEST(Program, TheOptionsChooseTheNextBackgroundAndTheStatisticsLightTheWonKindsTrophy)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_STATISTICS"));
    // The buttons blend in after the frame.
    script.Pause(1500);
    script.Move(kButtonX, kOptionsY);
    script.Click(kButtonX, kOptionsY);
    script.Until("WINDOW OPTIONS");
    script.Pause(1000);
    script.Move(kNextBackgroundX, kNextBackgroundY);
    script.Click(kNextBackgroundX, kNextBackgroundY);
    script.Pause(500);
    // Escape: back to the main menu.
    script.text += std::to_string(script.time) + " KEYDOWN 0x1B\n";
    script.Frames(2);
    script.text += "0 KEYUP 0x1B\n";
    script.Frames(1);
    script.Until("WINDOW HM_STATISTICS");
    script.Pause(1500);
    script.Move(kButtonX, kStatisticsY);
    script.Click(kButtonX, kStatisticsY);
    script.Until("WINDOW ST_PANEL");
    script.Pause(1000);
    script.Screenshot();
    script.Close();

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        const std::string menus = folder.Read("Logs/Menumanager.log");
        EXPECT_NE(menus.find("SetActiveMenu STATISTIKEN"), std::string::npos) << menus;
        ProgramRun::ExpectNoGUIError(folder);
        // In name order the felt comes before the gradient.
        EXPECT_EQ(StoredBackground(folder), L"GRADIENT");
        ASSERT_EQ(run.shots.size(), 1u);
        const ProgramRun::Screenshot& shot = run.shots[0];
        const ProgramRun::Pixel lit = shot.At(kTrophyX, kNormalTrophyY);
        const ProgramRun::Pixel unlit = shot.At(kTrophyX, kDragonTrophyY);
        EXPECT_GT(std::abs(Brightness(lit) - Brightness(unlit)), 60)
            << "NORMAL's trophy lit: " << ProgramRun::Describe(lit) << " against DRAGON's " << ProgramRun::Describe(unlit);
    }
}

} // namespace OptionsStatisticsProgram
