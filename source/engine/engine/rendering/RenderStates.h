#pragma once

#include <array>
#include <cstdint>

#include "engine/engine/foundation/EnumNames.h"

// Back-end-neutral pipeline state records. The enumerations carry the Direct3D 11 values, so a
// back-end passes them on unchanged.

namespace Engine {

struct StencilOp : EnumNames<StencilOp> {
    ENGINE_ENUM_MEMBERS(KEEP = 1, ZERO = 2, REPLACE = 3, INC_SAT = 4, DEC_SAT = 5, INV = 6, INC = 7, DEC = 8);
};

struct ComparisonFunc : EnumNames<ComparisonFunc> {
    ENGINE_ENUM_MEMBERS(NEVER = 1, LESS = 2, EQUAL = 3, LESS_EQUAL = 4, GREATER = 5, NOT_EQUAL = 6, GREATER_EQUAL = 7,
                        ALWAYS = 8);
};

struct BlendFactor : EnumNames<BlendFactor> {
    ENGINE_ENUM_MEMBERS(ZERO = 1, ONE = 2, SRC_COLOR = 3, INV_SRC_COLOR = 4, SRC_ALPHA = 5, INV_SRC_ALPHA = 6,
                        DEST_ALPHA = 7, INV_DEST_ALPHA = 8, DEST_COLOR = 9, INV_DEST_COLOR = 10, SRC_ALPHA_SAT = 11,
                        BLEND_FACTOR = 14, INV_BLEND_FACTOR = 15, SRC1_COLOR = 16, INV_SRC1_COLOR = 17,
                        SRC1_ALPHA = 18, INV_SRC1_ALPHA = 19);
};

struct BlendOp : EnumNames<BlendOp> {
    ENGINE_ENUM_MEMBERS(ADD = 1, SUBTRACT = 2, REV_SUBTRACT = 3, MINIMUM = 4, MAXIMUM = 5);
};

// A bit set.
struct ColorWriteMask : EnumNames<ColorWriteMask> {
    ENGINE_ENUM_MEMBERS(RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8, ALL = 15);
};

struct FillMode : EnumNames<FillMode> {
    ENGINE_ENUM_MEMBERS(WIREFRAME = 2, SOLID = 3);
};

struct CullMode : EnumNames<CullMode> {
    ENGINE_ENUM_MEMBERS(NONE = 1, FRONT = 2, BACK = 3);
};

// Made by the renderer; the back-end's Apply writes it to the device.
class DepthStencilState {
public:
    virtual ~DepthStencilState() = default;
    // Must store the reference in lastStencilRef.
    virtual void Apply(const std::int32_t& stencilRef) = 0;

    bool depthEnable = true;
    bool depthWriteEnable = true;
    ComparisonFunc::Enumeration depthFunc = ComparisonFunc::LESS_EQUAL;
    bool stencilEnable = false;
    std::uint32_t stencilReadMask = 255;
    std::uint32_t stencilWriteMask = 255;
    StencilOp::Enumeration frontStencilFailOp = StencilOp::KEEP;
    StencilOp::Enumeration frontStencilDepthFailOp = StencilOp::KEEP;
    StencilOp::Enumeration frontStencilPassOp = StencilOp::KEEP;
    ComparisonFunc::Enumeration frontStencilFunc = ComparisonFunc::NEVER;
    StencilOp::Enumeration backStencilFailOp = StencilOp::KEEP;
    StencilOp::Enumeration backStencilDepthFailOp = StencilOp::KEEP;
    StencilOp::Enumeration backStencilPassOp = StencilOp::KEEP;
    ComparisonFunc::Enumeration backStencilFunc = ComparisonFunc::NEVER;
    // Carried for other back-ends; none here reads it.
    bool furtherSwitch = true;
    std::int32_t lastStencilRef = -1;
};

class RenderTargetBlendState {
public:
    virtual ~RenderTargetBlendState() = default;

    bool blendEnable = false;
    BlendFactor::Enumeration srcBlend = BlendFactor::ONE;
    BlendFactor::Enumeration destBlend = BlendFactor::ZERO;
    BlendOp::Enumeration blendOp = BlendOp::ADD;
    BlendFactor::Enumeration srcBlendAlpha = BlendFactor::ONE;
    BlendFactor::Enumeration destBlendAlpha = BlendFactor::ZERO;
    BlendOp::Enumeration blendOpAlpha = BlendOp::ADD;
    std::int32_t renderTargetWriteMask = ColorWriteMask::ALL;
};

class BlendState {
public:
    virtual ~BlendState() = default;
    virtual void Apply() = 0;

    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    std::array<RenderTargetBlendState, 8> renderTarget;
    // Carried for other back-ends; none here reads it.
    bool furtherSwitch = true;
};

class RasterizerState {
public:
    virtual ~RasterizerState() = default;
    virtual void Apply() = 0;

    FillMode::Enumeration fillMode = FillMode::SOLID;
    CullMode::Enumeration cullMode = CullMode::BACK;
    bool frontCounterClockwise = false;
    std::int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = false;
    bool scissorEnable = false;
    bool multisampleEnable = true;
    bool antialiasedLineEnable = true;
    // Carried for other back-ends; none here reads it.
    bool furtherSwitch = true;
};

} // namespace Engine
