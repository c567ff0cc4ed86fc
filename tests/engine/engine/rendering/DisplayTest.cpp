/*
 * Drives an Engine::Display through a test window and a test renderer, with a fake clock standing
 * in for real waiting. A typical test adjusts the shared base parameters or the modes the renderer
 * offers, runs Init, then changes the mode through SetMode or the window's size signal. What came
 * of it is read back from the current mode, from what the test back-ends recorded and from the
 * signals gathered by Listener. Parameters that steer the choice made by Init have to be set
 * before it runs. Captured log lines and the texts of thrown errors are compared as well.
 */
#include "engine/engine/rendering/Display.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/TestBackEnds.h"
#include "platform/kernel/Clock.h"
#include "support/ErrorOf.h"

namespace {

using Engine::DisplayMode;
using Engine::DisplayModeFullscreen;
using Engine::TextureFormat;
using RenderingTest::TestRenderer;
using RenderingTest::TestWindow;

using TestSupport::ErrorOf;

// Compares only the end of a line, so whatever the log puts in front of the message does not
// matter. Trailing newlines are stripped from a copy first: "x Init Failed!\n" matches the ending
// "Init Failed!".
bool AnyLineEndsWith(const std::vector<std::wstring>& lines, const std::wstring& end)
{
    for (const std::wstring& line : lines) {
        std::wstring text = line;
        while (!text.empty() && text.back() == L'\n')
            text.pop_back();
        // The size test has to come first: the subtraction is unsigned and would wrap to a huge
        // position for a line shorter than the ending.
        if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

// Records what the display's signals deliver, in order of arrival, so a test can check both how
// often a signal came and with what value. The slots need the has_slots base to be connectable.
struct Listener : SigSlot::has_slots {
    int onChanged(const DisplayModeFullscreen& mode)
    {
        changed.push_back(mode);
        return 0;
    }
    int onStarted()
    {
        ++started;
        return 0;
    }
    int onTick(float remaining)
    {
        ticks.push_back(remaining);
        return 0;
    }
    int onEnded(bool keep)
    {
        ended.push_back(keep);
        return 0;
    }
    std::vector<DisplayModeFullscreen> changed;
    int started = 0;
    std::vector<float> ticks;
    std::vector<bool> ended;
};

// A display with both back-ends, the 100 ms waits on a fake clock.
class DisplayFixture : public testing::Test {
protected:
    // Installs the back-ends and connects the listener but leaves Init to the test, which can
    // first change the base parameters or make a back-end fail. The members used here exist
    // already, because their initialisers run before this body.
    DisplayFixture()
    {
        display.InstallWindow(window);
        display.InstallRenderer(renderer);
        display.ModeChangedSignal.connect(&listener, &Listener::onChanged);
        display.ConfirmStartedSignal.connect(&listener, &Listener::onStarted);
        display.ConfirmTickSignal.connect(&listener, &Listener::onTick);
        display.ConfirmEndedSignal.connect(&listener, &Listener::onEnded);
    }

    // Replaces the renderer's modes and only then runs Init, which is where the display takes them
    // over. It may be called again on the same display, as the minimum size test does for each of
    // its rows. ASSERT_TRUE needs a function returning void, and a failure ends only this helper.
    void Offer(std::vector<DisplayMode> modes)
    {
        renderer->modes = std::move(modes);
        ASSERT_TRUE(display.Init());
    }

    // Builds a request whose default format and rate match most modes offered here, so normally
    // only the size decides. The dependency is SYNC; a test that wants the window size independent
    // of the rendering size sets NONE afterwards.
    static DisplayModeFullscreen Request(int width, int height, bool fullscreen,
                                         TextureFormat::Enumeration format = TextureFormat::XRGB8_U, double rate = 60.0)
    {
        DisplayModeFullscreen mode;
        mode.fullscreen = fullscreen;
        mode.dependency = Engine::RendererWindowDependency::SYNC;
        mode.format = format;
        mode.refreshRate = rate;
        mode.SetRenderResolution(width, height);
        return mode;
    }

    Platform::FakeClock clock;
    Engine::Display display;
    // Takes the address of the display's parameters, so display has to be declared, and thereby
    // constructed, before it.
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(L"TestWindow", &display.GetBaseParams());
    std::shared_ptr<TestRenderer> renderer = std::make_shared<TestRenderer>();
    Listener listener;
};

// Adds one missing piece per step, because Init stops at the first one it lacks: the window, then
// the renderer, then a mode. The getters throw as well instead of returning null.
TEST(Display, MissingBackEndsAreNamed)
{
    Engine::Display display;
    EXPECT_EQ(ErrorOf([&] { display.GetWindow(); }), L"No Window assigned");
    EXPECT_EQ(ErrorOf([&] { display.GetRenderer(); }), L"No Renderer assigned");
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"No Window Plugin attached!");
    display.InstallWindow(std::make_shared<TestWindow>());
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"No Render Plugin attached!");
    auto renderer = std::make_shared<TestRenderer>();
    // A new TestRenderer already offers modes of its own, so they must be removed to reach the
    // last error.
    renderer->modes.clear();
    display.InstallRenderer(renderer);
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"No DisplayMode available!");
}

