// The tile drawer as drawn: three tiles of solid-colour faces through the D3D9 renderer's sprite
// batcher on llvmpipe, the pixels read back from the render target; the camera's draw step and
// its board capture on the same device.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "engine/plugins/d3d9/SpriteDevice.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DrawerWindows.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "platform/gfx/GfxTestSupport.h"
#include "support/TextureFiles.h"

namespace {

using Mahjongg::SteinDrawer;

// The target is 100 x 60, so 6000 pixels in all, the count the tests expect of kBlack when nothing
// is drawn. The fixed layout made in SetUp stays inside it: the right edge of B is at x = 75 and
// the lower edge of C at y = 40.
constexpr std::uint32_t kTargetWidth = 100;
constexpr std::uint32_t kTargetHeight = 60;

// Colours are written as 0xRRGGBB, the form At() returns once the alpha byte is masked off. They
// can be compared exactly because each test texture holds one colour whose channels are 0 or 1,
// that is 0x00 or 0xFF.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
// Green times the default "NOT_MOVEABLE_COLOR" 0.75.
constexpr std::uint32_t kTintedGreen = 0x00BF00;

// Kinds "G" (green face) and "R" (red face); blue selection, yellow hover and white hint
// overlays; no shadow texture, so the shadows draw as nothing. A tile is 20 x 20 pixels and one
// board unit apart from the next.
constexpr std::string_view kSet = R"(<SET NAME="PIXELS" SIZE="20 20" SHIFT_IN_EBENE="20 20"
     TEXTUR_SHADOW="none" TEXTUR_MARK="mark" TEXTUR_HOVER="hover" TEXTUR_TIP="tip">
  <TYP NAME="G" TEXTUR_NORMAL="green"/>
  <TYP NAME="R" TEXTUR_NORMAL="red"/>
</SET>)";

