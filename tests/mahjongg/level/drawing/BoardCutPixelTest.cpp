// The bundled board in the bundled tile set, drawn on llvmpipe twice: with the hidden parts of
// the tile bodies cut away, as the game draws, and with every face whole; and drawn from the
// band pictures the drawer keeps, and piece by piece. Both pictures must agree pixel for pixel
// within rounding.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "engine/plugins/d3d9/SpriteDevice.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DrawerWindows.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/kernel/Clock.h"
#include "support/ContentFolder.h"

namespace {

constexpr std::uint32_t kBoardWidth = 640;
constexpr std::uint32_t kBoardHeight = 480;
// Interpolated texture coordinates of a cut piece may round a channel differently.
constexpr int kChannelTolerance = 3;

class BoardCutPixels : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        D3D9Test::WriteSpriteEffects(m_effects);
        ASSERT_TRUE(D3D9Test::StartWindowed(m_display, m_renderer));
        ASSERT_TRUE(D3D9Test::SetWindowedSize(*m_renderer, m_display.GetBaseParams(), kBoardWidth, kBoardHeight));
        ASSERT_NO_FATAL_FAILURE(D3D9Test::TakeDevice(*m_renderer, m_direct3D, m_device, m_sprite));

        m_options = std::make_shared<Mahjongg::MahjonggPropertys>(*m_renderer);
        Engine::XML::Node list;
        ASSERT_TRUE(Engine::XML::NodeFile::Load(list, L"Tiles\\tilesets.lst"));
        m_options->LoadSteinSets(list);
        ASSERT_TRUE(m_options->HasActualSteinSet()) << "the bundled tile set (its pictures come from the build)";

        m_level = std::make_unique<LevelTest::TestLevel>(m_description, nullptr, nullptr, m_options, m_renderer.get());
        Engine::XML::Node board;
        ASSERT_TRUE(Engine::XML::NodeFile::Load(board, L"Boards\\terraces.brd"));
        bool hasGoal = false;
        m_level->LoadBoard(board, m_tiles, hasGoal, true);
        ASSERT_FALSE(m_tiles.empty());
        const auto& kinds = m_options->GetActualSteinSet()->GetTyps();
        Mahjongg::BaseLevel::TileList tileList;
        for (std::size_t i = 0; i < m_tiles.size(); ++i) {
            m_tiles[i]->SetTypName(kinds[i % kinds.size()]->GetName());
            tileList.push_back(m_tiles[i].get());
        }
        Mahjongg::BaseLevel::ComputeNeighbours(tileList, 1.25f);

        m_drawer = std::make_shared<Mahjongg::SteinDrawer>(m_tiles, m_places, m_blink, m_options);
        m_drawer->SetRenderer(m_renderer.get());
        m_camera = std::make_unique<Mahjongg::CameraGUISlot>(*m_level, m_window, m_options);
        bool fit = true;
        bool draw = true;
        m_camera->AddDrawer(fit, draw, m_drawer);
        m_camera->FitToBoard();

