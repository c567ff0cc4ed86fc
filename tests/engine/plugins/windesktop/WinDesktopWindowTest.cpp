/*
 * Tests the desktop window, its parameters, and how it works with the display and the D3D9
 * renderer. A test writes a mode into the display parameters, opens the window with Init, then
 * plays the system's part by posting messages to the native window. A pump takes them from the
 * queue; the window passes them on through its message signal and turns some of them into size and
 * focus signals, which a listener records. The window factory is shared by the whole program, so
 * guard objects replace it before a window is made and put the old one back afterwards. One
 * fixture runs on the headless window, whose desktop and pointer a test can set; the other repeats
 * its tests on the headless and the SDL window.
 */
#include "engine/plugins/windesktop/WinDesktopWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TextMacros.h"
#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/windesktop/WinDesktopParams.h"
#include "platform/kernel/Clock.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowClass.h"
#include "platform/window/WindowMessages.h"
#include "support/LogLines.h"
#include "support/RecordedMessage.h"
#include "support/ReportingLevels.h"

namespace {

using WinDesktop::WinDesktopWindow;

using Message = TestSupport::RecordedMessage;

// A windowed current mode of that size.
void Windowed(Engine::DisplayBaseParams& params, std::int32_t width, std::int32_t height)
{
    // Changes the parameters alone. An open window takes the new mode up at its next
    // ApplySettings, so tests can set a mode and then choose when it is applied.
    params.actualMode.fullscreen = false;
    params.actualMode.SetWindowSize(width, height);
}

// The mode's physical size as the unsigned type of GetClientSize, so that both can be compared
// directly. The window is expected to write its real client size back here when it applies
// settings.
Platform::ClientSize PhysicalSize(const Engine::DisplayBaseParams& params)
{
    return {static_cast<std::uint32_t>(params.actualMode.physicalWidth),
            static_cast<std::uint32_t>(params.actualMode.physicalHeight)};
}

// Records what the window's three signals emit.
class WindowListener : public SigSlot::has_slots {
public:
    // Recording starts with construction: whatever the window handled before that is missing from
    // the lists. Tests therefore make the listener after Open when they want to compare complete
    // lists.
    explicit WindowListener(WinDesktopWindow& window)
    {
        window.SignalFocusChanged.connect(this, &WindowListener::onFocus);
        window.SignalSizeChanged.connect(this, &WindowListener::onSize);
        window.SignalMessage.connect(this, &WindowListener::onMessage);
    }
    int onFocus(const bool& active)
    {
        // One entry per signal, repeats included, so a test also notices a signal that is sent
        // twice.
        focus.push_back(active);
        return 0;
    }
    int onSize(const cml::vector2i& size)
    {
        sizes.push_back({size[0], size[1]});
        return 0;
    }
    int onMessage(const Engine::IWindow::Handle&, const std::uint32_t& message, const std::uint32_t& wParam,
                  const std::int32_t& lParam)
    {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    // The message numbers alone, in order of arrival, for tests where the order matters and the
    // parameters do not.
    std::vector<std::uint32_t> MessageIds() const
    {
        std::vector<std::uint32_t> ids;
        for (const Message& m : messages)
            ids.push_back(m.message);
        return ids;
    }

    std::vector<bool> focus;
    std::vector<std::vector<int>> sizes;
    std::vector<Message> messages;
};

// Makes the program's windows headless and keeps the last one at hand.
class HeadlessWindows {
public:
    // Setting the factory hands back the one before it, which the destructor restores. Guards may
    // therefore be nested, as long as they end in the reverse order of their making.
    HeadlessWindows() { m_previous = Platform::SetWindowFactory(&Make); }
    ~HeadlessWindows() { Platform::SetWindowFactory(m_previous); }
    static Platform::HeadlessWindow* Last() { return s_last; }

private:
    static std::unique_ptr<Platform::Window> Make(const Platform::WindowDescription& description)
    {
        auto window = std::make_unique<Platform::HeadlessWindow>(description);
        // The pointer is taken before ownership goes to the caller and owns nothing. It points to
        // the newest window made here, and must not be used once that window has been destroyed.
        s_last = window.get();
        return window;
    }
    static inline Platform::HeadlessWindow* s_last = nullptr;
    Platform::WindowFactory m_previous = nullptr;
};

// The back-ends a desktop window runs on: the headless window, and the SDL window on SDL's
// "offscreen" driver when there is no display.
enum class BackEnd { Headless, Sdl };

std::string NameOf(const testing::TestParamInfo<BackEnd>& info)
{
    return info.param == BackEnd::Headless ? "Headless" : "Sdl";
}

// Sets the program's window factory for one back-end and puts the previous one back at the end, so
// a window meant for that back-end has to be opened while this object lives.
class BackEndWindows {
public:
    explicit BackEndWindows(BackEnd backEnd)
    {
        // The last argument 0 keeps a driver that the environment already names; offscreen is used
        // when none is set. It comes before the first SDL window of the test is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_previous = Platform::SetWindowFactory(backEnd == BackEnd::Headless ? &MakeHeadless : &MakeSdl);
    }
    ~BackEndWindows() { Platform::SetWindowFactory(m_previous); }

private:
    static std::unique_ptr<Platform::Window> MakeHeadless(const Platform::WindowDescription& description)
    {
        return std::make_unique<Platform::HeadlessWindow>(description);
    }
    static std::unique_ptr<Platform::Window> MakeSdl(const Platform::WindowDescription& description)
    {
        return Platform::SdlWindow::Create(description);
    }
    Platform::WindowFactory m_previous = nullptr;
};

// Fixture for tests that need the headless window's own controls, such as its desktop, its
// position and its pointer. The window is constructed here but not opened, so a test can still
// change the parameters before it calls Open.
class DesktopWindow : public testing::Test {
protected:
    DesktopWindow() { Windowed(params, 800, 600); }

    void Open()
    {
        // A failed ASSERT in this helper leaves Open but not the test that called it; native and
        // headless then keep their earlier values.
        ASSERT_TRUE(window.Init());
        native = window.GetNativeWindow();
        headless = HeadlessWindows::Last();
    }
    bool Pump()
    {
        // An exit value that no test posts. If lastExitValue is still 12345 after a pump, the pump
        // did not write to it.
        std::uint32_t exitValue = 12345;
        const bool running = window.ProcessMessages(exitValue);
        lastExitValue = exitValue;
        return running;
    }

