/*
 * Runs ISprite::CreateQuads on small sprites and compares the scale, position and texture
 * rectangle of the resulting pieces with numbers worked out by hand. The tests start from neutral
 * draw parameters, change the fields they are about and pass them through a fixture that owns the
 * sprite and its texture, mostly as tables of cases. Tiling along one axis comes first, then both
 * axes, scale options, rotation and nine-part frames. The last tests cover input that must produce
 * no pieces, and the source of the window ratios that scale a sprite's rectangle.
 */
#include "engine/engine/rendering/ISprite.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "support/CpuTexture2D.h"
#include "support/RecordingSprite.h"
#include "support/ReportingLevels.h"

namespace {

using cml::vector2f;
using cml::vector2i;
using cml::vector4f;
using Engine::RECTANGLE;
using Engine::SpriteDesc;
using Engine::SpriteDrawParams;
using Engine::SpritePlacement;
using Type = Engine::SpriteDrawType;
using Scale = Engine::SpriteScaleOptions;

// Absolute slack for scales, pixels and texels alike. Values such as 100/90 or 100/3 have no exact
// float form, so those results cannot be compared with EXPECT_EQ.
constexpr float kTolerance = 1e-4f;

// Starts from scale option NONE and a number of 1 per axis, so a test only has to set what it
// examines. Tests assign numberFrames, subdivide, scaleOptions and userScale on the returned
// object afterwards.
SpriteDrawParams Params(std::int32_t drawTypeX, std::int32_t drawTypeY, vector2f number = vector2f(1, 1))
{
    return SpriteDrawParams(vector4f(1, 1, 1, 1), drawTypeX, drawTypeY, number, vector4f(0, 0, 0, 0),
                            vector4f(0, 0, 0, 0), Scale::NONE, vector2f(1, 1), vector2i(1, 1), vector4f(0, 0, 0, 0));
}

// One axis of a piece: texture [tex0, tex1] lands at origin with scale screen pixels a texel.
struct AxisPiece {
    // Negative for a mirrored piece, which then runs left from origin: scale -1, origin 20 and
    // texels 0 to 10 cover the pixels from 20 back to 10.
    float scale;
    // The screen x where tex0 lands. It is the left edge of a piece only while scale is positive.
    float origin;
    float tex0;
    float tex1;
};

// Compares the x components alone, so a layout that is wrong only on y passes here. The order of
// the pieces counts, because they are matched by index.
void ExpectAxis(const std::vector<SpriteDesc>& pieces, const std::vector<AxisPiece>& expected)
{
    // The sizes must agree before the loop, which indexes expected by the length of pieces. A
    // fatal failure returns from this helper only, so a caller looping over a table still reaches
    // its remaining cases.
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_NEAR(pieces[i].scale[0], expected[i].scale, kTolerance);
        EXPECT_NEAR(pieces[i].position[0], expected[i].origin, kTolerance);
        EXPECT_NEAR(pieces[i].texRect.L, expected[i].tex0, kTolerance);
        EXPECT_NEAR(pieces[i].texRect.R, expected[i].tex1, kTolerance);
    }
}

class SpriteLayout : public testing::Test {
protected:
    // Starts from an empty vector on each call, so the pieces of one case cannot leak into the
    // next. It passes the fixture's current texture, which a test may replace beforehand.
    std::vector<SpriteDesc> Layout(const SpritePlacement& placement, const SpriteDrawParams& params,
                                   const RECTANGLE<float>& texRect)
    {
        std::vector<SpriteDesc> pieces;
        sprite.CreateQuads(pieces, placement, params, texRect, texture);
        return pieces;
    }
    // Along x only: the texture is `textureWidth` wide and 10 high, the sprite `size` wide and
    // 10 high, y stretched once.
    std::vector<SpriteDesc> LayoutX(std::int32_t drawTypeX, float number, float textureWidth, float size,
                                    std::int32_t subdivide = 1)
    {
        // The y axis keeps the default stretch: 10 texels over 10 pixels is scale 1, which yields
        // a single row and leaves the piece count to x.
        SpriteDrawParams params = Params(drawTypeX, Type::DEFAULT, vector2f(number, 1));
        params.subdivide = vector2i(subdivide, 1);
        return Layout(SpritePlacement(vector2f(0, 0), vector2f(size, 10), 0.0f, vector2f(0, 0), 0), params,
                      RECTANGLE<float>(0, 0, textureWidth, 10));
    }