// Base fixture: SetUp starts the renderer, registers one-colour textures, loads the tile set, lays
// out three tiles and opens a scene. A test then changes tile or drawer state, calls DrawFrame()
// and checks pixels with At() or Count(). The derived fixtures put a camera in front of the same
// drawer and replace DrawFrame() with their own way of starting a draw, but share Clear(),
// ReadBack() and the pixel helpers.
class DrawerPixels : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        D3D9Test::WriteSpriteEffects(m_effects);
        ASSERT_TRUE(D3D9Test::StartWindowed(m_display, m_renderer));
        ASSERT_TRUE(D3D9Test::SetWindowedSize(*m_renderer, m_display.GetBaseParams(), kTargetWidth, kTargetHeight));
        ASSERT_NO_FATAL_FAILURE(D3D9Test::TakeDevice(*m_renderer, m_direct3D, m_device, m_sprite));

        m_options = std::make_shared<Mahjongg::MahjonggPropertys>(*m_renderer);
        const auto textures = m_options->GetTextureManager().lock();
        ASSERT_TRUE(textures);
        // The names must be the ones kSet refers to. They are registered before the set is loaded
        // below, and "none" is deliberately left without a texture here.
        AddTexture(*textures, L"green", Engine::Texture2D::Color(0.0f, 1.0f, 0.0f, 1.0f));
        AddTexture(*textures, L"red", Engine::Texture2D::Color(1.0f, 0.0f, 0.0f, 1.0f));
        AddTexture(*textures, L"mark", Engine::Texture2D::Color(0.0f, 0.0f, 1.0f, 1.0f));
        AddTexture(*textures, L"hover", Engine::Texture2D::Color(1.0f, 1.0f, 0.0f, 1.0f));
        AddTexture(*textures, L"tip", Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f));
        m_files.Write(L"pixels.set", CoreTest::ToBytes(kSet));
        m_options->LoadSteinSets(TileTest::Parse(L"<L><STEINSET_FILE FILE_NAME=\"pixels.set\"/></L>"));
        ASSERT_TRUE(m_options->HasActualSteinSet());
        // The pixel positions listed below are worked out for a flat view, so perspective has to
        // stay off.
        m_options->GetSettings().usePerspective = false;

        // A (0, 0) and B (2, 0) on the ground, C on top of A: with the view offset (10, 10) and a
        // shift of (5, 5) per layer the faces lie at A (15..35, 15..35), B (55..75, 15..35) and
        // C (20..40, 20..40).
        m_a = Tile(0, 0, 0, L"G");
        m_b = Tile(2, 0, 0, L"G");
        m_c = Tile(0, 0, 1, L"R");
        // The neighbour computation takes raw pointers, which stay valid because m_tiles and m_a
        // to m_c own the tiles. It runs once the three tiles exist; the result is what makes A
        // count as blocked by C in the tint test.
        Mahjongg::BaseLevel::TileList list{m_a.get(), m_b.get(), m_c.get()};
        Mahjongg::BaseLevel::ComputeNeighbours(list, 1.25f);

        m_drawer = std::make_shared<SteinDrawer>(m_tiles, m_places, m_blink, m_options);
        m_drawer->SetRenderer(m_renderer.get());
        m_drawer->SetWindow(m_window);
        float now = 0.0f;
        // B shows how the positions come about: view offset 10, plus 5 for its layer, plus 2 board
        // units of 20 pixels gives x = 55. C, one layer higher, takes the 5 twice and so starts at
        // 20.
        m_drawer->SetViewOffset(cml::vector2f(10.0f, 10.0f), now);
        m_drawer->SetDepthOffset(cml::vector2f(5.0f, 5.0f), now);

        // Ordinary alpha blending: source times alpha plus target times (1 - alpha). Opaque faces
        // and overlays therefore replace what lies below, while a hint at alpha 0.5 mixes with the
        // face. CreateBlendState() hands out a weak reference, so m_blend keeps the state alive
        // for the fixture.
        m_blend = m_renderer->CreateBlendState().lock();
        m_blend->renderTarget[0].blendEnable = true;
        m_blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
        m_blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
        // The scene stays open for the whole test and is closed in TearDown, so every frame of a
        // test is drawn and read back within it. The blend state is set once here; the drawing
        // helpers do not set it again.
        ASSERT_TRUE(m_renderer->BeginScene());
        m_renderer->SetBlendState(m_blend);
    }

    // gtest calls TearDown even when SetUp stopped at a fatal failure, so the options and the
    // renderer may still be null here and are checked before use. The order runs from users to
    // what they use: drawer, tiles, textures, options, scene, and the device last.
    void TearDown() override
    {
        m_drawer.reset();
        m_tiles.clear();
        if (m_options)
            m_options->ReleaseTextureManager();
        m_options.reset();
        if (m_renderer && m_renderer->GetDevice() != nullptr)
            m_renderer->EndScene();
        DeviceTest::TearDown();
    }

    // Makes a 4 x 4 texture of one colour, so the sampled colour is the same wherever on a face a
    // pixel falls. An ASSERT in here leaves only this helper: SetUp goes on, and gtest then skips
    // the test body because a fatal failure is recorded.
    void AddTexture(Engine::TextureManager& manager, const wchar_t* name, const Engine::Texture2D::Color& color)
    {
        const std::shared_ptr<Engine::Texture2D> texture = manager.NewTexture2D();
        texture->SetName(name);
        Engine::Texture2DInfo info;
        info.width = 4;
        info.height = 4;
        info.mipLevels = 1;
        ASSERT_TRUE(texture->CreateFromUserEingabe(info).ok);
        // Pixels can be written only between Lock and Unlock, and the texture is registered after
        // it is filled and unlocked.
        ASSERT_TRUE(texture->Lock(Engine::Texture2D::Rect(0, 0, 4, 4), Engine::LockFlags::WRITE, 0));
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x)
                texture->SetPixel(color, x, y);
        }
        ASSERT_TRUE(texture->Unlock(0));
        ASSERT_TRUE(manager.RegisterTexture(texture));
    }

    std::shared_ptr<Mahjongg::Stein> Tile(float x, float y, std::int32_t layer, const wchar_t* kind)
    {
        // The number passed to the tile is the count of tiles before it is added, so A, B and C
        // get 0, 1 and 2 in the order SetUp creates them. The same value is the tile's index in
        // m_tiles.
        auto tile = std::make_shared<Mahjongg::Stein>(x, y, layer, Mahjongg::SteinTyp::NORMAL,
                                                      static_cast<std::uint32_t>(m_tiles.size()), nullptr, m_options);
        tile->SetTypName(kind);
        m_tiles.push_back(tile);
        return tile;
    }

    // Sets only the alpha of the clear colour and leaves the other channels at their defaults.
    // Each frame starts from this, so a pixel from the frame before cannot make a check pass.
    void Clear()
    {
        Engine::ClearRequest clear;
        clear.clearColor = true;
        clear.color[3] = 1.0f;
        m_renderer->Clear(clear);
    }

    // Clears to black, draws the board and reads the target back.
    void DrawFrame()
    {
        Clear();
        m_drawer->Draw();
        // The sprite collects quads in batches. Without the flush, those still waiting would be
        // missing from the pixels read back.
        m_sprite->Flush();
        ReadBack();
    }

    // Copies the target into m_pixels, where At() and Count() read it, so they show the last frame
    // read and not the live target. If the ASSERT fails, the old pixels remain; that is why tests
    // wrap the frame helpers in ASSERT_NO_FATAL_FAILURE, which ends the test instead of checking a
    // stale frame.
    void ReadBack()
    {
        Platform::GfxSurface* target = nullptr;
        ASSERT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
        Platform::GfxSurfaceDesc description;
        target->GetDesc(&description);
        m_pixels = ReadTarget(target);
        m_pitch = description.Width;
        // GetRenderTarget adds a reference to the surface, and this gives it back.
        target->Release();
    }

    // 0xRRGGBB of the last frame.
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return Pixel(m_pixels, m_pitch, x, y) & 0xFFFFFFu; }
    std::uint32_t Count(std::uint32_t color) const
    {
        std::uint32_t count = 0;
        for (std::uint32_t y = 0; y < kTargetHeight; ++y) {
            for (std::uint32_t x = 0; x < kTargetWidth; ++x)
                count += At(x, y) == color ? 1 : 0;
        }
        return count;
    }

    TestSupport::EffectFiles m_effects;
    TestSupport::TextureFiles m_files;
    Engine::Display m_display;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    // Plain pointer filled in by TakeDevice; the fixture uses it for flushing and does not release
    // it.
    D3D9::D3DSprite* m_sprite = nullptr;
    std::shared_ptr<Engine::BlendState> m_blend;
    std::shared_ptr<Mahjongg::MahjonggPropertys> m_options;
    SteinDrawer::Tiles m_tiles;
    SteinDrawer::Places m_places;
    // The drawer is handed this at construction, yet values stored later show up in the next
    // frame, so it reads the live variable. It must therefore outlive the drawer, as must the
    // window and the options.
    std::atomic<float> m_blink{0.0f};
    std::shared_ptr<LevelTest::PixelWindow> m_window =
        std::make_shared<LevelTest::PixelWindow>(kTargetWidth, kTargetHeight);
    std::shared_ptr<SteinDrawer> m_drawer;
    std::shared_ptr<Mahjongg::Stein> m_a;
    std::shared_ptr<Mahjongg::Stein> m_b;
    std::shared_ptr<Mahjongg::Stein> m_c;
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_pitch = kTargetWidth;
};