    // The order of these members matters. The guard comes first, so the headless factory is in
    // place before the window exists and is restored after the window has gone; params comes
    // before the window that refers to it.
    HeadlessWindows headlessWindows;
    Engine::DisplayBaseParams params;
    WinDesktopWindow window{nullptr, params};
    Platform::Window* native = nullptr;
    Platform::HeadlessWindow* headless = nullptr;
    std::uint32_t lastExitValue = 0;
};


// The same window on each back-end; messages the back-end sends by itself while the window opens
// are handled before a test listens.
class OnEachBackEnd : public testing::TestWithParam<BackEnd> {
protected:
    OnEachBackEnd() { Windowed(params, 800, 600); }

    void Open()
    {
        ASSERT_TRUE(window.Init());
        native = window.GetNativeWindow();
        // The raw pointer is used by nearly all the tests that follow, so a missing native window
        // stops Open here.
        ASSERT_NE(native, nullptr);
        window.Show(true);
        // Empties the queue of what showing and opening the window put there, since the two
        // back-ends may send different messages and the tests compare exact lists.
        Pump();
    }
    bool Pump()
    {
        std::uint32_t exitValue = 12345;
        const bool running = window.ProcessMessages(exitValue);
        lastExitValue = exitValue;
        return running;
    }

    // GetParam is already valid while the fixture's members are initialised. The guard again
    // stands before the window, so that the factory is chosen first and restored last.
    BackEndWindows backEnd{GetParam()};
    Engine::DisplayBaseParams params;
    WinDesktopWindow window{nullptr, params};
    Platform::Window* native = nullptr;
    std::uint32_t lastExitValue = 0;
};

// Each TEST_P of this fixture runs twice, and NameOf supplies the readable ending of the test's
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(WinDesktopWindow, OnEachBackEnd, testing::Values(BackEnd::Headless, BackEnd::Sdl), NameOf);

TEST_F(DesktopWindow, InitMakesTheWindowAndSizesPlacesAndNamesIt)
{
    TestSupport::AllLogLevels levels;
    Engine::LogCapture log;
    params.windowTitle = L"Mahjong";
    Open();
    EXPECT_TRUE(window.IsInitialised());
    // A second Init on an open window answers true, and the checks below still find the one native
    // window that Open stored.
    EXPECT_TRUE(window.Init());
    EXPECT_EQ(window.GetHandle(), native->GetHandle());
    EXPECT_EQ(window.GetParams()->window, native->GetHandle());
    EXPECT_EQ(native->GetTitle(), L"Mahjong");
    EXPECT_EQ(native->GetStyle(), Platform::WS_OVERLAPPEDWINDOW);
    // 800 x 600 inside a sizing frame of 8 and a caption of 23: 816 x 639, centred in 1024 x 768.
    EXPECT_EQ(native->GetClientSize(), (Platform::ClientSize{800, 600}));
    // The spare room is halved with integer division: (1024 - 816) / 2 = 104, and (768 - 639) / 2
    // = 64, the half pixel being dropped.
    EXPECT_EQ(headless->GetPosition(), (Platform::WindowPoint{104, 64}));
    EXPECT_TRUE(native->IsVisible());
    EXPECT_EQ(PhysicalSize(params), (Platform::ClientSize{800, 600}));
    cml::vector2i size;
    // GetClientSize fills its argument and returns a reference to that same object, which the
    // compared addresses prove.
    EXPECT_EQ(&window.GetClientSize(size), &size);
    EXPECT_EQ(size[0], 800);
    EXPECT_EQ(size[1], 600);

    const auto messages = TestSupport::LogMessages(log);
    // Other lines may follow these two in the log, so the count is a lower bound, and an ASSERT
    // because the entries are read by index next.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], L"WinDesktop::WinDesktopWindow::Init");
    EXPECT_EQ(messages[1], L"WinDesktop::WinDesktopWindow::Init succeded!");
}

TEST_F(DesktopWindow, BeforeInitThereIsNothingToShowPumpOrApply)
{
    Windowed(params, 320, 200);
    EXPECT_EQ(window.GetDisplayParams(), &params);
    window.Show(true);
    // With no native window there is nothing to apply the mode to, and ApplySettings says so with
    // false instead of opening one.
    EXPECT_FALSE(window.ApplySettings());
    EXPECT_EQ(window.GetHandle(), nullptr);
    // Without a window the pump answers true, meaning go on, and leaves the exit value as it was.
    // The 5 is there to show that nothing overwrote it.
    std::uint32_t exitValue = 5;
    EXPECT_TRUE(window.ProcessMessages(exitValue));
    EXPECT_EQ(exitValue, 5u);
    cml::vector2i size;
    // Before there is a client area to measure, the size comes from the current mode, here 320 x
    // 200.
    window.GetClientSize(size);
    EXPECT_EQ(size[0], 320);
    EXPECT_EQ(size[1], 200);
    // The desktop the window will open on: the headless one while the tests choose the window.
    cml::vector2i usable, screen;
    EXPECT_TRUE(window.GetDesktopSize(usable, screen));
    EXPECT_EQ(usable[0], 1024);
    EXPECT_EQ(usable[1], 768 - Platform::kCaptionHeight);
    EXPECT_EQ(screen[1], 768);
    // A title set early is kept in the display parameters, from where Init gives it to the native
    // window; later calls change both places at once.
    window.SetTitle(L"Before");
    EXPECT_EQ(params.windowTitle, L"Before");

    Open();
    EXPECT_EQ(native->GetTitle(), L"Before");
    window.Show(false);
    EXPECT_FALSE(native->IsVisible());
    window.Show(true);
    EXPECT_TRUE(native->IsVisible());
    window.SetTitle(L"After");
    EXPECT_EQ(native->GetTitle(), L"After");
    EXPECT_EQ(params.windowTitle, L"After");
}

// Forces the two steps of Init to fail one after the other: first the registration of the window
// class, then the making of the window. Both arrive as an Engine::error whose text carries the
// platform's error number.
TEST_F(DesktopWindow, ClassAndWindowFailuresNameThePlatformsError)
{
    Platform::WindowClass taken;
    // The name the window registers its own class under. Taking it first makes the window's
    // registration fail.
    taken.name = L"MYWINDOWCLASS";
    taken.procedure = [](Platform::Window&, std::uint32_t, std::uint32_t, std::int32_t) { return 0; };
    ASSERT_TRUE(Platform::RegisterClassEx(taken));
    try {
        window.Init();
        // Reached only if Init did not throw, so a missing exception counts as a failure.
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& e) {
        EXPECT_EQ(e.message, L"RegisterClassEx failed! Error: 1410");
    }
    EXPECT_FALSE(window.IsInitialised());
    // Frees the name again, otherwise the second window would stop at the class and never come to
    // the factory.
    ASSERT_TRUE(Platform::UnregisterClass(L"MYWINDOWCLASS"));

    // A factory that returns no window. The fixture's guard still restores the factory it found at
    // its start, so neither of the two replacements in this test outlasts it.
    Platform::SetWindowFactory([](const Platform::WindowDescription&) { return std::unique_ptr<Platform::Window>(); });
    WinDesktopWindow second(nullptr, params);
    try {
        second.Init();
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& e) {
        EXPECT_EQ(e.message, L"CreateWindow failed! Error: 8");
    }
    EXPECT_EQ(second.GetHandle(), nullptr);
    // Once a window can be made, Init tries again.
    Platform::SetWindowFactory([](const Platform::WindowDescription& description) {
        // The pointer is converted explicitly because a lambda returns its exact type, and the
        // factory's result is a pointer to the base class.
        return std::unique_ptr<Platform::Window>(std::make_unique<Platform::HeadlessWindow>(description));
    });
    EXPECT_TRUE(second.Init());
    EXPECT_NE(second.GetHandle(), nullptr);
}

TEST_F(DesktopWindow, AWorkAreaSmallerThanTheWindowPlacesItAtTheOrigin)
{
    // The framed window measures 816 x 639. A margin below zero becomes 0 for that direction
    // alone: in 700 x 1000 the x is 0, while y is (1000 - 639) / 2 = 180. A margin of 3, as in 819
    // x 642, gives 1.
    const struct {
        const char* name;
        Platform::ClientSize workArea;
        Platform::WindowPoint position;
    } cases[] = {
        {"smaller both ways", {640, 480}, {0, 0}},
        {"narrower", {700, 1000}, {0, 180}},
        {"odd margin truncates", {819, 642}, {1, 1}},
        {"one pixel short", {815, 638}, {0, 0}},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless->SetDesktop(c.workArea, {1920, 1080});
        // The window has been placed before in this loop, yet each pass works the place out anew:
        // its own placing does not count as a move by the player. The client area stays 800 x 600
        // even where it does not fit.
        ASSERT_TRUE(window.ApplySettings());
        EXPECT_EQ(headless->GetPosition(), c.position);
        EXPECT_EQ(native->GetClientSize(), (Platform::ClientSize{800, 600}));
    }
}

TEST_F(DesktopWindow, FullScreenTakesTheScreenFirstAndTheModesSizeLater)
{
    params.actualMode.fullscreen = true;
    // Cleared so that the pointer used below can only be the one Open fetched.
    headless = nullptr;
    Open();
    // Changing the desktop does not by itself resize an open window, so the checks below still see
    // what Init applied.
    headless->SetDesktop({1280, 1000}, {1280, 1024});
    // Init's own apply ran on the default desktop: 1024 x 768, framed by nothing, at the origin.
    EXPECT_EQ(native->GetStyle(), 0u);
    // In full screen the first apply, made by Init, takes the size of the screen and not the
    // mode's 800 x 600, and the physical size in the parameters follows it.
    EXPECT_EQ(native->GetClientSize(), (Platform::ClientSize{1024, 768}));
    EXPECT_EQ(headless->GetPosition(), (Platform::WindowPoint{0, 0}));
    EXPECT_EQ(PhysicalSize(params), (Platform::ClientSize{1024, 768}));

    // The second apply uses the mode's 800 x 600, although the screen has meanwhile become 1280 x
    // 1024.
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(native->GetClientSize(), (Platform::ClientSize{800, 600}));
    EXPECT_EQ(PhysicalSize(params), (Platform::ClientSize{800, 600}));

    params.actualMode.fullscreen = false;
    // Back in a window, the frame is taken from the window's own parameters, so a style changed
    // there shows after the next apply.
    window.GetParams()->style = Platform::WS_CAPTION;
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(native->GetStyle(), Platform::WS_CAPTION);
    EXPECT_EQ(native->GetClientSize(), (Platform::ClientSize{800, 600}));
}

TEST_P(OnEachBackEnd, TheWindowIsCentredInTheWorkAreaAndNeverPlacedOutsideIt)
{
    Open();
    const Platform::ClientSize work = native->GetDesktopWorkArea();
    const auto workWidth = static_cast<std::int32_t>(work.width);
    const auto workHeight = static_cast<std::int32_t>(work.height);
    // The sizes are derived from the work area of the running back-end, because the SDL desktop
    // need not be as large as the headless one. The third case fits in height alone: its client
    // area is as wide as the work area, so the frame makes it too wide.
    const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {
        {"smaller than the work area", 400, 300},
        {"a work area smaller than the window", workWidth + 50, workHeight + 50},
        {"narrower only", workWidth, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Windowed(params, c.width, c.height);
        ASSERT_TRUE(window.ApplySettings());
        Platform::WindowRect outer{0, 0, c.width, c.height};
        // Widens the rectangle from the client area to the whole window, frame and caption
        // included. It is this outer size that is centred: 400 x 300 becomes 416 x 339, which on
        // the headless 1024 x 768 desktop gives 304, 214.
        Platform::AdjustWindowRect(outer, Platform::WS_OVERLAPPEDWINDOW, false);
        const Platform::WindowPoint expected{std::max((workWidth - outer.Width()) / 2, 0),
                                             std::max((workHeight - outer.Height()) / 2, 0)};
        EXPECT_EQ(native->GetPosition(), expected);
        const Platform::ClientSize client = native->GetClientSize();
        // A client area larger than the work area is not cut down; the requested size wins and
        // only the position is limited.
        EXPECT_EQ(client, (Platform::ClientSize{static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height)}));
        EXPECT_EQ(PhysicalSize(params), client);
    }

    // Full screen: no frame, at the origin.
    params.actualMode.fullscreen = true;
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(native->GetStyle(), 0u);
    EXPECT_EQ(native->GetPosition(), (Platform::WindowPoint{0, 0}));
}

// Once the player moved or sized the window, a new mode keeps it where the player put it, inside
// the work area, also after a spell in fullscreen.
TEST_P(OnEachBackEnd, AWindowThePlayerMovedOrSizedStaysWhereThePlayerPutIt)
{
    Open();
    WindowListener listener(window);
    const Platform::ClientSize work = native->GetDesktopWorkArea();
    const auto workWidth = static_cast<std::int32_t>(work.width);
    const auto workHeight = static_cast<std::int32_t>(work.height);
    // The size of the whole window around a client area, frame and caption included; positions are
    // worked out from this.
    const auto outer = [](std::int32_t width, std::int32_t height) {
        Platform::WindowRect rect{0, 0, width, height};
        Platform::AdjustWindowRect(rect, Platform::WS_OVERLAPPEDWINDOW, false);
        return std::pair(rect.Width(), rect.Height());
    };
    // Where a window the player has not touched belongs, with the same limit at the origin as in
    // the test above.
    const auto centred = [&](std::int32_t width, std::int32_t height) {
        const auto [outerWidth, outerHeight] = outer(width, height);
        return Platform::WindowPoint{std::max((workWidth - outerWidth) / 2, 0), std::max((workHeight - outerHeight) / 2, 0)};
    };
    ASSERT_EQ(native->GetPosition(), centred(800, 600));

    // Sized by the player at its corner: the display's new mode leaves the place alone.
    const Platform::WindowPoint start = native->GetPosition();
    // Posted outside an apply and different from the mode's size, this counts as sizing by the
    // player. From here on the window must no longer be centred.
    native->PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(500, 400));
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.sizes, (std::vector<std::vector<int>>{{500, 400}}));
    Windowed(params, 500, 400);
    ASSERT_TRUE(window.ApplySettings());
    // Centring 500 x 400 anew on the headless desktop would give 254, 164; the window has to stay
    // at the 104, 64 it started from.
    EXPECT_EQ(native->GetPosition(), start);