// An install is refused while another window is present and for a null renderer; an uninstall is
// refused for an object that is not the installed one. Both report this by returning false, not by
// throwing.
TEST(Display, InstallTakesOnlyTheFirstAndUninstallOnlyTheInstalledOne)
{
    Engine::LogCapture capture;
    // The install lines are written at detail 1.
    auto& infoLevel = Engine::Log::ReportingLevel(Engine::LogSeverity::INFO);
    // The level is shared beyond this test, so the old value is kept and put back at the end. The
    // checks in between are EXPECT ones, which carry on after a failure; an ASSERT would return
    // before the level is restored.
    const std::int32_t keptLevel = infoLevel.exchange(Engine::LogLevel::L1);
    Engine::Display display;
    const auto window = std::make_shared<TestWindow>(L"Desk");
    const auto renderer = std::make_shared<TestRenderer>(L"Paint");
    EXPECT_TRUE(display.InstallWindow(window));
    EXPECT_FALSE(display.InstallWindow(std::make_shared<TestWindow>(L"Other")));
    EXPECT_FALSE(display.InstallRenderer(nullptr));
    EXPECT_TRUE(display.InstallRenderer(renderer));
    EXPECT_EQ(display.GetWindow(), window.get());

    // Being a window is not enough: this one was never installed, so the call must leave "Desk" in
    // place for the next line to remove.
    EXPECT_FALSE(display.UninstallWindow(std::make_shared<TestWindow>(L"Other")));
    EXPECT_TRUE(display.UninstallWindow(window));
    EXPECT_TRUE(display.UninstallRenderer(renderer));
    EXPECT_EQ(ErrorOf([&] { display.GetWindow(); }), L"No Window assigned");

    const auto lines = capture.Lines();
    EXPECT_TRUE(AnyLineEndsWith(lines, L"Engine::Display::InstallWindow Desk installed!"));
    EXPECT_TRUE(AnyLineEndsWith(lines, L"Engine::Display::InstallRenderer Paint installed!"));
    EXPECT_TRUE(AnyLineEndsWith(lines, L"Engine::Display::UninstallWindow Desk uninstalled! -> No Window assigned"));
    EXPECT_TRUE(
        AnyLineEndsWith(lines, L"Engine::Display::UninstallRenderer Paint uninstalled! -> No Renderer assigned"));
    infoLevel = keptLevel;
}

// The request of 1024 x 768 picks the second mode offered, and the window is opened with exactly
// that mode. Afterwards the mode holds the size measured from the window, not the one asked for.
TEST_F(DisplayFixture, InitChoosesMeasuresAndStartsTheRendererOnce)
{
    Engine::LogCapture capture;
    // Has to precede Offer, since Init reads the wanted mode from here.
    display.GetBaseParams().actualMode = Request(1024, 768, true);
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)});
    EXPECT_TRUE(display.IsInitialised());
    EXPECT_EQ(renderer->starts, 1);
    EXPECT_EQ(window->openedWith, DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60));
    // The window is made while the mode change runs, so it leaves its own messages alone.
    EXPECT_TRUE(window->openedDuringModeChange);
    const DisplayModeFullscreen mode = display.GetCurrentMode();
    EXPECT_EQ(mode.physicalWidth, 640);
    // The measured width over the rendering width: 640 / 1024 = 0.625.
    EXPECT_FLOAT_EQ(mode.physicalToRenderX, 0.625f);
    EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress.load());
    EXPECT_TRUE(AnyLineEndsWith(capture.Lines(), L"Engine::Display::Init Succeded!"));
    EXPECT_EQ(display.GetRenderRect().GetWidth(), 1024u);

    // A repeated Init still succeeds but must not start the renderer a second time.
    ASSERT_TRUE(display.Init());
    EXPECT_EQ(renderer->starts, 1);
}

