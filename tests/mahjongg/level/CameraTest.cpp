// The board camera: fitting the board into the window's area, zoom, drag, glide.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/level/LevelTestData.h"
#include "support/RecordingSprite.h"

namespace CameraTests {

using Mahjongg::CameraGUISlot;
using Mahjongg::SteinDrawer;

// A board of 10 x 8 tile widths (tiles of 10 x 20 pixels: 100 x 160) in a window on the screen
// rectangle (0, 0) to (1000, 800); the area between the margins is (50, 40) to (950, 760).
struct CameraFixture : LevelTest::LevelFixture {
    CameraFixture()
        : level(MakeLevel())
        , window(std::make_shared<ClassicTest::ScreenWindow>())
        , drawer(std::make_shared<SteinDrawer>(tiles, places, blink, stones.options))
    {
        window->screen = Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 800.0f);
        Tile(0, 0, 0);
        Tile(9, 7, 0);
        MakeCamera();
        // A total scale that does not cap the fit.
        camera->SetOwnScales(0.5f, 1.0f, 10.0f);
    }

    // The camera anew, on the board window when one is given, fitting and drawing the drawer.
    void MakeCamera(const std::shared_ptr<Engine::GUIWindow>& board = nullptr)
    {
        camera = std::make_shared<CameraGUISlot>(*level, window, stones.options, board);
        bool fit = true;
        bool draw = true;
        camera->AddDrawer(fit, draw, drawer);
    }

    Mahjongg::TileView View() const { return drawer->GetView(); }

    std::unique_ptr<LevelTest::TestLevel> level;
    std::shared_ptr<ClassicTest::ScreenWindow> window;
    std::atomic<float> blink{0.0f};
    SteinDrawer::Places places;
    std::shared_ptr<SteinDrawer> drawer;
    std::shared_ptr<CameraGUISlot> camera;
};

