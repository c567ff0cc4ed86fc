/*
 * Runs D3D9Renderer on a real device and checks what reaches it: the present parameters, the
 * render states, the signals around a reset and the cleared pixels. The fixture installs a window
 * and the renderer in a display and lets Init create the device. It connects its signal log after
 * that, so the log holds what the test itself causes. State tests set up an engine state object,
 * apply it and read the values back from the device. The last two tests use a renderer that has
 * not been given a device.
 */
#include <bit>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/plugins/d3d9/D3D9RenderStates.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/kernel/Clock.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"
#include "support/InertWindow.h"

namespace {

// A window without a native one: the device draws into a hidden window of its own.
class CountingWindow final : public TestSupport::InertWindow {
public:
    explicit CountingWindow(Engine::DisplayBaseParams& params)
        : InertWindow(L"NoNativeWindow", &params)
    {
    }
    bool ApplySettings() override
    {
        // Counted so that a test can tell that a mode change also reached the window.
        ++applied;
        return true;
    }

    int applied = 0;
};

// The three slots write into one list, so the order across different signals can be compared. A
// slot belongs to an object derived from has_slots, which ends its connections when it is
// destroyed.
struct SignalLog : SigSlot::has_slots {
    int onLost()
    {
        events.push_back("lost");
        return 0;
    }
    int onReset()
    {
        events.push_back("reset");
        return 0;
    }
    int onTargets()
    {
        events.push_back("targets");
        return 0;
    }
    std::vector<std::string> events;
};

class D3D9RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A reference to the display's own parameters, not a copy: the renderer and the window are
        // made with the same object, and the tests read back from it what the renderer wrote.
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        params.actualMode.fullscreen = false;
        // Has to be set before Init, which creates the device for the mode found here.
        params.actualMode.SetWindowSize(320, 240);
        window = std::make_shared<CountingWindow>(params);
        renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
        display.InstallWindow(window);
        display.InstallRenderer(renderer);
        ASSERT_TRUE(display.Init());
        ASSERT_NE(renderer->GetDevice(), nullptr);
        // Connected after Init, so the creation of the device leaves no events and each test
        // starts with an empty list.
        renderer->DeviceLostSignal.connect(&log, &SignalLog::onLost);
        renderer->DeviceResetSignal.connect(&log, &SignalLog::onReset);
        renderer->RenderTargetChangedSignal.connect(&log, &SignalLog::onTargets);
    }

    std::uint32_t State(Platform::GfxRenderState state) const
    {
        // A marker value: if the device refuses the query, the comparison fails and shows
        // 0xDEADBEEF instead of a chance match.
        std::uint32_t value = 0xDEADBEEF;
        renderer->GetDevice()->GetRenderState(state, &value);
        return value;
    }

    // Checks the listed states only. The caller names those it cares about, and each mismatch is
    // reported with the number of its state.
    void ExpectStates(const std::map<Platform::GfxRenderState, std::uint32_t>& expected) const
    {
        for (const auto& [state, value] : expected)
            EXPECT_EQ(State(state), value) << "render state " << state;
    }

    Engine::Display display;
    std::shared_ptr<CountingWindow> window;
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    // Declared last and so destroyed first, while the renderer and its signals still exist.
    SignalLog log;
};

TEST_F(D3D9RendererTest, InitCreatesTheDeviceForTheCurrentModeAndWritesItBack)
{
    EXPECT_TRUE(renderer->IsInitialised());
    const Platform::GfxPresentParameters& present = renderer->GetPresentParameters();
    // Init has written the mode it got back into the shared parameters, so they must agree with
    // the device's present parameters.
    const Engine::DisplayModeFullscreen& mode = display.GetBaseParams().actualMode;
    EXPECT_EQ(present.Windowed, 1);
    // Direct3D 9 requires a refresh rate of 0 for a windowed device.
    EXPECT_EQ(present.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(mode.width), present.BackBufferWidth);
    EXPECT_EQ(static_cast<std::uint32_t>(mode.height), present.BackBufferHeight);
    EXPECT_EQ(present.EnableAutoDepthStencil, 1);
    EXPECT_EQ(present.AutoDepthStencilFormat, Platform::D3DFMT_D24S8);
    EXPECT_FALSE(display.GetBaseParams().desktopSize);
}