    // Moved by the player: the next mode opens there.
    native->SetPosition(Platform::WindowPoint{20, 30});
    Windowed(params, 640, 480);
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(native->GetPosition(), (Platform::WindowPoint{20, 30}));

    // Through fullscreen and back.
    params.actualMode.fullscreen = true;
    ASSERT_TRUE(window.ApplySettings());
    // Full screen puts the window at the origin, but this must not replace the remembered place,
    // which the return to a window checks next.
    EXPECT_EQ(native->GetPosition(), (Platform::WindowPoint{0, 0}));
    Windowed(params, 640, 480);
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(native->GetPosition(), (Platform::WindowPoint{20, 30}));

    // Moved near the far corner: a larger window is pulled back into the work area.
    native->SetPosition(Platform::WindowPoint{workWidth - 100, workHeight - 100});
    Windowed(params, 800, 600);
    ASSERT_TRUE(window.ApplySettings());
    const auto [outerWidth, outerHeight] = outer(800, 600);
    // On the headless desktop the corner would be 924, 668. An 816 x 639 window fits at most at
    // 1024 - 816 = 208 and 768 - 639 = 129, so it is moved just far enough, and not back to the
    // centre.
    EXPECT_EQ(native->GetPosition(),
              (Platform::WindowPoint{std::max(workWidth - outerWidth, 0), std::max(workHeight - outerHeight, 0)}));
}

