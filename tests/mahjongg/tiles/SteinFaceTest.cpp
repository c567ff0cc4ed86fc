// The faces a tile and a board place hand to the tile drawer: which, in which order, at which
// depth, in which colours.
#include "mahjongg/tiles/SteinFace.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinTestData.h"

namespace {

using Mahjongg::BoardPosition;
using Mahjongg::PosRotEbene;
using Mahjongg::Stein;
using Mahjongg::SteinFace;
using Mahjongg::SteinTyp;

// The expected tables use the numeric kinds: 0 is PLAIN, 1 a body slice, 2 SHADOW, 3 MARK, 4 the
// hover overlay and 5 TIP.
struct Face {
    int kind;
    float depth;       // above the layer
    std::string texture;
};

// Takes the tile's layer off the depths, so one table of expected faces fits a tile on whatever
// layer it lies.
std::vector<Face> Describe(const std::vector<SteinFace>& faces, float ebene)
{
    std::vector<Face> result;
    for (const SteinFace& face : faces)
        result.push_back({face.kind, face.depth - ebene, TileTest::StoneOptions::TextureName(face.texture)});
    return result;
}

void ExpectFaces(const std::vector<Face>& actual, const std::vector<Face>& expected)
{
    // A failed ASSERT leaves this helper but not the test that called it. It protects the indexing
    // below, and callers still have to check for an empty list themselves.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        // The tolerance absorbs the rounding from subtracting the layer, yet is small enough to
        // tell the shadow's lift of 0.0001 from 0.
        EXPECT_NEAR(actual[i].depth, expected[i].depth, 1e-5);
        EXPECT_EQ(actual[i].texture, expected[i].texture);
    }
}

// The layer shift (3, -4) makes a body 5 pixels deep at view scale 1 without perspective.
Mahjongg::TileView View()
{
    Mahjongg::TileView view;
    view.depthOffset = {3.0f, -4.0f};
    return view;
}

// Green and alpha differ from 1 so that their part in a face's colour can be recognised in the
// products checked below.
const cml::vector4f kWindow{1.0f, 0.5f, 1.0f, 0.8f};

