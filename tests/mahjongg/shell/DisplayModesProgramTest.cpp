// Display modes typed into the debug console of the real program, headless.

#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

namespace {

constexpr int kModeScale = ProgramRun::kTimeScale;

// Once the frames before it are done: opens the console, types the line, runs it and closes
// the console. The console takes its keys in their order however long a step takes.
std::string ConsoleLine(const std::string& line)
{
    return ProgramRun::Wait("FRAMES 2") + ProgramRun::ConsoleKeys(0, line);
}

// The sizes a window may take are the same on every video driver: the offscreen driver, which
// lists only the desktop's mode, opens a window of 800 x 600 as a desktop's driver does.
TEST(Program, AWindowTakesATypedSizeBelowTheDesktopHeadless)
{
    TestSupport::TempFolder folder;
    ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kTestScreenMenu);
    const std::string script = ProgramRun::kStarted + ConsoleLine("D_SetDisplayMode 800 600 0") +
                               ProgramRun::kDrawn + ProgramRun::TakeScreenshot(1) + ConsoleLine("E_Exit 1");
    ASSERT_EQ(ProgramRun::RunProgram(folder, script, "", 30 * kModeScale), 0) << folder.Read("program.out");
    const std::vector<std::string> modes = ProgramRun::ModeChanges(folder.Read("Logs/log.log"));
    ASSERT_EQ(modes.size(), 1u) << folder.Read("Logs/log.log");
    EXPECT_NE(modes[0].find("Resolution: 800x600\n"), std::string::npos) << modes[0];
    EXPECT_NE(modes[0].find("WindowSizePhysical: 800x600\n"), std::string::npos) << modes[0];
    const auto files = ProgramRun::ScreenshotFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    const ProgramRun::Screenshot shot = ProgramRun::DecodeScreenshot(folder, files[0]);
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
}

// The player's size event in full screen changes no mode, and the typed exit ends the program.
TEST(Program, InFullScreenASizeEventChangesNoMode)
{
    TestSupport::TempFolder folder;
    ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kTestScreenMenu);
    const std::string script = ProgramRun::kStarted + ConsoleLine("D_SetFullscreen 1") +
                               ConsoleLine("D_SetDisplayMode 1280 1024 1") + ProgramRun::Wait("FRAMES 2") +
                               "0 SIZE 640 600\n" + ConsoleLine("E_Exit 1");
    ASSERT_EQ(ProgramRun::RunProgram(folder, script, "", 30 * kModeScale), 0) << folder.Read("program.out");
    const std::string log = folder.Read("Logs/log.log");
    const std::vector<std::string> modes = ProgramRun::ModeChanges(log);
    // The two typed changes, both to full screen; none after them.
    ASSERT_EQ(modes.size(), 2u) << log;
    for (const std::string& mode : modes)
        EXPECT_NE(mode.find("Fullscreen: 1\n"), std::string::npos) << mode;
    EXPECT_NE(folder.Read("Logs/MyEngine.log").find("MainLoop ended with:0\n"), std::string::npos) << log;
}

} // namespace
