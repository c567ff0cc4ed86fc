/*
 * Runs a Direct3D 9 renderer on a windowless display and checks how it recovers from a lost
 * device. Window and renderer are installed on the engine's display before Init, which brings up
 * the device; after that, CheckDevice is called by hand and the mode changes it signals are
 * counted.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"
#include "support/EngineReset.h"

#include "OffscreenDevice.h"

namespace {

struct ModeCounter : SigSlot::has_slots {
    int onChanged(const Engine::DisplayModeFullscreen&)
    {
        ++changes;
        return 0;
    }
    int changes = 0;
};

TEST(D3D9RendererCheckDevice, OnlyADeviceThatCanBeResetSetsTheModeAgainOnce)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::Display& display = *engine.GetDisplay();
    // A reference to the display's own parameters, so windowed mode has to be chosen here, before
    // renderer and window are built from them.
    Engine::DisplayBaseParams& params = display.GetBaseParams();
    params.actualMode.fullscreen = false;
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(&engine, params);
    display.InstallWindow(std::make_shared<D3D9Test::HeadlessGameWindow>(params, 320, 240));
    display.InstallRenderer(renderer);
    ASSERT_TRUE(display.Init());
    ASSERT_NE(renderer->GetDevice(), nullptr);
    std::wstring vertexTextures;
    EXPECT_TRUE(engine.GetEnvironment()->GetText(L"VERTEX_TEXTURES", vertexTextures));
    EXPECT_EQ(vertexTextures, L"1");

    ModeCounter counter;
    display.ModeChangedSignal.connect(&counter, &ModeCounter::onChanged);
    float elapsed = 0.016f;
    // A working device must not lead to a mode change.
    renderer->CheckDevice(elapsed);
    EXPECT_EQ(counter.changes, 0);

    // Lost: the first test reports that it can be reset; the reset heals it at once.
    renderer->GetDevice()->SimulateDeviceLoss(0);
    renderer->CheckDevice(elapsed);
    // The second call finds the device already reset, so the count has to stay at 1.
    renderer->CheckDevice(elapsed);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(renderer->GetDevice()->TestCooperativeLevel(), Platform::D3D_OK);

    // The engine is a shared instance that outlives this test, so the renderer is taken out of its
    // display again.
    display.UninstallRenderer(renderer);
}

} // namespace