        m_blend = m_renderer->CreateBlendState().lock();
        m_blend->renderTarget[0].blendEnable = true;
        m_blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
        m_blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
        ASSERT_TRUE(m_renderer->BeginScene());
        m_renderer->SetBlendState(m_blend);
    }

    void TearDown() override
    {
        m_camera.reset();
        m_drawer.reset();
        m_tiles.clear();
        m_level.reset();
        if (m_options)
            m_options->ReleaseTextureManager();
        m_options.reset();
        if (m_renderer && m_renderer->GetDevice() != nullptr)
            m_renderer->EndScene();
        DeviceTest::TearDown();
    }

    // Clears to a dark green, draws the board with the cut on or off and reads the target back.
    std::vector<std::uint8_t> Draw(bool cut)
    {
        m_drawer->SetCutHidden(cut);
        return DrawAsIs();
    }

    std::vector<std::uint8_t> DrawAsIs()
    {
        Engine::ClearRequest clear;
        clear.clearColor = true;
        clear.color[1] = 0.3f;
        clear.color[3] = 1.0f;
        m_renderer->Clear(clear);
        m_drawer->Draw();
        m_sprite->Flush();
        Platform::GfxSurface* target = nullptr;
        EXPECT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
        if (target == nullptr)
            return {};
        std::vector<std::uint8_t> pixels = ReadTarget(target);
        target->Release();
        return pixels;
    }

    // The pixels the drawn pieces cover, over the whole board.
    double PieceArea() const
    {
        double area = 0.0;
        for (const Mahjongg::SteinDrawer::Piece& piece : m_drawer->GetPieces()) {
            const Engine::QUAD<float> quad = piece.quad.GetQuad();
            area += static_cast<double>(quad.GetEdgeLength(0)) * quad.GetEdgeLength(1);
        }
        return area;
    }

    // The tile halfway from its place to one turned, lifted and faded as given.
    static void HalfwayTo(Mahjongg::Stein& tile, float rotation, float lift, float alpha)
    {
        Mahjongg::Stein::Chain& chain = tile.GetChain();
        const Mahjongg::PosRotEbene from = tile.GetFinalPose();
        Mahjongg::PosRotEbene to = from;
        to.rotation = rotation;
        to.ebene += lift;
        to.alpha = alpha;
        chain.ClearKeys();
        chain.AddKey(from, 1.0f, true);
        chain.AddKey(to, 1.0f, true);
        chain.SetTime(0.5f);
    }

    // The largest channel difference of each pixel above the tolerance, and the largest of all.
    static void ExpectSamePicture(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        ASSERT_EQ(expected.size(), std::size_t{kBoardWidth} * kBoardHeight * 4);
        std::size_t differ = 0;
        int worst = 0;
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            int most = 0;
            for (std::size_t channel = 0; channel < 3; ++channel)
                most = std::max(most, std::abs(int{expected[i + channel]} - int{actual[i + channel]}));
            worst = std::max(worst, most);
            differ += most > kChannelTolerance ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << "largest difference " << worst;
    }

    // The tile resting at its place in the given alpha.
    static void RestingIn(Mahjongg::Stein& tile, float alpha)
    {
        Mahjongg::Stein::Chain& chain = tile.GetChain();
        Mahjongg::PosRotEbene pose = tile.GetFinalPose();
        pose.alpha = alpha;
        chain.ClearKeys();
        chain.AddKey(pose, 1.0f, true);
        chain.AddKey(pose, 1.0f, true);
        chain.SetTime(1.0f);
    }

    // Faces of the board that no piece draws.
    std::size_t FacesNotDrawn() const
    {
        std::vector<bool> drawn(m_drawer->GetRecords().size(), false);
        for (const Mahjongg::SteinDrawer::Piece& piece : m_drawer->GetPieces())
            drawn[piece.record] = true;
        return static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), false));
    }

    Mahjongg::Stein& TopTile() const
    {
        return **std::max_element(m_tiles.begin(), m_tiles.end(), [](const auto& a, const auto& b) {
            return a->GetFinalPose().ebene < b->GetFinalPose().ebene;
        });
    }

    TestSupport::ContentFolder m_content{0};
    TestSupport::EffectFiles m_effects;
    Engine::Display m_display;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    D3D9::D3DSprite* m_sprite = nullptr;
    std::shared_ptr<Engine::BlendState> m_blend;
    std::shared_ptr<Mahjongg::MahjonggPropertys> m_options;
    Mahjongg::LevelDescription m_description;
    std::unique_ptr<LevelTest::TestLevel> m_level;
    Mahjongg::BaseLevel::Tiles m_tiles;
    Mahjongg::SteinDrawer::Places m_places;
    std::atomic<float> m_blink{0.0f};
    std::shared_ptr<LevelTest::PixelWindow> m_window = std::make_shared<LevelTest::PixelWindow>(kBoardWidth, kBoardHeight);
    std::shared_ptr<Mahjongg::SteinDrawer> m_drawer;
    std::unique_ptr<Mahjongg::CameraGUISlot> m_camera;
};