TEST_F(DrawerPixels, TheHigherLayerIsDrawnLastAndShiftedByTheDepthOffset)
{
    // A lies under C and would come out as kTintedGreen with the setting on. Tests that compare A
    // with plain green switch it off first.
    m_options->GetSettings().showNotMoveable = false;
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    // The points sit close to the edges on purpose. (18, 30) is inside A, which starts at 15, but
    // left of C, which starts at 20; (21, 30) is just past that edge. (38, 38) is beyond A's end
    // at 35, so only C can colour it, and x = 46 lies between A's end at 35 and B's start at 55.
    struct {
        const char* where;
        std::uint32_t x, y, color;
    } cases[] = {
        {"A alone", 17, 17, kGreen},
        {"A left of C's shifted edge", 18, 30, kGreen},
        {"C over A", 30, 30, kRed},
        {"C right of its edge", 21, 30, kRed},
        {"C alone", 38, 38, kRed},
        {"B", 65, 25, kGreen},
        {"the gap between A and B", 46, 25, kBlack},
        {"outside the board, where the shadows would be", 5, 5, kBlack},
        {"below the board", 50, 50, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(At(c.x, c.y), c.color) << std::hex << At(c.x, c.y);
    }
}

TEST_F(DrawerPixels, TheMarkShowsOnlyOnTheSelectedTile)
{
    m_options->GetSettings().showNotMoveable = false;
    // The overlays are opaque, so the one drawn replaces the face colour completely. One frame
    // checks a selected tile, a hovered tile and an untouched one, which shows that neither state
    // spills over to a neighbour.
    m_b->SetSelected(true);
    m_a->SetHovered(true);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(65, 25), kBlue);
    EXPECT_EQ(At(17, 17), 0xFFFF00u) << "the hover overlay of the unselected tile";
    EXPECT_EQ(At(38, 38), kRed);

    // Selected and hovered: the mark, no hover.
    m_b->SetHovered(true);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(65, 25), kBlue);
}