    // Lives for one test, so window ratios set on it, and the fact that it has already logged a
    // failure, carry over between the cases of a table.
    TestSupport::RecordingSprite sprite;
    // Left without a call to Create. The layouts take their extent from the texture rectangle
    // passed in, so most tests need no pixel data.
    std::shared_ptr<TestSupport::CpuTexture2D> texture = std::make_shared<TestSupport::CpuTexture2D>();
};

TEST_F(SpriteLayout, DefaultStretchesTheTextureOnce)
{
    const auto pieces = Layout(SpritePlacement(vector2f(5, 7), vector2f(128, 128), 0.0f, vector2f(0, 0), 0),
                               Params(Type::DEFAULT, Type::DEFAULT), RECTANGLE<float>(0, 0, 64, 32));
    ASSERT_EQ(pieces.size(), 1u);
    // 128 pixels over 64 texels gives 2 and 128 over 32 gives 4. Both are exact in float, so plain
    // equality works.
    EXPECT_EQ(pieces[0].scale, vector2f(2, 4));
    EXPECT_EQ(pieces[0].position, vector2f(5, 7));
    EXPECT_EQ(pieces[0].texRect.R, 64.0f);
    EXPECT_EQ(pieces[0].texRect.B, 32.0f);
    // The piece hands out its texture through lock(), so the fixture has to keep owning the
    // texture until this check.
    EXPECT_EQ(pieces[0].texture.lock(), texture);
}

