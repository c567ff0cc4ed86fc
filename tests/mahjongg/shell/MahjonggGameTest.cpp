// The game's part in texture suspension, on a started engine. The engine lives once per process,
// so the checks run in a child process with a fresh install folder as working folder.
#include "mahjongg/shell/MahjonggGame.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "ProgramRun.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ProgramStates.h"
#include "support/TempFolder.h"
#include "support/TestInputs.h"

namespace {

using Engine::MyEngine;
using Engine::TextureManager;

// Notes the shared tick count each time the textures are asked to check their idle time.
class CheckRecorder : public SigSlot::has_slots {
public:
    int onTextureCheck()
    {
        ticks.push_back(TextureManager::SharedTickCount().load());
        return 0;
    }
    std::vector<std::uint32_t> ticks;
};

// The device the engine renders on; null without one.
Platform::GfxDevice* DeviceOf(MyEngine& engine)
{
    auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
    return renderer != nullptr ? renderer->GetDevice() : nullptr;
}

// The frames the device presented: drawn, or the last one shown again.
std::uint64_t Presented(Platform::GfxDevice& device)
{
    const Platform::GfxFrameCounters counters = device.GetFrameCounters();
    return counters.drawnFrames + counters.reusedFrames;
}

// The picture the window shows: the device's back buffer, rows top first, as 0xAARRGGBB.
std::vector<std::uint32_t> BackBufferPixels(Platform::GfxDevice& device)
{
    Platform::GfxSurface* back = nullptr;
    EXPECT_EQ(device.GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back), Platform::D3D_OK);
    if (back == nullptr)
        return {};
    Platform::GfxSurfaceDesc description;
    back->GetDesc(&description);
    Platform::GfxTexture* copy = nullptr;
    device.CreateTexture(description.Width, description.Height, 1, 0, description.Format, Platform::D3DPOOL_SYSTEMMEM,
                         &copy);
    Platform::GfxSurface* level = nullptr;
    copy->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device.GetRenderTargetData(back, level), Platform::D3D_OK);
    Platform::GfxLockedRect locked;
    level->LockRect(&locked, nullptr, Platform::D3DLOCK_READONLY);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(description.Width) * description.Height);
    for (std::uint32_t y = 0; y < description.Height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * description.Width],
                    static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    description.Width * 4u);
    level->UnlockRect();
    level->Release();
    copy->Release();
    back->Release();
    return pixels;
}

// The game's update and render steps as the engine's loop runs them, for the seconds, each of
// the length; with lateEvery, that step and every lateEvery-th after it late, taking 1.6 times
// the length.
void RunSteps(MyEngine& engine, Mahjongg::MahjonggGame& game, double seconds, double length, int lateEvery = 0)
{
    for (int step = 0; step < static_cast<int>(seconds / length); ++step) {
        const double taken = lateEvery > 0 && step % lateEvery == 0 ? length * 1.6 : length;
        engine.GetUpdateTimer().UpdateByStep(taken, true);
        game.onUpdate(engine.GetUpdateTimer());
        engine.GetRenderTimer().UpdateByStep(taken, true);
        game.onRender(engine.GetRenderTimer());
    }
}

void CheckTheGame(MyEngine& engine)
{
    Platform::FakeClock clock;
    Engine::Timer& update = engine.GetUpdateTimer();
    {
        Mahjongg::MahjonggGame game(false);
        EXPECT_EQ(TextureManager::ActiveAutoSuspendSlots.load(), ~(1u << 30));
        const std::shared_ptr<Engine::TimerSlot> slot = update.FindChild(L"SUSPEND");
        ASSERT_NE(slot, nullptr);
        CheckRecorder recorder;
        engine.GetRenderer()->TextureCheckSignal.connect(&recorder, &CheckRecorder::onTextureCheck);

        // Real time: the game's pause does not stop it.
        update.SetPaused(-1);
        const struct {
            double step;
            std::uint32_t tick;
            std::vector<std::uint32_t> checks;
        } steps[] = {
            {4.9, 100, {}},
            {0.2, 200, {200}},
            {0.4, 300, {200}},
            {0.1, 400, {200, 400}},
            {1.5, 500, {200, 400}},
            {0.5, 600, {200, 400, 600}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.tick);
            clock.SetTickCount(step.tick);
            update.UpdateByStep(step.step, true);
            EXPECT_EQ(recorder.ticks, step.checks);
        }

        // With the loops on workers the check waits for the render step, where the context
        // lives that frees device textures; one check waits at a time, and it reads the clock
        // when it runs.
        Engine::LoopChanges::SetDeferred(true);
        for (const std::uint32_t tick : {700u, 800u}) {
            clock.SetTickCount(tick);
            update.UpdateByStep(0.5, true);
        }
        EXPECT_EQ(recorder.ticks, (std::vector<std::uint32_t>{200, 400, 600}));
        clock.SetTickCount(900);
        Engine::LoopChanges::Render().ApplyPending();
        EXPECT_EQ(recorder.ticks, (std::vector<std::uint32_t>{200, 400, 600, 900}));
        Engine::LoopChanges::SetDeferred(false);
    }
    EXPECT_EQ(update.FindChild(L"SUSPEND"), nullptr);
}

