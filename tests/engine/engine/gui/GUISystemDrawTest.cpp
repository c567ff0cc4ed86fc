// The GUI system's drawing under the three caching modes, on a recording batcher that can record
// draw calls, a renderer whose off-screen passes draw into CPU textures and a fake tick count.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/rendering/RenderTargetTestSupport.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/SlimReaderWriterLock.h"
#include "support/RecordingSprite.h"

namespace GUISystemDrawTest {

using Engine::GUICachingMode;
using Engine::GUIDrawStep;
using Engine::GUIWindow;

// Records draw calls into lists that count their replays.
class CachingSprite : public TestSupport::RecordingSprite {
public:
    using RecordingSprite::RecordingSprite;

    // Holds no draw calls and just counts its replays. The count is a reference into the sprite,
    // so the sprite must outlive the list; the fixture ensures this by declaring the sprite before
    // the system.
    struct Replay final : Engine::CachedSprites {
        explicit Replay(int& count)
            : replays(count)
        {
        }
        void Draw() override { ++replays; }
        int& replays;
    };

    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>& list) override
    {
        // A second recording inside a running one is refused too. A refusal leaves `list`
        // untouched.
        if (recording || refuse)
            return false;
        list = std::make_shared<Replay>(replays);
        recording = true;
        ++recordings;
        return true;
    }
    // Ends the recording and reports in the same step whether one was running.
    bool EndCaching() override { return std::exchange(recording, false); }

    int replays = 0;
    int recordings = 0;
    bool recording = false;
    bool refuse = false;
};

// Counts the windows asked to draw.
struct DrawCounter : SigSlot::has_slots {
    int windows = 0;
    // The signal reports different steps of a window's drawing. Counting PRE_SUBWINDOWS alone
    // keeps it at one per window, so a frame that draws BACK and FRONT gives 2.
    int onStep(GUIWindow*, const GUIDrawStep::Enumeration& step, bool&)
    {
        windows += step == GUIDrawStep::PRE_SUBWINDOWS ? 1 : 0;
        return 0;
    }
};

class GUISystemDraw : public testing::Test {
protected:
    GUISystemDraw()
    {
        system.SetSprite(&sprite);
        system.Load(GUITest::Parse(LR"(<GUI><WINDOW NAME="BACK"/><WINDOW NAME="FRONT"/></GUI>)"));
        for (const auto& window : system.GetWindows())
            window->sigDrawStep.connect(&counter, &DrawCounter::onStep);
    }

    void Caching(GUICachingMode::Enumeration mode, std::uint32_t delay)
    {
        system.GetParams().SetCachingMode(mode);
        system.GetParams().SetCachingDelay(delay);
    }
    void Advance(int milliseconds) { clock.Advance(std::chrono::milliseconds(milliseconds)); }
    // The windows drawn by one Draw.
    int Frame()
    {
        // The count and the sprite list start empty, so they describe this frame alone, while
        // `replays` and `recordings` add up over the whole test.
        counter.windows = 0;
        sprite.sprites.clear();
        system.Draw();
        return counter.windows;
    }

    // Members are destroyed in reverse order, so the system goes before the sprite, the renderer
    // and the clock.
    Platform::FakeClock clock;
    TestSupport::TestRenderer renderer;
    CachingSprite sprite{&renderer};
    Engine::GUISystem system;
    DrawCounter counter;
};

TEST_F(GUISystemDraw, WithoutCachingEveryFrameDrawsEveryWindow)
{
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Frame(), 2);
        Advance(2000);
    }
    EXPECT_EQ(sprite.recordings, 0);
    EXPECT_TRUE(system.IsGUIChanged()) << "only caching takes the change";
    EXPECT_EQ(system.GetCachingStatus(), L"GUI Caching off!");
}

