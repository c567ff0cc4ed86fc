// The sprite batcher as drawn: a device made by the renderer, the game's sprite effects, pixels
// read back from the bound render target, and the frame counters.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/rendering/TextureTestSupport.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DCachedSprites.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "platform/gfx/GfxTestSupport.h"

#include "OffscreenDevice.h"
#include "SpriteDevice.h"

namespace {

using Engine::SpriteBatchFlags;
using Color = Engine::Texture2D::Color;

// Sprite modes are process-wide; a test that switches them puts them back.
class SpriteModes {
public:
    // Sets the process-wide switch for the lifetime of the object; true turns the sprite modes
    // off. Declare it before choosing a mode on the sprite.
    explicit SpriteModes(bool disabled) { Engine::DisableSpriteModes(disabled); }
    ~SpriteModes() { Engine::DisableSpriteModes(m_before); }
    SpriteModes(const SpriteModes&) = delete;
    SpriteModes& operator=(const SpriteModes&) = delete;

private:
    // Default member initialisers run before the constructor body, so this reads the setting while
    // it is still the old one. Reading it in the body after the switch would restore the wrong
    // value.
    bool m_before = Engine::SpriteModesDisabled();
};

// Each test starts inside an open scene, with a black target, zeroed counters and the renderer's
// sprite batcher in m_sprite. A test that ends the scene to present must begin another one,
// because TearDown ends it. Sprites reach the target at Flush, so a test flushes before it reads
// pixels.
class SpriteDrawing : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        // The effect files are written before the renderer starts, so they are there when it looks
        // for them.
        D3D9Test::WriteSpriteEffects(m_effects);
        ASSERT_TRUE(D3D9Test::StartWindowed(m_display, m_renderer));
        // An ASSERT that fails inside a helper returns from the helper alone; the wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(Resize(kWidth, kHeight));

        ASSERT_NO_FATAL_FAILURE(D3D9Test::TakeDevice(*m_renderer, m_direct3D, m_device, m_sprite));
        ASSERT_TRUE(m_renderer->BeginScene());
        ClearTo(0.0f, 0.0f, 0.0f);
        // Reset last, so that nothing done during the set-up is counted in a test.
        Engine::RenderCounters::Reset();
    }

    void TearDown() override
    {
        // SetUp may have stopped before there was a renderer or a device, and TearDown runs even
        // then.
        if (m_renderer && m_renderer->GetDevice() != nullptr)
            m_renderer->EndScene();
        DeviceTest::TearDown();
    }

    // Also called with the current size, where what matters is the device reset that it causes.
    void Resize(std::uint32_t width, std::uint32_t height)
    {
        ASSERT_TRUE(D3D9Test::SetWindowedSize(*m_renderer, m_display.GetBaseParams(), static_cast<std::int32_t>(width),
                                              static_cast<std::int32_t>(height)));
        ASSERT_EQ(m_renderer->GetPresentParameters().BackBufferWidth, width);
    }

    // Goes through the renderer and not the device, so the clear is recorded too while a list is
    // being cached. The depth buffer is left alone.
    void ClearTo(float red, float green, float blue)
    {
        Engine::ClearRequest clear;
        clear.clearColor = true;
        clear.color[0] = red;
        clear.color[1] = green;
        clear.color[2] = blue;
        clear.color[3] = 1.0f;
        m_renderer->Clear(clear);
    }

    // 0xRRGGBB of a pixel of the bound render target.
    std::uint32_t At(std::uint32_t x, std::uint32_t y)
    {
        // Reads the whole target for a single pixel, so loops over many pixels should call
        // ReadTarget once themselves. The row width comes from the surface because tests change
        // the target's size. The reference from GetRenderTarget is given back, since a kept one
        // would get in the way of a device reset.
        Platform::GfxSurface* target = nullptr;
        EXPECT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
        Platform::GfxSurfaceDesc description;
        target->GetDesc(&description);
        const std::vector<std::uint8_t> bytes = ReadTarget(target);
        target->Release();
        // The mask drops alpha, so expected values are plain 0xRRGGBB.
        return Pixel(bytes, description.Width, x, y) & 0x00FFFFFFu;
    }

    std::shared_ptr<Engine::Texture2D> MakeTexture(std::int32_t width, std::int32_t height,
                                                   const std::function<Color(std::uint32_t, std::uint32_t)>& colorAt)
    {
        return D3D9Test::MakeTexture(*m_renderer, width, height, colorAt);
    }

    // The 4 x 4 size matches the default rectangle of Piece.
    std::shared_ptr<Engine::Texture2D> Plain(const Color& color)
    {
        return MakeTexture(4, 4, [color](std::uint32_t, std::uint32_t) { return color; });
    }

    // The texture's pixels (left, top) to (right, bottom) placed 1:1 with their corner at (x, y).
    static Engine::SpriteDesc Piece(const std::shared_ptr<Engine::Texture2D>& texture, float x, float y,
                                    float left = 0, float top = 0, float right = 4, float bottom = 4)
    {
        // White as vertex colour leaves the texels unchanged. The rectangle is in texels and gives
        // the size on screen: Piece(texture, 10, 8) covers columns 10 to 13 and rows 8 to 11.
        Engine::SpriteDesc piece(texture, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        piece.texRect = Engine::RECTANGLE<float>(left, top, right, bottom);
        piece.position = cml::vector2f(x, y);
        return piece;
    }

    // Sets the colour factors of the first render target and leaves the rest of the state as
    // created.
    std::shared_ptr<Engine::BlendState> Blend(Engine::BlendFactor::Enumeration source,
                                              Engine::BlendFactor::Enumeration destination)
    {
        const std::shared_ptr<Engine::BlendState> state = m_renderer->CreateBlendState().lock();
        state->renderTarget[0].blendEnable = true;
        state->renderTarget[0].srcBlend = source;
        state->renderTarget[0].destBlend = destination;
        return state;
    }

    static std::int32_t DrawCalls() { return Engine::RenderCounters::drawCalls.load(); }

    // Members are destroyed in reverse order, so the fixture lets go of the renderer before the
    // display and the effect files.
    TestSupport::EffectFiles m_effects;
    Engine::Display m_display;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    D3D9::D3DSprite* m_sprite = nullptr;
};