TEST_F(BoardCutPixels, TheCutBoardLooksLikeTheWholeSlices)
{
    struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"blocked tiles tinted", [&] { m_options->GetSettings().showNotMoveable = true; }},
        {"a selection", [&] { TopTile().SetSelected(true); }},
        {"a hint", [&] {
             m_tiles.front()->SetHinted(true);
             m_blink = 0.7f;
         }},
        {"a reversed tile", [&] { m_tiles[m_tiles.size() / 2]->SetReversed(true); }},
        {"a tile halfway through a turn and a lift", [&] { HalfwayTo(*m_tiles.back(), 40.0f, 1.0f, 1.0f); }},
        {"a tile fading out", [&] { HalfwayTo(TopTile(), 0.0f, 0.0f, 0.0f); }},
        // The faces it hid show again.
        {"the top tile gone", [&] { TopTile().GetChain().SetTime(1.0f); }},
        // Half-transparent tiles at rest hide nothing of what lies under and beside them.
        {"tiles at rest half transparent", [&] {
             for (std::size_t i = 0; i < m_tiles.size(); i += 29)
                 RestingIn(*m_tiles[i], 0.5f);
         }},
        {"a half transparent tile at rest beside a selected one", [&] {
             for (std::size_t i = 0; i < m_tiles.size(); i += 29)
                 RestingIn(*m_tiles[i], 1.0f);
             RestingIn(*m_tiles[m_tiles.size() / 3], 0.4f);
             m_tiles[m_tiles.size() / 3 + 1]->SetSelected(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        m_drawer->SetDirty();
        const std::vector<std::uint8_t> whole = Draw(false);
        const double wholeArea = PieceArea();
        const std::vector<std::uint8_t> cut = Draw(true);
        const double cutArea = PieceArea();
        ASSERT_EQ(whole.size(), cut.size());
        ASSERT_EQ(whole.size(), std::size_t{kBoardWidth} * kBoardHeight * 4);
        EXPECT_LT(cutArea, wholeArea / 2.0) << "the bodies' hidden parts are not drawn";
        EXPECT_GT(FacesNotDrawn(), 0u) << "faces the tiles drawn after them hide are not drawn at all";

        std::size_t differ = 0;
        std::size_t board = 0;
        int worst = 0;
        for (std::size_t i = 0; i < whole.size(); i += 4) {
            int most = 0;
            for (std::size_t channel = 0; channel < 3; ++channel)
                most = std::max(most, std::abs(int{whole[i + channel]} - int{cut[i + channel]}));
            worst = std::max(worst, most);
            differ += most > kChannelTolerance ? 1 : 0;
            board += Pixel(whole, kBoardWidth, static_cast<std::uint32_t>(i / 4 % kBoardWidth),
                           static_cast<std::uint32_t>(i / 4 / kBoardWidth)) !=
                             Pixel(whole, kBoardWidth, 0, 0)
                         ? 1
                         : 0;
        }
        EXPECT_EQ(differ, 0u) << "largest difference " << worst;
        EXPECT_GT(board, std::size_t{kBoardWidth} * kBoardHeight / 4) << "the board fills the window";
    }
}

} // namespace