TEST_F(SpriteLayout, TilesAlongOneAxis)
{
    struct Case {
        const char* name;
        // Flags joined with |. One of them decides how number is read, while others choose
        // alignment, mirroring or what fills the space beside a single tile.
        std::int32_t drawType;
        // With USE_COUNT this is how many tiles span the size, so the scale is size / (number *
        // textureWidth): 100 / (2.5 * 40) = 1. With USE_SCALE it is the scale itself, and the tile
        // count follows from it.
        float number;
        float textureWidth;
        float size;
        // Splits each tile into this many equal parts without changing its scale: 40 texels in two
        // parts become 0 to 20 and 20 to 40.
        std::int32_t subdivide;
        // Listed in the order CreateQuads appends them, from the lead at the front to the trail,
        // also when a tile is mirrored.
        std::vector<AxisPiece> expected;
    };
    // Without alignment the fraction is shared by both ends: 2.5 tiles of 40 pixels leave 20, so
    // 10 lead with texels 30 to 40 and 10 trail with texels 0 to 10. USE_SCALE with USE_COUNT
    // rounds 100/30 = 3.33 to 3 tiles and stretches their 90 pixels to 100, hence 100/90. A count
    // of 0.5 means a tile of 200 pixels, of which 100 are visible: 20 texels at scale 5. BORDER
    // stretches one edge texel over 10 pixels on each side.
    const Case cases[] = {
        {"2.5 tiles aligned to the front: the first half of the texture trails",
         Type::USE_COUNT | Type::ALIGN_FRONT, 2.5f, 40, 100, 1, {{1, 0, 0, 40}, {1, 40, 0, 40}, {1, 80, 0, 20}}},
        {"2.5 tiles without alignment: a quarter tile at each end", Type::USE_COUNT, 2.5f, 40, 100, 1,
         {{1, 0, 30, 40}, {1, 10, 0, 40}, {1, 50, 0, 40}, {1, 90, 0, 10}}},
        {"2.5 tiles aligned to the back", Type::USE_COUNT | Type::ALIGN_BACK, 2.5f, 40, 100, 1,
         {{1, 0, 20, 40}, {1, 20, 0, 40}, {1, 60, 0, 40}}},
        {"mirror 3: the second tile is mirrored", Type::USE_COUNT | Type::MIRROR, 3, 10, 30, 1,
         {{1, 0, 0, 10}, {-1, 20, 0, 10}, {1, 20, 0, 10}}},
        {"mirrored lead and trail continue the edges", Type::USE_COUNT | Type::MIRROR, 2.5f, 40, 100, 1,
         {{-1, 10, 0, 10}, {1, 10, 0, 40}, {-1, 90, 0, 40}, {1, 90, 0, 10}}},
        {"scale 1 over 100 pixels of a 30-pixel texture: 3 tiles stretched to fill",
         Type::USE_COUNT | Type::USE_SCALE, 1, 30, 100, 1,
         {{100.0f / 90, 0, 0, 30}, {100.0f / 90, 100.0f / 3, 0, 30}, {100.0f / 90, 200.0f / 3, 0, 30}}},
        {"scale without count: the tile count is not rounded", Type::USE_SCALE, 1, 40, 100, 1,
         {{1, 0, 30, 40}, {1, 10, 0, 40}, {1, 50, 0, 40}, {1, 90, 0, 10}}},
        {"clamp 3: once in the middle third", Type::USE_COUNT | Type::CLAMP, 3, 10, 30, 1, {{1, 10, 0, 10}}},
        {"border 3: the edge texels fill both thirds", Type::USE_COUNT | Type::BORDER, 3, 10, 30, 1,
         {{10, 0, 0, 1}, {1, 10, 0, 10}, {10, 20, 9, 10}}},
        {"clamp to the front", Type::USE_COUNT | Type::CLAMP | Type::ALIGN_FRONT, 3, 10, 30, 1, {{1, 0, 0, 10}}},
        {"0.5 aligned to the back: the right half fills the size", Type::USE_COUNT | Type::ALIGN_BACK, 0.5f, 40, 100,
         1, {{5, 0, 20, 40}}},
        {"0.5 centred", Type::USE_COUNT, 0.5f, 40, 100, 1, {{5, 0, 10, 30}}},
        {"stretch subdivided in two", Type::DEFAULT, 1, 40, 100, 2, {{2.5f, 0, 0, 20}, {2.5f, 50, 20, 40}}},
        {"a mirrored tile subdivided runs backwards from its end", Type::USE_COUNT | Type::MIRROR, 2, 10, 20, 2,
         {{1, 0, 0, 5}, {1, 5, 5, 10}, {-1, 20, 0, 5}, {-1, 15, 5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tile counts, mirroring and subdivision all go through the same call, so a change made
        // for one kind of case is checked against the others.
        ExpectAxis(LayoutX(c.drawType, c.number, c.textureWidth, c.size, c.subdivide), c.expected);
    }
}

TEST_F(SpriteLayout, TilesOfBothAxesMakeEveryPairXOuter)
{
    const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(20, 30), 0.0f, vector2f(0, 0), 0),
                               Params(Type::USE_COUNT, Type::USE_COUNT, vector2f(2, 3)),
                               RECTANGLE<float>(0, 0, 10, 10));
    // Two columns of three tiles, each 10 by 10 pixels. The tile at column x and row y has index x
    // * 3 + y, so index 1 steps down and index 3 starts the second column.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[1].position, vector2f(0, 10));
    EXPECT_EQ(pieces[3].position, vector2f(10, 0));
    EXPECT_EQ(pieces[5].position, vector2f(10, 20));
}

TEST_F(SpriteLayout, StretchFactorsKeepTheTextureProportions)
{
    struct Case {
        const char* name;
        std::int32_t drawTypeX;
        std::int32_t drawTypeY;
        // The plain stretch would be 128/64 = 2 on x and 128/32 = 4 on y. USE_STRETCHFAKTOR lowers
        // its axis to the smaller of the two, and USE_STRETCHFAKTOR_INV raises its axis to the
        // larger.
        vector2f scale;
        // Follows from the space left over. At scale 2 the height is 64, leaving 64 pixels: 32
        // above when centred, 0 at the front, 64 at the back. At scale 4 the width is 256, so
        // centring gives (128 - 256) / 2 = -64.
        vector2f position;
    };
    // A 64 x 32 texture on 128 x 128.
    const Case cases[] = {
        {"y shrinks to x's scale, centred", Type::DEFAULT, Type::USE_STRETCHFAKTOR, {2, 2}, {0, 32}},
        {"y shrinks to the front", Type::DEFAULT, Type::USE_STRETCHFAKTOR | Type::ALIGN_FRONT, {2, 2}, {0, 0}},
        {"y shrinks to the back", Type::DEFAULT, Type::USE_STRETCHFAKTOR | Type::ALIGN_BACK, {2, 2}, {0, 64}},
        {"x grows to y's scale", Type::USE_STRETCHFAKTOR_INV, Type::DEFAULT, {4, 4}, {-64, 0}},
        {"x already the smaller scale: unchanged", Type::USE_STRETCHFAKTOR, Type::DEFAULT, {2, 4}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(128, 128), 0.0f, vector2f(0, 0), 0),
                                   Params(c.drawTypeX, c.drawTypeY), RECTANGLE<float>(0, 0, 64, 32));
        // Shrinking leaves part of the rectangle uncovered instead of repeating the texture, so
        // one piece is expected even when space remains.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NEAR(pieces[0].scale[0], c.scale[0], kTolerance);
        EXPECT_NEAR(pieces[0].scale[1], c.scale[1], kTolerance);
        EXPECT_NEAR(pieces[0].position[0], c.position[0], kTolerance);
        EXPECT_NEAR(pieces[0].position[1], c.position[1], kTolerance);
    }
}

