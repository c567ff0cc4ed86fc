/*
 * Checks the corner positions and texture coordinates that sprites are drawn with. A
 * SpritePlacement turns position, size, rotation and flags into four corners, while a SpriteDesc
 * starts from a rectangle of the texture and applies scale, shear and rotation to get a SpriteQuad
 * of full vertices. SpriteVertex brings pixel coordinates into the 0 to 1 range against the
 * texture that is really drawn from. The textures are CPU ones, and y grows downwards, so a
 * positive angle turns clockwise on the screen.
 */
#include "engine/engine/rendering/SpriteDesc.h"

#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/rendering/SpriteVertex.h"
#include "support/CpuTexture2D.h"

namespace {

using cml::vector2f;
using cml::vector4f;
using Engine::RECTANGLE;
using Engine::SpriteDesc;
using Engine::SpritePlacement;
using Engine::TransformFlags;
using TestSupport::CpuTexture2D;

constexpr float kPi = std::numbers::pi_v<float>;

// Compares with a tolerance, since sine and cosine of a float pi do not give exact zeros and ones.
void ExpectPoint(const vector2f& actual, float x, float y)
{
    EXPECT_NEAR(actual[0], x, 1e-4f);
    EXPECT_NEAR(actual[1], y, 1e-4f);
}

std::shared_ptr<CpuTexture2D> Texture(std::uint32_t width, std::uint32_t height)
{
    auto texture = std::make_shared<CpuTexture2D>();
    texture->Create(width, height, {});
    return texture;
}

// The colour and parameter values differ from each other so that a mix-up between fields shows.
// Callers pass a temporary rectangle whose address is handed on, so the description must have its
// own copy once the statement is over. The texture goes in as a weak pointer, and the caller has
// to keep it alive.
SpriteDesc Piece(const vector2f& position, const vector2f& scale, const RECTANGLE<float>& texRect, float rotation,
                 const vector2f& rotCenter, const std::weak_ptr<Engine::Texture2D>& texture,
                 const vector2f& shear = vector2f(0, 0))
{
    return SpriteDesc(position, scale, &texRect, rotation, rotCenter, vector4f(1, 0.5f, 0.25f, 1),
                      vector4f(1, 2, 3, 4), vector4f(5, 6, 7, 8), shear, texture);
}

TEST(SpritePlacementQuad, FlagsDecideWhereTheRotationCentreIs)
{
    struct Case {
        const char* name;
        vector2f rotCenter;
        float rotation;
        std::int32_t flags;
        vector2f corners[4];
    };
    // A 20 x 10 sprite at (100, 50).
    const Case cases[] = {
        {"centred on its position (flags 5), unturned", {0.5f, 0.5f}, 0.0f,
         TransformFlags::RELATIV_TO_SIZE | TransformFlags::MOVE_ROTCENTER_TO_POSITION,
         {{90, 45}, {110, 45}, {110, 55}, {90, 55}}},
        {"centred on its position (flags 5), half turn about it", {0.5f, 0.5f}, kPi,
         TransformFlags::RELATIV_TO_SIZE | TransformFlags::MOVE_ROTCENTER_TO_POSITION,
         {{110, 55}, {90, 55}, {90, 45}, {110, 45}}},
        {"screen centre at the position turns about the top-left corner", {100, 50}, kPi / 2,
         TransformFlags::FROM_SCREEN, {{100, 50}, {100, 70}, {90, 70}, {90, 50}}},
        {"angle 0 skips the centre: scale and move only", {7, 3}, 0.0f, 0,
         {{100, 50}, {120, 50}, {120, 60}, {100, 60}}},
        {"centre from the position, in pixels", {20, 0}, kPi / 2, 0, {{120, 30}, {120, 50}, {110, 50}, {110, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpritePlacement placement(vector2f(100, 50), vector2f(20, 10), c.rotation, c.rotCenter, c.flags);
        const Engine::QUAD<float> quad = placement.GetQuad();
        ExpectPoint(quad.c0, c.corners[0][0], c.corners[0][1]);
        ExpectPoint(quad.c1, c.corners[1][0], c.corners[1][1]);
        ExpectPoint(quad.c2, c.corners[2][0], c.corners[2][1]);
        ExpectPoint(quad.c3, c.corners[3][0], c.corners[3][1]);
    }
}

TEST(SpritePlacementQuad, RectangleConstructorTakesPositionAndSize)
{
    // The rectangle is given by its edges, not by a width and height: 40 - 10 = 30 and 60 - 20 =
    // 40.
    const SpritePlacement placement(RECTANGLE<float>(10, 20, 40, 60), 0.25f, vector2f(1, 2), 3);
    ExpectPoint(placement.position, 10, 20);
    ExpectPoint(placement.size, 30, 40);
    EXPECT_EQ(placement.rotation, 0.25f);
    EXPECT_EQ(placement.flags, 3);
}

TEST(SpriteDescVertices, PositionsAndNormalisedTextureCoordinates)
{
    const auto texture = Texture(64, 32);
    const SpriteDesc piece = Piece({100, 50}, {2, 3}, RECTANGLE<float>(16, 8, 48, 24), 0.0f, {0, 0}, texture);
    const Engine::SpriteQuad quad = piece.ToSpriteQuad();
    // The texture rectangle is 32 x 16 pixels; scaled by (2, 3) it covers 64 x 48, which puts the
    // far corner at (164, 98).
    ExpectPoint(quad.topLeft.position, 100, 50);
    ExpectPoint(quad.topRight.position, 164, 50);
    ExpectPoint(quad.bottomLeft.position, 100, 98);
    ExpectPoint(quad.bottomRight.position, 164, 98);
    // Divided by the texture's 64 x 32: 16/64 and 8/32 here, 48/64 and 24/32 at the opposite
    // corner. The scale has no influence on these.
    ExpectPoint(quad.topLeft.texCoord, 0.25f, 0.25f);
    ExpectPoint(quad.bottomRight.texCoord, 0.75f, 0.75f);
    EXPECT_EQ(quad.bottomRight.color, vector4f(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(quad.topLeft.ffdParams, vector4f(1, 2, 3, 4));
    EXPECT_EQ(quad.topRight.userParams, vector4f(5, 6, 7, 8));
    EXPECT_EQ(quad.texture.lock(), texture);
    // QUAD order is clockwise from the top-left.
    const Engine::QUAD<float> corners = quad.GetQuad();
    ExpectPoint(corners.c2, 164, 98);
    ExpectPoint(corners.c3, 100, 98);
}

TEST(SpriteDescVertices, RotationCentreIsRelativeToTheOriginAfterScaling)
{
    const auto texture = Texture(10, 10);
    // Scaled to 20 x 20 and turned a quarter about its middle: the square stays in place.
    const SpriteDesc piece = Piece({100, 100}, {2, 2}, RECTANGLE<float>(0, 0, 10, 10), kPi / 2, {10, 10}, texture);
    const Engine::SpriteQuad quad = piece.ToSpriteQuad();
    // The centre (10, 10) lies at (110, 110) on the screen. The top-left corner is 10 left of and
    // above it, and a quarter turn takes it to 10 right and above, (120, 100). Were the centre
    // scaled too, the square would leave its place.
    ExpectPoint(quad.topLeft.position, 120, 100);
    ExpectPoint(quad.topRight.position, 120, 120);
    ExpectPoint(quad.bottomRight.position, 100, 120);
}

TEST(SpriteDescVertices, NegativeScaleMirrorsAboutTheOrigin)
{
    const auto texture = Texture(10, 10);
    const SpriteDesc piece = Piece({100, 0}, {-2, 1}, RECTANGLE<float>(0, 0, 10, 10), 0.0f, {0, 0}, texture);
    const Engine::SpriteQuad quad = piece.ToSpriteQuad();
    // Its origin is its right edge; the texture runs leftwards.
    ExpectPoint(quad.topLeft.position, 100, 0);
    // 10 pixels times -2 run 20 to the left of 100. The texture coordinate stays with its corner,
    // so "right" is now on the left of the screen.
    ExpectPoint(quad.topRight.position, 80, 0);
    ExpectPoint(quad.topRight.texCoord, 1, 0);
}

TEST(SpriteDescVertices, ShearMovesTheCornersOnTheOtherAxis)
{
    const auto texture = Texture(10, 10);
    const SpriteDesc piece =
        Piece({0, 0}, {1, 1}, RECTANGLE<float>(0, 0, 10, 10), 0.0f, {0, 0}, texture, vector2f(0.5f, 0));
    const Engine::SpriteQuad quad = piece.ToSpriteQuad();
    // The first shear value adds half of x to y: the corner at x = 10 drops by 5, while the
    // bottom-left corner at x = 0 does not move.
    ExpectPoint(quad.topRight.position, 10, 5);
    ExpectPoint(quad.bottomLeft.position, 0, 10);
}

TEST(SpriteDescVertices, ExpiredTextureWithoutRectangleGivesFourCoincidentCorners)
{
    std::weak_ptr<Engine::Texture2D> expired;
    {
        const auto texture = Texture(8, 8);
        // Only a weak pointer leaves this block, so the texture is destroyed at its end.
        expired = texture;
    }
    const SpriteDesc piece(vector2f(5, 6), vector2f(2, 2), nullptr, 0.3f, vector2f(0, 0), vector4f(1, 1, 1, 1),
                           vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), vector2f(0, 0), expired);
    EXPECT_EQ(piece.texRect.GetWidth(), 0.0f);
    EXPECT_EQ(piece.texRect.GetHeight(), 0.0f);
    const Engine::SpriteQuad quad = piece.ToSpriteQuad();
    // The corners are compared with each other and not with fixed numbers; the quad has to have no
    // area, wherever rotation and position put it.
    for (const Engine::SpriteVertex* vertex : {&quad.topRight, &quad.bottomLeft, &quad.bottomRight})
        ExpectPoint(vertex->position, quad.topLeft.position[0], quad.topLeft.position[1]);
}

TEST(SpriteDescVertices, WithoutRectangleTheUsedRectangleIsTaken)
{
    const auto texture = Texture(40, 20);
    const SpriteDesc piece(vector2f(0, 0), vector2f(1, 1), nullptr, 0.0f, vector2f(0, 0), vector4f(1, 1, 1, 1),
                           vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), vector2f(0, 0), texture);
    // With no rectangle given, the right and bottom edges come from the texture's used size, 40 x
    // 20.
    EXPECT_EQ(piece.texRect.R, 40.0f);
    EXPECT_EQ(piece.texRect.B, 20.0f);
}

TEST(SpriteVertexNormalisation, PartsNormaliseAgainstTheTextureTheyDrawFrom)
{
    const auto parent = Texture(100, 50);
    const auto view = std::make_shared<CpuTexture2D>();
    // The last argument decides between a view into the parent (false) and a part cut out as a
    // texture of its own (true). That choice sets the size to divide by.
    view->CreatePart(parent, CpuTexture2D::Rect(10, 10, 30, 20), false);
    const auto cut = std::make_shared<CpuTexture2D>();
    cut->CreatePart(parent, CpuTexture2D::Rect(0, 0, 20, 10), true);
    const auto cutPow2 = std::make_shared<CpuTexture2D>();
    cutPow2->CreatePart(parent, CpuTexture2D::Rect(0, 0, 20, 10), true);
    // The used area stays 20 x 10 but the full texture becomes 32 x 16, and the full size is what
    // counts for a power-of-two part.
    cutPow2->SetPow2(true, CpuTexture2D::Rect(0, 0, 32, 16));
    // Two levels deep: looking for the top parent must stop at the cut part and divide by 32 x 16,
    // not go on to the 100 x 50 texture.
    const auto viewOfCut = std::make_shared<CpuTexture2D>();
    viewOfCut->CreatePart(cutPow2, CpuTexture2D::Rect(0, 0, 10, 5), false);
    struct Case {
        const char* name;
        std::shared_ptr<CpuTexture2D> texture;
        vector2f expected;
    };
    const Case cases[] = {
        {"a view normalises against its top parent", view, {20.0f / 100.0f, 10.0f / 50.0f}},
        {"a cut part against its own used size", cut, {20.0f / 20.0f, 10.0f / 10.0f}},
        {"a power-of-two cut part against its full size", cutPow2, {20.0f / 32.0f, 10.0f / 16.0f}},
        {"a view of a cut part stops at the cut part", viewOfCut, {20.0f / 32.0f, 10.0f / 16.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same pixel point (20, 10) for each texture, so the differences come from the divisor
        // alone. For the view it gives 0.2 and 0.2: its offset of (10, 10) is not added here.
        const Engine::SpriteVertex vertex(vector2f(0, 0), vector2f(20, 10), vector4f(1, 1, 1, 1), true,
                                          vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), c.texture);
        ExpectPoint(vertex.texCoord, c.expected[0], c.expected[1]);
    }
    // With the flag off the coordinates are kept as given, in pixels.
    const Engine::SpriteVertex untouched(vector2f(0, 0), vector2f(20, 10), vector4f(1, 1, 1, 1), false,
                                         vector4f(0, 0, 0, 0), vector4f(0, 0, 0, 0), view);
    ExpectPoint(untouched.texCoord, 20, 10);
}

TEST(SpriteVertexLerp, EveryComponentMovesAlong)
{
    Engine::SpriteVertex a;
    Engine::SpriteVertex b;
    b.position = vector2f(10, 20);
    b.color = vector4f(0, 0, 0, 0);
    b.texCoord = vector2f(1, 1);
    b.ffdParams = vector4f(4, 4, 4, 4);
    b.userParams = vector4f(8, 8, 8, 8);
    // A quarter of the way from a to b. The untouched vertex a is white with zeros elsewhere, so
    // the colour falls from 1 to 0.75 and the 8s give 2. These fractions are exact in binary,
    // which allows EXPECT_EQ.
    const Engine::SpriteVertex mid = Engine::SpriteVertex::Lerp(a, b, 0.25f);
    ExpectPoint(mid.position, 2.5f, 5);
    EXPECT_EQ(mid.color, vector4f(0.75f, 0.75f, 0.75f, 0.75f));
    ExpectPoint(mid.texCoord, 0.25f, 0.25f);
    EXPECT_EQ(mid.ffdParams, vector4f(1, 1, 1, 1));
    EXPECT_EQ(mid.userParams, vector4f(2, 2, 2, 2));
}

} // namespace