// Making the window (which loads the GL driver first) and the work done after it (the device,
// the effects) count toward the time the window needs to settle before it is measured; a mode
// set later waits the whole time again.
TEST_F(DisplayFixture, TheWindowIsMeasuredOnceSettledCountingTheWorkMeanwhile)
{
    // Plays the work that follows the opening of the window. It moves the clock and changes the
    // client width from 640 to 700, so a measurement taken before this work would give the wrong
    // width.
    struct SlowStart : SigSlot::has_slots {
        Platform::FakeClock* clock;
        TestWindow* window;
        std::int64_t milliseconds;
        int onStarted()
        {
            clock->Advance(std::chrono::milliseconds(milliseconds));
            window->clientWidth = 700;
            return 0;
        }
    };
    // The expected time is the larger of 100 and the sum of both pieces of work. With 70 + 20 = 90
    // the display waits 10 more; with 80 + 40 = 120 the window has settled already and nothing is
    // added.
    const struct {
        std::int64_t openMilliseconds;
        std::int64_t startMilliseconds;
        std::uint32_t initMilliseconds;
    } cases[] = {{0, 0, 100}, {0, 60, 100}, {0, 100, 100}, {0, 150, 150}, {70, 20, 100}, {80, 40, 120}, {120, 0, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openMilliseconds << " " << c.startMilliseconds);
        Platform::FakeClock fake;
        // Each row needs its own display and renderer, because a renderer that has started is not
        // started again and the slot would stay silent.
        Engine::Display fresh;
        const auto freshWindow = std::make_shared<TestWindow>(L"TestWindow", &fresh.GetBaseParams());
        const auto freshRenderer = std::make_shared<TestRenderer>();
        fresh.InstallWindow(freshWindow);
        fresh.InstallRenderer(freshRenderer);
        SlowStart slow;
        slow.clock = &fake;
        slow.window = freshWindow.get();
        slow.milliseconds = c.startMilliseconds;
        freshRenderer->RendererInitialisedSignal.connect(&slow, &SlowStart::onStarted);
        // Captures the clock and the row by reference, which is fine as both outlive the Init call
        // below.
        freshWindow->whileOpening = [&fake, &c] { fake.Advance(std::chrono::milliseconds(c.openMilliseconds)); };

        const std::uint32_t before = Platform::GetTickCount();
        ASSERT_TRUE(fresh.Init());
        // Both counts are unsigned 32-bit values, so the difference holds even if the tick count
        // wraps in between.
        EXPECT_EQ(Platform::GetTickCount() - before, c.initMilliseconds);
        EXPECT_EQ(fresh.GetCurrentMode().physicalWidth, 700);

        // Lets far more than the settling time pass, so the 100 ms measured next can only come
        // from the mode change itself and not from a rest left over from Init.
        fake.Advance(std::chrono::milliseconds(500));
        const std::uint32_t beforeMode = Platform::GetTickCount();
        fresh.SetMode(Request(1024, 768, true), false, true);
        EXPECT_EQ(Platform::GetTickCount() - beforeMode, 100u);
    }
}

// A renderer that cannot start makes Init return false and log it, whereas a missing back-end
// throws. Init is called directly because Offer asserts success.
TEST_F(DisplayFixture, AFailingRendererFailsInit)
{
    Engine::LogCapture capture;
    renderer->canStart = false;
    EXPECT_FALSE(display.Init());
    EXPECT_FALSE(display.IsInitialised());
    EXPECT_TRUE(AnyLineEndsWith(capture.Lines(), L"Engine::Display::Init Failed!"));
}

// The error passes through Init to the caller, yet the flag raised for the mode change has to be
// lowered on the way out.
TEST_F(DisplayFixture, AWindowThatThrowsLeavesNoModeChangeBehind)
{
    window->throwOnInit = true;
    EXPECT_EQ(ErrorOf([&] { display.Init(); }), L"CreateWindow failed! Error: 8");
    EXPECT_FALSE(display.IsInitialised());
    // Otherwise the window would pass its messages on unhandled for good.
    EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress.load());
}

