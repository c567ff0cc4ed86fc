// The splash screen on the engine's display with a window that only counts its message pumps and
// a renderer without a device that records its frame calls; the sprite batcher records what the
// GUI draws. Images come from a memory file system; a fake clock keeps the image loop's seconds
// out of the test's time.
#include "misc/SplashScreen.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "platform/kernel/Clock.h"
#include "support/EngineReset.h"
#include "support/RecordingSprite.h"
#include "support/TextureFiles.h"
#include "support/InertWindow.h"

namespace {

using Engine::MyEngine;
using Misc::SplashScreen;

// Answers the quit message once closed; notes every pump in the shared call list.
class PumpWindow final : public TestSupport::InertWindow {
public:
    // Keeps a reference to the caller's list, not a copy, so the list has to outlive the window.
    // The fixture hands the same list to the renderer, and that is how pumps and frame calls end
    // up in one common order.
    explicit PumpWindow(std::vector<std::string>& calls)
        : InertWindow(L"PumpWindow")
        , m_calls(calls)
    {
    }
    bool ProcessMessages(std::uint32_t& exitValue) override
    {
        // Noted before the closed check, so a pump that answers with the quit message is in the
        // list too.
        m_calls.push_back("messages");
        if (!closed)
            return true;
        // The exit value is written just on the closing path; while the window is open the
        // caller's variable stays as it was.
        exitValue = quitCode;
        return false;
    }

    // Set by a test, or by its onPresent callback in the middle of a run. The change is seen at
    // the next pump, not in the frame being drawn.
    bool closed = false;
    std::uint32_t quitCode = 0;

private:
    std::vector<std::string>& m_calls;
};

// Records the frame calls and what the sprite batcher got within each scene; its further texture
// managers keep CPU textures.
class FrameRenderer final : public TestSupport::SpriteRenderer {
public:
    explicit FrameRenderer(std::vector<std::string>& calls)
        : m_calls(calls)
    {
    }

    // The list holds the owning pointer and the caller gets a weak one, so a manager lives as long
    // as its entry in the list. TextureManagerCount() therefore tells a test whether a splash's
    // manager was made and later released.
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override
    {
        auto manager = std::make_shared<TestSupport::SpriteTextureManager>(this);
        m_textureManagers.push_back(manager);
        return manager;
    }
    bool Clear(const Engine::ClearRequest& request) override
    {
        m_calls.push_back("clear");
        clears.push_back(request);
        return true;
    }
    // Empties the sprite recorder first, so that EndScene() finds the pieces of this scene alone.
    // A false beginResult stands for a display that cannot draw; the call is still noted.
    bool BeginScene() override
    {
        m_calls.push_back("begin");
        Sprite().sprites.clear();
        Sprite().triangles.clear();
        return beginResult;
    }
    bool EndScene() override
    {
        // Turns the recorded pieces into file names while the scene is fresh: sprites first, then
        // triangles. A texture that has already expired is left out, so the list can be shorter
        // than the number of pieces.
        m_calls.push_back("end");
        lastSceneFiles.clear();
        const auto note = [this](const std::weak_ptr<Engine::Texture2D>& texture) {
            if (const std::shared_ptr<Engine::Texture2D> drawn = texture.lock())
                lastSceneFiles.push_back(drawn->GetFileName());
        };
        for (const Engine::SpriteDesc& sprite : Sprite().sprites)
            note(sprite.texture);
        for (const Engine::SpriteTriangle& triangle : Sprite().triangles)
            note(triangle.texture);
        return true;
    }
    // Counts the frame before calling onPresent, so the callback sees the new count. EndScene()
    // has filled lastSceneFiles by then, which lets the callback compare what the window shows
    // with what was really drawn.
    bool Present() override
    {
        m_calls.push_back("present");
        ++presents;
        if (onPresent)
            onPresent();
        return true;
    }
    std::size_t TextureManagerCount() const { return m_textureManagers.size(); }