TEST_F(SpriteLayout, ScaleOptions)
{
    struct Case {
        const char* name;
        std::int32_t options;
        // The render-window cases set this to 7, a value that would show up in the results if it
        // were applied together with the window ratio.
        vector2f userScale;
        // A count is divided by the scale, so tiles grow as their number drops: 4 / 2 = 2 tiles of
        // 20 pixels, and 4 / 0.5 = 8 tiles of 5 pixels.
        std::size_t pieces;
        vector2f scale;
        // Moves only when the option covers the position as well as the size: (10, 10) times (2,
        // 3) is (20, 30), while scaling the size alone leaves it at (10, 10).
        vector2f position;
    };
    // Four 10-pixel tiles on x over 40 x 10 at (10, 10); the window shows the render target at
    // half its size on x and twice on y.
    const Case cases[] = {
        {"none", Scale::NONE, {2, 2}, 4, {1, 1}, {10, 10}},
        {"user scale on the size", Scale::SCALE_RECT_SIZE, {2, 3}, 4, {2, 3}, {10, 10}},
        {"user scale on position and size", Scale::SCALE_RECT, {2, 3}, 4, {2, 3}, {20, 30}},
        {"user scale on the counts divides them", Scale::SCALE_PARAMS, {2, 1}, 2, {2, 1}, {10, 10}},
        {"render-window ratio on the rectangle", Scale::USE_RENDERWINDOWVERH | Scale::SCALE_RECT, {7, 7}, 4,
         {0.5f, 2}, {5, 20}},
        {"render-window ratio on the counts", Scale::USE_RENDERWINDOWVERH | Scale::SCALE_PARAMS, {7, 7}, 8,
         {0.5f, 1}, {10, 10}},
    };
    // Stays set for the whole table, so the cases without USE_RENDERWINDOWVERH also show that the
    // ratios are ignored unless asked for.
    sprite.SetWindowRatios(vector2f(0.5f, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only x is tiled. On y the default stretch does not use the count, which is why the last
        // case keeps a y scale of 1 although the ratio there is 2.
        SpriteDrawParams params = Params(Type::USE_COUNT, Type::DEFAULT, vector2f(4, 1));
        params.scaleOptions = c.options;
        params.userScale = c.userScale;
        const auto pieces = Layout(SpritePlacement(vector2f(10, 10), vector2f(40, 10), 0.0f, vector2f(0, 0), 0),
                                   params, RECTANGLE<float>(0, 0, 10, 10));
        ASSERT_EQ(pieces.size(), c.pieces);
        EXPECT_NEAR(pieces[0].scale[0], c.scale[0], kTolerance);
        EXPECT_NEAR(pieces[0].scale[1], c.scale[1], kTolerance);
        EXPECT_NEAR(pieces[0].position[0], c.position[0], kTolerance);
        EXPECT_NEAR(pieces[0].position[1], c.position[1], kTolerance);
    }
}

TEST_F(SpriteLayout, EveryPieceTurnsAboutTheSameScreenPoint)
{
    // The two flags make the centre half of the size, (20, 10), and place that centre on the
    // position, so the sprite turns about (100, 50) instead of having its corner there.
    const SpritePlacement placement(vector2f(100, 50), vector2f(40, 20), 0.7f, vector2f(0.5f, 0.5f),
                                    Engine::TransformFlags::RELATIV_TO_SIZE |
                                        Engine::TransformFlags::MOVE_ROTCENTER_TO_POSITION);
    const auto pieces =
        Layout(placement, Params(Type::USE_COUNT | Type::MIRROR, Type::USE_COUNT, vector2f(3.5f, 2)),
               RECTANGLE<float>(0, 0, 10, 10));
    // On x, 3.5 tiles are three whole ones with a quarter at each end, five pieces in all. Times
    // two rows that makes ten, with mirrored and partial tiles among them.
    ASSERT_EQ(pieces.size(), 10u);
    for (const SpriteDesc& piece : pieces) {
        EXPECT_EQ(piece.rotation, 0.7f);
        // rotCenter is measured from the piece's own position, so it has to differ from piece to
        // piece for the sum to stay at the pivot. With a shared offset, each tile would spin about
        // a point of its own.
        EXPECT_NEAR(piece.position[0] + piece.rotCenter[0], 100.0f, kTolerance);
        EXPECT_NEAR(piece.position[1] + piece.rotCenter[1], 50.0f, kTolerance);
    }
}

TEST_F(SpriteLayout, NinePartFrame)
{
    // 200 x 100 with a 32 x 32 texture whose borders are 8 texels; screen borders -0.25 of the
    // size: 50 and 25 pixels.
    SpriteDrawParams params = Params(Type::FRAME, Type::FRAME);
    // The first two values are the screen borders on x and y, the last two the texture borders. A
    // negative screen border is a fraction of the size: 0.25 * 200 = 50 pixels on x and 0.25 * 100
    // = 25 on y.
    params.numberFrames = vector4f(-0.25f, -0.25f, 8, 8);
    // Must have no effect on a frame: the count stays at nine instead of growing with the
    // subdivision.
    params.subdivide = vector2i(4, 4);
    const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(200, 100), 0.0f, vector2f(0, 0), 0), params,
                               RECTANGLE<float>(0, 0, 32, 32));
    ASSERT_EQ(pieces.size(), 9u);
    // Left edges of the three columns: the right one starts at 200 - 50 = 150. The rows below
    // follow the same rule with 100 - 25 = 75.
    const float columns[] = {0, 50, 150};
    const float rows[] = {0, 25, 75};
    const float widths[] = {50, 100, 50};
    const float heights[] = {25, 50, 25};
    // The 32 texels split into 8, 16 and 8, on both axes because the texture is square.
    const float texels[] = {8, 16, 8};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const SpriteDesc& piece = pieces[static_cast<std::size_t>(i)];
        // Frame parts come row by row, with the column as i % 3 and the row as i / 3. Tiles of two
        // axes are ordered the other way round, with x outermost.
        EXPECT_NEAR(piece.position[0], columns[i % 3], kTolerance);
        EXPECT_NEAR(piece.position[1], rows[i / 3], kTolerance);
        // Scale times texels gives the size on screen. For the left column 50 pixels over 8 texels
        // means a scale of 6.25.
        EXPECT_NEAR(piece.scale[0] * piece.texRect.GetWidth(), widths[i % 3], kTolerance);
        EXPECT_NEAR(piece.scale[1] * piece.texRect.GetHeight(), heights[i / 3], kTolerance);
        EXPECT_NEAR(piece.texRect.GetWidth(), texels[i % 3], kTolerance);
        EXPECT_NEAR(piece.texRect.GetHeight(), texels[i / 3], kTolerance);
    }
}