TEST(SteinFace, ATileMakesItsFacesInPaintersOrder)
{
    struct Case {
        const char* name;
        const wchar_t* slices;  // list attributes
        float alpha;
        bool reversed;
        bool blank;
        bool blocked;
        std::vector<Face> faces;
        // Of the slices and the face: the window's alpha 0.8 x the pose's, spread over the
        // slices (list elements + n) as soon as it is below 1.
        float bodyAlpha;
    };
    // The three overlays lie at the depth of the face itself, so their order rests on the order in
    // which they are made.
    const std::vector<Face> overlays = {{5, 1, "tip"}, {4, 1, "hover"}, {3, 1, "mark"}};
    // Takes the first list by value, so the shared lists can be joined without being changed.
    const auto with = [](std::vector<Face> faces, const std::vector<Face>& more) {
        faces.insert(faces.end(), more.begin(), more.end());
        return faces;
    };
    // Four slices cut the body at 0, 0.25, 0.5 and 0.75, the lowest lifted to 0.005. The last two
    // entries are the tile set's own slice list, made after the computed ones.
    const std::vector<Face> fourSlices = {{1, 0.005f, "low"}, {1, 0.25f, "low"}, {1, 0.5f, "low"},
                                          {1, 0.75f, "high"}, {1, 0.005f, "low"}, {1, 0.5f, "high"}};
    // The alpha is divided by computed plus listed slices: 0.8 / (4 + 2) for the upright tiles,
    // 0.8 / (4 + 1) for the reversed one, whose list has one entry. With MAX_SLICES 0 the listed
    // slices are left out too, so the 0.8 is not divided.
    const Case cases[] = {
        {"no slices: shadow, precap under the face, overlays", L"MAX_SLICES=\"0\"", 1.0f, false, false, false,
         with({{2, 0.0001f, "shadow"}, {0, 0.999f, "precap"}, {0, 1, "face"}}, overlays), 0.8f},
        {"four slices and the list's two", L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"", 1.0f, false, false, false,
         with(with({{2, 0.0001f, "shadow"}}, fourSlices), with({{0, 0.999f, "precap"}, {0, 1, "face"}}, overlays)),
         0.8f / 6.0f},
        {"a fading tile spreads its alpha over its slices", L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"", 0.5f, false, false,
         false,
         with(with({{2, 0.0001f, "shadow"}}, fourSlices), with({{0, 0.999f, "precap"}, {0, 1, "face"}}, overlays)),
         0.8f * 0.5f / 6.0f},
        {"reversed: body from the top, precap over the face, no overlays", L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"", 1.0f,
         true, false, false,
         {{2, 0.0001f, "shadow"},
          {1, 0.995f, "rev"},
          {1, 0.75f, "rev"},
          {1, 0.5f, "rev"},
          {1, 0.25f, "rev"},
          {1, 0.005f, "rev"},
          {0, 1, "face"},
          {0, 1.001f, "precap"}},
         0.8f / 5.0f},
        {"blank: neutral face, NORMAL slices", L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"", 1.0f, false, true, false,
         with(with({{2, 0.0001f, "shadow"}}, fourSlices), with({{0, 1, "neutral"}}, overlays)), 0.8f / 6.0f},
        // Divided by 0 the depth would ask for the most; counted as 1 its 5 pixels (less the
        // shadow's lift) make four.
        {"SLICE_EVERY_N_PIXEL 0 counts as 1", L"MAX_SLICES=\"8\" MIN_SLICES=\"0\" SLICE_EVERY_N_PIXEL=\"0\"", 1.0f,
         false, false, true,
         with(with({{2, 0.0001f, "shadow"}}, fourSlices), with({{0, 0.999f, "precap"}, {0, 1, "face"}}, overlays)),
         0.8f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileTest::StoneOptions stones(c.slices);
        // Switched off so that the body's depth follows from the view's shift of 5 pixels, which
        // the slice counts in the table assume.
        stones.options->GetSettings().usePerspective = false;
        stones.options->GetSettings().notMoveableColor = {0.5f, 0.5f, 0.5f, 1.0f};
        // The tile gets the address of the switch, so the switch is declared first and outlives
        // it.
        const std::atomic<bool> blankSwitch{c.blank};
        Stein tile(2.0f, 1.0f, 1, SteinTyp::NORMAL, 0, &blankSwitch, stones.options);
        tile.SetTypName(L"K");
        tile.SetReversed(c.reversed);
        // Lies directly above the tile, one layer up. It is built in each case but blocks the tile
        // only where it is entered as a neighbour.
        Stein cover(2.0f, 1.0f, 2, SteinTyp::NORMAL, 1, nullptr, stones.options);
        // Entered just for the final pose, not for the current one. That is why a blocked tile is
        // checked further down for freeAtTarget being false while free is still true.
        if (c.blocked)
            tile.GetNeighbours(Stein::FINAL_TOP).push_back(&cover);
        // GetPose is copied, so the alpha has to come from the animation chain. Two equal keys at
        // time 0 replace the old ones and hold the changed pose.
        if (c.alpha != 1.0f) {
            PosRotEbene pose = tile.GetPose();
            pose.alpha = c.alpha;
            tile.GetChain().ClearKeys();
            tile.GetChain().AddKey(pose, 0.0f, true);
            tile.GetChain().AddKey(pose, 0.0f, true);
            tile.GetChain().SetTime(0.0f);
        }
        std::vector<SteinFace> faces;
        tile.Draw(View(), kWindow, faces, nullptr);
        ExpectFaces(Describe(faces, 1.0f), c.faces);
        // Needed because a failed size check above does not end the test, and front() on an empty
        // vector is undefined.
        if (faces.empty())
            continue;

        const SteinFace& shadow = faces.front();
        // A fading tile keeps its shadow face in the list but with alpha 0. Otherwise the shadow
        // has the window's 0.8 undivided, whatever the number of slices.
        EXPECT_FLOAT_EQ(shadow.normalColor[3], c.alpha < 0.99f ? 0.0f : 0.8f);
        // The precap is PLAIN as well, so the depth decides: the face lies at layer 1 + 1 = 2, the
        // precap at 1.999 or 2.001.
        const auto face = std::find_if(faces.begin(), faces.end(), [](const SteinFace& f) {
            return f.kind == SteinFace::PLAIN && f.depth == 2.0f;
        });
        ASSERT_NE(face, faces.end());
        EXPECT_FLOAT_EQ(face->normalColor[3], c.bodyAlpha);
        // The normal colour stays the window's green of 0.5 even for a blocked tile. The tint goes
        // into the alternative colour, 0.5 x 0.5 = 0.25.
        EXPECT_FLOAT_EQ(face->normalColor[1], 0.5f);
        // Only a tile blocked by its final pose is tinted.
        EXPECT_FLOAT_EQ(face->alternativeColor[1], c.blocked ? 0.25f : 0.5f);
        EXPECT_TRUE(face->belongsToTile);
        EXPECT_EQ(face->tile, &tile);
        EXPECT_EQ(face->freeAtTarget, !c.blocked);
        EXPECT_TRUE(face->free);
        // A reversed tile ends with its precap, not with an overlay. Where the mark comes last it
        // must stay untinted, also on a blocked tile.
        if (faces.back().kind == SteinFace::MARK) {
            EXPECT_FLOAT_EQ(faces.back().alternativeColor[1], 0.5f);
        }
    }
}

TEST(SteinFace, NothingIsMadeForAnInvisibleTileOrAnUnknownKind)
{
    TileTest::StoneOptions stones;
    Stein unknown(0.0f, 0.0f, 0, SteinTyp::NORMAL, 0, nullptr, stones.options);
    unknown.SetTypName(L"NOPE");
    Stein hidden(0.0f, 0.0f, 0, SteinTyp::NORMAL, 1, nullptr, stones.options);
    hidden.SetTypName(L"K");
    PosRotEbene pose = hidden.GetPose();
    pose.alpha = 0.0f;
    // The alpha reaches 0 at the key's time of 1, so the chain is moved there. The check below
    // makes sure the tile really is invisible before it is drawn.
    hidden.GetChain().AddKey(pose, 1.0f, true);
    hidden.GetChain().SetTime(1.0f);
    ASSERT_EQ(hidden.GetPose().alpha, 0.0f);
    std::vector<SteinFace> faces;
    // Draw appends to the list, so one check for emptiness after both calls covers both tiles.
    unknown.Draw(View(), kWindow, faces, nullptr);
    hidden.Draw(View(), kWindow, faces, nullptr);
    EXPECT_TRUE(faces.empty());
}

TEST(SteinFace, AHostileSliceMinimumIsCapped)
{
    TileTest::StoneOptions stones(L"MAX_SLICES=\"4\" MIN_SLICES=\"100000000\"");
    Stein tile(0.0f, 0.0f, 0, SteinTyp::NORMAL, 0, nullptr, stones.options);
    tile.SetTypName(L"K");
    std::vector<SteinFace> faces;
    tile.Draw(View(), kWindow, faces, nullptr);
    const auto slices = std::count_if(faces.begin(), faces.end(), [](const SteinFace& f) { return f.kind == 1; });
    // The minimum wins over MAX_SLICES 4 but is itself limited to 64. The two slices of the tile
    // set's list come on top and are not part of that limit.
    EXPECT_EQ(slices, 64 + 2);
}

TEST(SteinFace, NoSlicesAndNoListLeaveTheAlphaWhole)
{
    // A flat view gives a body of 0 pixels, so n = 0, and BONUS has no slice list of its own.
    TileTest::StoneOptions stones(L"MAX_SLICES=\"4\" MIN_SLICES=\"0\"");
    Stein tile(0.0f, 0.0f, 0, SteinTyp::BONUS, 0, nullptr, stones.options);
    tile.SetTypName(L"K");
    std::vector<SteinFace> faces;
    tile.Draw(Mahjongg::TileView{}, kWindow, faces, nullptr);
    ASSERT_EQ(faces.size(), 6u); // shadow, precap, face, three overlays
    // Computed and listed slices add up to 0 here, so the alpha must not be divided by their
    // number.
    for (const SteinFace& face : faces)
        EXPECT_FLOAT_EQ(face.normalColor[3], 0.8f);
}

TEST(SteinFace, TilesAndPlacesSortIntoPaintersOrder)
{
    TileTest::StoneOptions stones(L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"");
    stones.options->GetSettings().usePerspective = false;
    // Two tiles on one layer: the one further from the point the sums give draws first.
    stones.options->GetSettings().tilePositionSum = {0.0f, 0.0f};
    // The point is (-300, 400), so this tile is about 500.6 away and the other, at x = 5, about
    // 503.0. The nearer one is drawn into the list first, so the expected order can come only from
    // sorting.
    Stein near(1.0f, 0.0f, 0, SteinTyp::NORMAL, 0, nullptr, stones.options);
    Stein far(5.0f, 0.0f, 0, SteinTyp::NORMAL, 1, nullptr, stones.options);
    near.SetTypName(L"K");
    far.SetTypName(L"K");
    std::vector<SteinFace> faces;
    near.Draw(View(), kWindow, faces, nullptr);
    far.Draw(View(), kWindow, faces, nullptr);
    // (0 - 100 x 3, 0 + 100 x 4) is the point.
    EXPECT_FLOAT_EQ(faces.front().secondaryOrder, std::hypot(1.0f + 300.0f, -400.0f));
    // The sort has to be stable: a face and its overlays have equal depth, and an unstable one
    // could put an overlay under its face.
    std::stable_sort(faces.begin(), faces.end(), SteinFace::DrawsBefore);
    std::vector<const Stein*> faceOwners;
    for (const SteinFace& face : faces) {
        // The precaps are PLAIN too, so the texture name picks one entry for each tile.
        if (face.kind == SteinFace::PLAIN && face.texture.lock()->GetName() == L"face")
            faceOwners.push_back(face.tile);
    }
    EXPECT_EQ(faceOwners, (std::vector<const Stein*>{&far, &near}));
    // Overlays follow their face in the order they were made.
    const auto face = std::find_if(faces.begin(), faces.end(), [&near](const SteinFace& f) {
        return f.tile == &near && f.depth == 1.0f && f.kind == SteinFace::PLAIN;
    });
    // Makes sure the three entries after the face exist before they are read.
    ASSERT_LE(face + 4, faces.end());
    EXPECT_EQ((face + 1)->kind, SteinFace::TIP);
    EXPECT_EQ((face + 3)->kind, SteinFace::MARK);

    // A highlighted free place: its first list slice lies at its layer, under its shadow; a
    // tile's lies above its shadow.
    BoardPosition place({7.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f}, stones.options);
    // An occupied place hands over no faces, and a new place starts out occupied.
    place.SetOccupied(false);
    std::vector<SteinFace> placeFaces;
    place.Draw(View(), kWindow, placeFaces, nullptr);
    // This is the order in which the faces are made, with the neutral top first. It is not the
    // painter's order, which needs the sort by DrawsBefore.
    ExpectFaces(Describe(placeFaces, 0.0f), {{0, 1, "neutral"},
                                             {2, 0.0001f, "shadow"},
                                             {5, 1.000001f, "tip"},
                                             {4, 1.000001f, "hover"},
                                             {3, 1.000001f, "mark"},
                                             {1, 0.005f, "low"},
                                             {1, 0.25f, "low"},
                                             {1, 0.5f, "low"},
                                             {1, 0.75f, "high"},
                                             {1, 0.0f, "low"},
                                             {1, 0.5f, "high"}});
    EXPECT_FLOAT_EQ(placeFaces[0].normalColor[3], 0.8f * 0.5f);
    // Index 5 is the first slice. As with a tile, the alpha is spread over four computed and two
    // listed slices: 0.4 / 6.
    EXPECT_FLOAT_EQ(placeFaces[5].normalColor[3], 0.8f * 0.5f / 6.0f);
    EXPECT_FALSE(placeFaces[0].belongsToTile);
    EXPECT_EQ(placeFaces[0].place, &place);
}

TEST(SteinFace, AGroundPlaceShowsAFaintShadowWhileItIsLayable)
{
    TileTest::StoneOptions stones(L"MAX_SLICES=\"4\" MIN_SLICES=\"4\"");
    BoardPosition ground({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, stones.options);
    BoardPosition upper({0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, stones.options);
    // The place below is linked by address, so it has to stay alive as long as the upper one is
    // asked whether it is layable.
    upper.GetBelow().push_back(&ground);
    EXPECT_TRUE(ground.IsOccupied());

    // A place is layable when it is free and what lies below it is occupied. The ground has
    // nothing below, so being free is enough. In the second case the upper place is layable yet
    // draws nothing: the faint shadow is kept for the ground.
    const struct {
        const char* name;
        bool groundOccupied, upperOccupied;
        std::size_t groundFaces, upperFaces;
        bool groundLayable, upperLayable;
    } cases[] = {
        {"both free: only the ground is layable", false, false, 1, 0, true, false},
        {"ground occupied: the upper place is layable, but not on the ground", true, false, 0, 0, false, true},
        {"both occupied", true, true, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ground.SetOccupied(c.groundOccupied);
        upper.SetOccupied(c.upperOccupied);
        EXPECT_EQ(ground.IsLayable(), c.groundLayable);
        EXPECT_EQ(upper.IsLayable(), c.upperLayable);
        std::vector<SteinFace> faces;
        ground.Draw(View(), kWindow, faces, nullptr);
        ASSERT_EQ(faces.size(), c.groundFaces);
        if (!faces.empty()) {
            EXPECT_EQ(faces[0].kind, SteinFace::SHADOW);
            // A quarter of the window's alpha: 0.8 x 0.25 = 0.2. The pose's own alpha is 0 here,
            // so the shadow does not depend on a highlight.
            EXPECT_FLOAT_EQ(faces[0].normalColor[3], 0.8f * 0.25f);
            EXPECT_FLOAT_EQ(faces[0].depth, 0.0001f);
        }
        // Draw appends, so the ground's shadow would otherwise be counted among the upper place's
        // faces.
        faces.clear();
        upper.Draw(View(), kWindow, faces, nullptr);
        EXPECT_EQ(faces.size(), c.upperFaces);
    }
    // Highlighted but occupied: nothing.
    ground.GetPose().alpha = 0.5f;
    ground.SetOccupied(true);
    std::vector<SteinFace> faces;
    ground.Draw(View(), kWindow, faces, nullptr);
    EXPECT_TRUE(faces.empty());
}

} // namespace