TEST_F(DrawerPixels, TheHintBlinksWithTheBlinkValueAsItsAlpha)
{
    m_options->GetSettings().showNotMoveable = false;
    m_b->SetHinted(true);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(65, 25), kGreen) << "no hint overlay at blink 0";

    // White at alpha 0.5 over green (0, 255, 0) gives 127.5 for red and blue and keeps green at
    // 255. The half may round either way, hence the tolerance of 2 on two channels and the exact
    // check on green. No SetDirty() is needed for a new blink value.
    m_blink = 0.5f;
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    const std::uint32_t half = At(65, 25);
    EXPECT_NEAR(static_cast<int>(half >> 16), 0x80, 2) << std::hex << half;
    EXPECT_EQ((half >> 8) & 0xFFu, 0xFFu);
    EXPECT_NEAR(static_cast<int>(half & 0xFFu), 0x80, 2);
    EXPECT_EQ(At(17, 17), kGreen) << "not hinted";

    m_blink = 1.0f;
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(65, 25), 0xFFFFFFu);
}

TEST_F(DrawerPixels, BlockedTilesAreTintedOnlyWithShowNotMoveable)
{
    // A lies under C: blocked. B and C are free.
    m_options->GetSettings().showNotMoveable = true;
    // Marked dirty for the first frame only. Switching the setting off below is followed by a
    // plain DrawFrame(), so the tint has to follow the setting without a rebuild being asked for.
    m_drawer->SetDirty();
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(17, 17), kTintedGreen) << std::hex << At(17, 17);
    EXPECT_EQ(At(65, 25), kGreen);
    EXPECT_EQ(At(38, 38), kRed);

    m_options->GetSettings().showNotMoveable = false;
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(17, 17), kGreen) << "the cached quads, drawn in the normal colour";
}

TEST_F(DrawerPixels, PicksTheTopmostTileAndNeverOneInFlight)
{
    m_options->GetSettings().showNotMoveable = false;
    SteinDrawer::Picked picked;
    // Pick is called before any frame has been drawn, so it works from the tile layout and not
    // from pixels. The .5 puts each point at the centre of a pixel.
    ASSERT_TRUE(m_drawer->Pick(picked, cml::vector2f(30.5f, 30.5f)));
    EXPECT_EQ(picked.record.tile, m_c.get());
    // C's shadow (one layer up, not shifted) lies over all of A.
    ASSERT_TRUE(m_drawer->Pick(picked, cml::vector2f(17.5f, 17.5f)));
    EXPECT_EQ(picked.record.tile, m_c.get());
    ASSERT_TRUE(m_drawer->Pick(picked, cml::vector2f(65.5f, 25.5f)));
    EXPECT_EQ(picked.record.tile, m_b.get());
    EXPECT_FALSE(m_drawer->Pick(picked, cml::vector2f(46.5f, 25.5f))) << "the gap";

    // Removed and still flying off: drawn, not picked.
    m_c->SetRemoved(true);
    m_drawer->SetDirty();
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(30, 30), kRed);
    ASSERT_TRUE(m_drawer->Pick(picked, cml::vector2f(30.5f, 30.5f)));
    EXPECT_EQ(picked.record.tile, m_a.get());
    EXPECT_FALSE(m_drawer->Pick(picked, cml::vector2f(38.5f, 38.5f)));
}