TEST_F(SpriteLayout, FrameBordersStopAtHalfTheSize)
{
    SpriteDrawParams params = Params(Type::FRAME, Type::FRAME);
    // Larger than the sprite and the texture. The screen borders are cut to 100 and 50 pixels and
    // the texture borders to 16 texels, so opposite borders meet in the middle without
    // overlapping.
    params.numberFrames = vector4f(300, 300, 100, 100);
    const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(200, 100), 0.0f, vector2f(0, 0), 0), params,
                               RECTANGLE<float>(0, 0, 32, 32));
    ASSERT_EQ(pieces.size(), 4u) << "the empty middle parts have no texture to lay out";
    // With the middle column and row gone, index 1 is the top right corner and index 2 the bottom
    // left one, so the second row starts at index 2 instead of 3.
    EXPECT_NEAR(pieces[1].position[0], 100.0f, kTolerance);
    EXPECT_NEAR(pieces[2].position[1], 50.0f, kTolerance);
    EXPECT_NEAR(pieces[0].texRect.R, 16.0f, kTolerance);
}

TEST_F(SpriteLayout, FrameTilesItsMiddleAtTheBorderScale)
{
    // Three parts on x: borders of 20 pixels for 10 texels, so the 20-texel middle is tiled at
    // scale 2 over its 160 pixels: 4 tiles.
    SpriteDrawParams params = Params(Type::FRAME | Type::USE_SCALE | Type::USE_COUNT, Type::DEFAULT);
    // The y borders are zero and y uses the default stretch, so there is one row. The middle takes
    // texels 10 to 30, and the number of 1 left by Params does not set its scale.
    params.numberFrames = vector4f(20, 0, 10, 0);
    const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(200, 30), 0.0f, vector2f(0, 0), 0), params,
                               RECTANGLE<float>(0, 0, 40, 10));
    // A middle tile is 20 texels * 2 = 40 pixels wide, so the four start at 20, 60, 100 and 140,
    // and the right border begins at 200 - 20 = 180.
    ExpectAxis(pieces, {{2, 0, 0, 10}, {2, 20, 10, 30}, {2, 60, 10, 30}, {2, 100, 10, 30}, {2, 140, 10, 30},
                        {2, 180, 30, 40}});
}

