/*
 * Draws points, lines and line strips into a sprite that only records, then checks both the
 * recorded pieces and the picture they would give. ModeSprite notes the effective mode at each add
 * and passes the piece on to the recording base. From those records Drawn builds one list of
 * triangles, and Pixel rasterises it on the CPU, so most expectations are about pixels and do not
 * depend on how a shape is split up. The switch for sprite modes is not part of any sprite, so the
 * fixture resets it before and after each test.
 */
#include "engine/engine/rendering/ISprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "support/RecordingSprite.h"

namespace {

using cml::vector2f;
using cml::vector4f;
using Engine::SpriteVertex;

const vector4f kRed(1, 0, 0, 1);
const vector4f kGreen(0, 1, 0, 1);
const vector4f kBlueRGBA(0, 0, 1, 1);

SpriteVertex At(float x, float y, const vector4f& color)
{
    SpriteVertex vertex;
    vertex.position = vector2f(x, y);
    vertex.color = color;
    return vertex;
}

// Records the effective sprite mode each piece was added with.
class ModeSprite : public TestSupport::RecordingSprite {
public:
    using RecordingSprite::RecordingSprite;

    // The mode has to be read during the add: drawing puts another mode in force for its pieces
    // and gives the sprite's own back afterwards. With SetParamMode(3), a point is added in mode
    // 1, yet the sprite reports 3 once DrawPoint returns.
    bool AddSprite(const Engine::SpriteDesc& sprite) override
    {
        modes.push_back(GetEffectiveSpriteParam().mode);
        return RecordingSprite::AddSprite(sprite);
    }
    bool AddTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                     const std::weak_ptr<Engine::Texture2D>& texture) override
    {
        modes.push_back(GetEffectiveSpriteParam().mode);
        return RecordingSprite::AddTriangle(a, b, c, texture);
    }

    // One entry per AddSprite or AddTriangle call, in call order. Clearing the recorded sprites
    // does not clear this list.
    std::vector<std::int32_t> modes;
};

// A sprite with the default textures, and a rasteriser of what it recorded: the colour a
// pixel centre gets from the last piece covering it (vertex colour times the nearest texel).
class PointsAndLines : public testing::Test {
protected:
    PointsAndLines()
    {
        Engine::DisableSpriteModes(false);
        // A fatal ASSERT returns from its function, which a constructor does not allow, so this is
        // an EXPECT.
        EXPECT_TRUE(sprite.InitDefaultTextures());
    }
    ~PointsAndLines() override { Engine::DisableSpriteModes(false); }

    std::vector<Engine::SpriteTriangle> Drawn() const
    {
        // Each quad is cut along its top-left to bottom-right diagonal, and both halves keep its
        // texture. Quads come before the separately added triangles, whatever order the two kinds
        // were added in, and this is the order Pixel paints them in.
        std::vector<Engine::SpriteTriangle> all;
        for (const Engine::SpriteDesc& piece : sprite.sprites) {
            SpriteVertex tl, tr, bl, br;
            piece.GetVertices(tl, tr, bl, br);
            all.push_back({tl, tr, br, piece.texture});
            all.push_back({tl, br, bl, piece.texture});
        }
        all.insert(all.end(), sprite.triangles.begin(), sprite.triangles.end());
        return all;
    }

    // Nothing when no piece covers the pixel centre.
    std::optional<vector4f> Pixel(int x, int y) const
    {
        const vector2f p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        std::optional<vector4f> result;
        for (const Engine::SpriteTriangle& t : Drawn()) {
            // Twice the signed area of a triangle. The sign follows the winding, but dividing by
            // the whole area cancels it, so both windings are handled alike.
            const auto cross = [](const vector2f& o, const vector2f& a, const vector2f& b) {
                return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
            };
            const float area = cross(t.a.position, t.b.position, t.c.position);
            // A triangle collapsed to a line or a point covers no pixel and would divide by zero
            // below.
            if (area == 0.0f)
                continue;
            // Each weight is the area left when p replaces that corner, over the whole area. For
            // corners (0, 0), (10, 0), (0, 10) and p (2.5, 2.5): area 100, wa 50 / 100 = 0.5, wb
            // 25 / 100 = 0.25, wc 0.25.
            const float wa = cross(p, t.b.position, t.c.position) / area;
            const float wb = cross(t.a.position, p, t.c.position) / area;
            const float wc = 1.0f - wa - wb;
            // A weight of exactly zero counts as inside, so no gap opens along the diagonal shared
            // by the halves of a quad.
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                continue;
            vector4f color = t.a.color * wa + t.b.color * wb + t.c.color * wc;
            const vector2f uv = t.a.texCoord * wa + t.b.texCoord * wb + t.c.texCoord * wc;
            // An expired texture, or one that is not a CpuTexture2D, gives null here, and the
            // vertex colour is then used alone.
            const auto texture = std::dynamic_pointer_cast<TestSupport::CpuTexture2D>(t.texture.lock());
            if (texture) {
                const cml::vector2i size = texture->GetUsedSize();
                const auto texel = [](float at, int extent) {
                    // The clamp keeps the far edge inside the texture: 1.0 on an extent of 4 gives
                    // index 4, which becomes 3.
                    const int index = static_cast<int>(std::floor(at * static_cast<float>(extent)));
                    return static_cast<std::uint32_t>(std::clamp(index, 0, extent - 1));
                };
                const vector4f sample = texture->Pixel(texel(uv[0], size[0]), texel(uv[1], size[1]));
                for (int i = 0; i < 4; ++i)
                    color[i] *= sample[i];
            }
            // Later pieces replace earlier ones without blending, even where they are transparent.
            result = color;
        }
        return result;
    }