    std::vector<Engine::ClearRequest> clears;
    // The file names of the textures the last scene drew with, one per piece.
    std::vector<std::wstring> lastSceneFiles;
    int presents = 0;
    bool beginResult = true;
    // Optional hook run within Present(). It may change the window or read the scene, but what it
    // captures by reference must still exist whenever a frame is presented.
    std::function<void()> onPresent;

private:
    std::vector<std::string>& m_calls;
};

// Reads the text as raw bytes, without the terminating null. A parse failure marks the test as
// failed but does not stop it; the caller then goes on with whatever the node holds.
Engine::XML::Node Parse(const std::string& text)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(
        node, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    return node;
}

// A full-screen window "LOGO" that shows and hides by its alpha and leaves its NORMAL layer to
// the splash.
const std::string kLogoGui = R"(
<GUI>
	<WINDOW NAME="LOGO">
		<WINDOW_PARAMS ACTUAL_GOAL="HIDE">
			<SHAPE_GOALS><SHAPE_GOAL NAME="FULL"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
			<OPTION_GOALS>
				<OPTION_GOAL NAME="SHOWN" ALPHA="1"/>
				<OPTION_GOAL NAME="HIDDEN" ALPHA="0"/>
			</OPTION_GOALS>
			<ANIM_GOALS>
				<ANIM_GOAL NAME="SHOW" SHAPE="FULL" OPTIONS="SHOWN" INTERPOLATE_ANI_NORMAL="0"/>
				<ANIM_GOAL NAME="HIDE" SHAPE="FULL" OPTIONS="HIDDEN" INTERPOLATE_ANI_NORMAL="0"/>
			</ANIM_GOALS>
		</WINDOW_PARAMS>
	</WINDOW>
</GUI>)";

// Puts the recording window and renderer into the engine's one display for the length of a test. A
// splash made in a test body is a local and so is destroyed before this fixture takes the two out
// again; the splash can still reach the renderer while it cleans up.
class SplashScreenTest : public ::testing::Test {
protected:
    SplashScreenTest()
        : m_display(*MyEngine::Instance().GetDisplay())
        , m_window(std::make_shared<PumpWindow>(m_calls))
        , m_renderer(std::make_shared<FrameRenderer>(m_calls))
    {
        EXPECT_TRUE(m_display.InstallWindow(m_window));
        EXPECT_TRUE(m_display.InstallRenderer(m_renderer));
    }
    ~SplashScreenTest() override
    {
        // Taken out in the reverse order of installing: the renderer goes first, while the window
        // is still in place.
        m_display.UninstallRenderer(m_renderer);
        m_display.UninstallWindow(m_window);
    }

    // The splash's top-level window of that name; empty when none.
    static std::shared_ptr<Engine::GUIWindow> TopWindow(const SplashScreen& splash, const wchar_t* name)
    {
        // Looks at the top level alone; a nested window such as a bar's fill is not found here and
        // needs FindSubWindow().
        for (const auto& window : splash.GetGUISystem()->GetWindows()) {
            if (window->GetName() == name)
                return window;
        }
        return nullptr;
    }
    // Name of the first animation on the window's NORMAL layer, or an empty text when that slot
    // holds none. The splash puts its images on this layer, and the tests compare the name with
    // the image's file path.
    static std::wstring ShownImage(const Engine::GUIWindow& window)
    {
        const auto& animation = window.GetActualState().Layer(Engine::GUIAnimKind::NORMAL).GetAnimations(0)[0];
        return animation ? animation->GetName() : L"";
    }
    // Fake time in seconds: the counter divided by its ticks per second. It has meaning just while
    // a Platform::FakeClock is alive in the test; a new one starts at 0.
    double FakeSeconds() const
    {
        return static_cast<double>(Platform::QueryPerformanceCounter()) / Platform::FakeClock::kCounterFrequency;
    }