TEST_F(DrawerPixels, ADisabledDrawerDrawsNothing)
{
    // Both checked points are green in an ordinary frame, so black shows that the clear is all
    // that reached the target.
    m_drawer->SetEnabled(false);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(At(17, 17), kBlack);
    EXPECT_EQ(At(65, 25), kBlack);
}

} // namespace

// The camera on the drawer, drawing at the board window's draw step; captures go to a writable
// file system of its own, ahead of every other one.
class CameraPixels : public DrawerPixels {
protected:
    void SetUp() override
    {
        DrawerPixels::SetUp();
        // An ASSERT in the base SetUp returns only from that function. Without this check the
        // level and camera would be built on options or a renderer that may be null.
        if (HasFatalFailure())
            return;
        // The file system list is shared by the whole process, so what is added here has to be
        // removed in TearDown, or later tests would still find it.
        Engine::FileSystems::Instance().Add(m_captures);
        m_level = std::make_unique<LevelTest::TestLevel>(m_description, nullptr, nullptr, m_options, m_renderer.get());
        m_camera = std::make_shared<Mahjongg::CameraGUISlot>(*m_level, m_window, m_options, m_boardWindow);
        bool fit = true;
        bool draw = true;
        m_camera->AddDrawer(fit, draw, m_drawer);
    }

    void TearDown() override
    {
        // The camera was built on a reference to the level, so it goes first. Both are gone before
        // the base class takes down the drawer, options and device they were given.
        m_camera.reset();
        m_level.reset();
        Engine::FileSystems::Instance().Remove(m_captures);
        DrawerPixels::TearDown();
    }

    // Emits the window's draw signal directly, without a GUI system or a real window draw, so a
    // test can pick a single step. The camera must leave the handled flag false, even at the step
    // where it draws.
    void Step(Engine::GUIDrawStep::Enumeration step)
    {
        bool handled = false;
        m_boardWindow->sigDrawStep.emit(m_boardWindow.get(), step, handled);
        EXPECT_FALSE(handled);
    }

    // Clears, runs the draw step and reads the target back.
    void StepFrame(Engine::GUIDrawStep::Enumeration step)
    {
        Clear();
        Step(step);
        m_sprite->Flush();
        ReadBack();
    }

    std::shared_ptr<CoreTest::MemoryFileSystem> m_captures = CoreTest::MemoryFileSystem::Make(-1000);
    // This window only serves as the source of the draw signal; the size to fit the board into
    // comes from m_window.
    std::shared_ptr<Engine::GUIWindow> m_boardWindow = std::make_shared<Engine::GUIWindow>();
    Mahjongg::LevelDescription m_description;
    std::unique_ptr<LevelTest::TestLevel> m_level;
    std::shared_ptr<Mahjongg::CameraGUISlot> m_camera;
};

TEST_F(CameraPixels, TheBoardIsDrawnAtThePreSubwindowsStepOnly)
{
    m_options->GetSettings().showNotMoveable = false;
    // A step other than the camera's own must leave both the target and the pending fit untouched,
    // so all 6000 pixels are still black.
    ASSERT_NO_FATAL_FAILURE(StepFrame(Engine::GUIDrawStep::PRE_TEXTS));
    EXPECT_TRUE(m_camera->NeedsFit());
    EXPECT_EQ(Count(kBlack), kTargetWidth * kTargetHeight);

    ASSERT_NO_FATAL_FAILURE(StepFrame(Engine::GUIDrawStep::PRE_SUBWINDOWS));
    EXPECT_FALSE(m_camera->NeedsFit()) << "the draw step fitted the board";
    // The fitted board: C's red face over A, B's green face beside it, a border around.
    EXPECT_GT(Count(kRed), 100u);
    EXPECT_GT(Count(kGreen), 100u);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(At(kTargetWidth - 2, kTargetHeight - 2), kBlack);
}

