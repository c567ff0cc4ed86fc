// Windows drawn by the GUI system through the D3D9 renderer's sprite batcher on llvmpipe, the
// pixels read back: the order of equal layers, and clipping to a round shape through the stencil
// buffer, alone and nested.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "engine/plugins/d3d9/SpriteDevice.h"
#include "platform/gfx/GfxTestSupport.h"

namespace WindowPixelTests {

using Engine::GUIAnimKind;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using Color = Engine::Texture2D::Color;

// The GUI's screen: the top-left corner of the target.
constexpr float kScreenWidth = 160.0f;
constexpr float kScreenHeight = 120.0f;
// Colours as 0xRRGGBB without alpha, the form that At() returns.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;

// Takes relative coordinates in most calls: a fraction of the screen for a top-level window, of
// the parent for a sub window.
Engine::QUAD<float> Rect(float left, float top, float right, float bottom)
{
    return Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, right, bottom));
}

// Builds small window trees of plainly coloured textures, draws a tree from its root and compares
// single pixels. The textures are solid colours, so a pixel names the window that was drawn last
// at that place.
class WindowPixels : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        D3D9Test::WriteSpriteEffects(m_effects);
        Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
        m_window = std::make_shared<D3D9Test::NoNativeWindow>(display.GetBaseParams());
        ASSERT_TRUE(D3D9Test::StartWindowed(display, m_renderer, m_window));
        ASSERT_NO_FATAL_FAILURE(D3D9Test::TakeDevice(*m_renderer, m_direct3D, m_device, m_sprite));

        // The GUI covers only 160 x 120 pixels of the target, so a relative 0.1 is 16 pixels
        // across and 12 down.
        m_system.SetScreenQuad(Rect(0.0f, 0.0f, kScreenWidth, kScreenHeight));
        m_system.SetSprite(m_sprite);
        // Locked once and kept as a member, because DrawFrame binds it again for each frame.
        m_blend = m_renderer->CreateBlendState().lock();
        m_blend->renderTarget[0].blendEnable = true;
        m_blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
        m_blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    }

    void TearDown() override
    {
        // Windows go first, then the textures they show, and both before the renderer that the
        // textures were made with.
        m_windows.clear();
        m_textures.clear();
        Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
        display.UninstallRenderer(m_renderer);
        display.UninstallWindow(m_window);
        DeviceTest::TearDown();
    }

    // Makes a square texture by asking colorAt for each texel. The fixture holds on to the
    // texture, because Show() passes only a weak reference and the picture would otherwise vanish
    // once the caller's pointer is gone.
    std::shared_ptr<Engine::Texture2D> MakeTexture(std::int32_t size,
                                                   const std::function<Color(std::int32_t, std::int32_t)>& colorAt)
    {
        std::shared_ptr<Engine::Texture2D> texture =
            D3D9Test::MakeTexture(*m_renderer, size, size, [&colorAt](std::uint32_t x, std::uint32_t y) {
                return colorAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            });
        m_textures.push_back(texture);
        return texture;
    }

    // The size does not matter for a solid colour; stretched over a window, each texel gives the
    // same value.
    std::shared_ptr<Engine::Texture2D> Plain(const Color& color)
    {
        return MakeTexture(4, [color](std::int32_t, std::int32_t) { return color; });
    }

    // Opaque white inside the inscribed circle, transparent outside.
    std::shared_ptr<Engine::Texture2D> Disc()
    {
        constexpr std::int32_t kSize = 64;
        return MakeTexture(kSize, [](std::int32_t x, std::int32_t y) {
            // Measured from the texel's centre, so the disc is symmetric: columns 31 and 32 lie at
            // -0.5 and +0.5 from the middle.
            const float dx = static_cast<float>(x) + 0.5f - kSize / 2.0f;
            const float dy = static_cast<float>(y) + 0.5f - kSize / 2.0f;
            // Texel (0, 31) is about 31.5 from the middle and inside the radius of 32; the corner
            // (0, 0) is about 44.5 away and outside.
            const bool inside = std::sqrt(dx * dx + dy * dy) < kSize / 2.0f;
            // White on both sides; only the alpha carries the shape.
            return Color(1.0f, 1.0f, 1.0f, inside ? 1.0f : 0.0f);
        });
    }

    // The animation gets a weak reference, so the texture must be owned elsewhere, here by
    // m_textures.
    std::shared_ptr<Engine::Animation2D> Show(const std::shared_ptr<Engine::Texture2D>& texture)
    {
        return std::make_shared<Engine::Animation2D>(L"", std::weak_ptr<Engine::Texture2D>(texture),
                                                     *Engine::MyEngine::Instance().GetAnimationManager());
    }

    // A window over the pixel rectangle (relative to the screen for a top-level window, else in
    // its parent's relative coordinates) showing the texture in its NORMAL layer.
    Ptr MakeWindow(const Engine::QUAD<float>& relative, const std::shared_ptr<Engine::Texture2D>& texture,
                   GUIWindow* parent = nullptr)
    {
        // The window is tied to the system, given its shape and picture, hung under its parent and
        // only then applied, so one call applies the whole setup.
        auto window = std::make_shared<GUIWindow>(&m_system);
        window->SetSharedThis(window);
        window->GetActualState().Shape().SetRelativ(relative);
        window->GetActualState().Layer(GUIAnimKind::NORMAL).SetAnimation(Show(texture));
        if (parent != nullptr) {
            EXPECT_TRUE(parent->AddSubWindow(window));
        }
        window->ApplyActualChanges();
        // Keeps the window alive until TearDown, whatever the caller does with the returned
        // pointer.
        m_windows.push_back(window);
        return window;
    }

    // Draws the tree on black and reads the target back.
    void DrawFrame(GUIWindow& root)
    {
        ASSERT_TRUE(m_renderer->BeginScene());
        Engine::ClearRequest clear;
        clear.clearColor = true;
        clear.color[3] = 1.0f;
        m_renderer->Clear(clear);
        m_renderer->SetBlendState(m_blend);
        // The batcher is set up by hand because the tree is drawn straight from its root and not
        // through the system's own Draw.
        m_sprite->SetParamMode(m_system.GetSpriteModeWord());
        root.DrawToScreen();
        // Sends the batched sprites to the target before the pixels are fetched.
        m_sprite->Flush();
        Platform::GfxSurface* target = nullptr;
        EXPECT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
        Platform::GfxSurfaceDesc description;
        target->GetDesc(&description);
        // Kept in members so that At() can be asked many times after one frame; the next DrawFrame
        // replaces them.
        m_pixels = ReadTarget(target);
        m_pitch = description.Width;
        target->Release();
        m_renderer->EndScene();
    }

    // Cuts off the alpha byte: a stored 0xFFFF0000 compares equal to kRed.
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return Pixel(m_pixels, m_pitch, x, y) & 0x00FFFFFFu; }

    TestSupport::EffectFiles m_effects;
    std::shared_ptr<D3D9Test::NoNativeWindow> m_window;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    D3D9::D3DSprite* m_sprite = nullptr;
    std::shared_ptr<Engine::BlendState> m_blend;
    Engine::GUISystem m_system;
    std::vector<Ptr> m_windows;
    std::vector<std::shared_ptr<Engine::Texture2D>> m_textures;
    std::vector<std::uint8_t> m_pixels;
    // Width of the whole target in pixels, not of the GUI's 160; a row in m_pixels is that long.
    std::uint32_t m_pitch = 0;
};

