// The real program, headless, on the bundled menus, tutorials and classic level, with a profile
// file whose active player Anna has seen no tutorial: the main menu's strip points at the play
// button, Enter ends it; "play" starts the level, whose strip comes up over the board, leaves the
// board in sight on every page and is turned to its end by Enter. At exit Anna's profile lists
// both strips as shown, and the next start shows neither.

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
#include "engine/engine/foundation/Property.h"
#include "engine/engine/resources/NodeFile.h"

namespace TutorialStripsProgram {

using Engine::XML::Node;
using ProgramRun::Describe;
using ProgramRun::Pixel;

const std::vector<const char*> kContent = {
    "Init.ini", "font.fnt", "texte.lng", "texte_tutorial.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur",
    "Stones.stn", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds", "Boards", "level", "menu.mnu",
    "tutorial.tut"};

const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

void WriteProfiles(const TestSupport::TempFolder& folder)
{
    Node root(L"PROFILMANAGER");
    Node& anna = root.AddChild(Node(L"PROFIL"));
    anna.AddChild(Node(L"NAME")).GetProperties().emplace_back(std::wstring(L"Anna"));
    anna.AddChild(Node(L"VARIABLES"));
    root.AddChild(Node(L"ACTIVE_PROFIL")).GetProperties().emplace_back(std::wstring(L"Anna"));
    root.AddChild(Node(L"VARIABLES"));
    const std::vector<std::uint8_t> file = Engine::XML::NodeFile::ToBytes(root, false);
    folder.Write((kSaveFolder / "profile.prf").string(), std::string(file.begin(), file.end()));
}

// The shown strips in Anna's profile as the program wrote it.
std::vector<std::wstring> ShownStrips(const TestSupport::TempFolder& folder)
{
    const std::string bytes = folder.Read((kSaveFolder / "profile.prf").string());
    Node root;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(
        root, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    std::vector<std::wstring> names;
    for (const Node* profil : root.GetChildren(L"PROFIL")) {
        const Node* name = profil->GetChild(L"NAME");
        const Node* variables = profil->GetChild(L"VARIABLES");
        if (name == nullptr || name->GetProperties().empty() || name->GetProperties().front().GetText() != L"Anna" ||
            variables == nullptr)
            continue;
        if (const Node* shown = variables->GetChild(L"SHOWN_TUTORIALSTRIPS"))
            shown->ForEachProperty(names);
    }
    return names;
}

// Enter, pressed and let go, then a few frames that took it and the page it turned.
void PressEnter(ProgramRun::StepScript& script)
{
    script.text += std::to_string(script.time) + " KEYDOWN 0x0D\n" + std::to_string(script.time + 50) + " KEYUP 0x0D\n";
    script.Frames(3);
}

// The same spot of the play and the options buttons: the darkening leaves 95/255 of the options
// button, which lies outside the arrow's goal.
bool OptionsDarkened(const ProgramRun::Screenshot& shot)
{
    const Pixel play = shot.At(400, 280);
    const Pixel options = shot.At(400, 379);
    return options.r + options.g + options.b < (play.r + play.g + play.b) / 2;
}

// The middle of the first level's small board, which lies in the screen's middle: tile faces
// fill over a quarter of it. The tutorial window over it (dark brown with white letters) leaves
// a few hundredths.
bool BoardShows(const ProgramRun::Screenshot& shot)
{
    const int left = 440, top = 340, right = 580, bottom = 425;
    return shot.Count(left, top, right, bottom, BoardFaces::IsFace) * 4 > (right - left) * (bottom - top);
}

TEST(Program, TheTutorialStripsShowOncePerPlayerOverTheMainMenuAndTheLevel)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW TUT_WINDOW"));
    script.Pause(1000);
    script.Screenshot();
    PressEnter(script);
    // The tutorial window has blended out and the main menu answers again.
    script.Pause(1000);
    ProgramRun::PlayFromTheMainMenu(script);
    script.Until("WINDOW TUT_WINDOW");
    script.Pause(1000);
    script.Screenshot();
    // The level strip's second and third pages, each once its window has come to rest.
    for (int page = 2; page <= 3; ++page) {
        PressEnter(script);
        script.Pause(1000);
        script.Screenshot();
    }
    PressEnter(script);
    script.Pause(1000);
    script.Close();
    const auto prepare = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, kContent);
        ProgramRun::CopyContent(folder, ProgramRun::kSelectionContent);
        WriteProfiles(folder);
    };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 90 * ProgramRun::kTimeScale, prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        ASSERT_EQ(run.shots.size(), 4u) << folder.Read("Logs/log.log");
        EXPECT_TRUE(OptionsDarkened(run.shots[0]))
            << Describe(run.shots[0].At(400, 379)) << " " << Describe(run.shots[0].At(400, 280));
        for (std::size_t page = 1; page <= 3; ++page)
            EXPECT_TRUE(BoardShows(run.shots[page])) << "level strip page " << page;
        EXPECT_EQ(ShownStrips(folder), (std::vector<std::wstring>{L"HAUPTMENU", L"TUT_NORMAL_GOALS"}))
            << folder.Read("Logs/Tutorial.log");
        ProgramRun::ExpectNoGUIError(folder);

        // The next start: the main menu without its strip.
        ProgramRun::StepScript second(ProgramRun::kStarted);
        second.Pause(1000);
        second.Screenshot();
        second.Close();
        ASSERT_EQ(ProgramRun::RunProgram(folder, second.text, "", 60 * ProgramRun::kTimeScale), 0)
            << folder.Read("program.out");
        const std::vector<std::filesystem::path> files = ProgramRun::ScreenshotFiles(folder);
        ASSERT_FALSE(files.empty());
        const ProgramRun::Screenshot shot = ProgramRun::DecodeScreenshot(folder, files.back());
        EXPECT_FALSE(OptionsDarkened(shot)) << Describe(shot.At(400, 379)) << " " << Describe(shot.At(400, 280));
    }
}

} // namespace TutorialStripsProgram