// Texel (x, y) of the 4 x 4 test pattern as 0xRRGGBB.
std::uint32_t PatternAt(std::uint32_t x, std::uint32_t y)
{
    // Red tells the column, green the row, and the constant blue keeps texel (0, 0) apart from the
    // black background. Texel (2, 1) is 0x804080. Columns and rows run from 0 to 3, so the
    // channels stay at or below 0xC0.
    return (x * 0x40u) << 16 | (y * 0x40u) << 8 | 0x80u;
}

Color PatternColor(std::uint32_t x, std::uint32_t y)
{
    // The same values as PatternAt in floats; the two must be changed together. Dividing a whole
    // byte value by 255 lets the texture store exactly that byte again.
    return Color(static_cast<float>(x * 0x40) / 255.0f, static_cast<float>(y * 0x40) / 255.0f, 128.0f / 255.0f, 1.0f);
}

// Direct3D 9 has its pixel centres at whole coordinates and its texel centres at halves. A missing
// half-pixel shift in the batcher would show here as shifted or blended texels.
TEST_F(SpriteDrawing, AOneToOneSpriteLandsOnExactPixels)
{
    const auto texture = MakeTexture(4, 4, PatternColor);
    ASSERT_TRUE(m_sprite->AddSprite(Piece(texture, 10, 8)));
    m_sprite->Flush();

    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(10 + x, 8 + y), PatternAt(x, y)) << x << ", " << y;
    }
    // The pixels just left, right, above and below the sprite must stay black.
    for (const auto& [x, y] : {std::pair{9u, 8u}, {14u, 8u}, {10u, 7u}, {10u, 12u}})
        EXPECT_EQ(At(x, y), 0u) << x << ", " << y;
    EXPECT_EQ(DrawCalls(), 1);
    // The counter counts triangles, and a sprite is two of them.
    EXPECT_EQ(Engine::RenderCounters::sprites.load(), 2);
    EXPECT_EQ(m_sprite->GetBatchSize(), 0u);
}

// A table of flags and colours. Extra colour multiplies the texel: (255, 255, 64) by (1, 0, 1)
// gives 0xFF0040, and without the flag the texel comes out as 0xFFFF40. Colour only ignores the
// red texel and shows the green vertex colour.
TEST_F(SpriteDrawing, ShadingSwitches)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        cml::vector4f extraColor;
        cml::vector4f vertexColor;
        Color texel;
        std::uint32_t expected;
    };
    const cml::vector4f white(1.0f, 1.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {"colour only", SpriteBatchFlags::FORCE_DRAW_COLOR_ONLY, white, cml::vector4f(0.0f, 1.0f, 0.0f, 1.0f),
         Color(1.0f, 0.0f, 0.0f, 1.0f), 0x00FF00u},
        {"extra colour", SpriteBatchFlags::FORCE_USE_EXTRA_COLOR, cml::vector4f(1.0f, 0.0f, 1.0f, 1.0f), white,
         Color(1.0f, 1.0f, 64.0f / 255.0f, 1.0f), 0xFF0040u},
        {"extra colour unused", 0, cml::vector4f(1.0f, 0.0f, 1.0f, 1.0f), white, Color(1.0f, 1.0f, 64.0f / 255.0f, 1.0f),
         0xFFFF40u},
        {"alpha channel", 0, white, white, Color(1.0f, 0.0f, 0.0f, 0.0f), 0x000000u},
        {"alpha channel off", SpriteBatchFlags::FORCE_NO_ALPHA_CHANNEL, white, white, Color(1.0f, 0.0f, 0.0f, 0.0f),
         0xFF0000u},
    };
    // Needed by the two alpha cases: a red texel with alpha 0 leaves the black background, and
    // with the alpha channel switched off it is drawn as opaque red.
    m_renderer->SetBlendState(Blend(Engine::BlendFactor::SRC_ALPHA, Engine::BlendFactor::INV_SRC_ALPHA));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTo(0.0f, 0.0f, 0.0f);
        m_sprite->SetSpriteParam(Engine::SpriteParam(c.flags, 0, c.extraColor));
        Engine::SpriteDesc piece = Piece(Plain(c.texel), 20, 20);
        piece.color = c.vertexColor;
        ASSERT_TRUE(m_sprite->AddSprite(piece));
        m_sprite->Flush();
        EXPECT_EQ(At(21, 21), c.expected);
    }
}

// Both sprites cover the same pixels and are flushed separately, so the second must win by order
// alone. Flush has to keep the depth test from rejecting it and still leave the caller's depth
// state in force.
TEST_F(SpriteDrawing, SpritesDrawInOrderWhateverTheDepthStateAndLeaveItBound)
{
    // With this state a second sprite on the first one's pixels would fail the depth test.
    const auto strict = m_renderer->CreateDepthStencilState().lock();
    strict->depthFunc = Engine::ComparisonFunc::LESS;
    m_renderer->SetDepthStencilState(0, strict);
    Engine::ClearRequest clear;
    clear.clearDepth = true;
    m_renderer->Clear(clear);

    ASSERT_TRUE(m_sprite->AddSprite(Piece(Plain(Color(1.0f, 0.0f, 0.0f, 1.0f)), 10, 10)));
    m_sprite->Flush();
    ASSERT_TRUE(m_sprite->AddSprite(Piece(Plain(Color(0.0f, 1.0f, 0.0f, 1.0f)), 10, 10)));
    m_sprite->Flush();
    EXPECT_EQ(At(11, 11), 0x00FF00u);

    // Asks the device itself, since the renderer's own record of the state would not show a value
    // changed behind its back. The zeros differ from both expected values, so a failed read is
    // noticed.
    std::uint32_t depthTest = 0;
    std::uint32_t depthFunc = 0;
    m_device->GetRenderState(Platform::D3DRS_ZENABLE, &depthTest);
    m_device->GetRenderState(Platform::D3DRS_ZFUNC, &depthFunc);
    EXPECT_EQ(depthTest, 1u);
    EXPECT_EQ(depthFunc, static_cast<std::uint32_t>(Platform::D3DCMP_LESS));
}

