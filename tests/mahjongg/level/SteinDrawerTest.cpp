/*
 * Checks how a SteinDrawer turns tiles into sorted faces and cached quads, picks and colours those
 * faces, moves its view, computes bounds and draws. The tests change a tile, the view or the tile
 * set, then call Rebuild, Pick or Draw and look at the records that result. Counters in a fake
 * window show when the drawer really rebuilt or asked for a redraw, so the tests can tell a reused
 * cache from a fresh one. The drawing tests add a recording sprite, and one also puts a profiler
 * in the process-wide slot, to see what reaches the renderer and in which order.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "support/RecordingSprite.h"

namespace {

using LevelTest::LevelFixture;
using Mahjongg::SteinDrawer;
using Mahjongg::SteinFace;

// A board window that maps relative coordinates one to one and counts redraw requests.
class PlainWindow : public Mahjongg::SteinDrawerWindow {
public:
    cml::vector4f RefreshColor() override
    {
        // The tests read this count as the number of rebuilds: it goes up by one when the drawer
        // rebuilds and stays put when it reuses its cache.
        ++refreshes;
        return color;
    }
    // Leaves the quads where they are and only adds up their number. The sum runs over the
    // window's whole life, so it equals the record count only while there has been a single
    // rebuild.
    void TransformQuads(std::vector<Engine::QUAD<float>>& quads) override { mapped += quads.size(); }
    void RequestRedraw() override { ++redraws; }

    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    int refreshes = 0;
    int redraws = 0;
    std::size_t mapped = 0;
};

struct DrawerFixture : LevelFixture {
    DrawerFixture()
        : drawer(tiles, places, blink, stones.options)
        , window(std::make_shared<PlainWindow>())
    {
        // The window is declared after the drawer and so does not exist yet when the drawer is
        // constructed; it has to be handed over here.
        drawer.SetWindow(window);
        float now = 0.0f;
        // With no depth offset, tiles in the same cell on different layers lie exactly over each
        // other. A test that needs the layers apart sets its own offset.
        drawer.SetDepthOffset(cml::vector2f(0.0f, 0.0f), now);
    }

    // The middle of the tile's face picture.
    cml::vector2f Middle(const Mahjongg::Stein& tile)
    {
        // Brings the records up to date first, so a tile added just before the call is found. On a
        // clean drawer this costs no rebuild, which lets tests call it between checks of the
        // refresh count.
        drawer.Rebuild();
        for (const SteinFace& face : drawer.GetRecords()) {
            if (face.tile == &tile && face.kind == SteinFace::PLAIN)
                return face.placement.position + face.placement.size * 0.5f;
        }
        // A non-fatal failure: the test is marked as failed but goes on with the value returned
        // below.
        ADD_FAILURE() << "no face";
        return {};
    }

    // Must stay above the drawer, as must the places: members are constructed in declaration order
    // and the drawer's constructor is given both. An atomic cannot be copied, so the drawer works
    // with this very object.
    std::atomic<float> blink{0.0f};
    SteinDrawer::Places places;
    SteinDrawer drawer;
    std::shared_ptr<PlainWindow> window;
};

TEST(SteinDrawer, RebuildSortsTheFacesIntoPainterOrder)
{
    DrawerFixture fixture;
    float now = 0.0f;
    fixture.drawer.SetDepthOffset(cml::vector2f(3.0f, -2.0f), now);
    // The higher tile is added first, so the order of creation is the reverse of the painting
    // order and the faces come out right only if they are sorted.
    const auto high = fixture.Tile(0, 0, 1);
    const auto low = fixture.Tile(0, 0, 0);
    const auto beside = fixture.Tile(1, 0, 0);
    fixture.drawer.Rebuild();
    const std::vector<SteinFace> records = fixture.drawer.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), &SteinFace::DrawsBefore));
    // The higher tile's faces come last.
    const auto firstHigh =
        std::find_if(records.begin(), records.end(), [&](const SteinFace& face) { return face.tile == high.get(); });
    EXPECT_TRUE(std::all_of(firstHigh, records.end(), [&](const SteinFace& face) { return face.tile == high.get(); }));
    // One quad per record, all mapped onto the window in one go.
    EXPECT_EQ(fixture.drawer.GetQuads().size(), records.size());
    EXPECT_EQ(fixture.drawer.GetDrawList().size(), records.size());
    EXPECT_EQ(fixture.window->mapped, records.size());
    EXPECT_EQ(fixture.window->refreshes, 1);
    // The higher layer is shifted by the depth offset.
    const cml::vector2f shift = fixture.Middle(*high) - fixture.Middle(*low);
    // Both tiles share the cell 0, 0 and are one layer apart, so the distance between their faces
    // is one depth offset: 3 to the right and 2 up.
    EXPECT_FLOAT_EQ(shift[0], 3.0f);
    EXPECT_FLOAT_EQ(shift[1], -2.0f);
    EXPECT_GT(fixture.Middle(*beside)[0], fixture.Middle(*low)[0]);

    // Unchanged: no rebuild.
    fixture.drawer.Rebuild();
    // Covers the calls to Middle above as well, since each of them went through Rebuild too.
    EXPECT_EQ(fixture.window->refreshes, 1);
}

TEST(SteinDrawer, PicksTheTopmostRemainingTile)
{
    DrawerFixture fixture;
    const auto low = fixture.Tile(0, 0, 0);
    const auto high = fixture.Tile(0, 0, 1);
    // The point belongs to the lower tile's face but is covered by the higher tile in the same
    // cell, so the pick has to choose between the two.
    const cml::vector2f point = fixture.Middle(*low);
    SteinDrawer::Picked picked;
    ASSERT_TRUE(fixture.drawer.Pick(picked, point));
    EXPECT_EQ(picked.record.tile, high.get());
    EXPECT_TRUE(picked.record.freeAtTarget);

    // Removed and still flying off: never picked.
    high->SetRemoved(true);
    fixture.drawer.SetDirty();
    // No Rebuild comes between SetDirty and this call; Pick itself has to answer for the changed
    // board.
    ASSERT_TRUE(fixture.drawer.Pick(picked, point));
    EXPECT_EQ(picked.record.tile, low.get());
    EXPECT_FALSE(fixture.drawer.Pick(picked, cml::vector2f(-500.0f, -500.0f)));
    // The fixture's list of places is empty, so there is no place to find even where a tile is
    // hit.
    EXPECT_FALSE(fixture.drawer.PickPlace(picked, point));
}

TEST(SteinDrawer, OverlaysAndColoursFollowTheirConditions)
{
    // FaceColor is static and judges a face by its tile's state, so a hand-made face is enough and
    // no drawer is needed. The tile's flags carry over from one step to the next.
    LevelFixture fixture;
    const auto tile = fixture.Tile(0, 0, 0);
    SteinFace face;
    face.tile = tile.get();
    face.belongsToTile = true;
    face.normalColor = {1.0f, 1.0f, 1.0f, 1.0f};
    face.alternativeColor = {0.5f, 0.5f, 0.5f, 1.0f};
    cml::vector4f color;

    face.kind = SteinFace::PLAIN;
    EXPECT_TRUE(SteinDrawer::FaceColor(face, false, 0.0f, color));
    EXPECT_EQ(color, face.normalColor);
    EXPECT_TRUE(SteinDrawer::FaceColor(face, true, 0.0f, color));
    EXPECT_EQ(color, face.alternativeColor);

    face.kind = SteinFace::MARK;
    EXPECT_FALSE(SteinDrawer::FaceColor(face, false, 0.0f, color));
    tile->SetSelected(true);
    EXPECT_TRUE(SteinDrawer::FaceColor(face, false, 0.0f, color));

    face.kind = SteinFace::HOVER;
    // The tile is still selected from the step before, which is what suppresses the hover overlay
    // until the selection is cleared.
    tile->SetHovered(true);
    EXPECT_FALSE(SteinDrawer::FaceColor(face, false, 0.0f, color)) << "selected tiles show no hover";
    tile->SetSelected(false);
    EXPECT_TRUE(SteinDrawer::FaceColor(face, false, 0.0f, color));

    face.kind = SteinFace::TIP;
    tile->SetHinted(true);
    EXPECT_FALSE(SteinDrawer::FaceColor(face, false, 0.0f, color)) << "no hint overlay at blink 0";
    EXPECT_TRUE(SteinDrawer::FaceColor(face, false, 0.4f, color));
    // The blink value becomes the overlay's alpha, which is why a blink of 0 leaves nothing to
    // draw.
    EXPECT_EQ(color[3], 0.4f);
    tile->SetHinted(false);
    EXPECT_FALSE(SteinDrawer::FaceColor(face, false, 0.4f, color));
}

TEST(SteinDrawer, ViewValuesApplyAtOnceOrMoveOverTheirDuration)
{
    DrawerFixture fixture;
    fixture.drawer.Rebuild();
    const int redraws = fixture.window->redraws;

    float now = 0.0f;
    fixture.drawer.SetViewScale(cml::vector2f(2.0f, 2.0f), now);
    EXPECT_TRUE(fixture.drawer.IsDirty());
    // Compared with the count taken after the first rebuild, because setting up the fixture may
    // already have asked for redraws.
    EXPECT_EQ(fixture.window->redraws, redraws + 1);
    EXPECT_EQ(fixture.drawer.GetView().scale, cml::vector2f(2.0f, 2.0f));
    fixture.drawer.Rebuild();

    float second = 1.0f;
    fixture.drawer.SetViewOffset(cml::vector2f(10.0f, 0.0f), second);
    // A change with a duration moves nothing by itself. The view first differs, and the drawer
    // first becomes dirty, in the next Update.
    EXPECT_FALSE(fixture.drawer.IsDirty());
    fixture.drawer.Update(0.5f);
    EXPECT_TRUE(fixture.drawer.IsDirty());
    EXPECT_FLOAT_EQ(fixture.drawer.GetView().offset[0], 5.0f);
    // A negative duration while moving keeps moving at the same pace, to the new target.
    float keep = -1.0f;
    fixture.drawer.SetViewOffset(cml::vector2f(20.0f, 0.0f), keep);
    fixture.drawer.Update(0.5f);
    // The move starts again from 5 with the one-second duration it had: half a second covers half
    // of the remaining 15, and 5 + 7.5 = 12.5.
    EXPECT_FLOAT_EQ(fixture.drawer.GetView().offset[0], 12.5f);
    fixture.drawer.Update(5.0f);
    EXPECT_FLOAT_EQ(fixture.drawer.GetView().offset[0], 20.0f);
    // Once arrived, a negative duration applies at once.
    fixture.drawer.SetViewOffset(cml::vector2f(-1.0f, 0.0f), keep);
    EXPECT_FLOAT_EQ(fixture.drawer.GetView().offset[0], -1.0f);
}

std::vector<float> Edges(const Engine::RECTANGLE<float>& rectangle)
{
    // Puts the four sides into a vector so that whole rectangles can be compared in one EXPECT_EQ.
    return {rectangle.L, rectangle.T, rectangle.R, rectangle.B};
}

TEST(SteinDrawer, BoundsCoverTheFinalAreasInPixels)
{
    DrawerFixture fixture;
    const auto a = fixture.Tile(0, 0, 0);
    const auto b = fixture.Tile(2, 1, 1);
    bool onlyRemaining = true;
    // The test set's tile is 10 x 20.
    const Engine::RECTANGLE<float> bounds = fixture.drawer.ComputeBounds(onlyRemaining);
    EXPECT_FLOAT_EQ(bounds.L, 0.0f);
    EXPECT_FLOAT_EQ(bounds.T, 0.0f);
    // On a plain 10 x 20 grid the second tile would end at 30 and 40. The expected edges lie 1.25
    // and 2.5 further out, an eighth of the tile's size each way.
    EXPECT_FLOAT_EQ(bounds.R, 31.25f);
    EXPECT_FLOAT_EQ(bounds.B, 42.5f);
    EXPECT_EQ(Edges(fixture.drawer.GetInitialBounds()), Edges(bounds));

    b->SetRemoved(true);
    const Engine::RECTANGLE<float> remaining = fixture.drawer.ComputeBounds(onlyRemaining);
    EXPECT_FLOAT_EQ(remaining.R, 10.0f);
    // Nothing left: the previous bounds.
    a->SetRemoved(true);
    EXPECT_EQ(Edges(fixture.drawer.ComputeBounds(onlyRemaining)), Edges(remaining));
    // The initial bounds keep the first result, however far later calls shrink with the tiles
    // removed.
    EXPECT_EQ(Edges(fixture.drawer.GetInitialBounds()), Edges(bounds));
    bool all = false;
    // With the flag off, removed tiles count again, so the full width returns although both tiles
    // are gone.
    EXPECT_FLOAT_EQ(fixture.drawer.ComputeBounds(all).R, 31.25f);
}

TEST(SteinDrawer, AChangedTileSetMakesItDirty)
{
    DrawerFixture fixture;
    fixture.drawer.Rebuild();
    // Starts from a clean drawer, so the dirty state below can only come from the options, which
    // the test changes without calling the drawer.
    EXPECT_FALSE(fixture.drawer.IsDirty());
    fixture.stones.options->SetActualSteinSet(L"STONES");
    EXPECT_TRUE(fixture.drawer.IsDirty());
    EXPECT_GE(fixture.window->redraws, 1);
}

TEST(SteinDrawer, ViewChangesOnTheUpdatePathWhileDrawingRebuilds)
{
    DrawerFixture fixture;
    for (int i = 0; i < 6; ++i)
        fixture.Tile(static_cast<float>(i), 0, i % 2);
    std::thread update([&fixture] {
        for (int i = 0; i < 200; ++i) {
            float now = 0.0f;
            float slow = 0.5f;
            // Applied at once, so the last pass leaves the offset at exactly 199 whatever the
            // timing of the threads. The scale below takes half a second and is still moving when
            // the next pass gives it a new target.
            fixture.drawer.SetViewOffset(cml::vector2f(static_cast<float>(i), 0.0f), now);
            fixture.drawer.SetViewScale(cml::vector2f(1.0f + 0.01f * static_cast<float>(i % 7), 1.0f), slow);
            fixture.drawer.Update(0.01f);
        }
    });
    SteinDrawer::Picked picked;
    std::size_t picks = 0;
    for (int i = 0; i < 200; ++i) {
        fixture.drawer.Rebuild();
        picks += fixture.drawer.Pick(picked, cml::vector2f(5.0f, 5.0f)) ? 1 : 0;
        // Holds on every pass because the other thread only changes the view; records and quads
        // are rebuilt together on this one.
        EXPECT_EQ(fixture.drawer.GetQuads().size(), fixture.drawer.GetRecords().size());
    }
    update.join();
    fixture.drawer.Rebuild();
    // Checked only after the join: until then the other thread could make the drawer dirty again
    // right after a rebuild.
    EXPECT_FALSE(fixture.drawer.IsDirty());
    EXPECT_FLOAT_EQ(fixture.drawer.GetView().offset[0], 199.0f);
    EXPECT_LE(picks, 200u);
}

// Remembers the events it is given; installed in the process-wide slot for its lifetime.
class RecordingProfiler final : public Engine::GraphicsDebugProfiler {
public:
    RecordingProfiler()
    {
        Slot& slot = Global();
        // The pointer goes in before the flag is raised, and the destructor restores the flag
        // before the pointer. The exchanges hand back the earlier values, so whatever was
        // installed before returns afterwards.
        m_before = slot.profiler.exchange(this);
        m_enabledBefore = slot.enabled.exchange(true);
    }
    ~RecordingProfiler() override
    {
        Slot& slot = Global();
        slot.enabled = m_enabledBefore;
        slot.profiler = m_before;
    }
    void BeginEvent(const std::wstring& name) override { events.push_back(L"begin " + name); }
    void EndEvent() override { events.emplace_back(L"end"); }
    void SetLabel(const std::wstring&) override {}

    std::vector<std::wstring> events;

private:
    GraphicsDebugProfiler* m_before = nullptr;
    bool m_enabledBefore = false;
};

// A window whose drawing sets an extra colour on the sprite, as a deforming window sets its mode.
class TintingWindow final : public PlainWindow {
public:
    void PrepareSprite(Engine::ISprite& sprite) override
    {
        ++prepared;
        sprite.SetSpriteParam(Engine::SpriteParam(0, 0, cml::vector4f(0.5f, 0.5f, 0.5f, 1.0f)));
    }
    int prepared = 0;
};

TEST(SteinDrawer, DrawsFromTheCachedQuadsInsideItsProfilerSection)
{
    DrawerFixture fixture;
    const auto tinting = std::make_shared<TintingWindow>();
    fixture.drawer.SetWindow(tinting);
    fixture.stones.options->GetSettings().showNotMoveable = false;
    const auto tile = fixture.Tile(0, 0, 0);
    TestSupport::SpriteRenderer renderer;
    TestSupport::RecordingSprite& sprite = renderer.Sprite();
    fixture.drawer.SetRenderer(&renderer);
    // Taken before Draw, since the window's PrepareSprite overwrites the extra colour while
    // drawing.
    const Engine::SpriteParam before = sprite.GetSpriteParam();

    RecordingProfiler profiler;
    fixture.drawer.Draw();
    // The sprite's own events nest inside the section.
    ASSERT_GE(profiler.events.size(), 2u);
    EXPECT_EQ(profiler.events.front(), L"begin RENDER_STEINE");
    EXPECT_EQ(profiler.events.back(), L"end");
    // Each recorded entry is either a begin or an end, so ends making up exactly half means that
    // the events are balanced.
    EXPECT_EQ(std::count(profiler.events.begin(), profiler.events.end(), L"end") * 2,
              static_cast<std::ptrdiff_t>(profiler.events.size()));
    EXPECT_EQ(tinting->prepared, 1);
    EXPECT_EQ(sprite.GetSpriteParam().extraColor, before.extraColor) << "the sprite's parameters put back";
    // Shadow, precap and face picture, two triangles each, in their colour; no overlay.
    EXPECT_EQ(sprite.triangles.size(), 6u);
    for (const Engine::SpriteTriangle& triangle : sprite.triangles)
        EXPECT_EQ(triangle.a.color, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));

    // Unchanged: the cached quads again, with the overlay whose condition now holds.
    tile->SetSelected(true);
    sprite.triangles.clear();
    fixture.drawer.Draw();
    // The three quads from before and the selection overlay make four, at two triangles each.
    EXPECT_EQ(sprite.triangles.size(), 8u);
    EXPECT_EQ(tinting->refreshes, 1) << "no rebuild";

    fixture.drawer.SetEnabled(false);
    sprite.triangles.clear();
    profiler.events.clear();
    fixture.drawer.Draw();
    EXPECT_TRUE(sprite.triangles.empty());
    // A disabled drawer does not even open its profiler section.
    EXPECT_TRUE(profiler.events.empty());
}

TEST(SteinDrawer, AFaceWithoutATextureIsPickedButNotDrawn)
{
    DrawerFixture fixture;
    fixture.stones.options->GetSettings().showNotMoveable = false;
    // "missing" is no texture of the options: the kind's face picture is empty, and so is every
    // overlay and the shadow.
    fixture.stones.files.Write(L"bare.set", CoreTest::ToBytes(R"(<SET NAME="BARE"><TYP NAME="K" TEXTUR_NORMAL="missing"/></SET>)"));
    fixture.stones.Load(L"<L><STEINSET_FILE FILE_NAME=\"bare.set\"/></L>");
    fixture.stones.options->SetActualSteinSet(L"BARE");
    // Stops the test here if the bare set was not taken up; with another set's textures the checks
    // below would say nothing about empty ones.
    ASSERT_EQ(fixture.stones.options->GetActualSteinSet()->GetName(), L"BARE");
    const auto tile = fixture.Tile(0, 0, 0);
    TestSupport::SpriteRenderer renderer;
    fixture.drawer.SetRenderer(&renderer);
    fixture.drawer.Draw();
    EXPECT_FALSE(fixture.drawer.GetRecords().empty());
    EXPECT_EQ(renderer.Sprite().triangles.size(), 0u) << "no substitute texture for an empty one";
    SteinDrawer::Picked picked;
    // Picking goes by where the face lies, so the record is enough and no picture is needed.
    EXPECT_TRUE(fixture.drawer.Pick(picked, fixture.Middle(*tile)));
}

} // namespace
