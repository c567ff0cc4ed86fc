// The real program, headless, on the bundled menu file, steered by the keyboard: Down twice on
// the main menu marks the options button, Return opens the options, and on the new player's
// screen a name is typed, edited with Ctrl+Backspace and typed on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

// A namespace of its own: the folder's tests build as one unit.
namespace KeyboardMenu {

const std::vector<const char*> kMenuContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles",
    "default_propertys.cfg", "sounds.tload", "Sounds", "Boards", "level", "menu.mnu"};

// The main menu in a window of 1024 x 768: the tops of two buttons (where the glow of a marked
// button is strong and no text is drawn), the options button's middle, a place on no button.
constexpr double kButtonX = 512;
constexpr double kPlayTop = 267;
constexpr double kOptionsTop = 367;
constexpr double kOptionsY = 399;
constexpr double kAwayX = 100;
constexpr double kAwayY = 700;
// The options' button to the new player's screen, and the name field's middle there.
constexpr double kProfileX = 829;
constexpr double kProfileY = 729;
constexpr double kFieldX = 512;
constexpr double kFieldY = 396;

// A key held for two frames, then let go: every key reaches at least one input step down.
void Press(ProgramRun::StepScript& script, int key)
{
    script.text += std::to_string(script.time) + " KEYDOWN " + std::to_string(key) + "\n";
    script.Frames(2);
    script.text += "0 KEYUP " + std::to_string(key) + "\n";
    script.Frames(1);
}

void Type(ProgramRun::StepScript& script, const std::string& text)
{
    script.text += std::to_string(script.time) + " CHAR " + text + "\n";
    script.Frames(2);
}

int Brightness(const ProgramRun::Pixel& p) { return p.r + p.g + p.b; }

TEST(Program, TheMainMenuByKeyboardAndANameTyped)
{
    constexpr int kDown = 0x28;
    constexpr int kReturn = 0x0D;
    constexpr int kEscape = 0x1B;
    constexpr int kControl = 0x11;
    constexpr int kBack = 0x08;

    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW HM_EXIT"));
    script.Pause(1500);
    // The cursor away from the buttons, so that only the keys mark one.
    script.Move(kAwayX, kAwayY);
    Press(script, kDown);
    Press(script, kDown);
    script.Pause(500);
    script.Screenshot();
    Press(script, kReturn);
    script.Until("WINDOW OPTIONS");
    script.Pause(1000);
    Press(script, kEscape);
    script.Until("WINDOW HM_OPTIONS");
    script.Pause(1500);
    script.Move(kButtonX, kOptionsY);
    script.Click(kButtonX, kOptionsY);
    script.Until("WINDOW OPT_PROFILE");
    script.Pause(1000);
    script.Move(kProfileX, kProfileY);
    script.Click(kProfileX, kProfileY);
    script.Until("WINDOW NP_NAMENSEINGABE");
    script.Pause(1000);
    script.Move(kFieldX, kFieldY);
    script.Click(kFieldX, kFieldY);
    Type(script, "Anna Lena");
    script.text += std::to_string(script.time) + " KEYDOWN " + std::to_string(kControl) + "\n";
    script.Frames(1);
    Press(script, kBack);
    script.text += "0 KEYUP " + std::to_string(kControl) + "\n";
    script.Frames(1);
    Type(script, "Maria");
    script.Screenshot();
    Press(script, kEscape);
    script.Until("WINDOW OPT_PROFILE");
    script.Close();

    const auto copyContent = [](const TestSupport::TempFolder& folder) { ProgramRun::CopyContent(folder, kMenuContent); };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, copyContent)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        const std::string menus = folder.Read("Logs/Menumanager.log");
        for (const char* line : {"SetActiveMenu OPTIONEN", "SetActiveMenu PROFILANLEGEN"})
            EXPECT_NE(menus.find(line), std::string::npos) << line << "\n" << menus;
        // Leaving the screen ends the typing and writes the name into the field.
        const std::string children = folder.Read("Logs/IMenuActionChild.log");
        EXPECT_NE(children.find("\"NP_NAMENSEINGABE\" NP_NAMENSEINGABE: \"Anna Maria\""), std::string::npos)
            << children;
        ProgramRun::ExpectNoGUIError(folder);

        ASSERT_EQ(run.shots.size(), 2u);
        const ProgramRun::Screenshot& menu = run.shots[0];
        const ProgramRun::Pixel marked = menu.At(kButtonX, kOptionsTop);
        const ProgramRun::Pixel plain = menu.At(kButtonX, kPlayTop);
        EXPECT_GT(Brightness(marked), Brightness(plain) + 150)
            << "the options button glows: " << ProgramRun::Describe(marked) << " against "
            << ProgramRun::Describe(plain);
        const ProgramRun::Screenshot& name = run.shots[1];
        int lit = 0;
        for (double x = kFieldX - 150; x <= kFieldX + 150; x += 2)
            lit += Brightness(name.At(x, kFieldY)) > 500 ? 1 : 0;
        EXPECT_GT(lit, 5) << "the name is drawn in its field";
    }
}

} // namespace KeyboardMenu