TEST_P(OnEachBackEnd, AMinimisedWindowKeepsItsMode)
{
    Open();
    WindowListener listener(window);
    // Minimising arrives as a size message with a size of 0 x 0. Reported as a resize, it would
    // ask the display for an empty mode.
    native->PostMessage(Platform::WM_SIZE, Platform::SIZE_MINIMIZED, 0);
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(listener.sizes.empty());
}

TEST_P(OnEachBackEnd, ASizeMessageWhileApplyingIsPassedOnButChangesNothing)
{
    Open();
    WindowListener listener(window);
    Windowed(params, 640, 480);
    ASSERT_TRUE(window.ApplySettings());
    // The new size was sent while the settings were applied.
    EXPECT_EQ(listener.messages, (std::vector<Message>{{Platform::WM_SIZE, Platform::SIZE_RESTORED,
                                                        Platform::MAKELPARAM(640, 480)}}));
    EXPECT_TRUE(listener.sizes.empty());
    // A back-end that resizes later reports the size again; that report is no news.
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(listener.sizes.empty());

    // The user's resize is reported.
    native->PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(700, 500));
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.sizes, (std::vector<std::vector<int>>{{700, 500}}));
}

// The window's own size, reported again or late, is no resize of the player's; in full screen no
// size is: the mode stays whatever the desktop reports.
TEST_P(OnEachBackEnd, OnlyThePlayersSizesInAWindowAreReported)
{
    // Nobody answers the size signal in this test, so the mode stays 640 x 480 throughout and each
    // posted size is judged against that.
    const struct {
        const char* name;
        bool fullscreen;
        std::vector<std::vector<int>> reported;
    } cases[] = {
        {"windowed", false, {{700, 500}}},
        {"full screen", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a window of its own, because the sizes a window had earlier affect what
        // it reports. This guard stands before the window, as in the fixture, and hides the
        // fixture's member of the same name.
        BackEndWindows backEnd{GetParam()};
        Engine::DisplayBaseParams displayParams;
        WinDesktopWindow desktop{nullptr, displayParams};
        Windowed(displayParams, 800, 600);
        ASSERT_TRUE(desktop.Init());
        displayParams.actualMode.fullscreen = c.fullscreen;
        displayParams.actualMode.SetWindowSize(640, 480);
        ASSERT_TRUE(desktop.ApplySettings());
        std::uint32_t exitValue = 0;
        // Takes out what the opening and the change to 640 x 480 left in the queue before anyone
        // listens.
        desktop.ProcessMessages(exitValue);
        WindowListener listener(desktop);
        Platform::Window& native = *desktop.GetNativeWindow();
        // The repeated 640 x 480 is the window's own size and makes no report, neither at the
        // start nor after 700 x 500. The 700 x 500 is a resize by the player.
        for (const auto& [width, height] : {std::pair(640, 480), std::pair(640, 480), std::pair(800, 600),
                                            std::pair(700, 500), std::pair(640, 480)})
            native.PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(width, height));
        native.PostMessage(Platform::WM_ENTERSIZEMOVE, 0, 0);
        // Inside a size-move the size is held back, and 900 x 650 is reported when the move ends,
        // but not in full screen.
        native.PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(900, 650));
        native.PostMessage(Platform::WM_EXITSIZEMOVE, 0, 0);
        EXPECT_TRUE(desktop.ProcessMessages(exitValue));
        std::vector<std::vector<int>> expected = c.reported;
        // The 800 x 600 the window had first is a size a window back-end may still report late.
        if (!c.fullscreen && GetParam() == BackEnd::Headless)
            expected.insert(expected.begin(), {800, 600});
        // A windowed headless run thus expects 800 x 600, 700 x 500 and 900 x 650, an SDL run the
        // last two, and a full-screen run none.
        if (!c.fullscreen)
            expected.push_back({900, 650});
        EXPECT_EQ(listener.sizes, expected);
    }
}