TEST_F(SpriteLayout, RotatedFrameIsTheUnrotatedFrameTurnedAboutOnePoint)
{
    SpriteDrawParams params = Params(Type::FRAME, Type::FRAME);
    params.numberFrames = vector4f(30, 20, 8, 8);
    const RECTANGLE<float> texRect(0, 0, 32, 32);
    // Half of 200 by 100. RELATIV_TO_SIZE turns the centre (0.5, 0.5) into this point, and without
    // MOVE_ROTCENTER_TO_POSITION the sprite's corner stays at (0, 0).
    const vector2f pivot(100, 50);
    const auto flat = Layout(SpritePlacement(vector2f(0, 0), vector2f(200, 100), 0.0f, vector2f(0.5f, 0.5f),
                                             Engine::TransformFlags::RELATIV_TO_SIZE),
                             params, texRect);
    const auto turned = Layout(SpritePlacement(vector2f(0, 0), vector2f(200, 100), 0.6f, vector2f(0.5f, 0.5f),
                                               Engine::TransformFlags::RELATIV_TO_SIZE),
                               params, texRect);
    ASSERT_EQ(flat.size(), 9u);
    // Both sizes are asserted first, because the loops below index the two lists in step up to 9.
    ASSERT_EQ(turned.size(), 9u);
    const float c = std::cos(0.6f);
    const float s = std::sin(0.6f);
    // Rotates a point about the pivot independently of the sprite code: shift it to the pivot,
    // apply the sine and cosine, shift it back.
    const auto turn = [&](const vector2f& p) {
        const vector2f d = p - pivot;
        return vector2f(pivot[0] + d[0] * c - d[1] * s, pivot[1] + d[0] * s + d[1] * c);
    };
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const Engine::SpriteQuad a = flat[i].ToSpriteQuad();
        const Engine::SpriteQuad b = turned[i].ToSpriteQuad();
        // Two opposite corners are enough to catch a part that turns about its own centre, since
        // its corners would then land away from the rotated frame.
        for (const auto& [before, after] : {std::pair(a.topLeft, b.topLeft), std::pair(a.bottomRight, b.bottomRight)}) {
            const vector2f expected = turn(before.position);
            // Looser than kTolerance, because rounding in the sine, the cosine and the products
            // grows with coordinates of up to 200 pixels.
            EXPECT_NEAR(after.position[0], expected[0], 1e-3f);
            EXPECT_NEAR(after.position[1], expected[1], 1e-3f);
        }
    }
    // Unturned, neighbouring parts share their edges.
    for (std::size_t i = 0; i < 9; ++i) {
        const Engine::SpriteQuad part = flat[i].ToSpriteQuad();
        // The last column has no right neighbour, and the same index plus one would be the first
        // part of the next row.
        if (i % 3 != 2) {
            const Engine::SpriteQuad right = flat[i + 1].ToSpriteQuad();
            EXPECT_NEAR(part.topRight.position[0], right.topLeft.position[0], kTolerance);
            EXPECT_NEAR(part.bottomRight.position[1], right.bottomLeft.position[1], kTolerance);
        }
        // The bottom row has nothing below it, so adding 3 would run past the ninth part.
        if (i < 6) {
            const Engine::SpriteQuad below = flat[i + 3].ToSpriteQuad();
            EXPECT_NEAR(part.bottomLeft.position[1], below.topLeft.position[1], kTolerance);
            EXPECT_NEAR(part.bottomRight.position[0], below.topRight.position[0], kTolerance);
        }
    }
}