// The format is the first key, so 1024 x 768 in R5G6B5_U comes before 800 x 600 in XRGB8_U. Within
// a format the smaller size comes first, and for equal sizes the lower refresh rate. The modes are
// offered out of order so that the sorting shows.
TEST_F(DisplayFixture, ModesAreOrderedByTheKeys)
{
    Offer({DisplayMode(1024, 768, TextureFormat::R5G6B5_U, 60), DisplayMode(800, 600, TextureFormat::XRGB8_U, 75),
           DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(640, 480, TextureFormat::R5G6B5_U, 60)});
    const std::vector<DisplayMode> expected{
        DisplayMode(640, 480, TextureFormat::R5G6B5_U, 60), DisplayMode(1024, 768, TextureFormat::R5G6B5_U, 60),
        DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(800, 600, TextureFormat::XRGB8_U, 75)};
    EXPECT_EQ(display.GetDisplayModes(), expected);
    DisplayMode current;
    std::int32_t index = -1;
    // The call fills both arguments, and the index must lead back to the same mode in the sorted
    // list.
    EXPECT_TRUE(display.GetCurrentModeIndex(current, index));
    EXPECT_EQ(display.GetDisplayModes()[static_cast<std::size_t>(index)], current);
}

// The score is the sum of the width and height differences, and the lowest wins. Modes larger than
// the request are left out, however near they are; if none remains, the first mode is taken. Among
// equal sizes the nearest refresh rate decides.
TEST_F(DisplayFixture, FindBestModeScoresTheModesNoLargerThanTheRequest)
{
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60),
           DisplayMode(1280, 1024, TextureFormat::XRGB8_U, 60), DisplayMode(1280, 1024, TextureFormat::XRGB8_U, 75)});
    const struct {
        const char* name;
        DisplayModeFullscreen request;
        // Decides the last two rows: without it a windowed request keeps its 1111 x 777, with it
        // the request is scored like any other. There 1024 x 768 gives 87 + 9 = 96 against 311 +
        // 177 = 488 for 800 x 600.
        bool onlyKnown;
        int width, height;
        double rate;
    } cases[] = {
        {"1100x800: 76 + 32 = 108 beats 300 + 200", Request(1100, 800, true), true, 1024, 768, 60},
        {"640x480: nothing fits, the first mode", Request(640, 480, true), true, 800, 600, 60},
        {"refresh: |72 - 75| beats |72 - 60|", Request(1280, 1024, true, TextureFormat::XRGB8_U, 72), true, 1280, 1024, 75},
        {"free windowed size of an offered format", Request(1111, 777, false), false, 1111, 777, 60},
        {"windowed but only known sizes", Request(1111, 777, false), true, 1024, 768, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayModeFullscreen best = display.FindBestMode(c.request, c.onlyKnown);
        EXPECT_EQ(best.width, c.width);
        EXPECT_EQ(best.height, c.height);
        EXPECT_EQ(best.refreshRate, c.rate);
        EXPECT_EQ(best.fullscreen, c.request.fullscreen);
        EXPECT_EQ(best.windowWidth, c.width);
    }
    // Pass 2: only the exact size, outside the limits.
    display.GetBaseParams().minResolution = {1000, 800};
    display.GetBaseParams().maxResolution = {1100, 1000};
    // No offered mode lies within these limits: 1280 x 1024 is too large, and 768 and 600 are
    // below the least height of 800. The exact size is still found, and the requested 60 picks the
    // first of its two rates.
    const DisplayModeFullscreen exact = display.FindBestMode(Request(1280, 1024, true), true);
    EXPECT_EQ(exact.width, 1280);
    EXPECT_EQ(exact.refreshRate, 60.0);
}

// The work area of the test window allows 1600 x 860, and a larger windowed request is cut to that
// on each axis. The rendering and physical widths follow the window.
TEST_F(DisplayFixture, AWindowedRequestIsKeptInsideTheWorkArea)
{
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60)});
    DisplayModeFullscreen request = Request(3000, 2000, false);
    const DisplayModeFullscreen clamped = display.ClampWindowSize(request);
    EXPECT_EQ(clamped.windowWidth, 1600);
    EXPECT_EQ(clamped.windowHeight, 860);
    EXPECT_EQ(clamped.width, 1600);
    EXPECT_EQ(clamped.physicalWidth, 1600);

    // The configured maximum narrows the width further, from 1600 to 1200. The minimum height of
    // 900 does not win against the work area, so the height stays at 860.
    display.GetBaseParams().maxWindowSize = {1200, 32768};
    display.GetBaseParams().minWindowSize = {0, 900};
    const DisplayModeFullscreen limited = display.ClampWindowSize(request);
    EXPECT_EQ(limited.windowWidth, 1200);
    EXPECT_EQ(limited.windowHeight, 860);
}

