/*
 * Pins the values that freshly made depth/stencil, blend and rasterizer states hold, and the
 * numbers and names behind their enumerations. The states whose Apply must be supplied get a small
 * subclass, so the defaults can be read without a device.
 */
#include "engine/engine/rendering/RenderStates.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;

class TestDepthStencil : public DepthStencilState {
public:
    // Keeps the reference value where the test can read it, in place of a device call.
    void Apply(const std::int32_t& stencilRef) override { lastStencilRef = stencilRef; }
};

TEST(RenderStates, DefaultsAreTheTables)
{
    TestDepthStencil depth;
    EXPECT_TRUE(depth.depthEnable);
    EXPECT_EQ(depth.depthFunc, 4);
    EXPECT_EQ(depth.frontStencilFunc, ComparisonFunc::NEVER);
    EXPECT_EQ(depth.stencilReadMask, 255u);
    // Before the first Apply the field holds -1, so the 3 read below can only come from that call.
    EXPECT_EQ(depth.lastStencilRef, -1);
    depth.Apply(3);
    EXPECT_EQ(depth.lastStencilRef, 3);

    const RenderTargetBlendState target;
    EXPECT_FALSE(target.blendEnable);
    EXPECT_EQ(target.srcBlend, 2);
    EXPECT_EQ(target.destBlend, 1);
    EXPECT_EQ(target.blendOp, BlendOp::ADD);
    EXPECT_EQ(target.renderTargetWriteMask, 15);

    struct Raster : RasterizerState {
        void Apply() override {}
    } raster;
    EXPECT_EQ(raster.fillMode, 3);
    EXPECT_EQ(raster.cullMode, 3);
    EXPECT_TRUE(raster.multisampleEnable);
    EXPECT_FALSE(raster.scissorEnable);
}

TEST(RenderStates, EnumerationsCarryTheDirect3D11Values)
{
    const struct {
        std::int32_t value;
        std::int32_t expected;
    } cases[] = {
        {StencilOp::DEC, 8},          {ComparisonFunc::ALWAYS, 8},      {BlendFactor::SRC_ALPHA_SAT, 11},
        {BlendFactor::BLEND_FACTOR, 14}, {BlendFactor::INV_SRC1_ALPHA, 19}, {BlendOp::MAXIMUM, 5},
        {ColorWriteMask::ALPHA, 8},   {FillMode::WIREFRAME, 2},         {CullMode::FRONT, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
    // The conversion is checked once each way: name to number here, number to name below.
    EXPECT_EQ(BlendFactor::FromString(L"INV_SRC_ALPHA"), 6);
    EXPECT_EQ(ComparisonFunc::ToString(2), L"LESS");
}

} // namespace