TEST_F(SpriteLayout, FrameBordersInImagePixelsFollowTheTextureScale)
{
    // A texture loaded at half its image size: 16 image pixels of border are 8 texels.
    struct HalfScale : TestSupport::CpuTexture2D {
        HalfScale()
        {
            Create(32, 32, {});
            // Texels per image pixel, which the layout applies to the texture borders of a frame:
            // 16 * 0.5 = 8.
            m_scale = cml::vector2f(0.5f, 0.5f);
        }
    };
    // Has to happen before Layout, which passes whatever texture the fixture holds at that moment.
    texture = std::make_shared<HalfScale>();
    SpriteDrawParams params = Params(Type::FRAME, Type::FRAME);
    params.numberFrames = vector4f(10, 10, 16, 16);
    const auto pieces = Layout(SpritePlacement(vector2f(0, 0), vector2f(100, 100), 0.0f, vector2f(0, 0), 0), params,
                               RECTANGLE<float>(0, 0, 32, 32));
    // Without the texture's scale the borders would be 16 of 32 texels each, leaving no middle and
    // only four parts.
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_NEAR(pieces[0].texRect.R, 8.0f, kTolerance);
}

class SpriteLayoutFault : public SpriteLayout {
protected:
    // Members are built in declaration order and destroyed in reverse, so this is in place before
    // the capture starts and outlasts it.
    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;

    // Counts captured lines that name CreateQuads, so log output from elsewhere does not disturb
    // the expected number. A line counts once even if the name occurs in it twice.
    std::size_t FaultLines() const
    {
        std::size_t count = 0;
        for (const std::wstring& line : capture.Lines())
            count += line.find(L"Engine::ISprite::CreateQuads") != std::wstring::npos ? 1 : 0;
        return count;
    }
};