    Engine::Display& m_display;
    // Declared ahead of the window and the renderer because both keep a reference to it. Members
    // are built in this order and destroyed in reverse, so the list is there for as long as they
    // are.
    std::vector<std::string> m_calls;
    std::shared_ptr<PumpWindow> m_window;
    std::shared_ptr<FrameRenderer> m_renderer;
};

TEST(SplashProgress, MapsTheFractionIntoEachBarsRange)
{
    struct {
        float fraction, from, to, progress;
    } cases[] = {
        {0.3f, 0.0f, 1.0f, 0.3f},
        // A bar for the second half stays empty through the first.
        {0.3f, 0.5f, 1.0f, 0.0f},
        {0.75f, 0.5f, 1.0f, 0.5f},
        {1.0f, 0.5f, 1.0f, 1.0f},
        // "PROGRESS_BAR" without "PERCENT" counts to 100: the whole loading fills 1 %.
        {1.0f, 0.0f, 100.0f, 0.01f},
        // Equal ends: the fraction itself, within 0 and 1.
        {0.4f, 0.7f, 0.7f, 0.4f},
        {1.5f, 0.7f, 0.7f, 1.0f},
        {-0.5f, 0.7f, 0.7f, 0.0f},
        // A reversed range runs backwards.
        {0.25f, 1.0f, 0.0f, 0.75f},
        // A range that gives no number leaves the bar empty.
        {0.5f, INFINITY, 1.0f, 0.0f},
        {0.5f, NAN, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " in " << c.from << " .. " << c.to);
        EXPECT_FLOAT_EQ(SplashScreen::ProgressOf(c.fraction, c.from, c.to), c.progress);
    }
}

// The PROGRESSBAR attribute of the root gives the first bar, with the range 0 .. 1; the
// PROGRESS_BAR children follow in document order. A single number in PERCENT sets both ends, so
// "0.25" becomes 0.25 .. 0.25, a range with equal ends.
TEST_F(SplashScreenTest, ReadsTheWindowAndTheBarsInOrder)
{
    const SplashScreen splash(Parse(R"(<SPLASH SPLASH_WINDOW="LOGO" PROGRESSBAR="WHOLE">
		<PROGRESS_BAR PROGRESSBAR="SECOND_HALF" PERCENT="0.5 1"/>
		<PROGRESS_BAR PROGRESSBAR="PERCENT_LESS"/>
		<PROGRESS_BAR PROGRESSBAR="ONE_NUMBER" PERCENT="0.25"/>
	</SPLASH>)"),
                              true);
    EXPECT_EQ(splash.GetSplashWindowName(), L"LOGO");
    const auto& bars = splash.GetProgressBars();
    // Has to stop the test on a mismatch: the loop below uses the bar's index for the expected
    // table, which has four rows.
    ASSERT_EQ(bars.size(), 4u);
    const struct {
        const wchar_t* window;
        float from, to;
    } expected[] = {{L"WHOLE", 0.0f, 1.0f}, {L"SECOND_HALF", 0.5f, 1.0f}, {L"PERCENT_LESS", 0.0f, 100.0f},
                    {L"ONE_NUMBER", 0.25f, 0.25f}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].window, expected[i].window);
        EXPECT_FLOAT_EQ(bars[i].from, expected[i].from);
        EXPECT_FLOAT_EQ(bars[i].to, expected[i].to);
    }
}

// The names run from B0 to B4999. With B63 as the last bar kept, the first 64 in document order
// survive and the rest are dropped, so the cut keeps the front of the list and does not replace
// earlier bars.
TEST_F(SplashScreenTest, AHostileNumberOfBarsIsCut)
{
    std::string text = "<SPLASH>";
    for (int i = 0; i < 5000; ++i)
        text += "<PROGRESS_BAR PROGRESSBAR=\"B" + std::to_string(i) + "\"/>";
    const SplashScreen splash(Parse(text + "</SPLASH>"), true);
    EXPECT_EQ(splash.GetProgressBars().size(), SplashScreen::kMaxProgressBars);
    EXPECT_EQ(splash.GetProgressBars().back().window, L"B63");
}