TEST_F(GUISystemDraw, DrawCallsAreRecordedOnceTheGUIWasStillLongerThanTheDelayThenReplayed)
{
    Caching(GUICachingMode::CACHE_DRAW_CALLS, 100);
    for (int frame = 0; frame < 10; ++frame) {
        // The Draw that follows takes the change and starts the delay at that moment. The 150 ms
        // that pass afterwards exceed the delay of 100, but the next change arrives before the
        // next Draw could record.
        system.SetGUIChanged(true);
        EXPECT_EQ(Frame(), 2);
        Advance(150);
    }
    EXPECT_EQ(sprite.recordings, 0) << "a GUI that changes every frame is never recorded";

    // The last change was taken 150 ms ago, so this frame starts the delay again.
    system.SetGUIChanged(true);
    EXPECT_EQ(Frame(), 2);
    Advance(100);
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(sprite.recordings, 0) << "exactly the delay is not more than it";
    EXPECT_EQ(system.GetCachingStatus(), L"GUI Caching in 0");
    // 101 ms is more than 100, so the next frame records. It still draws both windows itself;
    // replays begin with the frame after it, as the loop's count from 1 shows.
    Advance(1);
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(sprite.recordings, 1);
    EXPECT_FALSE(sprite.recording);
    EXPECT_EQ(system.GetCachingStatus(), L"GUI cached!");
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(sprite.replays, frame);
    }

    // A change drops the recording and starts the delay anew.
    system.SetGUIChanged(true);
    EXPECT_EQ(Frame(), 2);
    EXPECT_FALSE(system.HasDrawCallCache());
    EXPECT_EQ(system.GetCachingStatus(), L"GUI Caching in 100");
    EXPECT_EQ(sprite.replays, 3);
}

TEST_F(GUISystemDraw, ABatcherThatRefusesToRecordDrawsEveryFrame)
{
    Caching(GUICachingMode::CACHE_DRAW_CALLS, 0);
    sprite.refuse = true;
    Frame();
    // 10 ms exceed the delay of 0, so the next frame is due for recording and meets the refusal.
    Advance(10);
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(Frame(), 2);
    EXPECT_FALSE(system.HasDrawCallCache());
}

TEST_F(GUISystemDraw, TextureCachingShowsTheTextureInTheFrameThatRendersIt)
{
    Caching(GUICachingMode::CACHE_TEXTURE, 0);
    // This mode needs the delay reached, not exceeded, so with 0 the first frame already renders.
    // The two windows are drawn into the texture, and a single sprite then shows it.
    EXPECT_EQ(Frame(), 2);
    ASSERT_TRUE(system.HasCacheTexture());
    ASSERT_EQ(sprite.sprites.size(), 1u);
    // The sprite list refers to the texture weakly. Holding it here also keeps its address from
    // being used again, so the last comparison really tells two textures apart.
    const std::shared_ptr<Engine::Texture2D> texture = sprite.sprites[0].texture.lock();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetTextureInfo().width, 1024);
    EXPECT_EQ(texture->GetTextureInfo().height, 768);
    EXPECT_EQ(sprite.sprites[0].ToSpriteQuad().GetQuad(), GUITest::Rect(0.0f, 0.0f, 1024.0f, 768.0f));
    EXPECT_EQ(sprite.sprites[0].color, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));

    EXPECT_EQ(Frame(), 0);
    ASSERT_EQ(sprite.sprites.size(), 1u);
    EXPECT_EQ(sprite.sprites[0].texture.lock(), texture);

    system.SetGUIChanged(true);
    EXPECT_EQ(Frame(), 2);
    EXPECT_NE(sprite.sprites.back().texture.lock(), texture) << "rendered afresh with delay 0";
}