// A pump hands back once it has handled what was queued when it began, even while handling
// queues more (as a mode change does); a close in the pump still ends it with the quit message.
TEST_P(OnEachBackEnd, APumpHandlesWhatWasQueuedWhenItBeganAndNoMore)
{
    // A message whose handler posts it again each time. A pump that ran until the queue was empty
    // would never return.
    constexpr std::uint32_t kEcho = 0x0400;
    struct Echo : SigSlot::has_slots {
        int onMessage(const Engine::IWindow::Handle&, const std::uint32_t& message, const std::uint32_t&,
                      const std::int32_t&)
        {
            if (message == kEcho)
                native->PostMessage(kEcho, 0, 0);
            return 0;
        }
        Platform::Window* native = nullptr;
    };
    Open();
    Echo echo;
    echo.native = native;
    // Connected ahead of the listener; the copy it posts goes to the end of the queue and so
    // behind the key message posted below.
    window.SignalMessage.connect(&echo, &Echo::onMessage);
    WindowListener listener(window);
    native->PostMessage(kEcho, 0, 0);
    native->PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    EXPECT_TRUE(Pump());
    // Two messages were waiting when the pump began, and two were handled. The copy posted
    // meanwhile is left for the next pump, which in turn leaves one more behind.
    EXPECT_EQ(listener.MessageIds(), (std::vector<std::uint32_t>{kEcho, Platform::WM_KEYDOWN}));
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.MessageIds(), (std::vector<std::uint32_t>{kEcho, Platform::WM_KEYDOWN, kEcho}));

    listener.messages.clear();
    native->PostMessage(Platform::WM_CLOSE, 0, 0);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(lastExitValue, 0u);
    // The queue held one echo and the close. Handling the echo queues another, and handling the
    // close destroys the window and queues the quit message behind that echo. The pump goes on
    // past its first two messages until it has reached the quit, so the second echo is handled as
    // well.
    EXPECT_EQ(listener.MessageIds(), (std::vector<std::uint32_t>{kEcho, Platform::WM_CLOSE, Platform::WM_DESTROY,
                                                                 kEcho, Platform::WM_QUIT}));
}

TEST_P(OnEachBackEnd, DuringASizeMoveTheSizeIsOnlyLoggedAndReportedAtItsEndWhenItChanged)
{
    TestSupport::AllLogLevels levels;
    Open();
    WindowListener listener(window);
    // Made after Open, so the lines logged by Init are not among those compared at the end.
    Engine::LogCapture log;
    native->PostMessage(Platform::WM_ENTERSIZEMOVE, 0, 0);
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(900, 650));
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(910, 655));
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(listener.sizes.empty());
    native->PostMessage(Platform::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(Pump());
    // Of the two sizes in the move only the last is reported, once, when the move ends.
    EXPECT_EQ(listener.sizes, (std::vector<std::vector<int>>{{910, 655}}));

    // Back to the mode's size: nothing to report.
    native->PostMessage(Platform::WM_ENTERSIZEMOVE, 0, 0);
    // The mode is still 800 x 600, as no one applied the reported size. A move that passes through
    // 1000 x 700 and ends at 800 x 600 has changed nothing, and the count stays at 1.
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(1000, 700));
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(800, 600));
    native->PostMessage(Platform::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.sizes.size(), 1u);

    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(640, 480));
    EXPECT_TRUE(Pump());
    const std::wstring method = L"WinDesktop::WinDesktopWindow::WindowsMessage";
    // Both moves log 800 x 600 at their start, the mode's size, while the end of the first logs
    // the last size seen, 910 x 655.
    EXPECT_EQ(TestSupport::LogMessages(log),
              (std::vector<std::wstring>{method + L" WM_ENTERSIZEMOVE: 800x600", method + L" WM_SIZE: 900x650",
                                         method + L" WM_SIZE: 910x655", method + L" WM_EXITSIZEMOVE: 910x655",
                                         method + L" WM_ENTERSIZEMOVE: 800x600", method + L" WM_SIZE: 1000x700",
                                         method + L" WM_SIZE: 800x600", method + L"WM_SIZE: 640x480"}));
}

TEST_P(OnEachBackEnd, ActivationAndTheTitleBarBecomeTheFocusSignal)
{
    Open();
    WindowListener listener(window);
    // The eleven messages give nine focus signals. The second of two mouse moves in a row is
    // silent, and so is the move in an inactive window. Activation is signalled each time, also
    // when the window was active already.
    const struct {
        std::uint32_t message;
        std::uint32_t wParam;
    } messages[] = {
        {Platform::WM_ACTIVATE, Platform::WA_INACTIVE},
        {Platform::WM_ACTIVATE, Platform::WA_ACTIVE},
        {Platform::WM_ACTIVATE, 2 /* WA_CLICKACTIVE */},
        {Platform::WM_NCLBUTTONDOWN, 2}, // pressed on the caption: focus lost while dragging
        {Platform::WM_NCMOUSEMOVE, 2},   // ... and back at the first move after it
        {Platform::WM_NCMOUSEMOVE, 2},   // nothing more
        {Platform::WM_NCLBUTTONDOWN, 2},
        {Platform::WM_NCLBUTTONUP, 2},   // let go: the activation state
        {Platform::WM_ACTIVATE, Platform::WA_INACTIVE},
        {Platform::WM_NCLBUTTONDOWN, 2},
        {Platform::WM_NCMOUSEMOVE, 2}, // inactive: nothing
    };
    for (const auto& m : messages)
        native->PostMessage(m.message, m.wParam, 0);
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.focus, (std::vector<bool>{false, true, true, false, true, false, true, false, false}));
}