// Follows the lifetime of what a splash creates. The counts of GUI systems and texture managers go
// up by one while it exists and return to their old values after the inner scope. The sprite
// batcher is the exception: the splash draws with the renderer's own.
TEST_F(SplashScreenTest, DrawsThroughManagersOfItsOwnUntilItGoes)
{
    MyEngine& engine = MyEngine::Instance();
    const std::size_t systemsBefore = engine.GetGUISystems().size();
    const std::size_t managersBefore = m_renderer->TextureManagerCount();
    TestSupport::TextureFiles files;
    files.WritePng(L"splash\\logo.png", 4, 4);
    files.Write(L"splash\\logo.tex",
                [] {
                    // CREATE_DEFAULT_ANIMATION makes an animation under the texture's name, which
                    // is why SPLASH_TEX is looked up both as a texture and as an animation below.
                    const std::string list = R"(<TEXTURES><TEXTUR2D NAME="SPLASH_TEX" FILE_NAME="splash\logo.png" CREATE_DEFAULT_ANIMATION="1"/></TEXTURES>)";
                    return CoreTest::Bytes(list.begin(), list.end());
                }());
    // Weak on purpose: a shared pointer here would keep the GUI system alive past the splash and
    // the expiry check after the scope could not hold.
    std::weak_ptr<Engine::GUISystem> system;
    {
        const SplashScreen splash(
            Parse(R"(<SPLASH><GUI><TEXTURE_FILE FILE_NAME="splash\logo.tex"/></GUI></SPLASH>)"), true);
        system = splash.GetGUISystem();
        EXPECT_EQ(engine.GetGUISystems().size(), systemsBefore + 1);
        EXPECT_EQ(m_renderer->TextureManagerCount(), managersBefore + 1);
        // The GUI file's textures and their animations are the splash's alone.
        EXPECT_FALSE(splash.GetTextureManager()->GetTexture(L"SPLASH_TEX").expired());
        EXPECT_TRUE(m_renderer->Textures().GetTexture(L"SPLASH_TEX").expired());
        EXPECT_NE(splash.GetAnimationManager()->Get(L"SPLASH_TEX"), nullptr);
        EXPECT_EQ(splash.GetGUISystem()->GetSprite(), m_renderer->GetSprite());
    }
    EXPECT_TRUE(system.expired());
    EXPECT_EQ(engine.GetGUISystems().size(), systemsBefore);
    EXPECT_EQ(m_renderer->TextureManagerCount(), managersBefore);
}

// A bar window: its fill grows from "EMPTY" to "FULL" at the given speed (0: at once).
std::string Bar(const std::string& name, const std::string& speed)
{
    // The outer window covers 0.2 .. 0.8 of the width and is the progress bar itself; BALKEN names
    // the child that is drawn as its fill. Between the goals EMPTY and FULL just the right edge of
    // the child differs, 0 against 1, so its width relative to the bar is the progress. The name
    // goes into the XML unescaped and must hold no markup characters.
    return R"(<WINDOW NAME=")" + name + R"(" TYPE="PROGRESSBAR">
		<WINDOW_PARAMS>
			<SHAPE_GOALS><SHAPE_GOAL NAME="PLACE"><RELATIV L="0.2" T="0.8" R="0.8" B="0.9"/></SHAPE_GOAL></SHAPE_GOALS>
			<ANIM_GOALS><ANIM_GOAL NAME="DEFAULT" SHAPE="PLACE"/></ANIM_GOALS>
		</WINDOW_PARAMS>
		<PROGRESSBAR_PARAMS BALKEN=")" + name + R"(_FILL" ANIMGOAL_0="EMPTY" ANIMGOAL_100="FULL" SPEED=")" + speed + R"("/>
		<WINDOW NAME=")" + name + R"(_FILL">
			<WINDOW_PARAMS ACTUAL_GOAL="EMPTY">
				<SHAPE_GOALS>
					<SHAPE_GOAL NAME="EMPTY"><RELATIV L="0" T="0" R="0" B="1"/></SHAPE_GOAL>
					<SHAPE_GOAL NAME="FULL"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL>
				</SHAPE_GOALS>
				<ANIM_GOALS><ANIM_GOAL NAME="EMPTY" SHAPE="EMPTY"/><ANIM_GOAL NAME="FULL" SHAPE="FULL"/></ANIM_GOALS>
			</WINDOW_PARAMS>
		</WINDOW>
	</WINDOW>)";
}