TEST_F(GUISystemDraw, TheTextureCoversTheGUIAreaOfTheRenderResolution)
{
    Caching(GUICachingMode::CACHE_TEXTURE, 50);
    // The area is given in fractions of the 1024 by 768 screen, so its left half is 512 wide.
    system.GetParams().SetGUIArea(GUITest::Rect(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(system.GetScreenQuad(), GUITest::Rect(0.0f, 0.0f, 512.0f, 768.0f));
    EXPECT_EQ(Frame(), 2);
    EXPECT_TRUE(sprite.sprites.empty()) << "not yet still for the delay";
    // Exactly the delay is enough here, whereas the recording of draw calls waits until it is
    // exceeded.
    Advance(50);
    EXPECT_EQ(Frame(), 2);
    ASSERT_EQ(sprite.sprites.size(), 1u);
    EXPECT_EQ(sprite.sprites[0].ToSpriteQuad().GetQuad(), GUITest::Rect(0.0f, 0.0f, 512.0f, 768.0f));
}

TEST_F(GUISystemDraw, WithoutAPassTheFrameIsDrawnDirectlyAndTheNextOneTriesAgain)
{
    // This sprite is given no renderer, so the system finds no off-screen pass to draw the texture
    // in.
    TestSupport::RecordingSprite alone;
    system.SetSprite(&alone);
    Caching(GUICachingMode::CACHE_TEXTURE, 0);
    system.Draw();
    EXPECT_FALSE(system.HasCacheTexture());
    EXPECT_EQ(system.GetCachingStatus(), L"GUI Caching in 0");

    // Also needed because `alone` ends with this test body, before the system does.
    system.SetSprite(&sprite);
    EXPECT_EQ(Frame(), 2);
    EXPECT_TRUE(system.HasCacheTexture());
}

TEST_F(GUISystemDraw, TheStatusCountsTheDelayOverTheWrappingTickCount)
{
    Caching(GUICachingMode::CACHE_DRAW_CALLS, 1000);
    sprite.refuse = true;
    struct Case {
        std::uint32_t changedAt;
        int later;
        const wchar_t* status;
    };
    // The status is the delay less the time since the change, as a signed number: 1000 - 1500 =
    // -500. In the last case the tick count wraps: 0xFFFFFF00 plus 400 is 144, yet the unsigned
    // difference is still 400 and leaves 600.
    const Case cases[] = {
        {5000, 400, L"GUI Caching in 600"},
        {5000, 1500, L"GUI Caching in -500"},
        {0xFFFFFF00u, 400, L"GUI Caching in 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changedAt);
        // The clock is set before the frame, because the Draw inside Frame notes the time of the
        // change.
        clock.SetTickCount(c.changedAt);
        system.SetGUIChanged(true);
        Frame();
        Advance(c.later);
        EXPECT_EQ(system.GetCachingStatus(), c.status);
    }
}

TEST_F(GUISystemDraw, ANewDisplayModeDropsTheCacheAndRebuildsEveryLook)
{
    Caching(GUICachingMode::CACHE_DRAW_CALLS, 0);
    Frame();
    Advance(1);
    Frame();
    ASSERT_TRUE(system.HasDrawCallCache());
    // Brings the looks up to date first, so that a dirty quad afterwards must come from the mode
    // change.
    for (const auto& window : system.GetWindows())
        window->UpdateCachedValues();
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    system.ConnectDisplay(display);
    display.ModeChangedSignal.emit(Engine::DisplayModeFullscreen());
    EXPECT_TRUE(system.IsGUIChanged());
    for (const auto& window : system.GetWindows())
        EXPECT_TRUE(window->GetActualState().Shape().IsQuadDirty()) << Engine::ToNarrowString(window->GetName());
    EXPECT_EQ(Frame(), 2) << "the recording is dropped";
    // The display belongs to the engine instance and outlives this test's system, so the
    // connection is cut by hand.
    display.ModeChangedSignal.disconnect(&system);
}

namespace {

// Global because the hook is a plain function without captures, and atomic because one thread sets
// it while another polls it.
std::atomic<bool> s_waitsForALock{false};
void NoteWaitForALock() { s_waitsForALock = true; }

} // namespace

// The main thread changes the mode while a loop worker updates or draws the windows: the change
// waits for the frame lock.
TEST_F(GUISystemDraw, ANewDisplayModeWaitsForTheFrameBeingUpdatedOrDrawn)
{
    for (const auto& window : system.GetWindows())
        window->UpdateCachedValues();
    s_waitsForALock = false;
    std::atomic<bool> changed{false};
    // Built in place in an optional, so the lock can be released before the end of the scope.
    std::optional<Engine::GUISystem::FrameLock> frame(std::in_place, system);
    std::thread modeChange([&] {
        Platform::SetBeforeBlockingHook(&NoteWaitForALock);
        system.OnDisplayModeChanged(Engine::DisplayModeFullscreen());
        Platform::SetBeforeBlockingHook(nullptr);
        changed = true;
    });
    // Ends when the thread is about to block or when the change has gone through, so a missing
    // wait fails the check below instead of hanging the test.
    while (!s_waitsForALock && !changed)
        std::this_thread::yield();
    EXPECT_TRUE(s_waitsForALock.load()) << "the change went on during the frame";
    // Must come before the join: the thread is waiting for this lock, and joining it with the lock
    // still held would never return.
    frame.reset();
    modeChange.join();
    EXPECT_TRUE(system.IsGUIChanged());
    for (const auto& window : system.GetWindows())
        EXPECT_TRUE(window->GetActualState().Shape().IsQuadDirty()) << Engine::ToNarrowString(window->GetName());
}

} // namespace GUISystemDrawTest