TEST(Camera, FitsTheBoardWithItsBorder)
{
    struct {
        const char* name;
        void (*setup)(CameraFixture&);
        float scale;
    } cases[] = {
        // min(900 / 125, 720 / 200) = 3.6.
        {"a quarter of the board around it", [](CameraFixture&) {}, 3.6f},
        {"the fixed border", [](CameraFixture& f) { f.camera->SetExtraBorderFromOptions(false); }, 3.6f},
        {"half without perspective",
         [](CameraFixture& f) {
             f.stones.options->GetSettings().usePerspective = false;
             f.stones.options->GetSettings().extraScaleRelOrth = cml::vector2f(0.5f, 0.5f);
         },
         3.0f},
        {"a least border of 100 pixels",
         [](CameraFixture& f) { f.stones.options->GetSettings().extraScaleMinAbs3D = cml::vector2f(100.0f, 100.0f); },
         720.0f / 260.0f},
        {"capped by the total scale", [](CameraFixture& f) { f.camera->SetOwnScales(0.5f, 1.0f, 1.0f); }, 1.0f},
        {"the total scale of the options",
         [](CameraFixture& f) {
             f.camera->SetScaleLimitsFromOptions(true, true, true);
             f.stones.options->GetSettings().maxScaleGes = 2.0f;
         },
         2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraFixture fixture;
        c.setup(fixture);
        ASSERT_TRUE(fixture.camera->NeedsFit());
        fixture.camera->FitIfNeeded();
        EXPECT_FALSE(fixture.camera->NeedsFit());
        EXPECT_FLOAT_EQ(fixture.camera->GetFitDuration(), 1.0f);
        const Mahjongg::TileView view = fixture.View();
        EXPECT_FLOAT_EQ(view.scale[0], c.scale);
        EXPECT_FLOAT_EQ(view.scale[1], c.scale);
        // The board's middle (50, 80) lies in the area's middle (500, 400).
        EXPECT_NEAR(view.offset[0] + 50.0f * c.scale, 500.0f, 1e-3f);
        EXPECT_NEAR(view.offset[1] + 80.0f * c.scale, 400.0f, 1e-3f);
        // The pivot lies in the area inset by 10 %.
        EXPECT_FLOAT_EQ(view.pivot[0], 500.0f);
        EXPECT_FLOAT_EQ(view.pivot[1], 400.0f);
        // The depth direction (-1000, -1000) with the "MAX_SHIFT" length 10.
        EXPECT_NEAR(view.depthOffset[0], -10.0f / std::sqrt(2.0f), 1e-4f);
        EXPECT_NEAR(view.depthOffset[1], -10.0f / std::sqrt(2.0f), 1e-4f);
    }
}

// A pivot through the window maps the own pivot through the camera's window, or through the
// pivot window given (a larger window around it).
TEST(Camera, PivotThroughTheWindowOrThePivotWindow)
{
    auto outer = std::make_shared<ClassicTest::ScreenWindow>();
    outer->screen = Engine::RECTANGLE<float>(0.0f, 0.0f, 2000.0f, 1000.0f);
    struct {
        const char* name;
        std::shared_ptr<Mahjongg::SteinDrawerWindow> pivotWindow;
        cml::vector2f pivot;
    } cases[] = {
        {"the camera's window", nullptr, {660.0f, 400.0f}},
        {"the pivot window", outer, {1320.0f, 500.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraFixture fixture;
        fixture.camera->SetPivot(cml::vector2f(0.66f, 0.5f), true, c.pivotWindow);
        fixture.camera->FitToBoard();
        EXPECT_NEAR(fixture.View().pivot[0], c.pivot[0], 1e-3f);
        EXPECT_NEAR(fixture.View().pivot[1], c.pivot[1], 1e-3f);
    }
}

TEST(Camera, ZoomWithinTheWindowScales)
{
    struct {
        const char* name;
        float maxScale;
        float zoom;
        float scale;
        bool zoomedIn;
    } cases[] = {
        {"1.2 allowed", 1.5f, 1.2f, 3.6f * 1.2f, true},
        {"1.2 above the largest", 1.0f, 1.2f, 3.6f, false},
        {"below the smallest", 1.0f, 0.2f, 3.6f * 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraFixture fixture;
        fixture.camera->SetOwnScales(0.5f, c.maxScale, 10.0f);
        fixture.camera->FitToBoard();
        fixture.camera->SetZoom(c.zoom, 0.0f);
        EXPECT_TRUE(fixture.camera->NeedsFit());
        fixture.camera->FitIfNeeded();
        EXPECT_FLOAT_EQ(fixture.View().scale[0], c.scale);
        EXPECT_EQ(fixture.camera->IsZoomedIn(), c.zoomedIn);
    }

    // Not allowed: the zoom stays.
    CameraFixture fixture;
    fixture.camera->SetZoomAllowed(false);
    fixture.camera->SetZoom(0.7f, 0.0f);
    EXPECT_EQ(fixture.camera->GetZoom(), 1.0f);
}

TEST(Camera, DragStopsAtTheLimits)
{
    CameraFixture fixture;
    fixture.camera->FitToBoard();
    // The board is 360 x 576 on screen in an area of 900 x 720; its edges may come within 90
    // and 72 pixels of the area's border.
    const cml::vector4f limits = fixture.camera->GetDragLimits();
    EXPECT_NEAR(limits[0], -180.0f, 1e-3f);
    EXPECT_NEAR(limits[1], 0.0f, 1e-3f);
    EXPECT_NEAR(limits[2], 180.0f, 1e-3f);
    EXPECT_NEAR(limits[3], 0.0f, 1e-3f);

    bool target = true;
    fixture.camera->SetDrag(cml::vector2f(500.0f, -50.0f), 0.5f);
    EXPECT_FLOAT_EQ(fixture.camera->GetDrag(target)[0], 180.0f);
    EXPECT_NEAR(fixture.camera->GetDrag(target)[1], 0.0f, 1e-3f);
    bool current = false;
    EXPECT_EQ(fixture.camera->GetDrag(current)[0], 0.0f);
    fixture.camera->Update(0.25f);
    EXPECT_NEAR(fixture.camera->GetDrag(current)[0], 90.0f, 1e-3f);
    EXPECT_TRUE(fixture.camera->NeedsFit());

    // Zoomed in, the drag goes where it is sent.
    fixture.camera->SetOwnScales(0.5f, 2.0f, 10.0f);
    fixture.camera->SetZoom(2.0f, 0.0f);
    fixture.camera->FitToBoard();
    ASSERT_TRUE(fixture.camera->IsZoomedIn());
    fixture.camera->SetDrag(cml::vector2f(500.0f, -50.0f), 0.0f);
    EXPECT_FLOAT_EQ(fixture.camera->GetDrag(target)[0], 500.0f);
    // The fit before took the drag as it stood then.
    const float offset = fixture.View().offset[0] - 90.0f;
    fixture.camera->FitToBoard();
    EXPECT_NEAR(fixture.View().offset[0], offset + 500.0f, 1e-2f);

    // Dragging not allowed and not zoomed in: nothing.
    CameraFixture still;
    still.camera->FitToBoard();
    still.camera->SetDragAllowed(false);
    still.camera->SetDrag(cml::vector2f(100.0f, 0.0f), 0.0f);
    EXPECT_EQ(still.camera->GetDrag(target)[0], 0.0f);
}

TEST(Camera, GlidesAfterAMoveAndJumpsAfterAWindowChange)
{
    CameraFixture fixture;
    fixture.camera->SetOwnScales(0.5f, 1.0f, 100.0f);
    fixture.camera->FitToBoard();
    const float before = fixture.View().scale[0];

    // The far tile goes: the board shrinks to one tile and the view glides there over 1 s.
    fixture.tiles[1]->SetRemoved(true);
    fixture.level->MoveDone.emit();
    EXPECT_TRUE(fixture.camera->NeedsFit());
    EXPECT_FLOAT_EQ(fixture.camera->GetFitDuration(), 1.0f);
    fixture.camera->FitIfNeeded();
    EXPECT_FLOAT_EQ(fixture.View().scale[0], before);
    fixture.drawer->Update(0.5f);
    const float halfway = fixture.View().scale[0];
    EXPECT_GT(halfway, before);
    fixture.drawer->Update(0.5f);
    const float after = fixture.View().scale[0];
    EXPECT_GT(after, halfway);
    // One tile of 10 x 20 with its border: min(900 / 12.5, 720 / 25).
    EXPECT_FLOAT_EQ(after, 28.8f);

    // A window change: the next fit is immediate.
    fixture.tiles[1]->SetRemoved(false);
    fixture.camera->onWindowChanged();
    EXPECT_EQ(fixture.camera->GetFitDuration(), 0.0f);
    fixture.camera->FitIfNeeded();
    EXPECT_FLOAT_EQ(fixture.View().scale[0], before);

    // With a fit duration base of 0 moves never glide.
    fixture.camera->SetFitDurationBase(0.0f);
    fixture.camera->onMoveDone();
    EXPECT_EQ(fixture.camera->GetFitDuration(), 0.0f);
}

TEST(Camera, TheBoardWindowsQuadChangeMakesTheNextFitImmediate)
{
    CameraFixture fixture;
    const auto board = std::make_shared<Engine::GUIWindow>();
    fixture.MakeCamera(board);
    fixture.camera->FitToBoard();
    fixture.level->MoveDone.emit();
    EXPECT_FLOAT_EQ(fixture.camera->GetFitDuration(), 1.0f);

    board->sigQuadChanged.emit(board.get());
    EXPECT_TRUE(fixture.camera->NeedsFit());
    EXPECT_EQ(fixture.camera->GetFitDuration(), 0.0f);
    // A move after the change still fits at once: the change is not lost to the move.
    fixture.level->MoveDone.emit();
    EXPECT_EQ(fixture.camera->GetFitDuration(), 0.0f);
    fixture.camera->FitIfNeeded();
    EXPECT_FALSE(fixture.camera->NeedsFit());

    // Gone with the camera: the window's signals reach nothing.
    fixture.camera.reset();
    board->sigQuadChanged.emit(board.get());
    bool handled = false;
    board->sigDrawStep.emit(board.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, handled);
}

TEST(Camera, AResizedBoardWindowIsFittedAtTheNextUpdateWithoutAGlide)
{
    CameraFixture fixture;
    const auto board = std::make_shared<Engine::GUIWindow>();
    fixture.MakeCamera(board);
    fixture.camera->SetOwnScales(0.5f, 1.0f, 10.0f);
    fixture.camera->FitToBoard();
    ASSERT_FLOAT_EQ(fixture.View().scale[0], 3.6f);
    // A move first: left alone, the next fit would glide.
    fixture.level->MoveDone.emit();

    // Half the size: min(450 / 125, 360 / 200) = 1.8.
    fixture.window->screen = Engine::RECTANGLE<float>(0.0f, 0.0f, 500.0f, 400.0f);
    board->sigUpdateRequest.emit(board.get());
    fixture.camera->Update(0.0f);
    fixture.camera->FitIfNeeded();
    EXPECT_FLOAT_EQ(fixture.View().scale[0], 1.8f);
}

// The draw step fits and draws on the render thread while the level zooms, drags, moves and
// advances the camera on the update thread, and the window's quad changes on a third.
TEST(Camera, DrawStepsRunBesideTheUpdatePath)
{
    CameraFixture fixture;
    const auto board = std::make_shared<Engine::GUIWindow>();
    fixture.MakeCamera(board);
    TestSupport::SpriteRenderer renderer;
    fixture.drawer->SetRenderer(&renderer);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::size_t drawn = 0;
    std::thread render([&] {
        while (!done.load()) {
            bool handled = false;
            board->sigDrawStep.emit(board.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, handled);
            drawn += renderer.Sprite().triangles.size();
            renderer.Sprite().triangles.clear();
            frames.fetch_add(1);
        }
    });
    std::thread window([&] {
        for (int i = 0; i < 300; ++i)
            board->sigQuadChanged.emit(board.get());
    });
    for (int i = 0; i < 300; ++i) {
        fixture.camera->SetZoom(0.5f + 0.001f * static_cast<float>(i), 0.2f);
        fixture.camera->SetDrag(cml::vector2f(static_cast<float>(i % 7), 0.0f), 0.0f);
        fixture.level->MoveDone.emit();
        fixture.camera->Update(0.01f);
        fixture.drawer->Update(0.01f);
    }
    window.join();
    // On a busy machine the render thread may not have had its turn yet.
    while (frames.load() < 3)
        std::this_thread::yield();
    done = true;
    render.join();
    EXPECT_GT(drawn, 0u);
    fixture.camera->FitIfNeeded();
    EXPECT_FALSE(fixture.camera->NeedsFit());
    EXPECT_GT(fixture.View().scale[0], 0.0f);
}

TEST(Camera, RunningTransitionsAskForAFit)
{
    CameraFixture fixture;
    fixture.camera->FitToBoard();
    fixture.camera->SetOwnScales(0.5f, 2.0f, 10.0f);
    fixture.camera->SetZoom(2.0f, 0.5f);
    EXPECT_FALSE(fixture.camera->NeedsFit());
    fixture.camera->Update(0.25f);
    EXPECT_TRUE(fixture.camera->NeedsFit());
    EXPECT_FLOAT_EQ(fixture.camera->GetZoom(), 1.5f);
    EXPECT_FLOAT_EQ(fixture.camera->GetFitDuration(), 1.0f);

    // A depth direction at once: the depth offset follows at the next fit, normalised.
    fixture.camera->SetDepthDirection(cml::vector2f(3.0f, 4.0f), 0.0f);
    bool target = true;
    EXPECT_EQ(fixture.camera->GetDepthDirection(target), cml::vector2f(3.0f, 4.0f));
    fixture.camera->FitIfNeeded();
    EXPECT_NEAR(fixture.View().depthOffset[0], 6.0f, 1e-4f);
    EXPECT_NEAR(fixture.View().depthOffset[1], 8.0f, 1e-4f);
}

TEST(Camera, NothingOfSizeZeroChangesTheView)
{
    struct {
        const char* name;
        void (*change)(CameraFixture&);
    } cases[] = {
        {"an area of no width", [](CameraFixture& f) { f.window->screen.R = f.window->screen.L; }},
        {"an area of no number", [](CameraFixture& f) { f.window->screen.B = std::nanf(""); }},
        {"a border that eats the board",
         [](CameraFixture& f) {
             f.stones.options->GetSettings().extraScaleRel3D = cml::vector2f(-2.0f, -2.0f);
             f.stones.options->GetSettings().extraScaleMinAbs3D = cml::vector2f(-1000.0f, -1000.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraFixture fixture;
        fixture.camera->FitToBoard();
        const Mahjongg::TileView before = fixture.View();
        c.change(fixture);
        fixture.camera->onWindowChanged();
        fixture.camera->FitIfNeeded();
        const Mahjongg::TileView after = fixture.View();
        EXPECT_EQ(after.scale, before.scale);
        EXPECT_EQ(after.offset, before.offset);
        EXPECT_TRUE(std::isfinite(after.scale[0]));
    }

    // A board of no tiles has no size either.
    CameraFixture empty;
    empty.tiles.clear();
    empty.camera->FitToBoard();
    EXPECT_EQ(empty.View().scale, cml::vector2f(1.0f, 1.0f));
    EXPECT_EQ(empty.View().offset, cml::vector2f(0.0f, 0.0f));

    // No window: nothing is fitted.
    CameraFixture fixture;
    Mahjongg::CameraGUISlot blind(*fixture.level, nullptr, fixture.stones.options);
    bool fit = true;
    bool draw = true;
    auto drawer = std::make_shared<SteinDrawer>(fixture.tiles, fixture.places, fixture.blink, fixture.stones.options);
    blind.AddDrawer(fit, draw, drawer);
    blind.FitToBoard();
    EXPECT_EQ(drawer->GetView().scale, cml::vector2f(1.0f, 1.0f));
}

} // namespace CameraTests
