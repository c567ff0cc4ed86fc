/*
 * Turns the engine's depth/stencil, blend and rasterizer descriptors into lists of state and value
 * pairs and hands each list to the device in a single SetRenderStates call. Apply looks the device
 * up through the renderer at call time, so a descriptor made before the device exists starts to
 * work once there is one. Nothing is compared or cached: a changed field reaches the device only
 * with the next Apply, which sends its whole list again.
 */
#include "engine/plugins/d3d9/D3D9RenderStates.h"

#include <bit>
#include <iterator>

#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/gfx/GfxDevice.h"

namespace D3D9 {
namespace {

std::uint32_t Switch(bool on)
{
    return on ? 1u : 0u;
}

// Keeps the bit pattern, so a negative number wraps: -1 becomes 0xFFFFFFFF.
std::uint32_t Value(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

void D3D9DepthStencilState::Apply(const std::int32_t& stencilRef)
{
    if (Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr) {
        // The CCW entries count only while two-sided mode is on, hence the fixed 1. The two masks
        // and the reference have no CCW twin and serve both faces.
        const Platform::GfxRenderStateValue states[] = {
            {Platform::D3DRS_ZENABLE, Switch(depthEnable)},
            {Platform::D3DRS_ZWRITEENABLE, Switch(depthWriteEnable)},
            {Platform::D3DRS_ZFUNC, Value(depthFunc)},
            {Platform::D3DRS_STENCILENABLE, Switch(stencilEnable)},
            {Platform::D3DRS_STENCILMASK, stencilReadMask},
            {Platform::D3DRS_STENCILWRITEMASK, stencilWriteMask},
            {Platform::D3DRS_STENCILREF, Value(stencilRef)},
            {Platform::D3DRS_STENCILFAIL, Value(frontStencilFailOp)},
            {Platform::D3DRS_STENCILZFAIL, Value(frontStencilDepthFailOp)},
            {Platform::D3DRS_STENCILPASS, Value(frontStencilPassOp)},
            {Platform::D3DRS_STENCILFUNC, Value(frontStencilFunc)},
            {Platform::D3DRS_TWOSIDEDSTENCILMODE, 1},
            {Platform::D3DRS_CCW_STENCILFAIL, Value(backStencilFailOp)},
            {Platform::D3DRS_CCW_STENCILZFAIL, Value(backStencilDepthFailOp)},
            {Platform::D3DRS_CCW_STENCILPASS, Value(backStencilPassOp)},
            {Platform::D3DRS_CCW_STENCILFUNC, Value(backStencilFunc)},
        };
        device->SetRenderStates(states, std::size(states));
    }
    lastStencilRef = stencilRef;
}

void D3D9BlendState::Apply()
{
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    const Engine::RenderTargetBlendState& target = renderTarget[0];
    // With separate alpha blending fixed at 1 the three alpha entries take effect; at 0 the device
    // would blend alpha with the colour factors.
    const Platform::GfxRenderStateValue states[] = {
        {Platform::D3DRS_ALPHABLENDENABLE, Switch(target.blendEnable)},
        {Platform::D3DRS_SRCBLEND, Value(target.srcBlend)},
        {Platform::D3DRS_DESTBLEND, Value(target.destBlend)},
        {Platform::D3DRS_BLENDOP, Value(target.blendOp)},
        {Platform::D3DRS_SRCBLENDALPHA, Value(target.srcBlendAlpha)},
        {Platform::D3DRS_DESTBLENDALPHA, Value(target.destBlendAlpha)},
        {Platform::D3DRS_BLENDOPALPHA, Value(target.blendOpAlpha)},
        {Platform::D3DRS_COLORWRITEENABLE, Value(target.renderTargetWriteMask)},
        {Platform::D3DRS_SEPARATEALPHABLENDENABLE, 1},
    };
    device->SetRenderStates(states, std::size(states));
}

void D3D9RasterizerState::Apply()
{
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    // Render states are 32-bit integers, so the float slope bias travels as its bits: 1.0f is sent
    // as 0x3F800000, where a plain cast would send 1.
    const Platform::GfxRenderStateValue states[] = {
        {Platform::D3DRS_FILLMODE, Value(fillMode)},
        {Platform::D3DRS_DEPTHBIAS, Value(depthBias)},
        {Platform::D3DRS_SLOPESCALEDEPTHBIAS, std::bit_cast<std::uint32_t>(slopeScaledDepthBias)},
        {Platform::D3DRS_SCISSORTESTENABLE, Switch(scissorEnable)},
        {Platform::D3DRS_MULTISAMPLEANTIALIAS, Switch(multisampleEnable)},
    };
    device->SetRenderStates(states, std::size(states));
}

} // namespace D3D9