TEST_P(OnEachBackEnd, WhileTheModeChangesMessagesAreOnlyPassedOn)
{
    Open();
    WindowListener listener(window);
    // The display holds this flag while it changes the mode. Messages still reach the message
    // signal, but make no focus or size signal.
    params.modeChangeInProgress = true;
    native->PostMessage(Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0);
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(10, 10));
    native->PostMessage(Platform::WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.MessageIds(),
              (std::vector<std::uint32_t>{Platform::WM_ACTIVATE, Platform::WM_SIZE, Platform::WM_ENTERSIZEMOVE}));
    EXPECT_TRUE(listener.focus.empty());
    EXPECT_TRUE(listener.sizes.empty());
    // Still outside a size-move afterwards.
    params.modeChangeInProgress = false;
    // Had the WM_ENTERSIZEMOVE above been taken in, this size would be held back until the move's
    // end; its immediate report shows that the message left no state behind.
    native->PostMessage(Platform::WM_SIZE, 0, Platform::MAKELPARAM(20, 20));
    EXPECT_TRUE(Pump());
    EXPECT_EQ(listener.sizes, (std::vector<std::vector<int>>{{20, 20}}));
}

TEST_P(OnEachBackEnd, AltIsPassedOnAsAnOrdinaryKeyAndAltF4ClosesTheWindow)
{
    Open();
    WindowListener listener(window);
    const std::int32_t altDown = 0x20380001;
    native->PostMessage(Platform::WM_SYSKEYDOWN, Platform::VK_MENU, altDown);
    native->PostMessage(Platform::WM_SYSKEYUP, Platform::VK_MENU, static_cast<std::int32_t>(0xC0380001u));
    EXPECT_TRUE(Pump());
    // Each system key message for Alt is followed by the ordinary one with the same parameters, so
    // a listener that knows only WM_KEYDOWN and WM_KEYUP also sees Alt.
    EXPECT_EQ(listener.messages,
              (std::vector<Message>{{Platform::WM_SYSKEYDOWN, Platform::VK_MENU, altDown},
                                    {Platform::WM_KEYDOWN, Platform::VK_MENU, altDown},
                                    {Platform::WM_SYSKEYUP, Platform::VK_MENU, static_cast<std::int32_t>(0xC0380001u)},
                                    {Platform::WM_KEYUP, Platform::VK_MENU, static_cast<std::int32_t>(0xC0380001u)}}));
    EXPECT_FALSE(native->IsDestroyed());

    listener.messages.clear();
    native->PostMessage(Platform::WM_SYSKEYDOWN, Platform::VK_F4, altDown);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(lastExitValue, 0u);
    // F4 gets no ordinary key message: the system key leads straight to the close, and destruction
    // and quit follow within the same pump.
    EXPECT_EQ(listener.MessageIds(), (std::vector<std::uint32_t>{Platform::WM_SYSKEYDOWN, Platform::WM_CLOSE,
                                                                 Platform::WM_DESTROY, Platform::WM_QUIT}));
    // The native object outlives the destruction of its window, so the pointer may still be asked
    // for its state.
    EXPECT_TRUE(native->IsDestroyed());
    EXPECT_FALSE(native->IsVisible());
}

TEST_P(OnEachBackEnd, ClosingTheWindowQuitsWithZero)
{
    Open();
    WindowListener listener(window);
    // The close alone is posted; the destroy and the quit message that follow come out of its
    // handling, and one pump deals with all three.
    native->PostMessage(Platform::WM_CLOSE, 0, 0);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(lastExitValue, 0u);
    EXPECT_EQ(listener.MessageIds(),
              (std::vector<std::uint32_t>{Platform::WM_CLOSE, Platform::WM_DESTROY, Platform::WM_QUIT}));
}

TEST_P(OnEachBackEnd, TheQuitMessageStoresItsExitValueAndThePumpGoesOn)
{
    Open();
    WindowListener listener(window);
    native->PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    native->PostQuitMessage(3);
    native->PostMessage(Platform::WM_KEYUP, 0x41, 1);
    // The pump answers false because a quit message was among those handled, yet the key message
    // queued behind it is still delivered before it returns.
    EXPECT_FALSE(Pump());
    EXPECT_EQ(lastExitValue, 3u);
    EXPECT_EQ(listener.MessageIds(),
              (std::vector<std::uint32_t>{Platform::WM_KEYDOWN, Platform::WM_QUIT, Platform::WM_KEYUP}));
    // An empty queue: at once true, the exit value untouched.
    EXPECT_TRUE(Pump());
    EXPECT_EQ(lastExitValue, 12345u);
}

TEST_F(DesktopWindow, TheArrowIsSetAtMostEvery100MsAndOnlyStrictlyInside)
{
    // Replaces the real clock, so that the waiting times in the table are exact and the test need
    // not sleep.
    Platform::FakeClock clock;
    clock.SetTickCount(1000);
    Open();
    // The advances add up from tick 1000. The arrow is set at 1000 but not at 1100, since exactly
    // 100 ms is too soon; at 1201 it is set again. Later steps wait 200 ms, so the position alone
    // decides: 0 and the full width or height are outside, 799, 599 is inside.
    const struct {
        const char* name;
        std::uint32_t advance;
        Platform::WindowPoint cursor;
        bool set;
    } steps[] = {
        {"inside", 0, {10, 10}, true},
        {"again within 100 ms", 100, {10, 10}, false},
        {"after 101 ms", 101, {10, 10}, true},
        {"on the left edge", 200, {0, 10}, false},
        {"on the top edge", 200, {10, 0}, false},
        {"at the width", 200, {800, 10}, false},
        {"at the height", 200, {10, 600}, false},
        {"last pixel", 200, {799, 599}, true},
        {"outside", 200, {-1, -1}, false},
    };
    int expected = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        clock.Advance(std::chrono::milliseconds(step.advance));
        headless->SetCursorPosition(step.cursor);
        window.UpdateCursor(0.0f);
        // A running total, because the headless window counts the arrow settings since it was
        // made.
        expected += step.set ? 1 : 0;
        EXPECT_EQ(headless->GetArrowCursorCount(), expected);
    }
    // An inactive window leaves the pointer alone.
    native->PostMessage(Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0);
    EXPECT_TRUE(Pump());
    // Both other conditions are met, a wait above 100 ms and a pointer well inside, so the
    // unchanged count is due to the lost activation.
    clock.Advance(std::chrono::milliseconds(500));
    headless->SetCursorPosition({10, 10});
    window.UpdateCursor(0.0f);
    EXPECT_EQ(headless->GetArrowCursorCount(), expected);
}