// The board drawn from its band pictures looks as drawn piece by piece, at rest, after each
// change and in every frame between; a change after a pause is drawn piece by piece in the
// bands it touches, which the frames the drawer asks for next paint one a frame, and keeps the
// others' pictures; a tile that keeps moving is drawn piece by piece in its band.
TEST_F(BoardCutPixels, TheBandPicturesLookLikeTheBoardDrawnPieceByPiece)
{
    Platform::FakeClock clock;
    Mahjongg::Stein& top = TopTile();
    struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"a selection", [&] { top.SetSelected(true); }},
        {"a hint", [&] {
             m_tiles.front()->SetHinted(true);
             m_blink = 0.6f;
         }},
        {"a reversed tile", [&] { m_tiles[m_tiles.size() / 2]->SetReversed(true); }},
        {"a tile removed", [&] {
             top.SetSelected(false);
             HalfwayTo(top, 0.0f, 0.0f, 0.0f);
             top.GetChain().SetTime(1.0f);
         }},
    };
    const auto pieceByPiece = [&] {
        m_drawer->SetBandPictures(false);
        std::vector<std::uint8_t> pixels = DrawAsIs();
        m_drawer->SetBandPictures(true);
        return pixels;
    };
    // The frames the drawer asks for, drawn as the game's loop would: each looks as the board
    // drawn piece by piece and paints one band at most. Their count (a few more than there are
    // bands ends the wait).
    const auto drawAskedFrames = [&](const std::vector<std::uint8_t>& pieces) {
        std::size_t frames = 0;
        while (m_window->redrawsAsked > 0 && frames < 8) {
            m_window->redrawsAsked = 0;
            ExpectSamePicture(pieces, DrawAsIs());
            ++frames;
            EXPECT_LE(m_drawer->GetBandReport().painted, 1u);
        }
        return frames;
    };
    const std::vector<std::uint8_t> board = DrawAsIs();
    const std::size_t bands = m_drawer->GetBandReport().live;
    ASSERT_GT(bands, 1u) << "the first frame draws every band piece by piece";
    clock.Advance(std::chrono::seconds(1));
    m_window->redrawsAsked = 0;
    ExpectSamePicture(board, DrawAsIs());
    ASSERT_EQ(m_drawer->GetBandReport().live, bands) << "the frame after a rest paints nothing yet";
    ASSERT_EQ(drawAskedFrames(board), bands) << "a board that kept still is painted, a band a frame";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Advance(std::chrono::seconds(1));
        c.change();
        m_drawer->SetDirty();
        const std::vector<std::uint8_t> pieces = pieceByPiece();
        m_window->redrawsAsked = 0;
        const std::vector<std::uint8_t> changed = DrawAsIs();
        const Mahjongg::SteinDrawer::BandReport afterChange = m_drawer->GetBandReport();
        ExpectSamePicture(pieces, changed);
        EXPECT_EQ(afterChange.painted, 0u) << "the frame that shows a change paints nothing";
        EXPECT_EQ(afterChange.pictures + afterChange.live, bands);
        EXPECT_EQ(drawAskedFrames(pieces), afterChange.live) << "the changed bands are painted next";
        const std::vector<std::uint8_t> still = DrawAsIs();
        const Mahjongg::SteinDrawer::BandReport atRest = m_drawer->GetBandReport();
        ExpectSamePicture(pieces, still);
        EXPECT_EQ(atRest.pictures, bands) << "an unchanged board draws only pictures";
        EXPECT_EQ(atRest.painted + atRest.live, 0u);
        EXPECT_EQ(m_window->redrawsAsked, 0u) << "a board at rest asks for no frame";
        if (afterChange.live > 0) {
            EXPECT_GT(afterChange.pictures, 0u) << "a change keeps the pictures of the bands it does not touch";
        }
    }

    // The lower layers changing every frame while the top ones keep still: most bands are drawn
    // piece by piece, cut by everything drawn after them, the pictures of the others included.
    const float topLayer = TopTile().GetFinalPose().ebene;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        clock.Advance(std::chrono::milliseconds(20));
        // Turned further each frame, a look no band has shown before (one that comes back to its
        // picture shows that again).
        for (const auto& tile : m_tiles) {
            if (tile->GetFinalPose().ebene + 3.0f <= topLayer)
                HalfwayTo(*tile, 2.0f * static_cast<float>(step), 0.0f, 1.0f);
        }
        m_drawer->SetDirty();
        const std::vector<std::uint8_t> pieces = pieceByPiece();
        ExpectSamePicture(pieces, DrawAsIs());
        const Mahjongg::SteinDrawer::BandReport report = m_drawer->GetBandReport();
        if (step > 1) {
            EXPECT_GT(report.live * 2, bands) << "most bands are drawn piece by piece";
            EXPECT_GT(report.pictures, 0u) << "the top layers' band stays a picture";
        }
    }
    clock.Advance(std::chrono::seconds(1));
    const std::vector<std::uint8_t> rested = DrawAsIs();
    drawAskedFrames(rested);

    // A tile lifted and turned a little further every frame.
    Mahjongg::Stein& moving = *m_tiles.front();
    HalfwayTo(moving, 30.0f, 1.0f, 1.0f);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        clock.Advance(std::chrono::milliseconds(20));
        moving.GetChain().SetTime(0.2f * static_cast<float>(step));
        m_drawer->SetDirty();
        const std::vector<std::uint8_t> pieces = pieceByPiece();
        ExpectSamePicture(pieces, DrawAsIs());
        const Mahjongg::SteinDrawer::BandReport report = m_drawer->GetBandReport();
        EXPECT_EQ(report.live + report.painted + report.pictures, bands);
        if (step > 1) {
            EXPECT_GT(report.live, 0u) << "the moving tile's bands are drawn piece by piece";
            EXPECT_GT(report.pictures, 0u) << "the others stay pictures";
        }
    }
}

