// Frame animations as sprite pieces: the layout of a frame split over its parts, and drawing.
#include "engine/engine/animation/Animation2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/rendering/SpriteVertex.h"
#include "AnimationTestSupport.h"
#include "support/RecordingSprite.h"

namespace {

using AnimationTest::ParseNode;
using cml::vector2f;
using cml::vector2i;
using cml::vector4f;
using Engine::Animation2D;
using Engine::PlayType;
using Engine::RECTANGLE;
using Engine::SpriteDesc;
using Engine::SpriteDrawParams;
using Engine::SpritePlacement;
using Type = Engine::SpriteDrawType;

// Absolute slack for positions, scales and angles, enough for rounding in single precision at the
// sizes used here.
constexpr float kTolerance = 1e-4f;

// By default a white piece, stretched once over its destination, with no border widths. The cases
// change just the draw types, the repeat count and the borders.
SpriteDrawParams Params(std::int32_t drawTypeX = Type::DEFAULT, std::int32_t drawTypeY = Type::DEFAULT,
                        vector2f number = vector2f(1, 1), vector4f numberFrames = vector4f(0, 0, 0, 0))
{
    return SpriteDrawParams(vector4f(1, 1, 1, 1), drawTypeX, drawTypeY, number, numberFrames, vector4f(0, 0, 0, 0),
                            Engine::SpriteScaleOptions::NONE, vector2f(1, 1), vector2i(1, 1), vector4f(0, 0, 0, 0));
}

// Turns about the point (0, 0) with no transform flags, so a piece's expected rotation centre is
// simply the way back to the frame's top-left corner.
SpritePlacement Placement(vector2f position, vector2f size, float rotation = 0.0f)
{
    return SpritePlacement(position, size, rotation, vector2f(0, 0), 0);
}

void ExpectRect(const RECTANGLE<float>& actual, const RECTANGLE<float>& expected)
{
    EXPECT_NEAR(actual.L, expected.L, kTolerance);
    EXPECT_NEAR(actual.T, expected.T, kTolerance);
    EXPECT_NEAR(actual.R, expected.R, kTolerance);
    EXPECT_NEAR(actual.B, expected.B, kTolerance);
}

void ExpectVector(const vector2f& actual, const vector2f& expected, const char* what)
{
    EXPECT_NEAR(actual[0], expected[0], kTolerance) << what;
    EXPECT_NEAR(actual[1], expected[1], kTolerance) << what;
}

void ExpectSamePieces(const std::vector<SpriteDesc>& actual, const std::vector<SpriteDesc>& expected)
{
    // Stops before the loop could index past the shorter list. The assertion leaves this helper
    // alone; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        // Locked for the comparison, so two expired textures count as equal.
        EXPECT_EQ(actual[i].texture.lock(), expected[i].texture.lock());
        ExpectRect(actual[i].texRect, expected[i].texRect);
        ExpectVector(actual[i].position, expected[i].position, "position");
        ExpectVector(actual[i].scale, expected[i].scale, "scale");
        ExpectVector(actual[i].rotCenter, expected[i].rotCenter, "rotation centre");
        EXPECT_NEAR(actual[i].rotation, expected[i].rotation, kTolerance);
    }
}

class Animation2DSprites : public AnimationTest::AnimationFixture {
protected:
    // Texture names are resolved during this call, so a test has to register its textures
    // beforehand.
    std::unique_ptr<Animation2D> Load(const std::wstring& text)
    {
        auto animation = std::make_unique<Animation2D>(L"", manager);
        animation->Load(ParseNode(text));
        return animation;
    }

    // The default step of -1 means the animation's current position; other values pick a step.
    std::vector<SpriteDesc> Pieces(const Animation2D& animation, const SpritePlacement& placement,
                                   const SpriteDrawParams& params, int step = -1)
    {
        std::vector<SpriteDesc> pieces;
        animation.GetSpriteDescs(sprite, pieces, placement, params, step);
        return pieces;
    }

    Engine::AnimationManager manager;
    // Keeps the pieces handed to it in its sprites list, which grows until a test clears it.
    TestSupport::RecordingSprite sprite;
};