// No window is smaller than the smallest usable mode, or than "MIN_WINDOWSIZE" where it is set,
// whoever asks: a mode change, the player's resize or the configuration read at start-up.
TEST_F(DisplayFixture, WindowsBelowTheSmallestModeOrMinimumAreRaisedToIt)
{
    // The smallest mode is deliberately not the first, so taking the first one offered would not
    // pass.
    const std::vector<DisplayMode> modes{DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60),
                                         DisplayMode(800, 600, TextureFormat::XRGB8_U, 60),
                                         DisplayMode(1280, 1024, TextureFormat::XRGB8_U, 60)};
    const struct {
        const char* name;
        // Zero on an axis means no minimum is set there, and the smallest mode counts instead. A
        // value that is set replaces the mode's size even when it is lower: {640, 480} permits
        // windows below 800 x 600, while {0, 700} gives 800 x 700.
        std::pair<std::int32_t, std::int32_t> minimum;
        std::int32_t width, height;
        std::int32_t expectedWidth, expectedHeight;
    } cases[] = {
        {"1 x 1", {0, 0}, 1, 1, 800, 600},
        {"negative", {0, 0}, -5, -5, 800, 600},
        {"zero", {0, 0}, 0, 0, 800, 600},
        {"only the height too small", {0, 0}, 900, 1, 900, 600},
        {"a minimum below the smallest mode", {640, 480}, 1, 1, 640, 480},
        {"a minimum for the height only", {0, 700}, 1, 1, 800, 700},
        {"large enough", {0, 0}, 900, 650, 900, 650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display.GetBaseParams().minWindowSize = c.minimum;
        // Read from a configuration, then chosen at start-up.
        display.GetBaseParams().actualMode = Request(1024, 768, false);
        // Comes after Request, whose size would otherwise remain the window's size.
        display.GetBaseParams().actualMode.SetWindowSize(c.width, c.height);
        Offer(modes);
        EXPECT_EQ(display.GetCurrentMode().windowWidth, c.expectedWidth);
        EXPECT_EQ(display.GetCurrentMode().windowHeight, c.expectedHeight);
        EXPECT_EQ(display.GetCurrentMode().width, c.expectedWidth);

        // Asked for by a mode change and by the player's resize.
        display.SetMode(Request(1024, 768, false), false, false);
        DisplayModeFullscreen request = Request(1024, 768, false);
        request.SetWindowSize(c.width, c.height);
        display.SetMode(request, false, false);
        EXPECT_EQ(display.GetCurrentMode().windowWidth, c.expectedWidth);
        EXPECT_EQ(display.GetCurrentMode().windowHeight, c.expectedHeight);
        // Goes back to 1024 x 768 so that the size checked next has to come from the resize and
        // cannot be left over from the mode change above.
        display.SetMode(Request(1024, 768, false), false, false);
        // Sends the signal the window gives when the player resizes it; the display reacts through
        // its own connection, without a SetMode call here.
        window->SignalSizeChanged.emit(cml::vector2i(c.width, c.height));
        EXPECT_EQ(display.GetCurrentMode().windowWidth, c.expectedWidth);
        EXPECT_EQ(display.GetCurrentMode().windowHeight, c.expectedHeight);
    }

    // A fullscreen mode that keeps its own window size keeps none smaller either.
    display.GetBaseParams().minWindowSize = {0, 0};
    DisplayModeFullscreen fullscreen = Request(1024, 768, true);
    // With NONE the window size is separate from the rendering size, so the window is raised from
    // 1 x 1 to 800 x 600 while rendering stays at 1024.
    fullscreen.dependency = Engine::RendererWindowDependency::NONE;
    fullscreen.SetWindowSize(1, 1);
    display.SetMode(fullscreen, false, true);
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 800);
    EXPECT_EQ(display.GetCurrentMode().windowHeight, 600);
    EXPECT_EQ(display.GetCurrentMode().width, 1024);
}

