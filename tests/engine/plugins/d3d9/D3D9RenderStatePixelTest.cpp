// The render states as drawn: a device made by the renderer, the graphics tests' quad effect.

#include <memory>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxTestSupport.h"

#include "OffscreenDevice.h"

namespace {

// Draws with the renderer's own device through the helpers of the graphics tests. SetUp fills the
// base class's device, effect, buffer and declaration, and leaves a scene open in which the test
// bodies set states and draw.
class D3D9RenderStatePixels : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(D3D9Test::StartWindowed(m_display, m_renderer));
        ASSERT_TRUE(D3D9Test::SetWindowedSize(*m_renderer, m_display.GetBaseParams(), kWidth, kHeight));
        ASSERT_EQ(m_renderer->GetPresentParameters().BackBufferWidth, kWidth);

        m_direct3D = m_renderer->GetDirect3D();
        // The base class's pointers take references of their own, beside those of the renderer.
        m_direct3D->AddRef();
        m_device = m_renderer->GetDevice();
        m_device->AddRef();
        m_effect = MakeEffect(GfxTest::kQuadEffect);
        ASSERT_NE(m_effect, nullptr);
        // Room for 1024 groups of six vertices. Resources in the default pool must be gone before
        // a device reset, so the buffer is made after the back buffer has its final size.
        ASSERT_EQ(m_device->CreateVertexBuffer(6 * 1024 * sizeof(GfxTest::Vertex),
                                               Platform::D3DUSAGE_DYNAMIC | Platform::D3DUSAGE_WRITEONLY, 0,
                                               Platform::D3DPOOL_DEFAULT, &m_vertices),
                  Platform::D3D_OK);
        // The texture coordinates start at byte 8, behind the two four-byte floats of the
        // position.
        const Platform::GfxVertexElement elements[] = {
            {0, 0, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_POSITION, 0},
            {0, 8, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_TEXCOORD, 0},
            Platform::kVertexElementEnd,
        };
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &m_declaration), Platform::D3D_OK);
        ASSERT_TRUE(m_renderer->BeginScene());
        Engine::ClearRequest clear;
        clear.clearColor = clear.clearDepth = clear.clearStencil = true;
        // Red 0.25 is stored as 64 (0x40), the background that the tests below expect.
        clear.color[0] = 0.25f;
        clear.color[3] = 1.0f;
        ASSERT_TRUE(m_renderer->Clear(clear));
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, so there may be no renderer or
        // device. The scene opened in SetUp is closed before the base class cleans up.
        if (m_renderer && m_renderer->GetDevice() != nullptr)
            m_renderer->EndScene();
        DeviceTest::TearDown();
    }

    // Reads the back buffer anew at each call and drops alpha, which leaves 0xRRGGBB.
    std::uint32_t At(std::uint32_t x, std::uint32_t y) { return Pixel(ReadBackBuffer(), kWidth, x, y) & 0x00FFFFFFu; }

    // Green 0.5 shows up as 128 in the pixel.
    static constexpr float kGreen[4] = {0.0f, 0.5f, 0.0f, 1.0f};

    Engine::Display m_display;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
};

TEST_F(D3D9RenderStatePixels, AdditiveBlendAddsAndOtherTargetsChangeNothing)
{
    // The first round sets the targets alike; the second gives those after index 0 blending off
    // and a ZERO destination. Equal pixels in both rounds show that target 0 alone decides.
    for (const bool otherTargetsDiffer : {false, true}) {
        SCOPED_TRACE(otherTargetsDiffer);
        const auto state = m_renderer->CreateBlendState().lock();
        for (std::size_t index = 0; index < state->renderTarget.size(); ++index) {
            Engine::RenderTargetBlendState& target = state->renderTarget[index];
            target.blendEnable = index == 0 || !otherTargetsDiffer;
            target.srcBlend = Engine::BlendFactor::ONE;
            target.destBlend = index == 0 || !otherTargetsDiffer ? Engine::BlendFactor::ONE : Engine::BlendFactor::ZERO;
        }
        m_renderer->SetBlendState(state);
        DrawFlat(0, 0, kWidth, kHeight, kGreen);
        const std::uint32_t pixel = At(10, 10);
        // One times the source plus one times the target: red stays 64 + 0 and green becomes 0 +
        // 128.
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 64, 1);
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 128, 1);
        // Undo for the next round.
        m_renderer->ResetBlendState();
        // Without blending this brings back the cleared colour. If it were left out, the second
        // round would add its green to the 128 already there.
        const float red[4] = {0.25f, 0.0f, 0.0f, 1.0f};
        DrawFlat(0, 0, kWidth, kHeight, red);
    }
}

TEST_F(D3D9RenderStatePixels, TheStencilReferenceOfTheLastApplyDecides)
{
    const auto write = m_renderer->CreateDepthStencilState().lock();
    write->stencilEnable = true;
    // Front and back are set alike, so the winding of the quad does not matter.
    write->frontStencilFunc = write->backStencilFunc = Engine::ComparisonFunc::ALWAYS;
    write->frontStencilPassOp = write->backStencilPassOp = Engine::StencilOp::REPLACE;
    const auto test = m_renderer->CreateDepthStencilState().lock();
    test->stencilEnable = true;
    test->frontStencilFunc = test->backStencilFunc = Engine::ComparisonFunc::EQUAL;

    // The left half gets stencil value 5 and the right half 3.
    m_renderer->SetDepthStencilState(5, write);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    DrawFlat(0, 0, kWidth / 2, kHeight, blue);
    m_renderer->SetDepthStencilState(3, write);
    DrawFlat(kWidth / 2, 0, kWidth, kHeight, blue);

    m_renderer->SetDepthStencilState(9, test);
    // The same state object is applied again with another reference. If the 9 still held, neither
    // half would pass the EQUAL test.
    m_renderer->SetDepthStencilState(5, test);
    DrawFlat(0, 0, kWidth, kHeight, kGreen);
    EXPECT_EQ(test->lastStencilRef, 5);
    EXPECT_EQ((At(4, 4) >> 8) & 0xFF, 128u);
    // The right half holds 3, not 5, so the green is rejected and the blue stays.
    EXPECT_EQ(At(kWidth - 4, 4), 0x0000FFu);
}

TEST_F(D3D9RenderStatePixels, WireframeDrawsTheEdgesOnly)
{
    const auto state = m_renderer->CreateRasterizerState().lock();
    state->fillMode = Engine::FillMode::WIREFRAME;
    m_renderer->SetRasterizerState(state);
    DrawFlat(8, 8, 56, 40, kGreen);
    // The inside of the rectangle still shows the clear colour.
    EXPECT_EQ(At(32, 24), 0x400000u);
    bool edgeDrawn = false;
    // A line along x = 8 may be rasterised a pixel to either side, so three columns are searched.
    for (std::uint32_t x = 7; x <= 9; ++x)
        edgeDrawn = edgeDrawn || ((At(x, 24) >> 8) & 0xFF) == 128u;
    EXPECT_TRUE(edgeDrawn);

    m_renderer->ResetRasterizerState();
    DrawFlat(8, 8, 56, 40, kGreen);
    EXPECT_EQ((At(32, 24) >> 8) & 0xFF, 128u);
}

} // namespace