TEST_F(DesktopWindow, TheDesktopSizeIsTheMaximisedClientAreaAndTheScreen)
{
    Open();
    headless->SetDesktop({1920, 1040}, {1920, 1080});
    cml::vector2i usable, screen;
    ASSERT_TRUE(window.GetDesktopSize(usable, screen));
    EXPECT_EQ(usable[0], 1920);
    // The caption takes 23 of the work area's height, 1040 - 23 = 1017. The width loses nothing,
    // and the screen size ignores the work area.
    EXPECT_EQ(usable[1], 1017);
    EXPECT_EQ(screen[0], 1920);
    EXPECT_EQ(screen[1], 1080);
}

// The display asks for the desktop before the window opens, to choose the mode it opens with.
TEST(WinDesktopWindow, BeforeInitTheDesktopIsTheOneTheWindowOpensOn)
{
    // No guard chooses a window here, so the program's own factory and its desktop are used. The
    // test can therefore compare the answers before and after Init but not expect fixed numbers.
    Engine::DisplayBaseParams params;
    Windowed(params, 320, 200);
    WinDesktopWindow window(nullptr, params);
    cml::vector2i usableBefore, screenBefore;
    ASSERT_TRUE(window.GetDesktopSize(usableBefore, screenBefore));
    ASSERT_TRUE(window.Init());
    cml::vector2i usable, screen;
    ASSERT_TRUE(window.GetDesktopSize(usable, screen));
    EXPECT_EQ(usableBefore, usable);
    EXPECT_EQ(screenBefore, screen);
    // Two empty answers would also be equal, so this makes sure that a real screen was measured.
    EXPECT_GT(screen[0], 0);
}

TEST(WinDesktopParams, LoadFromTheDisplayConfigurationEvenWhenMadeLater)
{
    HeadlessWindows headless;
    Engine::DisplayBaseParams params;
    Windowed(params, 800, 600);
    Engine::XML::Node display(L"DISPLAY");
    Engine::XML::Node& block = display.AddChild(Engine::XML::Node(L"WinDesktopParams"));
    block.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(L"WinDesktopParams")));
    block.AddAttribute(Engine::XML::Attribute(L"STYLE", 0x00C80000u));
    // Loaded before any window exists: the display parameters have to keep the block until a
    // window with parameters of that name is made.
    params.Load(display);

    {
        WinDesktopWindow window(nullptr, params);
        // The constructor already picks up the kept block, ahead of Init, which then gives the
        // style to the native window.
        EXPECT_EQ(window.GetParams()->style, 0x00C80000u);
        EXPECT_EQ(window.GetParams()->GetName(), L"WinDesktopParams");
        ASSERT_TRUE(window.Init());
        EXPECT_EQ(window.GetNativeWindow()->GetStyle(), 0x00C80000u);

        Engine::XML::Node saved(L"DISPLAY");
        // While the window lives, saving the display parameters also writes the window's block.
        params.Save(saved);
        const Engine::XML::Node* child = saved.GetChild(L"WinDesktopParams");
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(child->GetAttributes().size(), 2u);
        EXPECT_EQ(child->GetAttributes()[0].GetName(), L"NAME");
        EXPECT_EQ(child->GetAttributes()[1].GetName(), L"STYLE");
        // The style is saved as decimal text: 0x00C80000 is 200 * 65536 = 13107200.
        EXPECT_EQ(child->GetAttributes()[1].GetText(), L"13107200");
    }
    // The window took its block along, and a new one starts from the default style again.
    Engine::XML::Node saved(L"DISPLAY");
    // The display parameters outlive the window, so this shows that the window's parameters were
    // taken out of them when it ended.
    params.Save(saved);
    EXPECT_EQ(saved.GetChild(L"WinDesktopParams"), nullptr);
    EXPECT_EQ(WinDesktop::WinDesktopParams().style, 0x00CF0000u);
}

TEST(WinDesktopWindow, TheTitleShowsItsMacrosExpandedThroughTheEngine)
{
    HeadlessWindows headless;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::DisplayBaseParams params;
    // The parameters keep the title with its macro; the expansion happens on the way to the native
    // window and needs the engine passed in below.
    params.windowTitle = L"$(PRODUCT_NAME)";
    WinDesktopWindow window(&engine, params);
    ASSERT_TRUE(window.Init());
    const std::wstring expanded = Engine::ExpandTextMacros(L"$(PRODUCT_NAME)");
    // Guards the comparison that follows: with an unknown macro both sides could be the same
    // unexpanded text and prove nothing.
    EXPECT_NE(expanded, L"$(PRODUCT_NAME)");
    EXPECT_EQ(window.GetNativeWindow()->GetTitle(), expanded);
    window.SetTitle(L"Other");
    EXPECT_EQ(window.GetNativeWindow()->GetTitle(), L"Other");
    EXPECT_EQ(params.windowTitle, L"Other");
}

TEST(WinDesktopWindow, WhileTheDebugConsoleShowsAWindowedWindowSitsAtTheOrigin)
{
    HeadlessWindows headless;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // The engine is one instance for the whole program, so its console setting is remembered here
    // and put back at the end for other tests.
    const bool shown = engine.GetShowConsole();
    Engine::DisplayBaseParams params;
    Windowed(params, 400, 300);
    WinDesktopWindow window(&engine, params);
    engine.ShowConsole(false);
    ASSERT_TRUE(window.Init());
    // 416 x 339 centred in 1024 x 768.
    EXPECT_EQ(HeadlessWindows::Last()->GetPosition(), (Platform::WindowPoint{304, 214}));
    engine.ShowConsole(true);
    // Showing the console does not move the window by itself; the next apply does, with the mode
    // unchanged at 400 x 300.
    ASSERT_TRUE(window.ApplySettings());
    EXPECT_EQ(HeadlessWindows::Last()->GetPosition(), (Platform::WindowPoint{0, 0}));
    engine.ShowConsole(shown);
}