// A band that comes back to what its picture shows (a selection undone after a pause, a tile
// lifted and set down again while its band still counts as moving) shows that picture in the
// frame that shows the return: the board's pixels, nothing painted and no frame asked for.
TEST_F(BoardCutPixels, ABandBackToItsPictureShowsItAgainWithoutPainting)
{
    Platform::FakeClock clock;
    Mahjongg::Stein& top = TopTile();
    Mahjongg::Stein& low = *m_tiles.front();
    struct {
        const char* what;
        std::function<void()> change;
        std::chrono::milliseconds after;
        std::function<void()> undo;
    } cases[] = {
        {"a selection undone", [&] { top.SetSelected(true); }, std::chrono::seconds(1),
         [&] { top.SetSelected(false); }},
        {"a tile lifted and set down", [&] { HalfwayTo(low, 30.0f, 1.0f, 1.0f); }, std::chrono::milliseconds(40),
         [&] { low.GetChain().SetTime(0.0f); }},
    };
    const std::vector<std::uint8_t> board = DrawAsIs();
    const std::size_t bands = m_drawer->GetBandReport().live;
    clock.Advance(std::chrono::seconds(1));
    m_window->redrawsAsked = 1;
    for (int frames = 0; frames < 8 && m_window->redrawsAsked > 0; ++frames) {
        m_window->redrawsAsked = 0;
        DrawAsIs();
    }
    DrawAsIs();
    ASSERT_EQ(m_drawer->GetBandReport().pictures, bands) << "every band painted";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Advance(std::chrono::seconds(1));
        c.change();
        m_drawer->SetDirty();
        DrawAsIs();
        ASSERT_GT(m_drawer->GetBandReport().live, 0u) << "the change is drawn piece by piece";
        clock.Advance(c.after);
        c.undo();
        m_drawer->SetDirty();
        m_window->redrawsAsked = 0;
        ExpectSamePicture(board, DrawAsIs());
        const Mahjongg::SteinDrawer::BandReport back = m_drawer->GetBandReport();
        EXPECT_EQ(back.pictures, bands);
        EXPECT_EQ(back.painted + back.live, 0u);
        EXPECT_EQ(m_window->redrawsAsked, 0u) << "nothing is left to paint";
    }
}