TEST_F(WindowPixels, OfTwoSiblingsOnOneLayerTheLaterIsOnTop)
{
    // An opaque black root over the full GUI area, so that a spot no other window covers reads as
    // kBlack.
    const Ptr root = MakeWindow(Rect(0.0f, 0.0f, 1.0f, 1.0f), Plain(Color(0.0f, 0.0f, 0.0f, 1.0f)));
    // Pixels 16..80 and 48..112 across, overlapping in 48..80.
    const Ptr first = MakeWindow(Rect(0.1f, 0.1f, 0.5f, 0.5f), Plain(Color(1.0f, 0.0f, 0.0f, 1.0f)), root.get());
    const Ptr second = MakeWindow(Rect(0.3f, 0.1f, 0.7f, 0.5f), Plain(Color(0.0f, 1.0f, 0.0f, 1.0f)), root.get());
    // At height 30 the three columns lie in the first window alone (30), in the overlap (64) and
    // in the second alone (100).
    DrawFrame(*root);
    EXPECT_EQ(At(30, 30), kRed);
    EXPECT_EQ(At(64, 30), kGreen);
    EXPECT_EQ(At(100, 30), kGreen);

    // Raises the first window above its sibling; the order in which they were added then no longer
    // decides.
    first->GetActualState().Options().SetEbene(1);
    first->ApplyActualChanges();
    DrawFrame(*root);
    EXPECT_EQ(At(64, 30), kRed) << "the higher layer is drawn last";
}