// The engine's main loop ends with the exit value of the quit message that closing posts.
TEST_P(OnEachBackEnd, ClosingTheWindowEndsTheMainLoopWithItsExitValue)
{
    const struct {
        const char* name;
        bool quit;
        int exitValue;
    } cases[] = {
        {"closed", false, 0},
        {"quit", true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement runs in a process of its own, as Start does not return before the loop
        // ends and the process then exits with its result. The window installed in the shared
        // engine thus stays out of the other tests.
        EXPECT_EXIT(
            {
                Engine::MyEngine& engine = Engine::MyEngine::Instance();
                Engine::Display& display = *engine.GetDisplay();
                auto desktop = std::make_shared<WinDesktopWindow>(&engine, display.GetBaseParams());
                display.InstallWindow(desktop);
                desktop->Init();
                Platform::Window& platformWindow = *desktop->GetNativeWindow();
                if (c.quit) {
                    // Posted before the loop starts, the message waits in the queue until the
                    // first pump. The 7 differs from the 0 of an ordinary close, so it proves that
                    // the value is carried through.
                    platformWindow.PostQuitMessage(7);
                } else if (GetParam() == BackEnd::Sdl) {
                    // The user closes the window.
                    SDL_Event event{};
                    // The close enters through SDL's own event queue instead of PostMessage, so
                    // the translation into a window message is tested along with it.
                    event.type = SDL_WINDOWEVENT;
                    event.window.event = SDL_WINDOWEVENT_CLOSE;
                    // SDL window events name their window by its id, so the id has to be that of
                    // the window just opened.
                    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(platformWindow.GetNativeWindow()));
                    SDL_PushEvent(&event);
                } else {
                    platformWindow.PostMessage(Platform::WM_CLOSE, 0, 0);
                }
                std::_Exit(engine.Start());
            },
            testing::ExitedWithCode(c.exitValue), "");
    }
}

TEST(DisplayWithBackEnds, InitOpensTheWindowAndStartsTheRenderer)
{
    HeadlessWindows headless;
    Engine::Display display;
    // Window and renderer share the parameters owned by the display, so what one writes there the
    // other can read. Both are installed before Init, which starts them.
    const auto window = std::make_shared<WinDesktopWindow>(nullptr, display.GetBaseParams());
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, display.GetBaseParams());
    display.InstallWindow(window);
    display.InstallRenderer(renderer);

    ASSERT_TRUE(display.Init());
    EXPECT_TRUE(window->IsInitialised());
    EXPECT_TRUE(renderer->IsInitialised());
    EXPECT_EQ(display.GetRenderer()->GetName(), L"D3D9RENDERER");
    EXPECT_EQ(display.GetWindow()->GetName(), L"WinDesktopWindow");
}

// Keeps the window size of each mode the display announces, so that a test can count the changes
// as well as check them.
struct ModeListener : SigSlot::has_slots {
    int onChanged(const Engine::DisplayModeFullscreen& mode)
    {
        windowSizes.push_back({mode.windowWidth, mode.windowHeight});
        return 0;
    }
    std::vector<std::vector<int>> windowSizes;
};

// The user's resize reaches the display, whose mode change sizes the window without answering
// itself.
TEST(DisplayWithBackEnds, AResizedWindowChangesTheDisplayModeOnce)
{
    HeadlessWindows headless;
    Platform::FakeClock clock;
    Engine::Display display;
    Windowed(display.GetBaseParams(), 800, 600);
    const auto window = std::make_shared<WinDesktopWindow>(nullptr, display.GetBaseParams());
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, display.GetBaseParams());
    display.InstallWindow(window);
    display.InstallRenderer(renderer);
    ASSERT_TRUE(display.Init());
    ModeListener listener;
    // Connected after Init, so the mode the display opens with is not counted as a change.
    display.ModeChangedSignal.connect(&listener, &ModeListener::onChanged);

    Platform::Window& native = *window->GetNativeWindow();
    native.PostMessage(Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(700, 500));
    std::uint32_t exitValue = 0;
    EXPECT_TRUE(window->ProcessMessages(exitValue));
    // The first pump handles the resize and with it the display's mode change; the second handles
    // what that change may have queued. A window that reported its own resize would cause a second
    // change here.
    EXPECT_TRUE(window->ProcessMessages(exitValue));
    EXPECT_EQ(listener.windowSizes, (std::vector<std::vector<int>>{{700, 500}}));
    EXPECT_EQ(native.GetClientSize(), (Platform::ClientSize{700, 500}));
    // The display's mode carries the new size as its logical and its physical size alike, and not
    // just the window.
    const Engine::DisplayModeFullscreen mode = display.GetCurrentMode();
    EXPECT_EQ(mode.width, 700);
    EXPECT_EQ(mode.physicalWidth, 700);
    EXPECT_EQ(mode.physicalHeight, 500);
    // Left set, this flag would keep the window from reporting any later resize or focus change.
    EXPECT_FALSE(display.GetBaseParams().modeChangeInProgress.load());
}

TEST(D3D9Renderer, InstallsItsProfilerAndTakesOnlyItsOwnOutWhenItEnds)
{
    auto& slot = Engine::GraphicsDebugProfiler::Global();
    Engine::DisplayBaseParams params;
    {
        D3D9::D3D9Renderer first(nullptr, params);
        // The slot is global to the program and holds one profiler. The pointer is kept to tell
        // the first renderer's profiler from the second's.
        Engine::GraphicsDebugProfiler* installedByFirst = slot.profiler.load();
        EXPECT_NE(installedByFirst, nullptr);
        EXPECT_FALSE(slot.enabled.load());
        {
            D3D9::D3D9Renderer second(nullptr, params);
            // A newer renderer replaces the installed profiler at once. When it ends, the slot
            // becomes empty and the first one's profiler is not put back.
            EXPECT_NE(slot.profiler.load(), installedByFirst);
        }
        // The second one took only its own out.
        EXPECT_EQ(slot.profiler.load(), nullptr);
    }
    // The first renderer ends while the slot no longer holds its profiler, and the slot simply
    // stays empty.
    EXPECT_EQ(slot.profiler.load(), nullptr);
}

} // namespace

namespace {

// What the renderer makes for its callers it owns: a released or an outlived texture manager
// is gone.
TEST(D3D9Renderer, OwnsTheTextureManagersItMakes)
{
    Engine::DisplayBaseParams params;
    // Weak pointers watch without owning, so expired tells whether the renderer has given up its
    // manager.
    std::weak_ptr<Engine::TextureManager> released;
    std::weak_ptr<Engine::TextureManager> kept;
    {
        D3D9::D3D9Renderer renderer(nullptr, params);
        released = renderer.CreateTextureManager();
        kept = renderer.CreateTextureManager();
        EXPECT_FALSE(released.expired());
        // The manager is gone as soon as it is released, while the other one, made by the same
        // renderer, is left alone.
        renderer.ReleaseTextureManager(released);
        EXPECT_TRUE(released.expired());
        EXPECT_FALSE(kept.expired());
    }
    // Never released by hand, this manager ends together with the renderer that made it.
    EXPECT_TRUE(kept.expired());
}

} // namespace