TEST_F(D3D9RendererTest, SetModeResetsTheDeviceToTheNewBackBufferBetweenTheSignals)
{
    // A copy that SetMode changes: it takes the mode by reference and writes the format the device
    // got into it.
    Engine::DisplayModeFullscreen request = display.GetCurrentMode();
    request.fullscreen = false;
    // Chosen because it does not survive the round trip; Direct3D has one format for BGRA8_U and
    // ARGB8_U.
    request.format = Engine::TextureFormat::BGRA8_U;
    request.refreshRate = 59.94;
    request.SetWindowSize(800, 600);
    request.SetRenderResolution(800, 600);
    const int appliedBefore = window->applied;
    ASSERT_TRUE(renderer->SetMode(request, window.get()));

    EXPECT_GT(window->applied, appliedBefore);
    // Holders of device resources must let go before the reset and may rebuild only after it. The
    // change of render targets is told last.
    EXPECT_EQ(log.events, (std::vector<std::string>{"lost", "reset", "targets"}));
    EXPECT_EQ(renderer->GetPresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(renderer->GetPresentParameters().BackBufferHeight, 600u);
    Platform::GfxSurface* back = nullptr;
    // The size is taken from the surface itself as well, since the present parameters alone would
    // not prove that the reset took place.
    ASSERT_EQ(renderer->GetDevice()->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back), Platform::D3D_OK);
    Platform::GfxSurfaceDesc description;
    back->GetDesc(&description);
    // GetBackBuffer adds a reference. A back buffer still held would make a later reset of the
    // device fail.
    back->Release();
    EXPECT_EQ(description.Width, 800u);
    EXPECT_EQ(description.Height, 600u);
    // Written back as the device has it: BGRA8_U comes back as ARGB8_U, the rate truncated.
    const Engine::DisplayModeFullscreen& current = display.GetBaseParams().actualMode;
    EXPECT_EQ(current.width, 800);
    EXPECT_EQ(current.height, 600);
    EXPECT_EQ(current.format, Engine::TextureFormat::ARGB8_U);
    EXPECT_EQ(current.refreshRate, 59.0);
    EXPECT_EQ(request.format, Engine::TextureFormat::ARGB8_U);
}

TEST_F(D3D9RendererTest, AResetFailingJustUnderASecondSucceedsAndLongerThrowsAfterTheLostSignal)
{
    Engine::DisplayModeFullscreen request = display.GetBaseParams().actualMode;
    {
        // The level settings and the capture live in this block only, so the second loss below is
        // not part of the line count.
        TestSupport::DefaultLogLevels levels;
        Engine::LogCapture capture;
        // SetMode repeats a failing reset for about a second. A loss of 900 ends within that time;
        // the 1100 further down outlasts it.
        renderer->GetDevice()->SimulateDeviceLoss(900);
        ASSERT_TRUE(renderer->SetMode(request, window.get()));
        EXPECT_EQ(log.events, (std::vector<std::string>{"lost", "reset", "targets"}));
        // The attempts of that second all failed alike: one line, not one per attempt.
        const std::wstring line = L"D3D9::D3D9Renderer::setModeImpl Direct3D9 Reset failed! HR: " +
                                  std::to_wstring(Platform::D3DERR_DEVICELOST);
        EXPECT_EQ(TestSupport::LogMessages(capture), std::vector<std::wstring>{line});
    }
    // The list keeps growing over the test, so the events of the successful change are dropped
    // first.
    log.events.clear();
    renderer->GetDevice()->SimulateDeviceLoss(1100);
    try {
        renderer->SetMode(request, window.get());
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& e) {
        // rfind from position 0 tests for a prefix. The result code after it is left open.
        EXPECT_EQ(e.message.rfind(L"Direct3D9 Reset failed! HR:", 0), 0u) << std::string(e.message.begin(), e.message.end());
    }
    // The lost signal goes out before the first attempt, so it is there even though the reset
    // fails. The other two wait for success and must be missing.
    EXPECT_EQ(log.events, (std::vector<std::string>{"lost"}));
}