TEST_F(WindowPixels, ARoundShapeCutsTheSubWindowsButNotTheWindow)
{
    // A blue square over pixels 40..100 x 20..80 whose SHAPE is a disc, and a red child that
    // reaches past its right edge to pixel 130.
    const Ptr root = MakeWindow(Rect(0.0f, 0.0f, 1.0f, 1.0f), Plain(Color(0.0f, 0.0f, 0.0f, 1.0f)));
    // On the 160 x 120 screen 0.25 and 0.625 give 40 and 100, and 1/6 and 2/3 give 20 and 80. The
    // disc stretched over it has its centre at (70, 50) and a radius of 30.
    const Ptr round = MakeWindow(Rect(0.25f, 1.0f / 6.0f, 0.625f, 2.0f / 3.0f),
                                 Plain(Color(0.0f, 0.0f, 1.0f, 1.0f)), root.get());
    round->GetActualState().Layer(GUIAnimKind::SHAPE).SetAnimation(Show(Disc()));
    // The SHAPE layer alone cuts nothing; this option makes the window clip its sub windows, as
    // the second half of the test shows by turning it off.
    round->GetActualState().Options().SetDrawInClientAreaOnly(true);
    round->ApplyActualChanges();
    // Relative to the round window, which is 60 wide: 1.5 * 60 = 90, so it spans 40 to 130.
    const Ptr child = MakeWindow(Rect(0.0f, 0.0f, 1.5f, 1.0f), Plain(Color(1.0f, 0.0f, 0.0f, 1.0f)), round.get());
    DrawFrame(*root);

    EXPECT_EQ(At(70, 50), kRed) << "the middle of the circle";
    // About 39 pixels from the centre, well outside the radius of 30, yet inside the window's
    // square.
    EXPECT_EQ(At(42, 22), kBlue) << "the window's corner outside the circle keeps its own layer";
    EXPECT_EQ(At(97, 77), kBlue);
    // 28.5 pixels from the centre, just within the radius of 30.
    EXPECT_EQ(At(98, 50), kRed) << "inside the circle's right edge";
    EXPECT_EQ(At(115, 50), kBlack) << "the child past the window's edge is cut";
    // The outermost clip is level 1; a clip nested in it counts on from there.
    EXPECT_EQ(round->GetStencilLevel(), 1);

    // Without the clip the child covers the corner and reaches past the edge.
    round->GetActualState().Options().SetDrawInClientAreaOnly(false);
    round->ApplyActualChanges();
    // The same tree and the same pixels, so only the option can explain the difference.
    DrawFrame(*root);
    EXPECT_EQ(At(42, 22), kRed);
    EXPECT_EQ(At(115, 50), kRed);
}

TEST_F(WindowPixels, NestedClipsLeaveOnlyWhereBothShapesAre)
{
    // The round window at 40..100 x 20..80; inside it a clipping rectangle over its right half
    // and beyond (70..130); inside that a green window over everything.
    const Ptr root = MakeWindow(Rect(0.0f, 0.0f, 1.0f, 1.0f), Plain(Color(0.0f, 0.0f, 0.0f, 1.0f)));
    const Ptr round = MakeWindow(Rect(0.25f, 1.0f / 6.0f, 0.625f, 2.0f / 3.0f),
                                 Plain(Color(0.0f, 0.0f, 1.0f, 1.0f)), root.get());
    round->GetActualState().Layer(GUIAnimKind::SHAPE).SetAnimation(Show(Disc()));
    round->GetActualState().Options().SetDrawInClientAreaOnly(true);
    round->ApplyActualChanges();
    // Half of the parent's 60 pixels is 30, so it starts at 70 and ends at 40 + 90 = 130. It has
    // no SHAPE picture and clips to its plain rectangle.
    const Ptr half = MakeWindow(Rect(0.5f, 0.0f, 1.5f, 1.0f), Plain(Color(1.0f, 0.0f, 0.0f, 1.0f)), round.get());
    half->GetActualState().Options().SetDrawInClientAreaOnly(true);
    half->ApplyActualChanges();
    // Relative to the 60 x 60 rectangle at (70, 20) this is -50 to 190 across and -40 to 140 down,
    // more than the whole screen. Whatever is missing of the green was therefore cut by a clip.
    const Ptr inner = MakeWindow(Rect(-2.0f, -1.0f, 2.0f, 2.0f), Plain(Color(0.0f, 1.0f, 0.0f, 1.0f)), half.get());
    DrawFrame(*root);

    EXPECT_EQ(round->GetStencilLevel(), 1);
    // One above its parent: a pixel has to pass both shapes to show the inner window.
    EXPECT_EQ(half->GetStencilLevel(), 2);
    // The green also covers the rectangle's own red here, which shows that the inner window is
    // drawn inside the clip and not lost.
    EXPECT_EQ(At(85, 50), kGreen) << "inside both";
    // Both the red rectangle and the green window end at column 70, so the round window's own blue
    // remains.
    EXPECT_EQ(At(55, 50), kBlue) << "in the circle, left of the rectangle";
    EXPECT_EQ(At(97, 77), kBlue) << "in the rectangle, outside the circle: the round window's own corner";
    EXPECT_EQ(At(115, 50), kBlack) << "in neither";
    // Row 10 is above both clipping windows, which start at 20, though the green window itself
    // would reach it.
    EXPECT_EQ(At(85, 10), kBlack) << "above both";
}

} // namespace WindowPixelTests