    bool Covered(int x, int y) const
    {
        // Alpha decides, not geometry: a pixel inside a quad counts as uncovered where the texture
        // is transparent.
        const std::optional<vector4f> color = Pixel(x, y);
        return color && (*color)[3] > 0.5f;
    }

    static void ExpectNear(const vector4f& actual, const vector4f& expected, float tolerance)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }

    // Declared before the sprite, which takes its address, and therefore destroyed after it.
    TestSupport::SpriteRenderer renderer;
    ModeSprite sprite{&renderer};
};

TEST_F(PointsAndLines, OnePointWithoutTextureIsADiscOfItsSizeCentredOnIt)
{
    sprite.SetParamMode(3);
    EXPECT_TRUE(sprite.DrawPoint(At(40, 40, kGreen), 20.0f, std::weak_ptr<Engine::Texture2D>()));
    ASSERT_EQ(sprite.sprites.size(), 1u);
    EXPECT_EQ(sprite.sprites[0].texture.lock(), sprite.GetPointTexture().lock());
    EXPECT_EQ(sprite.modes, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 3);

    // The disc has radius 10 around (40, 40). Pixel (31, 40) is sampled at (31.5, 40.5), about 8.5
    // away, and is inside. Pixel (31, 31) is about 12 away, so it is outside the disc although
    // still inside the square from 30 to 50.
    const struct {
        const char* name;
        int x, y;
        bool covered;
    } cases[] = {
        {"centre", 40, 40, true},       {"left rim", 31, 40, true},   {"right rim", 48, 40, true},
        {"top rim", 40, 31, true},      {"corner", 31, 31, false},    {"far corner", 48, 48, false},
        {"beside the square", 51, 40, false}, {"above the square", 40, 28, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Covered(c.x, c.y), c.covered);
    }
    ExpectNear(*Pixel(40, 40), kGreen, 0.0f);

    // A live texture is used as it is.
    sprite.sprites.clear();
    auto own = std::make_shared<TestSupport::CpuTexture2D>();
    // Blue texels times red vertices give black, but alpha stays 1, so Covered still sees the
    // squares. They span x 8 to 12 and 28 to 32, which leaves pixel 20 in the gap.
    own->Create(2, 2, {kBlueRGBA, kBlueRGBA, kBlueRGBA, kBlueRGBA});
    EXPECT_TRUE(sprite.DrawPoints({At(10, 10, kRed), At(30, 10, kRed)}, 4.0f, own));
    ASSERT_EQ(sprite.sprites.size(), 2u);
    EXPECT_EQ(sprite.sprites[1].texture.lock(), own);
    EXPECT_FALSE(Covered(20, 10));
    EXPECT_TRUE(Covered(29, 9));
}

TEST_F(PointsAndLines, AOnePointStripDrawsNothingAndReportsFalse)
{
    EXPECT_FALSE(sprite.DrawLineStrip({At(5, 5, kRed)}, 4.0f));
    EXPECT_FALSE(sprite.DrawLineStrip({}, 4.0f, {}, 1.0f));
    EXPECT_TRUE(sprite.sprites.empty());
    EXPECT_TRUE(sprite.triangles.empty());
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 0);
}

