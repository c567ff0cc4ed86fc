// The real program, headless, on the bundled menus and tutorials, with a player who has seen no
// tutorial: the main menu's strip shows its page over the main menu, darkening the screen around
// the play button, an arrow pointing at it, the tutorial window with its text in the largest free
// part of the screen.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using ProgramRun::Describe;
using ProgramRun::Pixel;

const std::vector<const char*> kTutorialPageContent = {
    "Init.ini", "font.fnt", "texte.lng", "texte_tutorial.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur",
    "Stones.stn", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds", "Boards", "level", "menu.mnu",
    "tutorial.tut"};

// The darkening's "COLOR" 0xA0000000 leaves 95/255 of what lies below it.
constexpr double kLeftByDarkening = 95.0 / 255.0;

// The same spot of two buttons' faces: one as drawn, the other darkened.
bool IsDarkenedButtonFace(const Pixel& darkened, const Pixel& bright)
{
    const auto near = [](int dark, int light) { return std::abs(dark - static_cast<int>(light * kLeftByDarkening)) <= 12; };
    return near(darkened.r, bright.r) && near(darkened.g, bright.g) && near(darkened.b, bright.b) &&
           bright.r + bright.g + bright.b > 100;
}
bool IsTutorialPanelFill(const Pixel& p)
{
    return std::abs(p.r - 74) <= 24 && std::abs(p.g - 58) <= 24 && std::abs(p.b - 48) <= 24;
}
bool IsTutorialGlyph(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool IsTutorialArrow(const Pixel& p) { return p.r > 200 && p.g > 110 && p.g < 200 && p.b < 100; }

// Anna, active, with no shown strips.
void WriteProfiles(const TestSupport::TempFolder& folder)
{
    Engine::XML::Node root(L"PROFILMANAGER");
    Engine::XML::Node& anna = root.AddChild(Engine::XML::Node(L"PROFIL"));
    anna.AddChild(Engine::XML::Node(L"NAME")).GetProperties().emplace_back(std::wstring(L"Anna"));
    root.AddChild(Engine::XML::Node(L"ACTIVE_PROFIL")).GetProperties().emplace_back(std::wstring(L"Anna"));
    const std::vector<std::uint8_t> file = Engine::XML::NodeFile::ToBytes(root, false);
    folder.Write("data/Verdalune Mahjong/profile.prf", std::string(file.begin(), file.end()));
}

TEST(Program, ATutorialPagePointsAtThePlayButton)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_EXIT"));
    script.Pause(3000);
    script.Screenshot();
    script.Close();
    const auto copyContent = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, kTutorialPageContent);
        WriteProfiles(folder);
    };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, copyContent)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        ASSERT_EQ(run.shots.size(), 1u) << folder.Read("Logs/log.log");
        const ProgramRun::Screenshot& shot = run.shots.front();
        ASSERT_EQ(shot.width, 1024);
        // The play button (307 to 717, 261 to 338) is left bright; the options button below it,
        // the same picture, is darkened.
        for (const double x : {330.0, 400.0, 650.0}) {
            const Pixel play = shot.At(x, 280);
            const Pixel options = shot.At(x, 379);
            EXPECT_TRUE(IsDarkenedButtonFace(options, play)) << x << ": " << Describe(options) << " " << Describe(play);
        }
        // The arrow between them, pointing up at the button.
        EXPECT_GT(shot.Count(490, 345, 535, 425, IsTutorialArrow), 300);
        // The window below the button, in front of the darkening, with its text.
        EXPECT_TRUE(IsTutorialPanelFill(shot.At(340, 560))) << Describe(shot.At(340, 560));
        EXPECT_GT(shot.Count(260, 520, 770, 550, IsTutorialGlyph), 200);
        EXPECT_EQ(shot.Count(0, 0, 1024, 250, IsTutorialGlyph), 0) << "the title is darkened";
        ProgramRun::ExpectNoGUIError(folder);
    }
}

} // namespace