// A horizontal scale of -1 turns the sprite round its position: placed at 20 it covers columns 16
// to 19, with texel 3 at column 16 and texel 0 at column 19. Columns 15 and 20 stay black.
TEST_F(SpriteDrawing, AMirroredSpriteHasItsOriginAtItsRightEdge)
{
    const auto texture = MakeTexture(4, 4, PatternColor);
    Engine::SpriteDesc piece = Piece(texture, 20, 8);
    piece.scale = cml::vector2f(-1.0f, 1.0f);
    ASSERT_TRUE(m_sprite->AddSprite(piece));
    m_sprite->Flush();
    for (std::uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(At(16 + x, 9), PatternAt(3 - x, 1)) << x;
    EXPECT_EQ(At(20, 9), 0u);
    EXPECT_EQ(At(15, 9), 0u);
}

// Triangles and sprites follow different rules. A triangle is dropped when its three corners are
// all outside, even if it covers the target, and a corner exactly on the border counts as inside.
// A sprite is dropped when it merely touches an edge: at x = -4 its four columns end at 0, while
// at x = -3 one column is visible.
TEST_F(SpriteDrawing, CullingDropsWhatLiesOutsideTheTarget)
{
    const auto texture = Plain(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Sets the position alone, because these triangles are added but not drawn.
    const auto vertex = [](float x, float y) {
        Engine::SpriteVertex v;
        v.position = cml::vector2f(x, y);
        return v;
    };
    const float w = static_cast<float>(kWidth);
    const float h = static_cast<float>(kHeight);
    struct TriangleCase {
        const char* name;
        float x[3], y[3];
        bool culls;
        bool added;
    };
    const TriangleCase triangles[] = {
        {"covers the target, corners outside", {-10, 500, -10}, {-10, -10, 500}, true, false},
        {"the same without culling", {-10, 500, -10}, {-10, -10, 500}, false, true},
        {"third corner on the far corner", {-10, -20, w}, {-10, -20, h}, true, true},
        {"first corner on the origin", {0, -20, -30}, {0, -20, -30}, true, true},
    };
    for (const TriangleCase& c : triangles) {
        SCOPED_TRACE(c.name);
        m_sprite->SetSpriteParam(
            Engine::SpriteParam(c.culls ? SpriteBatchFlags::FORCE_CULL_SPRITES : 0, 0, cml::vector4f(1, 1, 1, 1)));
        // Nothing is flushed between the cases, so the batch keeps growing and each case is
        // measured against the size just before it.
        const std::size_t before = m_sprite->GetBatchSize();
        EXPECT_EQ(m_sprite->AddTriangle(vertex(c.x[0], c.y[0]), vertex(c.x[1], c.y[1]), vertex(c.x[2], c.y[2]), texture),
                  c.added);
        EXPECT_EQ(m_sprite->GetBatchSize(), before + (c.added ? 1u : 0u));
    }

    struct SpriteCase {
        const char* name;
        float x, y;
        bool added;
    };
    const SpriteCase sprites[] = {
        {"touches the left edge", -4, 10, false},   {"one column inside", -3, 10, true},
        {"touches the right edge", w, 10, false},   {"touches the top edge", 10, -4, false},
        {"touches the bottom edge", 10, h, false},  {"one row inside", 10, h - 1, true},
    };
    m_sprite->SetSpriteParam(Engine::SpriteParam(SpriteBatchFlags::FORCE_CULL_SPRITES, 0, cml::vector4f(1, 1, 1, 1)));
    for (const SpriteCase& c : sprites) {
        SCOPED_TRACE(c.name);
        const std::size_t before = m_sprite->GetBatchSize();
        EXPECT_EQ(m_sprite->AddSprite(Piece(texture, c.x, c.y)), c.added);
        // An accepted sprite adds two triangles, a rejected one leaves the batch as it was.
        EXPECT_EQ(m_sprite->GetBatchSize(), before + (c.added ? 2u : 0u));
    }
    // Empties the batch without drawing it.
    m_sprite->DiscardBatch();
    EXPECT_EQ(m_sprite->GetBatchSize(), 0u);
}

TEST_F(SpriteDrawing, AnExpiredTextureDrawsAsTheCheckerboard)
{
    std::weak_ptr<Engine::Texture2D> gone;
    {
        auto texture = Plain(Color(1.0f, 0.0f, 0.0f, 1.0f));
        gone = texture;
        // The manager lets go of the texture here and the local pointer at the end of the block,
        // after which the weak pointer has expired.
        m_renderer->GetTextureManager()->RemoveTexture(gone);
    }
    ASSERT_TRUE(gone.expired());
    Engine::SpriteDesc piece(gone, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    piece.texRect = Engine::RECTANGLE<float>(0, 0, 16, 16);
    piece.position = cml::vector2f(0, 0);
    ASSERT_TRUE(m_sprite->AddSprite(piece));
    m_sprite->Flush();
    // 8-pixel cells: white, black beside and below.
    EXPECT_EQ(At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(At(10, 2), 0x000000u);
    EXPECT_EQ(At(10, 10), 0xFFFFFFu);
}

// Without modes a run ends where the texture changes: red, blue, red takes three draw calls.
// Sorting brings it down to two, at the price of the order in which sprites were added.
TEST_F(SpriteDrawing, WithSpriteModesOffEveryTextureChangeIsADrawCall)
{
    const SpriteModes modes(true);
    const auto red = Plain(Color(1.0f, 0.0f, 0.0f, 1.0f));
    const auto blue = Plain(Color(0.0f, 0.0f, 1.0f, 1.0f));
    for (const auto& texture : {red, blue, red})
        m_sprite->AddSprite(Piece(texture, 4, 4));
    m_sprite->Flush();
    EXPECT_EQ(DrawCalls(), 3);
    // Sorted by texture, the two red sprites come together.
    m_sprite->SetSpriteParam(Engine::SpriteParam(SpriteBatchFlags::FORCE_SORT_TEXTURE, 0, cml::vector4f(1, 1, 1, 1)));
    Engine::RenderCounters::Reset();
    for (const auto& texture : {red, blue, red})
        m_sprite->AddSprite(Piece(texture, 4, 4));
    m_sprite->Flush();
    EXPECT_EQ(DrawCalls(), 2);
    // Takes the sorting flag off again, so the atlas part is measured without its help.
    m_sprite->SetSpriteParam(Engine::SpriteParam());

    // Pieces of one atlas texture share it.
    const auto atlas = MakeTexture(4, 4, PatternColor);
    // Four 2 x 2 pieces of one texture, drawn 4 pixels apart. The last one has x = y = 2 and lands
    // at (34, 14) with texel (2, 2). One texture means one draw call for the eight triangles.
    Engine::RenderCounters::Reset();
    for (std::uint32_t part = 0; part < 4; ++part) {
        const float x = static_cast<float>(part % 2 * 2);
        const float y = static_cast<float>(part / 2 * 2);
        m_sprite->AddSprite(Piece(atlas, 30 + x * 2, 10 + y * 2, x, y, x + 2, y + 2));
    }
    m_sprite->Flush();
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(Engine::RenderCounters::sprites.load(), 8);
    EXPECT_EQ(At(30, 10), PatternAt(0, 0));
    EXPECT_EQ(At(34, 14), PatternAt(2, 2));
}

// Looks at which sub-effect the batcher selects, without drawing anything. Modes 1 and 2 both end
// at NORMAL here, and mode 0 at DEFAULT.
TEST_F(SpriteDrawing, TheModeChoosesTheEffectVariant)
{
    const auto sprites = m_renderer->GetEffectManager()->GetEffect(L"SPRITES").lock();
    ASSERT_TRUE(sprites);
    const SpriteModes modes(false);
    // Without the shared FFD matrix texture the deforming mode draws undeformed.
    const std::pair<std::int32_t, const wchar_t*> cases[] = {{1, L"NORMAL"}, {2, L"NORMAL"}, {0, L"DEFAULT"}};
    for (const auto& [mode, variant] : cases) {
        SCOPED_TRACE(mode);
        m_sprite->SetParamMode(mode);
        EXPECT_EQ(m_sprite->GetCurrentEffect(), sprites->GetSubEffect(variant).lock());
    }
}

// The shared FFD matrix texture on the test's renderer, made through the engine as the game
// makes it; released (before the renderer leaves the engine) when the test ends.
class SharedMatrixTexture {
public:
    // FFD creates its texture through the engine's display, so the renderer is installed there
    // first. A texture left from before is dropped before the new one is made. googletest's ASSERT
    // macros cannot be used in a constructor, so the result goes into made for the test to check.
    explicit SharedMatrixTexture(const std::shared_ptr<D3D9::D3D9Renderer>& renderer)
        : m_renderer(renderer)
    {
        Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer);
        Engine::FFD::GetSharedMatrixTexture().reset();
        made = Engine::FFD::CreateSharedMatrixTexture(64, 64);
    }
    ~SharedMatrixTexture()
    {
        Engine::FFD::GetSharedMatrixTexture().reset();
        Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(m_renderer);
    }
    SharedMatrixTexture(const SharedMatrixTexture&) = delete;
    SharedMatrixTexture& operator=(const SharedMatrixTexture&) = delete;

    bool made = false;

private:
    // Holds the renderer so that it still exists when the destructor uninstalls it.
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
};

// Draws one square three times: with the lattice at rest, with it stretched, and from the list
// recorded while it was at rest.
TEST_F(SpriteDrawing, TheDeformingModeMovesPixelsWithTheGrid)
{
    const SpriteModes modes(false);
    // Must exist before mode 2 is chosen, since without the shared texture that mode falls back to
    // NORMAL.
    const SharedMatrixTexture matrix(m_renderer);
    ASSERT_TRUE(matrix.made);
    ASSERT_TRUE(Engine::FFD::CanUseMatrixTexture());
    const auto sprites = m_renderer->GetEffectManager()->GetEffect(L"SPRITES").lock();
    ASSERT_TRUE(sprites);
    m_sprite->SetParamMode(2);
    ASSERT_EQ(m_sprite->GetCurrentEffect(), sprites->GetSubEffect(L"FFD").lock());

    // A 2 x 2 lattice on the square (10, 8) to (26, 24), published into its block.
    Engine::FFD grid(2, 2, Engine::QUAD<float>(Engine::RECTANGLE<float>(10.0f, 8.0f, 26.0f, 24.0f)));
    grid.SetMatrixTexture(Engine::FFD::GetSharedMatrixTexture());
    ASSERT_TRUE(grid.GetMatrixBlock());
    // Publishing the lattice also clears its changed flag, which the next line checks.
    grid.UpdateMatrixTexture();
    ASSERT_FALSE(grid.IsChanged());
    const auto& block = grid.GetMatrixBlock()->rect;

    // The unit square in two triangles; each vertex names its place in the lattice and the
    // block. The positions given lie elsewhere: the lattice alone places the vertices.
    const auto green = Plain(Color(0.0f, 1.0f, 0.0f, 1.0f));
    // u and v run from 0 to 1 across the lattice; the last two values tell the shader where this
    // grid's block lies in the shared texture. The position would put the square at (40, 30) to
    // (48, 38), so green at (43, 33) would mean that the lattice was ignored.
    const auto corner = [&](float u, float v) {
        Engine::SpriteVertex vertex;
        vertex.position = cml::vector2f(40.0f + 8.0f * u, 30.0f + 8.0f * v);
        vertex.ffdParams = cml::vector4f(u, v, static_cast<float>(block.L), static_cast<float>(block.T));
        return vertex;
    };
    const auto draw = [&] {
        ASSERT_TRUE(m_sprite->AddTriangle(corner(0, 0), corner(1, 0), corner(0, 1), green));
        ASSERT_TRUE(m_sprite->AddTriangle(corner(1, 0), corner(1, 1), corner(0, 1), green));
        m_sprite->Flush();
    };
    std::shared_ptr<Engine::CachedSprites> list;
    // Drawing while a list is being cached both shows the sprites and records them, so the pixels
    // can be checked straight away.
    ASSERT_TRUE(m_sprite->BeginCaching(list));
    draw();
    ASSERT_TRUE(m_sprite->EndCaching());
    // The first two points lie just inside opposite corners of the lattice. The point (30, 12)
    // lies to its right and is black now; it turns green once the grid is stretched.
    EXPECT_EQ(At(11, 9), 0x00FF00u);
    EXPECT_EQ(At(25, 23), 0x00FF00u);
    EXPECT_EQ(At(30, 12), 0x000000u);
    EXPECT_EQ(At(43, 33), 0x000000u);

    // Bent one way: the right column of points moves 24 pixels further right.
    for (int j = 0; j < 2; ++j)
        grid.GetControlPoint(1, j).current[0] += 24.0f;
    // The control points were written directly, so the grid is told by hand that it has changed
    // before it is published again.
    grid.SetChanged(true);
    grid.UpdateMatrixTexture();
    // The right edge moves from 26 to 50, so the square spans columns 10 to 49: (49, 23) is
    // inside, (51, 12) and (9, 12) are outside. Used for the direct drawing and the replay alike,
    // which must agree.
    const auto stretched = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(At(11, 9), 0x00FF00u);
        EXPECT_EQ(At(30, 12), 0x00FF00u);
        EXPECT_EQ(At(49, 23), 0x00FF00u);
        EXPECT_EQ(At(51, 12), 0x000000u);
        EXPECT_EQ(At(9, 12), 0x000000u);
        EXPECT_EQ(At(43, 33), 0x000000u);
    };
    ClearTo(0.0f, 0.0f, 0.0f);
    draw();
    stretched("drawn");
    // The recorded list binds the matrix texture itself, so it follows the grid as it is now
    // whatever the effect was left holding.
    m_sprite->SetParamMode(0);
    // Takes the matrix texture away from the effect, so the replay can only be right if the list
    // binds it again.
    sprites->GetSubEffect(L"FFD").lock()->SetTexture(L"g_TexturMatrix", nullptr);
    ClearTo(0.0f, 0.0f, 0.0f);
    list->Draw();
    stretched("replayed");
}

// One draw call has room for eight textures, so nine sprites with nine textures need two.
TEST_F(SpriteDrawing, InModeOneEightTexturesShareADrawCall)
{
    const SpriteModes modes(false);
    m_sprite->SetParamMode(1);
    // Checks the mode in effect and not just the one requested, since the two can differ.
    ASSERT_EQ(m_sprite->GetEffectiveSpriteParam().mode, 1);

    std::vector<std::shared_ptr<Engine::Texture2D>> textures;
    for (std::uint32_t k = 0; k < 9; ++k)
        textures.push_back(Plain(Color(static_cast<float>(k * 0x10) / 255.0f, 1.0f, 0.0f, 1.0f)));
    // Sprites are 4 pixels wide and 5 apart, so no sprite covers another's sample point. The red
    // channel carries the texture's number: number 3 is drawn as 0x30FF00.
    for (std::uint32_t k = 0; k < 9; ++k)
        m_sprite->AddSprite(Piece(textures[k], static_cast<float>(k * 5), 2));
    m_sprite->Flush();
    EXPECT_EQ(DrawCalls(), 2);
    // Each sprite shows its own texture, the ninth from the second run.
    for (std::uint32_t k = 0; k < 9; ++k)
        EXPECT_EQ(At(k * 5 + 1, 3), (k * 0x10u) << 16 | 0x00FF00u) << k;

    // A part without "CUT" shares its parent's device texture, and with it the slot: the eighth
    // texture still finds a slot of its own.
    auto part = m_renderer->GetTextureManager()->CreateTexture2D().lock();
    // A 2 x 2 part of the first texture, made without "CUT".
    ASSERT_TRUE(part->CreatePartFromTexture(
                        TextureTest::ParseNode(L"<P NAME=\"Part\"><TEX_RECT L=\"0\" T=\"0\" R=\"2\" B=\"2\"/></P>"),
                        textures[0])
                    .ok);
    Engine::RenderCounters::Reset();
    // Seven textures, the part and textures[7] make nine sprites but eight device textures. If the
    // part took a slot of its own, the last sprite would need a second draw call.
    for (std::uint32_t k = 0; k < 7; ++k)
        m_sprite->AddSprite(Piece(textures[k], static_cast<float>(k * 5), 20));
    m_sprite->AddSprite(Piece(part, 35, 20, 0, 0, 2, 2));
    m_sprite->AddSprite(Piece(textures[7], 40, 20));
    m_sprite->Flush();
    EXPECT_EQ(DrawCalls(), 1);
    // The part shows the colour of textures[0], and the sprite after it the colour of textures[7],
    // so sharing a slot did not shift the slots that follow.
    EXPECT_EQ(At(36, 21), 0x00FF00u);
    EXPECT_EQ(At(41, 21), 0x70FF00u);
    m_sprite->SetParamMode(0);
}

// A run of fewer textures draws with the variant of fewer slots: one draw call still, and every
// sprite still shows its own texture, whichever slot it took.
TEST_F(SpriteDrawing, InModeOneARunOfFewTexturesDrawsWithANarrowerVariant)
{
    const auto sprites = m_renderer->GetEffectManager()->GetEffect(L"SPRITES").lock();
    ASSERT_TRUE(sprites);
    // Loading is checked first, so that a variant missing from the effect is reported as such.
    for (const wchar_t* name : {L"NORMAL2", L"NORMAL4"})
        ASSERT_FALSE(sprites->GetSubEffect(name).expired()) << "the variant of fewer slots loads";
    const SpriteModes modes(false);
    m_sprite->SetParamMode(1);
    std::vector<std::shared_ptr<Engine::Texture2D>> textures;
    // The red channel starts at 0x10 and rises by 0x20, so even the first texture differs from
    // plain blue.
    for (std::uint32_t k = 0; k < 5; ++k)
        textures.push_back(Plain(Color(static_cast<float>(k * 0x20 + 0x10) / 255.0f, 0.0f, 1.0f, 1.0f)));
    // There are count + 1 sprites, the last of them with texture 0 again, hence the remainder. For
    // a count of 3 the red values are 0x10, 0x30, 0x50 and 0x10.
    const auto expectEachOwnTexture = [&](std::uint32_t count) {
        EXPECT_EQ(DrawCalls(), 1);
        for (std::uint32_t k = 0; k <= count; ++k)
            EXPECT_EQ(At(k * 5 + 1, 3), ((k % count) * 0x20u + 0x10u) << 16 | 0x0000FFu) << k;
    };
    // Two and four textures fill the narrower variants exactly; three and five are the first
    // counts that no longer fit the variant below.
    for (const std::uint32_t count : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(count);
        ClearTo(0.0f, 0.0f, 0.0f);
        Engine::RenderCounters::Reset();
        std::shared_ptr<Engine::CachedSprites> list;
        ASSERT_TRUE(m_sprite->BeginCaching(list));
        // The first texture again last: it keeps slot 0.
        for (std::uint32_t k = 0; k < count; ++k)
            m_sprite->AddSprite(Piece(textures[k], static_cast<float>(k * 5), 2));
        m_sprite->AddSprite(Piece(textures[0], static_cast<float>(count * 5), 2));
        m_sprite->Flush();
        ASSERT_TRUE(m_sprite->EndCaching());
        expectEachOwnTexture(count);
        SCOPED_TRACE("replayed");
        // Clearing the target and the counters makes the second check depend on the replay alone.
        ClearTo(0.0f, 0.0f, 0.0f);
        Engine::RenderCounters::Reset();
        list->Draw();
        expectEachOwnTexture(count);
    }
    m_sprite->SetParamMode(0);
}

// Vertices go into a ring buffer: runs are appended with NOOVERWRITE, a promise to Direct3D not to
// touch vertices already in use, and at the end the buffer is discarded so that writing can start
// again at 0.
TEST_F(SpriteDrawing, TheRingIsDiscardedWhenARunReachesItsEnd)
{
    const auto texture = Plain(Color(0.0f, 1.0f, 0.0f, 1.0f));
    Engine::SpriteVertex point;
    // Fills the ring up to one triangle before its end.
    const std::uint32_t filler = m_sprite->GetRingVertices() / 3 - 1;
    // The three corners are the same point, so these triangles take up space in the ring but cover
    // no pixels.
    for (std::uint32_t k = 0; k < filler; ++k)
        m_sprite->AddTriangle(point, point, point, texture);
    m_sprite->Flush();
    EXPECT_EQ(m_sprite->GetWritePosition(), filler * 3);
    EXPECT_EQ(m_sprite->GetLockFlags(), Platform::D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(DrawCalls(), 1);

    // The quad's first triangle fills the ring; the second starts a discarded one.
    m_sprite->AddSprite(Piece(texture, 8, 8));
    m_sprite->Flush();
    // One call for the filler and two for the quad, which had to be split at the end of the ring.
    EXPECT_EQ(DrawCalls(), 3);
    // The three vertices of the quad's second triangle, now at the start of the ring. The flags
    // are back to NOOVERWRITE because the next run is appended again.
    EXPECT_EQ(m_sprite->GetWritePosition(), 3u);
    EXPECT_EQ(m_sprite->GetLockFlags(), Platform::D3DLOCK_NOOVERWRITE);
    // Opposite corners of the quad, one for each of its triangles, show that neither half was lost
    // in the split.
    EXPECT_EQ(At(8, 8), 0x00FF00u);
    EXPECT_EQ(At(11, 11), 0x00FF00u);
}

// A quad needs six vertices, so first / 12 quads fill half the ring. Five such frames write two
// and a half rings in total and wrap it without growing it. The growing case must come last,
// because the other one compares with the first size.
TEST_F(SpriteDrawing, TheRingGrowsOnlyWhenOneFrameWritesMoreThanItHolds)
{
    const std::uint32_t first = m_sprite->GetRingVertices();
    ASSERT_EQ(first, D3D9::D3DSprite::kFirstRingVertices);
    const std::shared_ptr<Engine::Texture2D> textures[] = {Plain(Color(1.0f, 0.0f, 0.0f, 1.0f)),
                                                           Plain(Color(0.0f, 1.0f, 0.0f, 1.0f)),
                                                           Plain(Color(0.0f, 0.0f, 1.0f, 1.0f))};
    const std::uint32_t colors[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    // One pixel a quad, each pixel drawn once a frame: a quad whose vertices were overwritten
    // before its draw ran shows as a wrong pixel.
    struct Case {
        const char* name;
        std::uint32_t frames;
        std::uint32_t quads;
        bool grows;
    } cases[] = {
        {"frames of half a ring wrap it in turn", 5, first / 12, false},
        {"a frame of almost five rings", 1, kWidth * kHeight, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (std::uint32_t frame = 0; frame < test.frames; ++frame) {
            ClearTo(0.0f, 0.0f, 0.0f);
            for (std::uint32_t quad = 0; quad < test.quads; ++quad) {
                // The quad's number gives its pixel: column quad % kWidth, row quad / kWidth.
                // Adding the frame to the texture index changes each pixel's colour from one frame
                // to the next.
                m_sprite->AddSprite(Piece(textures[(quad + frame) % 3], static_cast<float>(quad % kWidth),
                                          static_cast<float>(quad / kWidth), 0, 0, 1, 1));
                // Flushes after quads 499, 999 and so on, which splits the frame into many runs.
                // Later runs then have the chance to overwrite earlier ones if the ring is handled
                // wrongly.
                if (quad % 500 == 499)
                    m_sprite->Flush();
            }
            m_sprite->Flush();
            // Reads the target once per frame; calling At for each pixel would read it once per
            // quad.
            Platform::GfxSurface* target = nullptr;
            ASSERT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
            const std::vector<std::uint8_t> bytes = ReadTarget(target);
            target->Release();
            for (std::uint32_t quad = 0; quad < test.quads; ++quad) {
                ASSERT_EQ(Pixel(bytes, kWidth, quad % kWidth, quad / kWidth) & 0x00FFFFFFu, colors[(quad + frame) % 3])
                    << "frame " << frame << ", quad " << quad;
            }
            // The ring is judged by frames, so each one is really ended and presented. The scene
            // is opened again for the next frame and, after the last, for TearDown.
            ASSERT_TRUE(m_renderer->EndScene());
            ASSERT_TRUE(m_renderer->Present());
            ASSERT_TRUE(m_renderer->BeginScene());
        }
        if (test.grows)
            EXPECT_GT(m_sprite->GetRingVertices(), first);
        else
            EXPECT_EQ(m_sprite->GetRingVertices(), first);
        // Growth has an upper limit, which holds in both cases.
        EXPECT_LE(m_sprite->GetRingVertices(), D3D9::D3DSprite::kRingVertices);
    }
}

// While the device is lost, Flush must neither draw nor throw away what has been added.
TEST_F(SpriteDrawing, ABatchKeptThroughADeviceResetDrawsAfterIt)
{
    const auto texture = MakeTexture(4, 4, PatternColor);
    m_sprite->AddSprite(Piece(texture, 10, 8));
    m_sprite->Flush();
    // One quad is six vertices. The position is away from 0 here, so its return to 0 after the
    // reset can be seen.
    ASSERT_EQ(m_sprite->GetWritePosition(), 6u);

    m_sprite->AddSprite(Piece(texture, 30, 8));
    // From here until the reset the batcher has no buffers to write to, so the Flush below leaves
    // both triangles waiting.
    m_renderer->DeviceLostSignal.emit();
    m_sprite->Flush();
    EXPECT_EQ(m_sprite->GetBatchSize(), 2u);

    ASSERT_NO_FATAL_FAILURE(Resize(kWidth, kHeight));
    // The reset replaced the ring, so writing starts at its beginning.
    EXPECT_EQ(m_sprite->GetWritePosition(), 0u);
    ClearTo(0.0f, 0.0f, 0.0f);
    // Draws the sprite that was added before the device was lost; nothing has been added since.
    m_sprite->Flush();
    EXPECT_EQ(m_sprite->GetBatchSize(), 0u);
    EXPECT_EQ(m_sprite->GetWritePosition(), 6u);
    EXPECT_EQ(At(30, 8), PatternAt(0, 0));
    EXPECT_EQ(At(33, 11), PatternAt(3, 3));
}

// A long run that repeats is copied once into a buffer of its own and drawn from there, which
// saves writing it to the ring again. Whether that happened is seen from the ring's write
// position, which then stands still.
TEST_F(SpriteDrawing, ARunDrawnAgainUnchangedComesFromABufferOfItsOwn)
{
    const auto texture = MakeTexture(4, 4, PatternColor);
    // Where the quads are (one on another), how many, whether a device reset comes first, how
    // many frames draw them so, and whether their vertices go through the ring in each.
    constexpr std::uint32_t kRun = D3D9::D3DSprite::kMinKeptTriangles / 2;
    // The steps build on each other, since the batcher compares a run with what it drew before, so
    // their order must be kept. After the move, the moved frame and the kKeptRunWait - 1 frames
    // that follow go through the ring before a buffer is filled again. kRun quads just reach
    // kMinKeptTriangles; one quad fewer does not and stays in the ring.
    struct Step {
        const char* name;
        float x;
        std::uint32_t quads;
        bool reset;
        std::uint32_t frames;
        bool throughTheRing;
    } steps[] = {
        {"first drawn", 10, kRun, false, 1, true},
        {"the same again", 10, kRun, false, 3, false},
        {"after a device reset", 10, kRun, true, 1, true},
        {"the same again after it", 10, kRun, false, 1, false},
        {"moved", 30, kRun, false, 1, true},
        {"moved, the same: the place waits", 30, kRun, false, D3D9::D3DSprite::kKeptRunWait - 1, true},
        {"after the wait", 30, kRun, false, 2, false},
        {"a run of a few triangles stays in the ring", 30, kRun - 1, false, 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.reset) {
            // The reset loses the kept buffer, so the next frame has to go through the ring
            // although the run is unchanged.
            ASSERT_NO_FATAL_FAILURE(Resize(kWidth, kHeight));
        }
        for (std::uint32_t frame = 0; frame < step.frames; ++frame) {
            ClearTo(0.0f, 0.0f, 0.0f);
            const std::uint32_t before = m_sprite->GetWritePosition();
            for (std::uint32_t quad = 0; quad < step.quads; ++quad)
                m_sprite->AddSprite(Piece(texture, step.x, 8));
            m_sprite->Flush();
            // The picture is the same either way; the write position is what tells the two paths
            // apart.
            ASSERT_EQ(m_sprite->GetWritePosition() != before, step.throughTheRing) << "frame " << frame;
            if (!step.throughTheRing) {
                // The kept buffers must hold at least this run, at six vertices a quad.
                ASSERT_GE(m_sprite->GetKeptVertices(), step.quads * 6);
            }
            const auto x = static_cast<std::uint32_t>(step.x);
            ASSERT_EQ(At(x + 1, 9), PatternAt(1, 1));
            ASSERT_EQ(At(x + 3, 11), PatternAt(3, 3));
            ASSERT_EQ(At(x + 4, 12), 0u);
            ASSERT_TRUE(m_renderer->EndScene());
            ASSERT_TRUE(m_renderer->Present());
            ASSERT_TRUE(m_renderer->BeginScene());
        }
    }
}

// The list must bring its own blend state and yet use the screen size of the moment, since its
// positions are in pixels.
TEST_F(SpriteDrawing, ARecordedListReplaysWithItsStatesAndTheCurrentScreenSize)
{
    const auto green = Plain(Color(0.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    const auto additive = Blend(Engine::BlendFactor::ONE, Engine::BlendFactor::ONE);
    m_renderer->SetBlendState(additive);

    std::shared_ptr<Engine::CachedSprites> list;
    ASSERT_TRUE(m_sprite->BeginCaching(list));
    std::shared_ptr<Engine::CachedSprites> second;
    // Recordings do not nest: a second start is refused while one is running, and so is a second
    // end.
    EXPECT_FALSE(m_sprite->BeginCaching(second));
    m_sprite->AddSprite(Piece(green, 10, 8));
    m_sprite->Flush();
    ASSERT_TRUE(m_sprite->EndCaching());
    EXPECT_FALSE(m_sprite->EndCaching());

    // A new size, another bound state: the list still draws, additively, at the same pixels.
    ASSERT_NO_FATAL_FAILURE(Resize(96, 64));
    const auto opaque = m_renderer->CreateBlendState().lock();
    m_renderer->SetBlendState(opaque);
    // The red background makes the blending visible. Added to the green sprite it gives 0x408000;
    // drawn opaquely, the sprite would be 0x008000.
    ClearTo(64.0f / 255.0f, 0.0f, 0.0f);
    Engine::RenderCounters::Reset();
    list->Draw();
    EXPECT_EQ(At(10, 8), 0x408000u);
    EXPECT_EQ(At(13, 11), 0x408000u);
    EXPECT_EQ(At(14, 12), 0x400000u);
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(Engine::RenderCounters::sprites.load(), 2);
    // The replay sets the recorded blend state for itself and must put the caller's back
    // afterwards.
    EXPECT_EQ(m_renderer->GetBlendState(), opaque);
}

// A recorded list keeps its vertices apart from the device buffer, so it can let the buffer go at
// a reset and fill a new one at the next Draw.
TEST_F(SpriteDrawing, AModeChangeReleasesRecordedBuffersAndTheReplayBuildsThemAgain)
{
    const auto texture = MakeTexture(4, 4, PatternColor);
    std::shared_ptr<Engine::CachedSprites> list;
    ASSERT_TRUE(m_sprite->BeginCaching(list));
    m_sprite->AddSprite(Piece(texture, 10, 8));
    m_sprite->Flush();
    ASSERT_TRUE(m_sprite->EndCaching());
    const auto& recorded = static_cast<D3D9::D3DCachedSprites&>(*list);
    // The single Flush became one child of the list, and its single texture one run in that child.
    ASSERT_EQ(recorded.GetChildren().size(), 1u);
    const auto& batch = static_cast<const D3D9::D3DCachedSprites&>(*recorded.GetChildren()[0]);
    ASSERT_EQ(batch.GetRuns().size(), 1u);
    // A reference into the list, so the checks below look at the same run before the reset, after
    // it and after the replay.
    const auto& run = *batch.GetRuns()[0];
    EXPECT_NE(run.buffer, nullptr);

    ASSERT_NO_FATAL_FAILURE(Resize(kWidth, kHeight));
    EXPECT_EQ(run.buffer, nullptr);
    ClearTo(0.0f, 0.0f, 0.0f);
    list->Draw();
    EXPECT_NE(run.buffer, nullptr);
    EXPECT_EQ(At(11, 9), PatternAt(1, 1));
}

TEST_F(SpriteDrawing, ARecordedClearClearsAtEveryReplay)
{
    std::shared_ptr<Engine::CachedSprites> empty;
    ASSERT_TRUE(m_sprite->BeginCaching(empty));
    // Ending a recording that holds nothing reports false. BeginCaching has filled the pointer all
    // the same, so the empty list can still be asked to draw.
    EXPECT_FALSE(m_sprite->EndCaching());
    empty->Draw();

    std::shared_ptr<Engine::CachedSprites> list;
    ASSERT_TRUE(m_sprite->BeginCaching(list));
    // The clear takes effect at once and is recorded as well, as the next check and the replays
    // show.
    ClearTo(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(At(5, 5), 0xFF0000u);
    ASSERT_TRUE(m_sprite->EndCaching());
    for (int replay = 0; replay < 2; ++replay) {
        // Blue in between, so that the red read afterwards must come from the replay. Two rounds
        // show that the recorded clear is not used up by the first.
        ClearTo(0.0f, 0.0f, 1.0f);
        list->Draw();
        EXPECT_EQ(At(5, 5), 0xFF0000u) << replay;
    }
}

} // namespace

namespace {

// A list may be held longer than the batcher that recorded it. The batcher's destruction must
// therefore reach the list and make it drop what it took from the device and the texture manager.
TEST_F(SpriteDrawing, AListThatOutlivesItsSpriteLetsGoOfBuffersAndTexturesAndDrawsNothing)
{
    auto texture = MakeTexture(4, 4, PatternColor);
    const std::weak_ptr<Engine::Texture2D> watched = texture;
    std::shared_ptr<Engine::CachedSprites> list;
    {
        // A batcher of its own, so it can be destroyed at the end of the block while the fixture's
        // renderer and device stay.
        D3D9::D3DSprite other(m_renderer.get());
        ASSERT_TRUE(other.Init());
        ASSERT_TRUE(other.BeginCaching(list));
        other.AddSprite(Piece(texture, 10, 8));
        other.Flush();
        ASSERT_TRUE(other.EndCaching());
    }
    m_renderer->GetTextureManager()->RemoveTexture(watched);
    texture.reset();
    // The manager and the test have both let go by now, so the texture can expire only if the list
    // holds no reference either.
    EXPECT_TRUE(watched.expired());
    const auto& batch =
        static_cast<const D3D9::D3DCachedSprites&>(*static_cast<D3D9::D3DCachedSprites&>(*list).GetChildren()[0]);
    EXPECT_EQ(batch.GetRuns()[0]->buffer, nullptr);

    ClearTo(0.0f, 0.0f, 0.0f);
    Engine::RenderCounters::Reset();
    // The call itself must still work; it leaves the pixels black and issues no draw call.
    list->Draw();
    EXPECT_EQ(At(11, 9), 0u);
    EXPECT_EQ(DrawCalls(), 0);
}

} // namespace