TEST_F(PointsAndLines, AnEvenStripIsOneSolidSpritePerSegment)
{
    sprite.SetParamMode(2);
    // A strip returns false even when its segments were recorded, so the counts below show that it
    // drew, not the result.
    EXPECT_FALSE(sprite.DrawLineStrip({At(10, 10, kGreen), At(110, 10, kGreen), At(110, 60, kGreen)}, 6.0f));
    ASSERT_EQ(sprite.sprites.size(), 2u);
    EXPECT_TRUE(sprite.triangles.empty());
    EXPECT_EQ(sprite.sprites[0].texture.lock(), sprite.GetLineTexture().lock());
    EXPECT_EQ(sprite.modes, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 2);

    ExpectNear(*Pixel(60, 10), kGreen, 0.0f);
    // Width 6 around y = 10 spans 7 to 13, so the centre 7.5 is in and 14.5 is out. The second
    // segment spans x 107 to 113 in the same way.
    EXPECT_TRUE(Covered(60, 7));
    EXPECT_FALSE(Covered(60, 14));
    EXPECT_TRUE(Covered(112, 35));
    EXPECT_FALSE(Covered(115, 35));
    EXPECT_FALSE(Covered(60, 35));

    // Two coincident points make a segment that covers nothing.
    sprite.sprites.clear();
    sprite.DrawLine(At(5, 5, kGreen), At(5, 5, kGreen), 6.0f);
    EXPECT_FALSE(Covered(5, 5));
}

TEST_F(PointsAndLines, ARedToBlueSegmentFadesAndKeepsPureColoursAtItsEnds)
{
    sprite.SetParamMode(2);
    EXPECT_FALSE(sprite.DrawLine(At(0, 20, kRed), At(100, 20, kBlueRGBA), 8.0f));
    EXPECT_TRUE(sprite.sprites.empty());
    // The checks below would pass on an empty list, so there must be triangles first.
    ASSERT_FALSE(sprite.triangles.empty());
    EXPECT_TRUE(std::all_of(sprite.modes.begin(), sprite.modes.end(), [](std::int32_t mode) { return mode == 1; }));
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, 2);

    // Vertices may lie only at the two ends, with the exact end colours, so the fade comes from
    // interpolation alone.
    for (const Engine::SpriteTriangle& t : sprite.triangles) {
        for (const SpriteVertex* v : {&t.a, &t.b, &t.c}) {
            SCOPED_TRACE(testing::Message() << v->position[0] << ", " << v->position[1]);
            if (std::abs(v->position[0]) < 1e-3f)
                ExpectNear(v->color, kRed, 1e-5f);
            else if (std::abs(v->position[0] - 100.0f) < 1e-3f)
                ExpectNear(v->color, kBlueRGBA, 1e-5f);
            else
                ADD_FAILURE() << "a vertex inside the segment";
        }
    }
    // Centres lie half a pixel in, hence the tolerance: at x = 49.5 the colour is 0.505 red and
    // 0.495 blue.
    ExpectNear(*Pixel(0, 20), kRed, 0.01f);
    ExpectNear(*Pixel(99, 20), kBlueRGBA, 0.01f);
    ExpectNear(*Pixel(49, 20), vector4f(0.5f, 0, 0.5f, 1), 0.01f);
    EXPECT_FALSE(Covered(49, 25));
}

TEST_F(PointsAndLines, AWidthFromTenToTwoNarrowsAlongEverySegment)
{
    EXPECT_FALSE(sprite.DrawLineStrip({At(0, 50, kGreen), At(100, 50, kGreen), At(100, 150, kGreen)}, 10.0f, {}, 2.0f));
    EXPECT_TRUE(sprite.sprites.empty());
    // At x = 50.5 the half width is 5 - 4 * 0.505, about 2.98: pixel (50, 47) is 2.5 from the line
    // and covered, (50, 46) is 3.5 away and not.
    const struct {
        const char* name;
        int x, y;
        bool covered;
    } cases[] = {
        // Along the first segment, half width 5 at its start and 1 at its end.
        {"start, 4 above", 2, 46, true},
        {"start, 4 below", 2, 53, true},
        {"end, 4 above", 94, 46, false},
        {"end, on the line", 94, 50, true},
        {"end, 2 below", 94, 52, false},
        {"middle, 2.5 above", 50, 47, true},
        {"middle, 3.5 above", 50, 46, false},
        // The second segment starts at width 10 again.
        {"second start, 4 right", 103, 53, true},
        {"second start, 4 left", 96, 53, true},
        {"second end, 4 right", 103, 146, false},
        {"second end, on the line", 100, 146, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Covered(c.x, c.y), c.covered);
    }
}

TEST_F(PointsAndLines, WithSpriteModesDisabledEverythingIsDrawnInModeZero)
{
    Engine::DisableSpriteModes(true);
    sprite.DrawPoint(At(4, 4, kRed), 2.0f);
    // The two end colours make this line go through AddTriangle while the point goes through
    // AddSprite, so both ways of adding are checked.
    sprite.DrawLine(At(0, 0, kRed), At(10, 0, kBlueRGBA), 2.0f);
    EXPECT_FALSE(sprite.modes.empty());
    EXPECT_TRUE(std::all_of(sprite.modes.begin(), sprite.modes.end(), [](std::int32_t mode) { return mode == 0; }));
}

} // namespace