TEST_F(D3D9RendererTest, DepthStencilApplyWritesEveryStateAndKeepsTheLastReference)
{
    // The factory hands out a weak pointer. Locking it keeps the state alive for the length of the
    // test.
    const auto state = renderer->CreateDepthStencilState().lock();
    state->depthEnable = false;
    state->depthFunc = Engine::ComparisonFunc::GREATER;
    state->stencilEnable = true;
    state->stencilReadMask = 0x0F;
    state->stencilWriteMask = 0xF0;
    // Front and back get different operations throughout, so a mix-up of the two sides would show
    // in the values below.
    state->frontStencilFailOp = Engine::StencilOp::ZERO;
    state->frontStencilDepthFailOp = Engine::StencilOp::INC_SAT;
    state->frontStencilPassOp = Engine::StencilOp::REPLACE;
    state->frontStencilFunc = Engine::ComparisonFunc::EQUAL;
    state->backStencilFailOp = Engine::StencilOp::INV;
    state->backStencilDepthFailOp = Engine::StencilOp::DEC;
    state->backStencilPassOp = Engine::StencilOp::INC;
    state->backStencilFunc = Engine::ComparisonFunc::NOT_EQUAL;
    // Two applies of an unchanged object: the reference of the second, 7, must replace the 3 both
    // in the object and on the device.
    state->Apply(3);
    state->Apply(7);
    EXPECT_EQ(state->lastStencilRef, 7);
    // The engine's names are translated into Direct3D's numbers, for example GREATER to 5 and
    // INC_SAT to 4. Depth writing stays at 1 although the depth test is off, as the two are
    // separate states. The back side goes into the CCW states, which take effect only in two-sided
    // mode, hence the 1 there.
    ExpectStates({{Platform::D3DRS_ZENABLE, 0}, {Platform::D3DRS_ZWRITEENABLE, 1}, {Platform::D3DRS_ZFUNC, 5},
                  {Platform::D3DRS_STENCILENABLE, 1}, {Platform::D3DRS_STENCILMASK, 0x0F},
                  {Platform::D3DRS_STENCILWRITEMASK, 0xF0}, {Platform::D3DRS_STENCILREF, 7},
                  {Platform::D3DRS_STENCILFAIL, 2}, {Platform::D3DRS_STENCILZFAIL, 4}, {Platform::D3DRS_STENCILPASS, 3},
                  {Platform::D3DRS_STENCILFUNC, 3}, {Platform::D3DRS_TWOSIDEDSTENCILMODE, 1},
                  {Platform::D3DRS_CCW_STENCILFAIL, 6}, {Platform::D3DRS_CCW_STENCILZFAIL, 8},
                  {Platform::D3DRS_CCW_STENCILPASS, 7}, {Platform::D3DRS_CCW_STENCILFUNC, 6}});

    // The default goes in with the reference 0xFFFFFFFF.
    renderer->ResetDepthStencilState();
    // Stencil function 1 lets nothing pass, which has no effect here because the stencil test is
    // off.
    ExpectStates({{Platform::D3DRS_ZENABLE, 1}, {Platform::D3DRS_ZFUNC, 4}, {Platform::D3DRS_STENCILENABLE, 0},
                  {Platform::D3DRS_STENCILREF, 0xFFFFFFFFu}, {Platform::D3DRS_STENCILFUNC, 1}});
}