// Five kinds of target meet here: full range, second half, missing PERCENT, equal ends, and two
// names that cannot take progress. PLAIN is a window but not a progress bar and GHOST has no
// window at all; SetProgress() has to pass over both and still serve the others.
TEST_F(SplashScreenTest, SetsEachBarToItsShareOfTheLoading)
{
    SplashScreen splash(Parse(R"(<SPLASH PROGRESSBAR="WHOLE"><GUI>)" + Bar("WHOLE", "0") + Bar("SECOND", "0") +
                              Bar("HUNDRED", "0") + Bar("EQUAL", "0") + R"(<WINDOW NAME="PLAIN"/></GUI>
		<PROGRESS_BAR PROGRESSBAR="SECOND" PERCENT="0.5 1"/>
		<PROGRESS_BAR PROGRESSBAR="HUNDRED"/>
		<PROGRESS_BAR PROGRESSBAR="EQUAL" PERCENT="0.7 0.7"/>
		<PROGRESS_BAR PROGRESSBAR="PLAIN"/>
		<PROGRESS_BAR PROGRESSBAR="GHOST"/>
	</SPLASH>)"),
                        true);
    const auto bar = [&splash](const wchar_t* name) {
        // The cast gives null for a window that is missing or of another type, so this helper is
        // for the four real bars.
        return std::dynamic_pointer_cast<Engine::GUIProgressbar>(TopWindow(splash, name));
    };
    const struct {
        float fraction;
        // The expected share of each bar for the fraction. HUNDRED has the range 0 .. 100, so 0.3
        // gives 0.3 / 100 = 0.003; EQUAL has 0.7 at both ends and takes the fraction as it is.
        float whole, second, hundred, equal;
    } cases[] = {
        {0.3f, 0.3f, 0.0f, 0.003f, 0.3f},
        {0.75f, 0.75f, 0.5f, 0.0075f, 0.75f},
        {1.0f, 1.0f, 1.0f, 0.01f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // With false as second argument SetProgress() sets the bars without drawing, so the frame
        // count must not move.
        const int presents = m_renderer->presents;
        splash.SetProgress(c.fraction, false);
        EXPECT_EQ(m_renderer->presents, presents);
        EXPECT_FLOAT_EQ(bar(L"WHOLE")->GetPercent(), c.whole);
        EXPECT_FLOAT_EQ(bar(L"SECOND")->GetPercent(), c.second);
        EXPECT_FLOAT_EQ(bar(L"HUNDRED")->GetPercent(), c.hundred);
        EXPECT_FLOAT_EQ(bar(L"EQUAL")->GetPercent(), c.equal);
    }
    // With true it draws one frame. The total is 1 because neither the constructor nor the calls
    // in the loop presented any.
    splash.SetProgress(0.5f, true);
    EXPECT_EQ(m_renderer->presents, 1);
}

// The bar moves at its own speed, through the frames the splash renders.
TEST_F(SplashScreenTest, ABarWithASpeedMovesThereFrameByFrame)
{
    // Made before the splash, so the GUI's blending runs on fake time from the start and moves on
    // when the test says so.
    Platform::FakeClock clock;
    SplashScreen splash(Parse(R"(<SPLASH PROGRESSBAR="BAR"><GUI>)" + Bar("BAR", "2") + "</GUI></SPLASH>"), true);
    splash.Render();
    const std::shared_ptr<Engine::GUIWindow> fill = splash.GetGUISystem()->GetWindows().front()->FindSubWindow(L"BAR_FILL");
    ASSERT_NE(fill, nullptr);
    // Two lengths a second over half the length: a quarter of a second.
    splash.SetProgress(0.5f, true);
    // The way is 0.5 of the length at 2 lengths a second, so it takes 0.25 s. After 200 ms the
    // fill is still moving; the next 100 ms bring it to 300 ms and past the end.
    EXPECT_TRUE(fill->IsBlending());
    clock.Advance(std::chrono::milliseconds(200));
    splash.Render();
    EXPECT_TRUE(fill->IsBlending());
    clock.Advance(std::chrono::milliseconds(100));
    splash.Render();
    EXPECT_FALSE(fill->IsBlending());
    const Engine::QUAD<float> bar = splash.GetGUISystem()->GetWindows().front()->GetQuad();
    const Engine::QUAD<float> filled = fill->GetQuad();
    // Makes sure the bar is wide enough for the next check to mean something: at more than 100
    // units, a tolerance of 0.5 is less than half a percent of the width.
    ASSERT_GT(bar.c2[0] - bar.c0[0], 100.0f);
    EXPECT_NEAR(filled.c2[0] - filled.c0[0], 0.5f * (bar.c2[0] - bar.c0[0]), 0.5f);
}

TEST_F(SplashScreenTest, RendersMessagesClearSceneAndPresentInOrder)
{
    SplashScreen splash(Parse("<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>"), true);
    // Drops whatever building the splash may have noted, leaving the calls of the one Render()
    // below. Messages come first in a frame, so a close is known before anything is drawn.
    m_calls.clear();
    splash.Render();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"messages", "clear", "begin", "end", "present"}));
    ASSERT_EQ(m_renderer->clears.size(), 1u);
    const Engine::ClearRequest& clear = m_renderer->clears.front();
    EXPECT_TRUE(clear.clearColor && clear.clearDepth && clear.clearStencil);
    // The background is a middle grey, 128 of 255 in each colour channel, and fully opaque. Depth
    // is cleared to the far end and stencil to 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(clear.color[i], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(clear.color[3], 1.0f);
    EXPECT_FLOAT_EQ(clear.depth, 1.0f);
    EXPECT_EQ(clear.stencil, 0u);
    // The counterpart of the closed-window test: while the pump answers true, a frame leaves the
    // engine's state at 0.
    EXPECT_EQ(MyEngine::Instance().GetEngineState(), 0);
}