// The part is 16 by 16 like its frame, so splitting the frame must change nothing: the pieces have
// to equal those for the part's rectangle laid out alone.
TEST_F(Animation2DSprites, APartCoveringTheFrameLaysOutAsItsOwnRectangle)
{
    const auto sheet = managers.Add(EngineTextures(), L"SHEET", 64, 16);
    const auto animation = Load(L"<A NAME=\"ONE\"><FRAME FRAME_SIZE=\"16 16\" TEXTUR=\"SHEET\">"
                                L"<FRAME_PART TEX_RECT=\"32 0 48 16\"/></FRAME></A>");
    // In the tiled case 80 divided by 2.5 gives tiles 32 wide, so 16 pixels are drawn at scale 2
    // and the last tile is cut in half. The mirrored case has three tiles of 16 at scale 1.
    const struct {
        const char* name;
        SpritePlacement placement;
        SpriteDrawParams params;
    } cases[] = {
        {"stretched", Placement({10, 20}, {64, 48}), Params()},
        {"turned", Placement({10, 20}, {64, 48}, 0.5f), Params()},
        {"tiled twice and a half", Placement({0, 0}, {80, 16}), Params(Type::USE_COUNT, Type::DEFAULT, {2.5f, 1})},
        {"mirrored tiles", Placement({0, 0}, {48, 16}), Params(Type::USE_COUNT | Type::MIRROR, Type::DEFAULT, {3, 1})},
        {"the middle half", Placement({5, 5}, {32, 32}), Params(Type::USE_COUNT, Type::USE_COUNT, {0.5f, 0.5f})},
        {"nine parts", Placement({0, 0}, {100, 60}), Params(Type::FRAME, Type::FRAME, {1, 1}, {4, 4, 4, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the sprite lays out for the part's rectangle of the texture itself.
        std::vector<SpriteDesc> direct;
        sprite.CreateQuads(direct, c.placement, c.params, RECTANGLE<float>(32, 0, 48, 16), sheet);
        // Two empty lists would compare as equal and prove nothing.
        ASSERT_FALSE(direct.empty());
        ExpectSamePieces(Pieces(*animation, c.placement, c.params), direct);
    }
}

TEST_F(Animation2DSprites, PiecesSplitOverTheFramesParts)
{
    // The textures differ in width, and the right part starts at pixel 100 of its own. Mixing up
    // frame coordinates with texture coordinates would therefore show.
    const auto left = managers.Add(EngineTextures(), L"LEFT", 16, 32);
    const auto right = managers.Add(EngineTextures(), L"RIGHT", 200, 32);
    // Left half, right half, and a part that starts where the frame ends.
    const auto animation = Load(L"<A NAME=\"TWO\"><FRAME FRAME_SIZE=\"32 32\">"
                                L"<FRAME_PART TEXTUR=\"LEFT\" RB=\"-16 0\" TEX_RECT=\"0 0 16 32\"/>"
                                L"<FRAME_PART TEXTUR=\"RIGHT\" TL=\"16 0\" TEX_RECT=\"100 0 116 32\"/>"
                                L"<FRAME_PART TEXTUR=\"RIGHT\" TL=\"32 0\" TEX_RECT=\"0 0 8 8\"/>"
                                L"</FRAME></A>");
    struct Piece {
        std::shared_ptr<AnimationTest::TestTexture> texture;
        RECTANGLE<float> rect;
        vector2f position;
        vector2f scale;
        vector2f rotCenter;
    };
    // Stretched, 32 pixels fill 64, so the scale is 2 and the right part starts at 10 + 16 * 2 =
    // 42. The middle half shows 16 pixels on 64, so the scale across is 4. The left part then
    // gives pixels 8 to 16, the right one 100 to 108. The rotation centre is counted from the
    // piece's own position: 10 - 42 = -32.
    const struct {
        const char* name;
        SpriteDrawParams params;
        std::vector<Piece> pieces;
    } cases[] = {
        {"stretched",
         Params(),
         {{left, {0, 0, 16, 32}, {10, 20}, {2, 2}, {0, 0}}, {right, {100, 0, 116, 32}, {42, 20}, {2, 2}, {-32, 0}}}},
        // The frame's middle half [8, 24] fills the destination: each part gives its share.
        {"the middle half across",
         Params(Type::USE_COUNT, Type::DEFAULT, {0.5f, 1}),
         {{left, {8, 0, 16, 32}, {10, 20}, {4, 2}, {0, 0}}, {right, {100, 0, 108, 32}, {42, 20}, {4, 2}, {-32, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpritePlacement placement = Placement({10, 20}, {64, 64});
        const std::vector<SpriteDesc> pieces = Pieces(*animation, placement, c.params);
        // Two pieces from three parts: the one beyond the frame gives none, not an empty piece.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            EXPECT_EQ(pieces[i].texture.lock(), c.pieces[i].texture);
            ExpectRect(pieces[i].texRect, c.pieces[i].rect);
            ExpectVector(pieces[i].position, c.pieces[i].position, "position");
            ExpectVector(pieces[i].scale, c.pieces[i].scale, "scale");
            ExpectVector(pieces[i].rotCenter, c.pieces[i].rotCenter, "rotation centre");
        }
        // The parts meet where the frame's halves meet on the screen.
        EXPECT_NEAR(pieces[0].position[0] + (pieces[0].texRect.R - pieces[0].texRect.L) * pieces[0].scale[0],
                    pieces[1].position[0], kTolerance);

        // Drawing hands the same pieces to the sprite, in order.
        sprite.sprites.clear();
        EXPECT_TRUE(animation->Draw(sprite, placement, c.params, -1));
        ExpectSamePieces(sprite.sprites, pieces);
    }
}

TEST_F(Animation2DSprites, TurnedPartsMeetWhereTheTurnedFrameHasItsCorners)
{
    managers.Add(EngineTextures(), L"LEFT", 16, 32);
    managers.Add(EngineTextures(), L"RIGHT", 200, 32);
    const auto animation = Load(L"<A NAME=\"TWO\"><FRAME FRAME_SIZE=\"32 32\">"
                                L"<FRAME_PART TEXTUR=\"LEFT\" RB=\"-16 0\" TEX_RECT=\"0 0 16 32\"/>"
                                L"<FRAME_PART TEXTUR=\"RIGHT\" TL=\"16 0\" TEX_RECT=\"100 0 116 32\"/>"
                                L"</FRAME></A>");
    // Turned about the destination's centre.
    const SpritePlacement placement(vector2f(10, 20), vector2f(64, 48), 0.7f, vector2f(0.5f, 0.5f),
                                    Engine::TransformFlags::RELATIV_TO_SIZE);
    // The two pieces have different positions but must turn about that one point. If each turned
    // about its own middle, a gap would open along the seam.
    const std::vector<SpriteDesc> pieces = Pieces(*animation, placement, Params());
    ASSERT_EQ(pieces.size(), 2u);
    std::vector<SpriteDesc> whole;
    // The reference: the whole frame as a single quad. It needs no texture, since just its corners
    // are used.
    sprite.CreateQuads(whole, placement, Params(), RECTANGLE<float>(0, 0, 32, 32), {});
    ASSERT_EQ(whole.size(), 1u);

    Engine::SpriteVertex frame[4];
    Engine::SpriteVertex left[4];
    Engine::SpriteVertex right[4];
    whole[0].GetVertices(frame[0], frame[1], frame[2], frame[3]);
    pieces[0].GetVertices(left[0], left[1], left[2], left[3]);
    pieces[1].GetVertices(right[0], right[1], right[2], right[3]);
    // Top-left, top-right, bottom-left, bottom-right.
    ExpectVector(left[0].position, frame[0].position, "frame's top-left");
    ExpectVector(left[2].position, frame[2].position, "frame's bottom-left");
    ExpectVector(right[1].position, frame[1].position, "frame's top-right");
    ExpectVector(right[3].position, frame[3].position, "frame's bottom-right");
    ExpectVector(left[1].position, right[0].position, "top of the seam");
    ExpectVector(left[3].position, right[2].position, "bottom of the seam");
}

TEST_F(Animation2DSprites, ScaledTexturesKeepTheFramesSizeOnTheScreen)
{
    // The texture is scaled by 0.5 across and 0.25 down, so the 32 by 32 pixels named in the frame
    // cover 16 by 8 of its own.
    const auto half = managers.Add(EngineTextures(), L"HALF", 32, 32, 0.5f, 0.25f);
    const auto animation = Load(L"<A NAME=\"S\"><FRAME FRAME_SIZE=\"32 32\" TEXTUR=\"HALF\">"
                                L"<FRAME_PART TEX_RECT=\"0 0 32 32\"/></FRAME></A>");
    const std::vector<SpriteDesc> pieces = Pieces(*animation, Placement({0, 0}, {64, 64}), Params());
    ASSERT_EQ(pieces.size(), 1u);
    ExpectRect(pieces[0].texRect, {0, 0, 16, 8});
    // The piece's scale makes up for the smaller rectangle: 16 * 4 and 8 * 8 both give the 64
    // asked for.
    ExpectVector(pieces[0].scale, {4, 8}, "scale");
}

TEST_F(Animation2DSprites, StepsPickTheirFrame)
{
    managers.Add(EngineTextures(), L"SHEET", 64, 16);
    // No texture is named here; the animation finds SHEET by its own name. Four cells across 64
    // pixels start at 0, 16, 32 and 48.
    const std::wstring text = L"<A NAME=\"SHEET\"><FRAMES><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></A>";
    // Position 1.5 lies in frame 1, at 16. Looping, step 5 wraps to 5 - 4 = 1. Played once, step 6
    // holds at frame 3. Forward and backward, the order is 0, 1, 2, 3, 2, so step 4 shows frame 2:
    // the last frame isn't repeated at the turn. Step -2 isn't the special -1 and counts as a huge
    // unsigned step, which holds at the end.
    const struct {
        const char* name;
        std::uint32_t playType;
        int step;
        float left; // of the frame's cell
    } cases[] = {
        {"current position", PlayType::LOOP, -1, 16},
        {"a step", PlayType::LOOP, 2, 32},
        {"wrapped", PlayType::LOOP, 5, 16},
        {"held at the end", PlayType::ONCE, 6, 48},
        {"on the way back", PlayType::LOOP | PlayType::FORWARD_BACKWARD, 4, 32},
        {"beyond any int, held", PlayType::ONCE, -2, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so no play type or position carries over from the case
        // before.
        auto animation = Load(text);
        animation->SetPlayType(c.playType);
        // Set in the cases with an explicit step too, where it has to be ignored and left
        // unchanged.
        animation->SetPosition(1.5f);
        const std::vector<SpriteDesc> pieces = Pieces(*animation, Placement({0, 0}, {16, 16}), Params(), c.step);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_FLOAT_EQ(pieces[0].texRect.L, c.left);
        // Drawing a step leaves the position alone.
        EXPECT_FLOAT_EQ(animation->GetPosition(), 1.5f);
    }
}

TEST_F(Animation2DSprites, NothingToShowDrawsNothing)
{
    const auto gone = managers.Add(EngineTextures(), L"GONE", 8, 8);
    const std::weak_ptr<Engine::Texture2D> watched = gone;
    // Three ways to have nothing: no frame at all, a frame of no size, and one with a part but a
    // width of 0, over which no scale could be worked out.
    const struct {
        const char* name;
        const wchar_t* text;
    } cases[] = {
        {"no play-order entries", L"<A NAME=\"EMPTY\"/>"},
        {"a frame of no size", L"<A NAME=\"BLANK\"><FRAME/></A>"},
        {"a frame of no width", L"<A NAME=\"THIN\"><FRAME FRAME_SIZE=\"0 8\"><FRAME_PART/></FRAME></A>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto animation = Load(c.text);
        // Filled beforehand, so the check proves that the call empties the list and doesn't just
        // return early with old pieces in it.
        std::vector<SpriteDesc> pieces(3, SpriteDesc(watched, vector4f(1, 1, 1, 1)));
        animation->GetSpriteDescs(sprite, pieces, Placement({0, 0}, {8, 8}), Params(), -1);
        EXPECT_TRUE(pieces.empty());
        sprite.sprites.clear();
        // Step 3 exists in none of these animations. The result false tells the caller that
        // nothing went to the sprite.
        EXPECT_FALSE(animation->Draw(sprite, Placement({0, 0}, {8, 8}), Params(), 3));
        EXPECT_TRUE(sprite.sprites.empty());
    }
}

TEST_F(Animation2DSprites, AnExpiredTextureGivesPiecesWithoutATexture)
{
    managers.Add(EngineTextures(), L"GONE", 8, 8);
    const auto animation = Load(L"<A NAME=\"G\"><FRAME FRAME_SIZE=\"8 8\" TEXTUR=\"GONE\"><FRAME_PART TEX_RECT=\"0 0 8 8\"/>"
                                L"</FRAME></A>");
    // Drops the owning references. The animation holds the texture weakly and doesn't keep it
    // alive.
    managers.textures.clear();
    // Makes sure of the setup; with a live texture the rest would pass through another path.
    ASSERT_TRUE(animation->GetFrames()[0].parts[0].texture.expired());
    // The sprite decides what such a piece draws.
    EXPECT_TRUE(animation->Draw(sprite, Placement({0, 0}, {8, 8}), Params(), -1));
    ASSERT_EQ(sprite.sprites.size(), 1u);
    EXPECT_TRUE(sprite.sprites[0].texture.expired());
    ExpectRect(sprite.sprites[0].texRect, {0, 0, 8, 8});
}

} // namespace