// From frame to frame the drawer lays out and cuts again only the tiles whose faces changed (a
// tile moving, a tile at rest turned over or faded) or that the window placed elsewhere: its
// pieces are those a drawer new to the board cuts, in the frame of the change and in the frames
// after it, which take more and more of what they draw from what was kept.
TEST_F(BoardCutPixels, APieceListKeptFromFrameToFrameIsTheOneANewDrawerCuts)
{
    const auto samePieces = [](const std::vector<Mahjongg::SteinDrawer::Piece>& expected,
                               const std::vector<Mahjongg::SteinDrawer::Piece>& actual) {
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const Engine::SpriteQuad& a = expected[i].quad;
            const Engine::SpriteQuad& b = actual[i].quad;
            ASSERT_EQ(expected[i].record, actual[i].record);
            for (const auto& [va, vb] : {std::pair{&a.topLeft, &b.topLeft}, std::pair{&a.topRight, &b.topRight},
                                         std::pair{&a.bottomLeft, &b.bottomLeft},
                                         std::pair{&a.bottomRight, &b.bottomRight}}) {
                ASSERT_EQ(va->position, vb->position);
                ASSERT_EQ(va->texCoord, vb->texCoord);
                ASSERT_EQ(va->color, vb->color);
            }
            ASSERT_EQ(a.texture.lock(), b.texture.lock());
        }
    };
    Mahjongg::Stein& top = TopTile();
    Mahjongg::Stein& flying = *m_tiles.back();
    Mahjongg::Stein& sliding = *m_tiles.front();
    struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"a tile on its way", [&] { HalfwayTo(flying, 40.0f, 1.0f, 1.0f); }},
        {"the tile further on", [&] { flying.GetChain().SetTime(0.8f); }},
        {"a tile sliding", [&] {
             Mahjongg::Stein::Chain& chain = sliding.GetChain();
             Mahjongg::PosRotEbene to = sliding.GetFinalPose();
             to.x += 0.5f;
             chain.ClearKeys();
             chain.AddKey(sliding.GetFinalPose(), 1.0f, true);
             chain.AddKey(to, 1.0f, true);
             chain.SetTime(0.5f);
         }},
        {"the tile slid further", [&] { sliding.GetChain().SetTime(0.9f); }},
        {"a selection", [&] { top.SetSelected(true); }},
        {"the window moved", [&] { m_window->shift = cml::vector2f(12.0f, -7.0f); }},
        {"the selection undone", [&] { top.SetSelected(false); }},
        {"the tile at rest where it flew", [&] { flying.GetChain().SetTime(1.0f); }},
        {"the tile back at its place", [&] { RestingIn(flying, 1.0f); }},
        {"a tile at rest faded", [&] { RestingIn(*m_tiles[m_tiles.size() / 2], 0.5f); }},
        {"a tile at rest turned over", [&] { m_tiles[m_tiles.size() / 3]->SetReversed(true); }},
        {"the view moved", [&] {
             float now = 0.0f;
             m_drawer->SetViewOffset(m_drawer->GetView().offset + cml::vector2f(0.02f, 0.0f), now);
         }},
        {"the cut off", [&] { m_drawer->SetCutHidden(false); }},
        {"the cut on again", [&] { m_drawer->SetCutHidden(true); }},
    };
    m_drawer->SetBandPictures(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto fresh = std::make_shared<Mahjongg::SteinDrawer>(m_tiles, m_places, m_blink, m_options);
        fresh->SetRenderer(m_renderer.get());
        fresh->SetWindow(m_window);
        fresh->SetBandPictures(false);
        fresh->SetCutHidden(m_drawer->IsCutHidden());
        const Mahjongg::TileView view = m_drawer->GetView();
        float now = 0.0f;
        fresh->SetViewScale(view.scale, now);
        fresh->SetViewOffset(view.offset, now);
        fresh->SetViewPivot(view.pivot, now);
        fresh->SetDepthOffset(view.depthOffset, now);
        fresh->Draw();
        for (int frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            m_drawer->SetDirty();
            DrawAsIs();
            samePieces(fresh->GetPieces(), m_drawer->GetPieces());
            samePieces(fresh->GetBandPieces(), m_drawer->GetBandPieces());
        }
    }
}