TEST_F(SpriteLayoutFault, AnAxisThatCannotBeLaidOutGivesNothingAndIsLoggedOnce)
{
    // Comparisons with NaN are false, so a range check written as a rejection of values at or
    // below zero would let it through.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // An infinite scale is above zero, yet 100 pixels divided by it leave a count of 0 tiles.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::int32_t drawTypeX;
        float number;
        std::int32_t subdivide;
        RECTANGLE<float> texRect;
    };
    // Zero extents, scales and counts would end up as divisors. The huge requests have to be
    // turned down before memory is reserved: at scale 1e-12 a tile of 10 texels is 1e-11 pixels
    // wide, so 100 pixels would need 1e13 of them, more than a 32-bit integer holds. In the case
    // without extent on y, x alone is valid, which shows that one bad axis empties the whole
    // result.
    const Case cases[] = {
        {"a texture not made yet has no extent", Type::USE_COUNT, 2, 1, RECTANGLE<float>(0, 0, 0, 0)},
        {"no extent on y only", Type::DEFAULT, 1, 1, RECTANGLE<float>(0, 0, 10, 0)},
        {"scale 0", Type::USE_SCALE, 0, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"scale 0 with count", Type::USE_SCALE | Type::USE_COUNT, 0, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"scale not a number", Type::USE_SCALE, kNaN, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"infinite scale", Type::USE_SCALE | Type::USE_COUNT, kInfinity, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"count 0", Type::USE_COUNT, 0, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"a billion tiles", Type::USE_COUNT, 1e9f, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"a tiny scale", Type::USE_SCALE, 1e-12f, 1, RECTANGLE<float>(0, 0, 10, 10)},
        {"a billion subdivisions", Type::DEFAULT, 1, 1000000000, RECTANGLE<float>(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteDrawParams params = Params(c.drawTypeX, Type::DEFAULT, vector2f(c.number, 1));
        params.subdivide = vector2i(c.subdivide, 1);
        std::vector<SpriteDesc> pieces;
        sprite.CreateQuads(pieces, SpritePlacement(vector2f(0, 0), vector2f(100, 10), 0.0f, vector2f(0, 0), 0), params,
                           c.texRect, texture);
        EXPECT_TRUE(pieces.empty());
    }
    // Checked after the loop: ten failing calls on the same sprite share one line, so a sprite
    // drawn each frame would not flood the log.
    EXPECT_EQ(FaultLines(), 1u);
}

TEST_F(SpriteLayoutFault, TooManyPiecesOverBothAxesGiveNothing)
{
    std::vector<SpriteDesc> pieces;
    // Each axis asks for 1000 tiles of 4 pixels at scale 1, plain values on their own, but
    // together they make a million pieces. The limit therefore has to consider the product of both
    // counts.
    sprite.CreateQuads(pieces, SpritePlacement(vector2f(0, 0), vector2f(4000, 4000), 0.0f, vector2f(0, 0), 0),
                       Params(Type::USE_COUNT, Type::USE_COUNT, vector2f(1000, 1000)), RECTANGLE<float>(0, 0, 4, 4),
                       texture);
    EXPECT_TRUE(pieces.empty());
    // The fixture is built anew for each test, so this sprite has to log its own line even if
    // another test has already caused one in the same process.
    EXPECT_EQ(FaultLines(), 1u);
}

// The interface's own answer, not the recording sprite's stand-in.
class DisplaySprite : public TestSupport::RecordingSprite {
public:
    using RecordingSprite::RecordingSprite;

protected:
    // Names ISprite explicitly to skip the override in RecordingSprite, whose ratios come from
    // SetWindowRatios.
    WindowRatios GetWindowRatios() const override { return ISprite::GetWindowRatios(); }
};

TEST(SpriteWindowRatios, ComeFromTheCurrentModeOfTheRenderersDisplayParameters)
{
    // Declared before the renderer that receives its address, so it is destroyed after that
    // renderer.
    Engine::DisplayBaseParams display;
    display.actualMode.renderToWindowX = 0.5f;
    display.actualMode.renderToWindowY = 2.0f;
    TestSupport::NullRenderer withDisplay(L"WithDisplay", &display);
    TestSupport::NullRenderer withoutDisplay(L"WithoutDisplay");

    SpriteDrawParams params = Params(Type::DEFAULT, Type::DEFAULT);
    // Scaling the rectangle makes the ratios visible in the position: (10, 10) times (0.5, 2) is
    // (5, 20), while ratios of 1 leave it unchanged.
    params.scaleOptions = Scale::USE_RENDERWINDOWVERH | Scale::SCALE_RECT;
    const SpritePlacement placement(vector2f(10, 10), vector2f(40, 10), 0.0f, vector2f(0, 0), 0);
    const struct {
        const char* name;
        // May be null: a sprite without a renderer must still be laid out, with ratios of 1.
        Engine::IRenderer* renderer;
        vector2f position;
    } cases[] = {{"the current mode's ratios", &withDisplay, {5, 20}},
                 {"no display parameters: 1", &withoutDisplay, {10, 10}},
                 {"no renderer: 1", nullptr, {10, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySprite sprite(c.renderer);
        std::vector<SpriteDesc> pieces;
        // The empty texture pointer does not stop the layout, as the extent comes from the
        // rectangle. One piece is still expected.
        sprite.CreateQuads(pieces, placement, params, RECTANGLE<float>(0, 0, 10, 10), {});
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NEAR(pieces[0].position[0], c.position[0], kTolerance);
        EXPECT_NEAR(pieces[0].position[1], c.position[1], kTolerance);
    }
}

} // namespace