TEST(MahjonggGame, KeepsSlot30AwakeAndDrivesTheTextureCheckOnRealTime)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, CheckTheGame);
}

void DrawOneFrame(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    const auto blend = engine.GetRenderer()->GetDefaultBlendState();
    ASSERT_NE(blend, nullptr);
    const Engine::RenderTargetBlendState& first = blend->renderTarget[0];
    EXPECT_TRUE(first.blendEnable);
    EXPECT_EQ(first.srcBlend, Engine::BlendFactor::SRC_ALPHA);
    EXPECT_EQ(first.destBlend, Engine::BlendFactor::INV_SRC_ALPHA);
    EXPECT_EQ(first.srcBlendAlpha, Engine::BlendFactor::ONE);
    EXPECT_EQ(first.destBlendAlpha, Engine::BlendFactor::INV_SRC_ALPHA);
    EXPECT_FALSE(blend->renderTarget[1].blendEnable);
    EXPECT_NE(Engine::FFD::GetSharedMatrixTexture(), nullptr);

    auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetDevice(), nullptr);
    game.onRender(engine.GetRenderTimer());
    // The frame went through the back buffer: its middle holds the grey clear colour.
    Platform::GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(renderer->GetDevice()->GetBackBuffer(0, 0, 0, &backBuffer), Platform::D3D_OK);
    const Platform::GfxPresentParameters& present = renderer->GetPresentParameters();
    const Platform::GfxRect middle{static_cast<std::int32_t>(present.BackBufferWidth / 2),
                                   static_cast<std::int32_t>(present.BackBufferHeight / 2),
                                   static_cast<std::int32_t>(present.BackBufferWidth / 2 + 1),
                                   static_cast<std::int32_t>(present.BackBufferHeight / 2 + 1)};
    Platform::GfxLockedRect locked;
    ASSERT_EQ(backBuffer->LockRect(&locked, &middle, Platform::D3DLOCK_READONLY), Platform::D3D_OK);
    const std::uint32_t pixel = *static_cast<const std::uint32_t*>(locked.pBits);
    backBuffer->UnlockRect();
    backBuffer->Release();
    EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00808080u);
}

TEST(MahjonggGame, SetsAlphaBlendingAsDefaultAndDrawsAGreyFrame)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, DrawOneFrame);
}

void RenderAtRest(MyEngine& engine)
{
    Platform::GfxDevice* device = DeviceOf(engine);
    ASSERT_NE(device, nullptr);
    const std::uint64_t beforeTheGame = device->GetFrameCounters().drawnFrames;
    Mahjongg::MahjonggGame game(false);
    // Renders a frame; true when the device drew it rather than showing the last one again.
    const auto drawn = [&] {
        const std::uint64_t before = device->GetFrameCounters().drawnFrames;
        game.onRender(engine.GetRenderTimer());
        return device->GetFrameCounters().drawnFrames > before;
    };
    // The grey screen is drawn once: by the splash screen while the game loads (without
    // "splash.spl" its frames are the same grey) or else by the game's first frame.
    drawn();
    EXPECT_GT(device->GetFrameCounters().drawnFrames, beforeTheGame);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(drawn());

    // CTRL+F7: the frame before the screenshot is drawn.
    TestSupport::TestKeyState keys;
    keys.Press(Engine::VirtualKeyCode::VKC_CONTROL);
    keys.Press(Engine::VirtualKeyCode::VKC_F7);
    Engine::ProcessedList processed;
    engine.onKeyDown(keys, Engine::VirtualKeyCode::VKC_F7, processed);
    ASSERT_TRUE(engine.IsScreenshotPending());
    EXPECT_TRUE(drawn());
    engine.SaveScreenshot();
    // Reading the window's target copies it, work that falls into the next frame: that frame
    // and the one after it differ from their last, then the screen is at rest again.
    bool resting = false;
    for (int frame = 0; frame < 3 && !resting; ++frame)
        resting = !drawn();
    EXPECT_TRUE(resting);

    // A mode change makes the device anew: the next frame is drawn.
    Engine::Display& display = *engine.GetDisplay();
    display.SetMode(display.GetCurrentMode(), false, false);
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
}