TEST_F(CameraPixels, ACaptureWritesTheBoardOnceAndTheWindowKeepsDrawing)
{
    m_options->GetSettings().showNotMoveable = false;
    // Only stores the request; the file is written during the next PRE_SUBWINDOWS step. The
    // mixed-case name shows that it reaches the file system unchanged.
    m_camera->SetCaptureFile(L"Board.Png");
    EXPECT_TRUE(m_camera->IsCapturePending());
    ASSERT_NO_FATAL_FAILURE(StepFrame(Engine::GUIDrawStep::PRE_SUBWINDOWS));
    EXPECT_FALSE(m_camera->IsCapturePending());
    ASSERT_EQ(m_captures->files.size(), 1u);
    ASSERT_TRUE(m_captures->files.contains(L"Board.Png")) << "written under exactly its name";

    auto bytes = std::make_shared<Engine::FileBuffer>(static_cast<std::uint32_t>(m_captures->files.begin()->second.size()));
    std::copy(m_captures->files.begin()->second.begin(), m_captures->files.begin()->second.end(), bytes->GetData());
    const Engine::DecodedImage image =
        Engine::ImageLibrary::Instance().DecodeImage(bytes, cml::vector2i(0, 0), Engine::TextureFilter::NONE, false);
    ASSERT_TRUE(image.pixels);
    ASSERT_EQ(image.width, static_cast<std::int32_t>(kTargetWidth));
    ASSERT_EQ(image.height, static_cast<std::int32_t>(kTargetHeight));
    // The image shows what the window shows, pixel for pixel.
    const std::uint8_t* rgba = image.pixels->GetData();
    std::uint32_t differ = 0;
    std::uint32_t board = 0;
    for (std::uint32_t y = 0; y < kTargetHeight; ++y) {
        for (std::uint32_t x = 0; x < kTargetWidth; ++x) {
            // Four bytes per pixel in the order red, green, blue, alpha, rows without padding:
            // pixel (3, 2) starts at (2 * 100 + 3) * 4 = 812. The first three bytes are packed
            // into the 0xRRGGBB form of At(), and alpha is left out.
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * kTargetWidth + x) * 4;
            const std::uint32_t color = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            differ += color != At(x, y) ? 1 : 0;
            board += color != kBlack ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0u);
    // Two black images would also match, so the image must show a board as well: more than the 400
    // pixels of one 20 x 20 tile.
    EXPECT_GT(board, 400u);

    // Once per call: the next frames draw on screen only.
    m_captures->files.clear();
    ASSERT_NO_FATAL_FAILURE(StepFrame(Engine::GUIDrawStep::PRE_SUBWINDOWS));
    EXPECT_TRUE(m_captures->files.empty());

    // The ending picks the format.
    m_camera->SetCaptureFile(L"preview.BMP");
    ASSERT_NO_FATAL_FAILURE(StepFrame(Engine::GUIDrawStep::PRE_SUBWINDOWS));
    ASSERT_TRUE(m_captures->files.contains(L"preview.BMP"));
    // Indexing the map would insert an empty entry for a missing name, so the contains check above
    // has to come first. The size check likewise guards the two bytes read next, the "BM" that BMP
    // files begin with.
    const CoreTest::Bytes& bitmap = m_captures->files[L"preview.BMP"];
    ASSERT_GT(bitmap.size(), 2u);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    EXPECT_GT(Count(kRed), 100u);
}