// When the pump reports the quit message, the splash sets the engine's state to -1 and passes the
// window's code on as exit value. Loading is still under way at that point, so the splash keeps
// drawing: one frame from Render() and one from SetProgress() make two.
TEST_F(SplashScreenTest, AClosedWindowStopsTheEngineAndTheFramesGoOn)
{
    SplashScreen splash(Parse("<SPLASH/>"), true);
    m_window->closed = true;
    m_window->quitCode = 5;
    splash.Render();
    // Something to show in the next frame.
    const std::shared_ptr<Engine::GUISystem> gui = splash.GetGUISystem();
    ASSERT_NE(gui, nullptr);
    gui->SetGUIChanged(true);
    splash.SetProgress(0.5f, true);
    EXPECT_EQ(MyEngine::Instance().GetEngineState(), -1);
    EXPECT_EQ(MyEngine::Instance().GetExitValue(), 5);
    EXPECT_EQ(m_renderer->presents, 2);
}

// The window closed while the first logo shows: the logos end with that frame, not seconds later.
TEST_F(SplashScreenTest, AClosedWindowEndsTheImagesAtOnce)
{
    TestSupport::TextureFiles files;
    for (const wchar_t* name : {L"\\branding\\a.png", L"\\branding\\b.png"})
        files.WritePng(name, 8, 4);
    Platform::FakeClock clock;
    SplashScreen splash(Parse("<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>"), true);
    // Closes the window from within the first present, after that frame's messages were pumped.
    // The loop can notice it at its next pump at the earliest. Left alone, two images of 2 s each
    // would run for 4 s of fake time.
    m_renderer->onPresent = [&] {
        m_window->closed = true;
        m_window->quitCode = 9;
    };
    splash.ShowImages(L"\\branding\\", 2.0);
    EXPECT_EQ(MyEngine::Instance().GetExitValue(), 9);
    // The frame that saw the close, and the one drawn before the next look at the window.
    EXPECT_LE(m_renderer->presents, 2);
}