// The game's update and render steps as the engine's loop runs them, at 120 a second: a still
// screen presents no frame over two seconds of them, a change presents one.
void PresentOnlyChanges(MyEngine& engine)
{
    Platform::GfxDevice* device = DeviceOf(engine);
    ASSERT_NE(device, nullptr);
    Mahjongg::MahjonggGame game(false);
    const auto steps = [&](double seconds) { RunSteps(engine, game, seconds, 1.0 / 120.0); };
    steps(0.5);
    const std::uint64_t atRest = Presented(*device);
    steps(2.0);
    EXPECT_EQ(Presented(*device), atRest) << "a still screen";

    engine.GetGUISystem()->SetGUIChanged(true);
    steps(0.5);
    EXPECT_EQ(Presented(*device), atRest + 1) << "one change";
    engine.RequestFrame();
    steps(0.5);
    EXPECT_EQ(Presented(*device), atRest + 2) << "a frame asked for";
}

// A level of four tiles in a row, started by the tests' board-screen menu, played by a player
// without tutorials; its tiles fly in quickly, drawn with the bundled tile set's settings. The
// level has no goals unless given, and so no clock; the menu may add the in-game display.
void PrepareFourTileLevel(const TestSupport::TempFolder& folder, const std::string& goals = "",
                          const char* menu = ProgramRun::kBoardMenu)
{
    ProgramRun::CopyContent(folder, ProgramRun::kLevelContent, menu);
    ProgramRun::QuickEntry(folder);
    // The bundled slice settings, which differ between the low and the high quality.
    const std::filesystem::path sets = std::filesystem::path("Tiles") / "tilesets.lst";
    std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / sets, folder.Path() / sets,
                               std::filesystem::copy_options::overwrite_existing);
    ProgramRun::ZoomingPlayer(folder);
    ProgramRun::WriteFourTileLevel(folder, goals);
}

// The level at rest presents a frame asked for, then none under render loops whose pace says
// nothing of what a frame costs: a loaded machine's steps far apart while nothing is drawn, and
// held to 30 steps a second with a late step now and then. Neither presents a frame over three
// seconds (the board's detail follows the render rate, and each change of it lays the board out
// again).
void StillLevelUnderPaces(MyEngine& engine)
{
    Platform::GfxDevice* device = DeviceOf(engine);
    ASSERT_NE(device, nullptr);
    Mahjongg::MahjonggGame game(false);
    const auto steps = [&](double seconds, double length, int lateEvery) {
        RunSteps(engine, game, seconds, length, lateEvery);
    };
    // The deal, at the uncapped loop's pace, until the level reports its rest.
    for (int second = 0; second < 60 && Platform::ProgramStates::Count("LEVEL") == 0; ++second)
        steps(1.0, 1.0 / 120.0, 0);
    ASSERT_GT(Platform::ProgramStates::Count("LEVEL"), 0u);
    steps(1.0, 1.0 / 120.0, 0);
    const std::uint64_t dealt = Presented(*device);
    engine.RequestFrame();
    steps(1.0, 1.0 / 120.0, 0);
    EXPECT_EQ(Presented(*device), dealt + 1) << "a frame asked for";

    const struct {
        const char* what;
        double period;
        double step;
        int lateEvery;
    } paces[] = {
        {"uncapped, steps far apart", 1.0 / 120.0, 1.0 / 12.0, 0},
        {"held to 30 a second", 1.0 / 30.0, 1.0 / 30.0, 7},
    };
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.what);
        engine.SetRenderPeriod(pace.period);
        const std::uint64_t atRest = Presented(*device);
        steps(3.0, pace.step, pace.lateEvery);
        EXPECT_EQ(Presented(*device), atRest) << "a still level";
    }
}