TEST_F(D3D9RendererTest, BlendApplyWritesTargetZeroOnly)
{
    const auto state = renderer->CreateBlendState().lock();
    Engine::RenderTargetBlendState& target = state->renderTarget[0];
    target.blendEnable = true;
    target.srcBlend = Engine::BlendFactor::SRC_ALPHA;
    target.destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    target.blendOp = Engine::BlendOp::REV_SUBTRACT;
    // Alpha gets factors and an operation that differ from those of colour. They take effect only
    // with the separate alpha state, which is therefore expected to be 1.
    target.srcBlendAlpha = Engine::BlendFactor::DEST_ALPHA;
    target.destBlendAlpha = Engine::BlendFactor::SRC1_ALPHA;
    target.blendOpAlpha = Engine::BlendOp::MAXIMUM;
    // Red is bit 0 and alpha bit 3, so the mask arrives as 1 + 8 = 9.
    target.renderTargetWriteMask = Engine::ColorWriteMask::RED | Engine::ColorWriteMask::ALPHA;
    // If a later target were written too, the source factor would read 1 for ZERO instead of 5 for
    // SRC_ALPHA.
    for (std::size_t index = 1; index < state->renderTarget.size(); ++index)
        state->renderTarget[index].srcBlend = Engine::BlendFactor::ZERO;
    state->Apply();
    ExpectStates({{Platform::D3DRS_ALPHABLENDENABLE, 1}, {Platform::D3DRS_SRCBLEND, 5}, {Platform::D3DRS_DESTBLEND, 6},
                  {Platform::D3DRS_BLENDOP, 3}, {Platform::D3DRS_SRCBLENDALPHA, 7},
                  {Platform::D3DRS_DESTBLENDALPHA, 18}, {Platform::D3DRS_BLENDOPALPHA, 5},
                  {Platform::D3DRS_COLORWRITEENABLE, 9}, {Platform::D3DRS_SEPARATEALPHABLENDENABLE, 1}});

    renderer->ResetBlendState();
    // Back to the default: blending off, source ONE (2), destination ZERO (1) and all four
    // channels written (15).
    ExpectStates({{Platform::D3DRS_ALPHABLENDENABLE, 0}, {Platform::D3DRS_SRCBLEND, 2}, {Platform::D3DRS_DESTBLEND, 1},
                  {Platform::D3DRS_COLORWRITEENABLE, 15}});
}

TEST_F(D3D9RendererTest, RasterizerApplyWritesFillBiasScissorAndMultisampleButNotTheCullMode)
{
    // Set by hand to a value other than the one the state object asks for. Finding it unchanged
    // after Apply shows that the cull mode is left to others.
    renderer->GetDevice()->SetRenderState(Platform::D3DRS_CULLMODE, Platform::D3DCULL_NONE);
    const auto state = renderer->CreateRasterizerState().lock();
    state->fillMode = Engine::FillMode::WIREFRAME;
    state->cullMode = Engine::CullMode::FRONT;
    state->depthBias = -2;
    // A render state is a 32-bit integer, so a float travels as its bit pattern; the check uses
    // bit_cast for the same reason.
    state->slopeScaledDepthBias = 1.5f;
    state->scissorEnable = true;
    state->multisampleEnable = false;
    state->Apply();
    ExpectStates({{Platform::D3DRS_FILLMODE, 2}, {Platform::D3DRS_DEPTHBIAS, 0xFFFFFFFEu},
                  {Platform::D3DRS_SLOPESCALEDEPTHBIAS, std::bit_cast<std::uint32_t>(1.5f)},
                  {Platform::D3DRS_SCISSORTESTENABLE, 1}, {Platform::D3DRS_MULTISAMPLEANTIALIAS, 0},
                  {Platform::D3DRS_CULLMODE, Platform::D3DCULL_NONE}});

    renderer->ResetRasterizerState();
    // Solid fill is 3, wireframe was 2.
    ExpectStates({{Platform::D3DRS_FILLMODE, 3}, {Platform::D3DRS_SCISSORTESTENABLE, 0},
                  {Platform::D3DRS_MULTISAMPLEANTIALIAS, 1}});
}

