/*
 * Checks how far the opaque middle of a picture is drawn in from its edges, and that the result is
 * remembered per texture. MeasurePixels takes raw RGBA bytes and is tried with single clear
 * texels; Measure and Find work through an OpaqueAreas object, where Find succeeds only after
 * Measure has seen that texture. Areas are fractions of the side, and one without positive width
 * and height stands for nothing opaque.
 */
#include "mahjongg/level/OpaqueAreas.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/CpuTexture2D.h"

namespace {

using Mahjongg::OpaqueAreas;
using TestSupport::CpuTexture2D;

struct ClearTexel {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint8_t alpha = 0;
};

// A square picture, opaque white but for the texels given.
std::vector<std::uint8_t> SquarePicture(std::uint32_t side, const std::vector<ClearTexel>& clear)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 255);
    // The fourth byte of a texel is its alpha: (3, 8) in a side of 16 lands at (8 * 16 + 3) * 4 +
    // 3 = 527.
    for (const ClearTexel& texel : clear)
        rgba[(static_cast<std::size_t>(texel.y) * side + texel.x) * 4 + 3] = texel.alpha;
    return rgba;
}

std::shared_ptr<CpuTexture2D> SquareTexture(std::uint32_t side, float cornerAlpha)
{
    auto texture = std::make_shared<CpuTexture2D>();
    std::vector<Engine::Texture2D::Color> colors(static_cast<std::size_t>(side) * side,
                                                 Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f));
    colors[0][3] = cornerAlpha;
    texture->Create(side, side, std::move(colors));
    return texture;
}

void ExpectInset(const Engine::RECTANGLE<float>& area, float inset, float side)
{
    // An inset of 2 on a side of 16 gives 0.125 and 0.875.
    EXPECT_FLOAT_EQ(area.L, inset / side);
    EXPECT_FLOAT_EQ(area.T, inset / side);
    EXPECT_FLOAT_EQ(area.R, (side - inset) / side);
    EXPECT_FLOAT_EQ(area.B, (side - inset) / side);
}

TEST(OpaqueAreas, InsetPastTheDeepestTexelBelowFullAlphaAndOneMoreForFiltering)
{
    struct {
        const char* name;
        std::uint32_t side;
        std::vector<ClearTexel> clear;
        // Distance of the deepest clear texel from its nearest edge, plus one to step past it and
        // one for filtering: (3, 8) gives 3 + 1 + 1 = 5. On a side of 4, texel (1, 1) gives 3, so
        // the left edge would pass the right one and nothing remains.
        float inset; // negative: nothing opaque
    } cases[] = {
        {"all opaque", 16, {}, 1.0f},
        {"a clear corner", 16, {{0, 0, 0}}, 2.0f},
        {"alpha 254 counts as clear", 16, {{0, 0, 254}}, 2.0f},
        {"a clear texel three in from the left", 16, {{3, 8, 0}}, 5.0f},
        {"a clear texel two in from the bottom", 16, {{8, 13, 0}}, 4.0f},
        {"the innermost clear texel decides", 16, {{1, 1, 0}, {5, 5, 0}}, 7.0f},
        {"no texel left once inset", 4, {{1, 1, 0}}, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> rgba = SquarePicture(c.side, c.clear);
        const Engine::RECTANGLE<float> area = OpaqueAreas::MeasurePixels(rgba.data(), c.side, c.side);
        if (c.inset < 0.0f) {
            EXPECT_FALSE(area.R > area.L && area.B > area.T);
            continue;
        }
        ExpectInset(area, c.inset, static_cast<float>(c.side));
    }
}

TEST(OpaqueAreas, AMeasuredTextureIsFoundWithoutReadingItsPixelsAgain)
{
    OpaqueAreas areas;
    const std::shared_ptr<CpuTexture2D> measured = SquareTexture(16, 0.0f);
    // Same picture, other object: it stays unknown, since entries go by texture and not by
    // content.
    const std::shared_ptr<CpuTexture2D> unmeasured = SquareTexture(16, 0.0f);
    Engine::RECTANGLE<float> area;
    EXPECT_FALSE(areas.Find(measured, area));

    ExpectInset(areas.Measure(measured), 2.0f, 16.0f);
    // Opaque everywhere now: a drawer that finds the texture reads nothing and gets the area
    // measured before.
    measured->Create(16, 16, std::vector<Engine::Texture2D::Color>(256, Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    // A new measurement would give an inset of 1 here, so 2 proves that the stored area was used.
    ASSERT_TRUE(areas.Find(measured, area));
    ExpectInset(area, 2.0f, 16.0f);
    EXPECT_FALSE(areas.Find(unmeasured, area));
}

TEST(OpaqueAreas, APartOfAnotherTextureIsMeasuredAsNothingOpaque)
{
    OpaqueAreas areas;
    const std::shared_ptr<CpuTexture2D> parent = SquareTexture(16, 1.0f);
    auto part = std::make_shared<CpuTexture2D>();
    part->CreatePart(parent, Engine::Texture2D::Rect(0, 0, 8, 8), false);
    const Engine::RECTANGLE<float> area = areas.Measure(part);
    EXPECT_FALSE(area.R > area.L && area.B > area.T);
    // Starts as a filled area, so Find has to overwrite it with the empty one for the check to
    // pass.
    Engine::RECTANGLE<float> found(1.0f, 1.0f, 2.0f, 2.0f);
    ASSERT_TRUE(areas.Find(part, found));
    EXPECT_FALSE(found.R > found.L && found.B > found.T);
}

} // namespace