// The level with its clock running: each tick is drawn only where the clock's text was and is,
// and the window then shows what a whole frame of the same moment shows.
void ClockTicksDrawnInPart(MyEngine& engine)
{
    Platform::GfxDevice* device = DeviceOf(engine);
    ASSERT_NE(device, nullptr);
    Mahjongg::MahjonggGame game(false);
    const auto steps = [&](double seconds) { RunSteps(engine, game, seconds, 1.0 / 60.0); };
    for (int second = 0; second < 60 && Platform::ProgramStates::Count("LEVEL") == 0; ++second)
        steps(1.0);
    ASSERT_GT(Platform::ProgramStates::Count("LEVEL"), 0u);
    // Every digit once: a glyph new to the font's page is uploaded within its frame, which then
    // runs as it comes and is drawn whole.
    steps(11.0);
    const std::vector<std::uint32_t> atStart = BackBufferPixels(*device);
    const Platform::GfxFrameCounters before = device->GetFrameCounters();
    steps(3.5);
    const Platform::GfxFrameCounters ticked = device->GetFrameCounters();
    EXPECT_GE(ticked.partFrames - before.partFrames, 3u) << "the clock's ticks";
    EXPECT_EQ(ticked.drawnFrames - before.drawnFrames, ticked.partFrames - before.partFrames) << "nothing else";

    const std::vector<std::uint32_t> inPart = BackBufferPixels(*device);
    EXPECT_NE(inPart, atStart) << "the clock's digits changed";
    device->RequestRedraw();
    engine.RequestFrame();
    game.onRender(engine.GetRenderTimer());
    const Platform::GfxFrameCounters redrawn = device->GetFrameCounters();
    ASSERT_EQ(redrawn.drawnFrames, ticked.drawnFrames + 1);
    EXPECT_EQ(redrawn.partFrames, ticked.partFrames) << "drawn whole";
    const std::vector<std::uint32_t> whole = BackBufferPixels(*device);
    ASSERT_EQ(whole.size(), inPart.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
        differing += whole[i] != inPart[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// In a folder that holds the bundled splash screen and its one branding image.
void WatchTheSplash(MyEngine& engine)
{
    Platform::GfxDevice* device = DeviceOf(engine);
    ASSERT_NE(device, nullptr);
    const std::size_t systems = engine.GetGUISystems().size();
    const std::uint64_t before = Presented(*device);
    {
        // The image's two seconds pass on this clock, at once.
        Platform::FakeClock clock;
        Mahjongg::MahjonggGame game(false);
        EXPECT_NEAR(static_cast<double>(Platform::QueryPerformanceCounter()) / Platform::FakeClock::kCounterFrequency,
                    2.0, 0.1);
        // The image's fade-in frame by frame at 60 a second, nothing while it then stands still,
        // and at most one frame after each of the 10 loading steps.
        const std::uint64_t frames = Presented(*device) - before;
        EXPECT_GE(frames, 55u);
        EXPECT_LE(frames, 75u);
        EXPECT_EQ(engine.GetGUISystems().size(), systems);
    }
}

TEST(MahjonggGame, ShowsTheBrandingImageThenAFrameAfterEachLoadingStep)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : {"splash.spl", "gui", "branding"})
        std::filesystem::copy(content / name, folder.Path() / name, std::filesystem::copy_options::recursive);
    EngineProcess::OnStartedEngine(folder, WatchTheSplash);
}

TEST(MahjonggGame, AStillScreenPresentsNothingAndAChangeOneFrame)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, PresentOnlyChanges);
}

TEST(MahjonggGame, AStillLevelPresentsNothingWhateverThePaceOfTheRenderLoop)
{
    TestSupport::TempFolder folder;
    PrepareFourTileLevel(folder);
    EngineProcess::OnStartedEngine(folder, StillLevelUnderPaces);
}

TEST(MahjonggGame, TheClockTicksAreDrawnOnlyWhereItsTextIsAndShowWhatAWholeFrameShows)
{
    TestSupport::TempFolder folder;
    PrepareFourTileLevel(folder, ProgramRun::kFourTileGoals, "menu_ingame_hud.mnu");
    std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "texte_ingame.lng",
                               folder.Path() / "texte_ingame.lng");
    EngineProcess::OnStartedEngine(folder, ClockTicksDrawnInPart);
}

TEST(MahjonggGame, TheGreyScreenAtRestIsDrawnOnceAndAgainForAScreenshotOrAModeChange)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, RenderAtRest);
}

} // namespace