// The resolution lists keep only 1024 x 768 usable; a window still takes any size the renderer
// offers for windows, and no smaller one.
TEST_F(DisplayFixture, WindowsTakeTheRenderersWindowSizesWhateverTheUsableModes)
{
    renderer->windowSizes = {DisplayMode(640, 480, TextureFormat::XRGB8_U, 60),
                             DisplayMode(800, 600, TextureFormat::XRGB8_U, 60),
                             DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)};
    display.GetBaseParams().actualMode = Request(1024, 768, false);
    Offer({DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)});
    // 700 x 500 is on no list and is still taken, as it is not below the smallest window size of
    // 640 x 480. The floor works per axis, so 900 x 300 keeps its width and becomes 900 x 480.
    const struct {
        int width, height;
        int expectedWidth, expectedHeight;
    } cases[] = {{800, 600, 800, 600}, {700, 500, 700, 500}, {1, 1, 640, 480}, {900, 300, 900, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        display.SetMode(Request(c.width, c.height, false), false, false);
        EXPECT_EQ(display.GetCurrentMode().windowWidth, c.expectedWidth);
        EXPECT_EQ(display.GetCurrentMode().windowHeight, c.expectedHeight);
    }
    // A fullscreen mode is still one of the usable ones.
    display.SetMode(Request(800, 600, true), false, true);
    EXPECT_EQ(display.GetCurrentMode().width, 1024);
}

TEST_F(DisplayFixture, AModeChangeThatFailsChangesNothingAndLeavesTheWindowAnswering)
{
    // No usable mode is known.
    display.GetBaseParams().actualMode = Request(1024, 768, false);
    // Init has not run, so the display has no modes to choose from and SetMode throws. The checks
    // below make sure the old mode stands, the flag is down and no change was announced.
    EXPECT_EQ(ErrorOf([&] { display.SetMode(Request(640, 480, true), false, true); }), L"No DisplayMode available!");
    EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress.load());
    EXPECT_FALSE(display.GetCurrentMode().fullscreen);
    EXPECT_EQ(display.GetCurrentMode().width, 1024);
    EXPECT_TRUE(listener.changed.empty());
}

// At first only listed sizes pass, so 800 x 600 is refused. 1600 x 900 is the desktop size and
// passes regardless, while 1920 x 1080 exceeds it.
TEST_F(DisplayFixture, CanUseResolutionFollowsTheListsButAlwaysTakesTheDesktop)
{
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60)});
    Engine::DisplayBaseParams& params = display.GetBaseParams();
    const struct {
        int width, height;
        bool expected;
    } cases[] = {{1600, 900, true}, {1024, 768, true}, {800, 600, false}, {1920, 1080, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(display.CanUseResolution(c.width, c.height), c.expected);
    }
    // Lifts the desktop as the upper bound, which turns the earlier refusal of 1920 x 1080 around.
    params.greaterAsDesktop = true;
    EXPECT_TRUE(display.CanUseResolution(1920, 1080));
    // Switches from a list of permitted sizes to a list of forbidden ones: 640 x 480 now passes
    // merely because it is not on the list.
    params.useResToUse = false;
    params.useResToAvoid = true;
    params.resToAvoid = {{800, 600}};
    EXPECT_FALSE(display.CanUseResolution(800, 600));
    EXPECT_TRUE(display.CanUseResolution(640, 480));
}