TEST_F(D3D9RendererTest, ClearFillsTheTargetWithTheRequestedColour)
{
    Engine::ClearRequest request;
    request.clearColor = true;
    // The colour is given as red, green, blue, alpha, so this asks for opaque red.
    request.color[0] = 1.0f;
    request.color[3] = 1.0f;
    ASSERT_TRUE(renderer->BeginScene());
    EXPECT_TRUE(renderer->Clear(request));
    ASSERT_TRUE(renderer->EndScene());
    // The pixels are read from the window, so the cleared back buffer has to be presented first.
    EXPECT_TRUE(renderer->Present());
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(renderer->GetDevice()->ReadWindowPixels(Platform::GfxRect{0, 0, 2, 2}, pixels), Platform::D3D_OK);
    // The right and bottom edges of the rectangle are exclusive: 0 to 2 in both directions gives
    // four pixels.
    ASSERT_EQ(pixels.size(), 4u);
    // Alpha is masked out, as the window's fourth byte says nothing about the clear.
    EXPECT_EQ(pixels[0] & 0x00FFFFFFu, 0x00FF0000u);
}

TEST_F(D3D9RendererTest, AFullscreenModePassesItsTruncatedRefreshRateAndAWindowedOneNone)
{
    Engine::DisplayModeFullscreen request = display.GetBaseParams().actualMode;
    request.refreshRate = 59.94;
    // Fullscreen comes first, so the windowed round also shows that the 59 of the round before is
    // set back to 0.
    for (const bool fullscreen : {true, false}) {
        request.fullscreen = fullscreen;
        ASSERT_TRUE(renderer->SetMode(request, window.get()));
        EXPECT_EQ(renderer->GetPresentParameters().Windowed, fullscreen ? 0 : 1);
        EXPECT_EQ(renderer->GetPresentParameters().FullScreen_RefreshRateInHz, fullscreen ? 59u : 0u);
    }
}

TEST_F(D3D9RendererTest, FloatFormatsReachVertexProgramsAndPackedOnesDoNot)
{
    EXPECT_TRUE(renderer->SupportsVertexTextureFormat(Engine::TextureFormat::R32_D));
    // Floating-point formats are the ones a vertex program can sample on this device; the packed
    // ARGB4_U must be refused.
    EXPECT_TRUE(renderer->SupportsVertexTextureFormat(Engine::TextureFormat::ARGB32_D));
    EXPECT_FALSE(renderer->SupportsVertexTextureFormat(Engine::TextureFormat::ARGB4_U));
}

TEST(D3D9RendererWithoutDevice, StatesApplyNothingAndNoFormatReachesVertexPrograms)
{
    Engine::DisplayBaseParams params;
    D3D9::D3D9Renderer renderer(nullptr, params);
    EXPECT_EQ(renderer.GetDevice(), nullptr);
    // Walks the enumeration by number from ARGB32_D to UNKNOWN. Without a device there is nobody
    // to ask, so each answer must be no.
    for (int format = Engine::TextureFormat::ARGB32_D; format <= Engine::TextureFormat::UNKNOWN; ++format)
        EXPECT_FALSE(renderer.SupportsVertexTextureFormat(static_cast<Engine::TextureFormat::Enumeration>(format)));
    const auto state = renderer.CreateDepthStencilState().lock();
    // There is no device to write to, but the object still remembers its reference.
    state->Apply(5);
    EXPECT_EQ(state->lastStencilRef, 5);
    Engine::DisplayModeFullscreen mode;
    // Without a device a mode change reports false instead of throwing.
    EXPECT_FALSE(renderer.SetMode(mode, nullptr));
}

TEST(D3D9RendererWithoutDevice, AdapterModesComeFromATemporaryDirect3DObject)
{
    Engine::DisplayBaseParams params;
    D3D9::D3D9Renderer renderer(nullptr, params);
    // Two empty lists select the default order and break formats.
    const std::vector<Engine::DisplayMode> modes = renderer.GetAvailableDisplayModes({}, {});
    ASSERT_FALSE(modes.empty());
    for (const Engine::DisplayMode& mode : modes) {
        // The default search begins with XRGB8_U and stops there once it has given modes, so no
        // other format appears.
        EXPECT_EQ(mode.format, Engine::TextureFormat::XRGB8_U);
        EXPECT_GT(mode.width, 0);
    }
    // The object used for the listing is not kept: the renderer still has none afterwards.
    EXPECT_EQ(renderer.GetDirect3D(), nullptr);
}

} // namespace