TEST_F(SplashScreenTest, AFrameTheDisplayCannotDrawThrowsUnlessFailuresAreIgnored)
{
    // Makes each scene fail to begin. The second constructor argument decides what follows: true
    // lets Render() return quietly without presenting, false turns the same failure into an
    // Engine::error.
    m_renderer->beginResult = false;
    {
        SplashScreen tolerant(Parse("<SPLASH/>"), true);
        EXPECT_NO_THROW(tolerant.Render());
        EXPECT_EQ(m_renderer->presents, 0);
    }
    SplashScreen strict(Parse("<SPLASH/>"), false);
    try {
        strict.Render();
        // Reached when Render() returns normally. Without it a missing exception would let the
        // test pass with nothing checked.
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& error) {
        EXPECT_EQ(error.message, L"Misc::SplashScreen::Render: the display cannot draw");
    }
}

TEST_F(SplashScreenTest, ShowsEachImageForItsSecondsAtSixtyFramesASecond)
{
    TestSupport::TextureFiles files;
    for (const wchar_t* name : {L"\\branding\\a.png", L"\\branding\\b.png", L"\\branding\\c.png"})
        files.WritePng(name, 8, 4);
    // Not an image: passed over.
    files.Write(L"\\branding\\readme.txt", CoreTest::Bytes{'h', 'i'});
    Platform::FakeClock clock;
    SplashScreen splash(Parse("<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>"), true);
    const std::shared_ptr<Engine::GUIWindow> logo = TopWindow(splash, L"LOGO");
    ASSERT_NE(logo, nullptr);
    std::vector<std::wstring> shown;
    int framesWithImage = 0;
    // Runs once for each presented frame. It notes an image just when it differs from the one
    // before, so about sixty frames of a.png give one entry, and counts the frames whose scene
    // really drew the image the window claims to show.
    m_renderer->onPresent = [&] {
        const std::wstring image = ShownImage(*logo);
        if (shown.empty() || shown.back() != image)
            shown.push_back(image);
        const auto& files = m_renderer->lastSceneFiles;
        if (!image.empty() && std::find(files.begin(), files.end(), image) != files.end())
            ++framesWithImage;
    };
    const double start = FakeSeconds();
    splash.ShowImages(L"\\branding\\", 2.0);
    const double took = FakeSeconds() - start;

    // Three images at 2 s each make 6 s. The tolerance of 0.1 s leaves room for frame slots that
    // do not divide the time evenly.
    EXPECT_NEAR(took, 6.0, 0.1);
    // Each image's second of fading in is shown frame by frame, a frame slot a whole sixtieth
    // of a second or a little more; the image at rest after it shows no frame again.
    EXPECT_GE(m_renderer->presents, 3 * 55);
    // Of each image's 2 s about one is drawn: 3 * 60 = 180 frames, plus two to spare for each
    // image. Drawing through the resting second as well would give about twice as many and fail
    // here.
    EXPECT_LE(m_renderer->presents, 3 * 60 + 6);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"\\branding\\a.png", L"\\branding\\b.png", L"\\branding\\c.png"}));
    // Drawn from the first frame on: the window fades in, the image is on it all along.
    EXPECT_EQ(framesWithImage, m_renderer->presents);
    // What ShowImages() leaves behind: the splash is no longer running, the window's layer is
    // empty again and its HIDE goal has been requested.
    EXPECT_FALSE(splash.IsRunning());
    EXPECT_EQ(ShownImage(*logo), L"");
    EXPECT_EQ(logo->GetActiveRequest().goal, L"HIDE");
    // The one texture the images shared is gone again.
    EXPECT_EQ(splash.GetTextureManager()->GetUnnamedCount(), 0u);
}