// The whole road: a GUI window of the GUI system over the right half of the target, seen by
// the drawer and the camera through the board-window adapter; the window's DrawToScreen reaches
// PRE_SUBWINDOWS, where the camera fits and draws the board.
class BoardWindowPixels : public DrawerPixels {
protected:
    void SetUp() override
    {
        DrawerPixels::SetUp();
        // Same guard as in the camera fixture: the window and camera need the sprite and options
        // that the base SetUp provides.
        if (HasFatalFailure())
            return;
        m_system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, kTargetWidth, kTargetHeight)));
        m_system.SetSprite(m_sprite);
        m_boardWindow->SetSharedThis(m_boardWindow);
        // Relative to the 100 x 60 screen quad, so the window covers x from 50 to 100 over the
        // full height. The change takes effect through ApplyActualChanges(), which is why each
        // later change of shape or colour is followed by it too.
        m_boardWindow->GetActualState().Shape().SetRelativ(
            Engine::QUAD<float>(Engine::RECTANGLE<float>(0.5f, 0.0f, 1.0f, 1.0f)));
        m_boardWindow->ApplyActualChanges();
        m_level = std::make_unique<LevelTest::TestLevel>(m_description, nullptr, nullptr, m_options, m_renderer.get());
        const auto adapter = std::make_shared<Mahjongg::GUISteinDrawerWindow>(m_boardWindow);
        m_camera = std::make_shared<Mahjongg::CameraGUISlot>(*m_level, adapter, m_options, m_boardWindow);
        bool fit = true;
        bool draw = true;
        m_camera->AddDrawer(fit, draw, m_drawer);
    }

    void TearDown() override
    {
        m_camera.reset();
        m_level.reset();
        DrawerPixels::TearDown();
    }

    // Goes through the window's own DrawToScreen() instead of emitting a step by hand, so the
    // order of the draw steps is that of the window.
    void DrawWindow()
    {
        Clear();
        m_boardWindow->DrawToScreen();
        m_sprite->Flush();
        ReadBack();
    }

    // Counts in the columns 0 to 49 only, the half of the target beside the window's first
    // position; fully black means 50 * 60 = 3000.
    std::uint32_t CountLeft(std::uint32_t color) const
    {
        std::uint32_t count = 0;
        for (std::uint32_t y = 0; y < kTargetHeight; ++y) {
            for (std::uint32_t x = 0; x < kTargetWidth / 2; ++x)
                count += At(x, y) == color ? 1 : 0;
        }
        return count;
    }

    // Declared before the window, which takes its address at construction, so that it is built
    // first and destroyed last.
    Engine::GUISystem m_system;
    std::shared_ptr<Engine::GUIWindow> m_boardWindow = std::make_shared<Engine::GUIWindow>(&m_system);
    Mahjongg::LevelDescription m_description;
    std::unique_ptr<LevelTest::TestLevel> m_level;
    std::shared_ptr<Mahjongg::CameraGUISlot> m_camera;
};

TEST_F(BoardWindowPixels, TheWindowsDrawStepDrawsTheBoardInsideTheWindowInItsColour)
{
    m_options->GetSettings().showNotMoveable = false;
    ASSERT_NO_FATAL_FAILURE(DrawWindow());
    EXPECT_GT(Count(kRed), 50u);
    EXPECT_GT(Count(kGreen), 50u);
    EXPECT_EQ(CountLeft(kBlack), kTargetWidth / 2 * kTargetHeight) << "nothing outside the window";

    // The window's colour and alpha tint every face.
    m_boardWindow->GetActualState().Options().SetColor(cml::vector4f(1.0f, 1.0f, 1.0f, 0.5f));
    m_boardWindow->ApplyActualChanges();
    m_drawer->SetDirty();
    ASSERT_NO_FATAL_FAILURE(DrawWindow());
    EXPECT_EQ(Count(kRed), 0u);
    EXPECT_GT(Count(0x800000) + Count(0x7F0000), 50u);

    // The window moves: the next fit follows at once.
    m_boardWindow->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 0.5f, 1.0f)));
    m_boardWindow->ApplyActualChanges();
    ASSERT_NO_FATAL_FAILURE(DrawWindow());
    EXPECT_LT(CountLeft(kBlack), kTargetWidth / 2 * kTargetHeight);
}