// The second argument of SetMode asks for the confirmation. The new mode applies at once and the
// old one is remembered, to be restored unless the player confirms in time.
TEST_F(DisplayFixture, ACountdownRevertsOnExpiryAndKeepsOnConfirmation)
{
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)});
    const DisplayModeFullscreen before = display.GetCurrentMode();
    ASSERT_EQ(before.width, 1024);

    display.SetMode(Request(800, 600, true), true, true);
    EXPECT_EQ(display.GetCurrentMode().width, 800);
    EXPECT_EQ(display.GetCurrentMode().physicalWidth, 640);
    EXPECT_EQ(listener.started, 1);
    // A single entry after Init and one SetMode shows that Init does not announce its choice as a
    // change.
    ASSERT_EQ(listener.changed.size(), 1u);
    EXPECT_EQ(renderer->journal.front(), L"setMode 800x600");

    float step = 5.0f;
    display.Update(step);
    // The tick carries the time left: 15 at the start less a step of 5 gives 10.
    EXPECT_EQ(listener.ticks, (std::vector<float>{10.0f}));
    step = 20.0f;
    // A step of 20 exceeds the 10 left, so the countdown ends here with false and the mode returns
    // to 1024. No further tick is checked.
    display.Update(step);
    EXPECT_EQ(display.GetCurrentMode().width, 1024);
    EXPECT_EQ(listener.ended, (std::vector<bool>{false}));
    EXPECT_FALSE(display.IsConfirmRunning());

    display.SetMode(Request(800, 600, true), true, true);
    display.ConfirmMode(true);
    // The step of 20 would outlast a whole countdown, so the mode can stay at 800 only because
    // ConfirmMode came first.
    display.Update(step);
    EXPECT_EQ(display.GetCurrentMode().width, 800);
    EXPECT_EQ(listener.ended, (std::vector<bool>{false, true}));

    // Without confirmation asked for, nothing counts down.
    display.SetMode(Request(1024, 768, true), false, true);
    EXPECT_FALSE(display.IsConfirmRunning());
    EXPECT_EQ(listener.started, 2);
}

TEST_F(DisplayFixture, TheWindowsSizeChangesApplyUnlessAModeIsBeingApplied)
{
    display.GetBaseParams().actualMode = Request(1024, 768, false);
    // 900 x 700 is no smaller than the smallest mode.
    Offer({DisplayMode(800, 600, TextureFormat::XRGB8_U, 60), DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)});
    // Raised by hand to imitate a mode change under way. Applying a mode resizes the window too,
    // and that signal must not be taken for a wish of the player.
    display.GetBaseParams().modeChangeInProgress = true;
    window->SignalSizeChanged.emit(cml::vector2i(900, 700));
    EXPECT_TRUE(listener.changed.empty());

    display.GetBaseParams().modeChangeInProgress = false;
    window->SignalSizeChanged.emit(cml::vector2i(900, 700));
    ASSERT_EQ(listener.changed.size(), 1u);
    EXPECT_EQ(display.GetCurrentMode().windowWidth, 900);
    EXPECT_EQ(display.GetCurrentMode().width, 900);
}

// The update before Init must neither throw nor reach a back-end. The two steps differ, so the
// single 0.25 recorded shows which call got through.
TEST_F(DisplayFixture, UpdateReachesTheBackEndsOnlyOnceInitialised)
{
    float step = 0.5f;
    display.Update(step);
    Offer({DisplayMode(1024, 768, TextureFormat::XRGB8_U, 60)});
    step = 0.25f;
    display.Update(step);
    EXPECT_EQ(window->steps, (std::vector<float>{0.25f}));
    EXPECT_EQ(renderer->steps, (std::vector<float>{0.25f}));
}

TEST_F(DisplayFixture, OrientationIsStoredAndAnnounced)
{
    display.SetOrientation(Engine::DisplayOrientation::DO_270DEG);
    // The values count quarter turns: 270 / 90 = 3, and 1 is the name for 90 degrees.
    EXPECT_EQ(display.GetOrientation(), 3);
    EXPECT_EQ(Engine::DisplayOrientation::ToString(1), L"DO_90DEG");
}

// A title set while there is no window is kept and handed over on installation; a later one goes
// straight to the window. The text is passed on as it stands, so the placeholder is not replaced.
TEST(Display, TheTitleGoesToTheInstalledWindowAndToEveryNewOne)
{
    Engine::Display display;
    display.SetWindowTitle(L"$(PRODUCT_NAME)");
    const auto window = std::make_shared<TestWindow>();
    display.InstallWindow(window);
    display.SetWindowTitle(L"Second");
    EXPECT_EQ(display.GetWindowTitle(), L"Second");
    EXPECT_EQ(window->titles, (std::vector<std::wstring>{L"$(PRODUCT_NAME)", L"Second"}));
}

// The configured 300 x 200 is only the answer while no window is installed; after that the
// window's own 640 x 480 takes over.
TEST(Display, WindowSizeIsTheWindowsOrElseTheConfiguredOne)
{
    Engine::Display display;
    display.GetBaseParams().actualMode.SetWindowSize(300, 200);
    EXPECT_EQ(display.GetWindowSize(), (DisplayMode{300, 200}));
    display.InstallWindow(std::make_shared<TestWindow>());
    EXPECT_EQ(display.GetWindowSize(), (DisplayMode{640, 480}));
}

} // namespace