// Each case lacks one thing ShowImages() needs. It has to return before drawing a frame or letting
// time pass, and must not leave an unnamed texture behind from a failed attempt.
TEST_F(SplashScreenTest, WithoutWindowFolderOrImageShowImagesReturnsAtOnce)
{
    TestSupport::TextureFiles files;
    files.WritePng(L"\\branding\\a.png", 4, 4);
    // Starts like a PNG file but ends after six bytes, so the folder has a file with the right
    // extension and still no usable image.
    files.Write(L"\\junk\\broken.png", CoreTest::Bytes{0x89, 'P', 'N', 'G', 0, 0});
    const struct {
        const char* name;
        std::string node;
        const wchar_t* folder;
    } cases[] = {
        {"no splash window", "<SPLASH>" + kLogoGui + "</SPLASH>", L"\\branding"},
        {"a window of another name", "<SPLASH SPLASH_WINDOW=\"OTHER\">" + kLogoGui + "</SPLASH>", L"\\branding"},
        {"no such folder", "<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>", L"\\missing"},
        {"no image that decodes", "<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>", L"\\junk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::FakeClock clock;
        SplashScreen splash(Parse(c.node), true);
        // The renderer belongs to the fixture and is shared by the cases, so its count starts
        // again for each.
        m_renderer->presents = 0;
        splash.ShowImages(c.folder, 2.0);
        // Each case has a fresh fake clock, and time moves when something waits on it. An exact 0
        // therefore shows that not a single frame slot was waited for.
        EXPECT_EQ(FakeSeconds(), 0.0);
        EXPECT_EQ(m_renderer->presents, 0);
        EXPECT_EQ(splash.GetTextureManager()->GetUnnamedCount(), 0u);
    }
}

// On the real clock: the image loop sleeps between its frames instead of spinning.
TEST_F(SplashScreenTest, TheImageLoopLeavesTheProcessorFreeBetweenFrames)
{
    TestSupport::TextureFiles files;
    files.WritePng(L"\\branding\\a.png", 4, 4);
    SplashScreen splash(Parse("<SPLASH SPLASH_WINDOW=\"LOGO\">" + kLogoGui + "</SPLASH>"), true);
    // Processor time of the calling thread alone, so work in other threads of the test program
    // does not spoil the measurement.
    const auto cpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1.0e9;
    };
    // Wall time is taken before the processor time here and after it at the end. The wall interval
    // thus encloses the processor interval, and the ratio cannot come out too high through the
    // order of reading.
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = cpu();
    // The folder is given without a closing backslash here and with one in the tests above; both
    // forms find the images.
    splash.ShowImages(L"\\branding", 0.5);
    const double cpuUsed = cpu() - cpuBefore;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    EXPECT_GE(wall.count(), 0.5);
    // A loop that spins would use nearly as much processor time as wall time. Half leaves room for
    // decoding and drawing on a slow machine.
    EXPECT_LT(cpuUsed, 0.5 * wall.count());
    // Half a second has room for about 30 frames at sixty a second; 20 allows for late wake-ups,
    // yet fails a loop that sleeps too long.
    EXPECT_GE(m_renderer->presents, 20);
}

} // namespace
