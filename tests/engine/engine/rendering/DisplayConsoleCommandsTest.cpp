/*
 * Types console lines at a display and checks three things: the reply, the mode changes that reach
 * the renderer, and the mode the display ends up in. A line travels from Type through the
 * manager's signal to the display's commands, which match the request against the renderer's modes
 * and the window before switching. The test renderer writes each request into a journal that is
 * never cleared after the fixture is built, so counts and sequences cover the whole test. Most
 * tests start windowed at 1024 x 768 in SYNC.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/TestBackEnds.h"
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "platform/kernel/Clock.h"

namespace {

using Engine::DisplayMode;
using Engine::DisplayModeFullscreen;
using Engine::RendererWindowDependency;
using Engine::TextureFormat;
using RenderingTest::TestRenderer;
using RenderingTest::TestWindow;

// A windowed 1024 x 768 display on the test back-ends, its commands reached through the
// console's manager as typed lines are.
class DisplayCommands : public testing::Test {
protected:
    // Window, renderer, start mode and mode list must be in place before Init, which brings the
    // display up with them.
    DisplayCommands()
    {
        display.InstallWindow(window);
        display.InstallRenderer(renderer);
        DisplayModeFullscreen start;
        start.fullscreen = false;
        start.format = TextureFormat::XRGB8_U;
        start.refreshRate = 60.0;
        start.dependency = RendererWindowDependency::SYNC;
        // The dependency is set before this call because it decides what the call touches: in SYNC
        // the window size becomes 1024 x 768 too.
        start.SetRenderResolution(1024, 768);
        display.GetBaseParams().actualMode = start;
        // The only two modes a fullscreen request can end on; the sizes expected after
        // D_SetFullscreen 1 follow from this list.
        renderer->modes = {DisplayMode(800, 600, TextureFormat::XRGB8_U, 60.0),
                           DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60.0)};
        window->clientWidth = 1024;
        window->clientHeight = 768;
        EXPECT_TRUE(display.Init());
        // Forgets what Init asked of the renderer, so the tests count only changes caused by their
        // own lines.
        renderer->journal.clear();
    }

    // The reply, empty when no receiver knew the line.
    std::wstring Type(const std::wstring& text)
    {
        Engine::TypedConsoleCommand line(text);
        bool found = false;
        // found starts out false and is raised by a receiver that knows the command. An unknown
        // line fails the test but still returns, so the caller's comparison runs as well.
        manager.SignalExecute.emit(line, found);
        EXPECT_TRUE(found) << std::string(text.begin(), text.end());
        return line.GetReply();
    }

    // The mode changes the renderer was asked for, without the states applied after each.
    std::vector<std::wstring> ModeChanges() const
    {
        // Entries keep their order and carry the size alone, so whether a change went to
        // fullscreen has to be read from the current mode.
        std::vector<std::wstring> changes;
        for (const std::wstring& entry : renderer->journal) {
            if (entry.starts_with(L"setMode "))
                changes.push_back(entry);
        }
        return changes;
    }

    // Members are built in this order and destroyed in reverse. The display must come before the
    // window, whose initializer takes the display's base parameters.
    Platform::FakeClock clock;
    Engine::ConsoleCommandManager manager;
    Engine::Display display;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(L"TestWindow", &display.GetBaseParams());
    std::shared_ptr<TestRenderer> renderer = std::make_shared<TestRenderer>();
};

TEST_F(DisplayCommands, SetDisplayModeMakesAnEightHundredBySixHundredWindow)
{
    // Differs from the fixture's SYNC on purpose, so a dependency the command failed to put back
    // would show.
    display.GetBaseParams().actualMode.dependency = RendererWindowDependency::R_TAKE_W;
    window->clientWidth = 800;
    window->clientHeight = 600;
    EXPECT_EQ(Type(L"D_SetDisplayMode 800 600 0"), L"Set!");
    EXPECT_EQ(ModeChanges(), (std::vector<std::wstring>{L"setMode 800x600"}));
    const DisplayModeFullscreen mode = display.GetCurrentMode();
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.windowWidth, 800);
    EXPECT_EQ(mode.windowHeight, 600);
    EXPECT_EQ(mode.physicalWidth, 800);
    EXPECT_FALSE(mode.fullscreen);
    // The dependency was SYNC only for the change.
    EXPECT_EQ(mode.dependency, RendererWindowDependency::R_TAKE_W);
    // No confirmation is asked for.
    EXPECT_FALSE(display.IsConfirmRunning());
}

TEST_F(DisplayCommands, TypedAloneTheyAnswerTheirHelpAndTheCurrentValuesAndChangeNothing)
{
    // The physical size is set apart from the window size, so a reply that mixed up the two would
    // not match.
    display.GetBaseParams().actualMode.physicalWidth = 1000;
    display.GetBaseParams().actualMode.physicalHeight = 700;
    // The second case shows that the command name is found regardless of case, and that one number
    // is too few for a size and gets the same answer as none. Each reply is the help line followed
    // by the values in force.
    const struct {
        const wchar_t* line;
        const wchar_t* reply;
    } cases[] = {
        {L"D_SetDisplayMode",
         L"D_SetDisplayMode x y [fullscreen(0|1)]; Rendererauflösung und Windowsize auf x/y setzen\n"
         L"RenderResolution = 1024 x 768 WindowSize = 1024 x 768"},
        {L"d_setdisplaymode 800",
         L"D_SetDisplayMode x y [fullscreen(0|1)]; Rendererauflösung und Windowsize auf x/y setzen\n"
         L"RenderResolution = 1024 x 768 WindowSize = 1024 x 768"},
        {L"D_SetRenderResolution",
         L"D_SetRenderResolution x y [fullscreen(0|1)]; Rendererauflösung auf x/y setzen\n"
         L"RenderResolution = 1024 x 768"},
        {L"D_SetWindowSize",
         L"D_SetWindowSize x y; Windowsize auf x/y setzen\n"
         L" WindowSize = 1024 x 768 WindowSizePhyical = 1000 x 700"},
        {L"D_SetFullscreen", L"D_SetFullscreen 0|1; Vollbild setzen\nFullscreen = 0"},
        {L"D_UseRenderWindowSizeSync",
         L"D_UseRenderWindowSizeSync 0|1; Rendererauflösung an Windowsize koppeln\nRenderWindowSizeSync = 1"},
        {L"D_OnlyKnownResolutions",
         L"D_OnlyKnownResolutions 0|1; auch im Fenstermodus nur bestimmte Rendererauflösung zulassen\n"
         L"OnlyKnownResolutions = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + std::wstring(c.line).size()));
        EXPECT_EQ(Type(c.line), c.reply);
    }
    // The whole journal is compared here, not just its setMode entries.
    EXPECT_TRUE(renderer->journal.empty());
    EXPECT_EQ(display.GetCurrentMode().width, 1024);
}

TEST_F(DisplayCommands, SyncOffAnswersSetWithoutAModeChange)
{
    EXPECT_EQ(Type(L"D_UseRenderWindowSizeSync 0"), L"Set!");
    EXPECT_TRUE(renderer->journal.empty());
    EXPECT_EQ(display.GetCurrentMode().dependency, RendererWindowDependency::NONE);
    const std::wstring answer = Type(L"D_UseRenderWindowSizeSync");
    // Skips the help line and compares the value line. Without a line break find gives npos, npos
    // + 1 wraps to 0, and the whole answer is compared and fails.
    EXPECT_EQ(answer.substr(answer.find(L'\n') + 1), L"RenderWindowSizeSync = 0");

    EXPECT_EQ(Type(L"D_UseRenderWindowSizeSync 1"), L"Set!");
    // Switching the coupling on again does go through a mode change, even though both sizes are
    // already 1024 x 768.
    EXPECT_EQ(ModeChanges(), (std::vector<std::wstring>{L"setMode 1024x768"}));
    EXPECT_EQ(display.GetCurrentMode().dependency, RendererWindowDependency::SYNC);
}

TEST_F(DisplayCommands, TheOtherCommandsChangeTheModeThroughTheMatching)
{
    EXPECT_EQ(Type(L"D_SetFullscreen 1"), L"Set!");
    EXPECT_TRUE(display.GetCurrentMode().fullscreen);
    EXPECT_EQ(ModeChanges(), (std::vector<std::wstring>{L"setMode 1024x768"}));

    // In fullscreen a render resolution of 1000 x 700 ends on the closest mode no larger.
    EXPECT_EQ(Type(L"D_SetRenderResolution 1000 700"), L"Set!");
    // 1024 x 768 exceeds the request on both sides, which leaves 800 x 600.
    EXPECT_EQ(display.GetCurrentMode().width, 800);
    EXPECT_EQ(display.GetCurrentMode().height, 600);

    EXPECT_EQ(Type(L"D_SetFullscreen 0"), L"Set!");
    EXPECT_FALSE(display.GetCurrentMode().fullscreen);

    // Windowed and in SYNC the window size wins over the render resolution.
    EXPECT_EQ(Type(L"D_SetWindowSize 1024 768"), L"Set!");
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 1024);
    EXPECT_EQ(display.GetCurrentMode().width, 1024);

    EXPECT_EQ(Type(L"D_OnlyKnownResolutions 1"), L"Set!");
    EXPECT_TRUE(display.GetBaseParams().onlyKnownResolutions);
    // Five commands answered Set! since the start of the test, and five changes are in the
    // journal, including those that kept the size.
    EXPECT_EQ(ModeChanges().size(), 5u);
    // No change waits for confirmation.
    EXPECT_FALSE(display.IsConfirmRunning());
}

TEST_F(DisplayCommands, LeavingFullscreenGivesTheWindowItsSizeFromBefore)
{
    // 900 x 700 is not in the mode list; a window may have it as long as onlyKnownResolutions is
    // off.
    window->clientWidth = 900;
    window->clientHeight = 700;
    EXPECT_EQ(Type(L"D_SetWindowSize 900 700"), L"Set!");
    EXPECT_EQ(Type(L"D_SetFullscreen 1"), L"Set!");
    // The closest mode no larger than the window.
    EXPECT_EQ(display.GetCurrentMode().width, 800);
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 800);

    EXPECT_EQ(Type(L"D_SetFullscreen 0"), L"Set!");
    const DisplayModeFullscreen mode = display.GetCurrentMode();
    EXPECT_FALSE(mode.fullscreen);
    // The size must have been kept from before fullscreen, since the mode itself held 800 x 600 in
    // the meantime.
    EXPECT_EQ(mode.windowWidth, 900);
    EXPECT_EQ(mode.windowHeight, 700);
    EXPECT_EQ(mode.width, 900);
    EXPECT_EQ(mode.height, 700);
    EXPECT_EQ(ModeChanges(), (std::vector<std::wstring>{L"setMode 900x700", L"setMode 800x600", L"setMode 900x700"}));

    // Fullscreen again from another window size: that one comes back.
    EXPECT_EQ(Type(L"D_SetWindowSize 1000 750"), L"Set!");
    EXPECT_EQ(Type(L"D_SetFullscreen 1"), L"Set!");
    EXPECT_EQ(Type(L"D_SetFullscreen 0"), L"Set!");
    // The remembered size has to be renewed on each entry into fullscreen; one kept from the first
    // round would give 900 x 700.
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 1000);
    EXPECT_EQ(display.GetCurrentMode().windowHeight, 750);
}

// A mode change that fails answers with its failure instead of ending the program.
TEST_F(DisplayCommands, AModeNoneServesIsAnsweredAndChangesNothing)
{
    // The display made here knows no mode; its commands answer after the fixture's.
    Engine::Display empty;
    // Both displays receive this one line object. The fixture's display can serve the request, but
    // the reply left at the end is that of the display answering last, the one without modes.
    Engine::TypedConsoleCommand line(L"D_SetFullscreen 1");
    bool found = false;
    manager.SignalExecute.emit(line, found);
    EXPECT_EQ(line.GetReply(), L"No DisplayMode available!");
    // The flag must be down again on the failing path as well as after the change that worked.
    EXPECT_FALSE(empty.GetBaseParams().modeChangeInProgress.load());
    EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress.load());
}

TEST_F(DisplayCommands, SizesThatAreNoPositiveNumbersAnswerTheUsageAndChangeNothing)
{
    const std::wstring displayMode =
        L"D_SetDisplayMode x y [fullscreen(0|1)]; Rendererauflösung und Windowsize auf x/y setzen\n"
        L"RenderResolution = 1024 x 768 WindowSize = 1024 x 768";
    const std::wstring windowSize =
        L"D_SetWindowSize x y; Windowsize auf x/y setzen\n WindowSize = 1024 x 768 WindowSizePhyical = 1024 x 768";
    const std::wstring renderResolution =
        L"D_SetRenderResolution x y [fullscreen(0|1)]; Rendererauflösung auf x/y setzen\nRenderResolution = 1024 x 768";
    // Covers negative numbers, text, zero, trailing characters and a number too large for a 32-bit
    // int. One bad size rejects the whole line: after 800 0 the window width is still 1024. The
    // replies are references, so the strings above have to outlive the table.
    const struct {
        const wchar_t* line;
        const std::wstring& reply;
    } cases[] = {
        {L"D_SetWindowSize -5 -5", windowSize},       {L"D_SetWindowSize abc 0", windowSize},
        {L"D_SetWindowSize 800 0", windowSize},       {L"D_SetWindowSize 800 600x", windowSize},
        {L"D_SetWindowSize 9999999999 600", windowSize}, {L"D_SetDisplayMode 0 0 0", displayMode},
        {L"D_SetDisplayMode -1 600", displayMode},    {L"D_SetRenderResolution 1024 -768", renderResolution},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + std::wstring(c.line).size()));
        EXPECT_EQ(Type(c.line), c.reply);
    }
    EXPECT_TRUE(renderer->journal.empty());
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 1024);
    EXPECT_EQ(display.GetCurrentMode().windowHeight, 768);
}

} // namespace