// The level's first frame comes before the tiles fly in, at other depths than they come to rest
// at: the bands split then are split again once every tile rests, so that a change to the top
// tile draws its own band piece by piece, not most of the board.
TEST_F(BoardCutPixels, BandsSplitWhileTheTilesFlewInAreSplitAgainOnceTheyRest)
{
    Platform::FakeClock clock;
    for (const auto& tile : m_tiles)
        HalfwayTo(*tile, 0.0f, 8.0f, 1.0f);
    m_drawer->SetDirty();
    DrawAsIs();
    clock.Advance(std::chrono::milliseconds(20));
    for (const auto& tile : m_tiles)
        RestingIn(*tile, 1.0f);
    m_drawer->SetDirty();
    m_window->redrawsAsked = 1;
    for (int frames = 0; frames < 12 && m_window->redrawsAsked > 0; ++frames) {
        m_window->redrawsAsked = 0;
        DrawAsIs();
        clock.Advance(std::chrono::milliseconds(300));
    }
    ASSERT_EQ(m_window->redrawsAsked, 0u) << "the board at rest is painted";

    m_drawer->SetBandPictures(false);
    DrawAsIs();
    const std::size_t board = m_drawer->GetBandReport().livePieces;
    m_drawer->SetBandPictures(true);
    clock.Advance(std::chrono::seconds(1));
    TopTile().SetSelected(true);
    m_drawer->SetDirty();
    DrawAsIs();
    const Mahjongg::SteinDrawer::BandReport report = m_drawer->GetBandReport();
    EXPECT_EQ(report.live, 1u);
    EXPECT_GT(report.pictures, 0u);
    EXPECT_LT(report.livePieces * 2, board) << "of " << board << " pieces";
}

// A band whose moving tile has come to rest (or left it) keeps still from then on: it is painted
// in the next frame, not after the pause a band that keeps changing waits for.
TEST_F(BoardCutPixels, ABandWhoseMovingTileCameToRestIsPaintedInTheNextFrame)
{
    Platform::FakeClock clock;
    DrawAsIs();
    clock.Advance(std::chrono::seconds(1));
    m_window->redrawsAsked = 1;
    for (int frames = 0; frames < 8 && m_window->redrawsAsked > 0; ++frames) {
        m_window->redrawsAsked = 0;
        DrawAsIs();
    }
    ASSERT_EQ(m_window->redrawsAsked, 0u) << "every band painted";

    // Fading out on its place, as a removed tile does, frame by frame.
    Mahjongg::Stein& fading = *m_tiles.front();
    clock.Advance(std::chrono::seconds(1));
    HalfwayTo(fading, 0.0f, 0.0f, 0.0f);
    fading.GetChain().SetTime(0.3f);
    m_drawer->SetDirty();
    DrawAsIs();
    clock.Advance(std::chrono::milliseconds(20));
    fading.GetChain().SetTime(0.6f);
    m_drawer->SetDirty();
    DrawAsIs();
    const std::size_t live = m_drawer->GetBandReport().live;
    ASSERT_GT(live, 0u) << "the bands it fades in are drawn piece by piece";
    clock.Advance(std::chrono::milliseconds(20));
    fading.GetChain().SetTime(1.0f);
    m_drawer->SetDirty();
    m_window->redrawsAsked = 0;
    DrawAsIs();
    EXPECT_GT(m_window->redrawsAsked, 0u) << "the frame after is asked for";
    clock.Advance(std::chrono::milliseconds(20));
    m_window->redrawsAsked = 0;
    DrawAsIs();
    EXPECT_EQ(m_drawer->GetBandReport().painted, 1u) << "one band a frame";
    for (std::size_t frame = 1; frame < live; ++frame) {
        clock.Advance(std::chrono::milliseconds(20));
        DrawAsIs();
    }
    EXPECT_EQ(m_drawer->GetBandReport().live, 0u) << "all painted within the pause";
}
