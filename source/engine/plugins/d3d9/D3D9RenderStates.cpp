#include "engine/plugins/d3d9/D3D9RenderStates.h"

#include <bit>

#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"

namespace D3D9 {
namespace {

std::uint32_t Switch(bool on)
{
    return on ? 1u : 0u;
}

std::uint32_t Value(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

void D3D9DepthStencilState::Apply(const std::int32_t& stencilRef)
{
    if (Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr) {
        device->SetRenderState(Platform::D3DRS_ZENABLE, Switch(depthEnable));
        device->SetRenderState(Platform::D3DRS_ZWRITEENABLE, Switch(depthWriteEnable));
        device->SetRenderState(Platform::D3DRS_ZFUNC, Value(depthFunc));
        device->SetRenderState(Platform::D3DRS_STENCILENABLE, Switch(stencilEnable));
        device->SetRenderState(Platform::D3DRS_STENCILMASK, stencilReadMask);
        device->SetRenderState(Platform::D3DRS_STENCILWRITEMASK, stencilWriteMask);
        device->SetRenderState(Platform::D3DRS_STENCILREF, Value(stencilRef));
        device->SetRenderState(Platform::D3DRS_STENCILFAIL, Value(frontStencilFailOp));
        device->SetRenderState(Platform::D3DRS_STENCILZFAIL, Value(frontStencilDepthFailOp));
        device->SetRenderState(Platform::D3DRS_STENCILPASS, Value(frontStencilPassOp));
        device->SetRenderState(Platform::D3DRS_STENCILFUNC, Value(frontStencilFunc));
        device->SetRenderState(Platform::D3DRS_TWOSIDEDSTENCILMODE, 1);
        device->SetRenderState(Platform::D3DRS_CCW_STENCILFAIL, Value(backStencilFailOp));
        device->SetRenderState(Platform::D3DRS_CCW_STENCILZFAIL, Value(backStencilDepthFailOp));
        device->SetRenderState(Platform::D3DRS_CCW_STENCILPASS, Value(backStencilPassOp));
        device->SetRenderState(Platform::D3DRS_CCW_STENCILFUNC, Value(backStencilFunc));
    }
    lastStencilRef = stencilRef;
}

void D3D9BlendState::Apply()
{
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    const Engine::RenderTargetBlendState& target = renderTarget[0];
    device->SetRenderState(Platform::D3DRS_ALPHABLENDENABLE, Switch(target.blendEnable));
    device->SetRenderState(Platform::D3DRS_SRCBLEND, Value(target.srcBlend));
    device->SetRenderState(Platform::D3DRS_DESTBLEND, Value(target.destBlend));
    device->SetRenderState(Platform::D3DRS_BLENDOP, Value(target.blendOp));
    device->SetRenderState(Platform::D3DRS_SRCBLENDALPHA, Value(target.srcBlendAlpha));
    device->SetRenderState(Platform::D3DRS_DESTBLENDALPHA, Value(target.destBlendAlpha));
    device->SetRenderState(Platform::D3DRS_BLENDOPALPHA, Value(target.blendOpAlpha));
    device->SetRenderState(Platform::D3DRS_COLORWRITEENABLE, Value(target.renderTargetWriteMask));
    device->SetRenderState(Platform::D3DRS_SEPARATEALPHABLENDENABLE, 1);
}

void D3D9RasterizerState::Apply()
{
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    device->SetRenderState(Platform::D3DRS_FILLMODE, Value(fillMode));
    device->SetRenderState(Platform::D3DRS_DEPTHBIAS, Value(depthBias));
    device->SetRenderState(Platform::D3DRS_SLOPESCALEDEPTHBIAS, std::bit_cast<std::uint32_t>(slopeScaledDepthBias));
    device->SetRenderState(Platform::D3DRS_SCISSORTESTENABLE, Switch(scissorEnable));
    device->SetRenderState(Platform::D3DRS_MULTISAMPLEANTIALIAS, Switch(multisampleEnable));
}

} // namespace D3D9
