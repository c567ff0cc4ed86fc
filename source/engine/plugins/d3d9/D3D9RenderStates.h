#pragma once

#include <cstdint>

#include "engine/engine/rendering/RenderStates.h"

namespace Platform {
class GfxDevice;
}

namespace D3D9 {

class D3D9Renderer;

// The render-state descriptors written into the renderer's device as D3D9 render states. The
// descriptor enumerations carry the device's numbers, so values pass unchanged. Without a device
// Apply writes nothing (the depth/stencil one still remembers the reference).

class D3D9DepthStencilState final : public Engine::DepthStencilState {
public:
    explicit D3D9DepthStencilState(D3D9Renderer* renderer)
        : m_renderer(renderer)
    {
    }
    // Two-sided stencil always: the back-face operations go to the CCW states.
    void Apply(const std::int32_t& stencilRef) override;

private:
    D3D9Renderer* m_renderer;
};

class D3D9BlendState final : public Engine::BlendState {
public:
    explicit D3D9BlendState(D3D9Renderer* renderer)
        : m_renderer(renderer)
    {
    }
    // Only render target 0's description: D3D9 blends every target alike.
    void Apply() override;

private:
    D3D9Renderer* m_renderer;
};

class D3D9RasterizerState final : public Engine::RasterizerState {
public:
    explicit D3D9RasterizerState(D3D9Renderer* renderer)
        : m_renderer(renderer)
    {
    }
    // The cull mode is not written: sprites are drawn with both windings (mirrored ones reverse
    // it), so culling stays as the device and the effect passes leave it.
    void Apply() override;

private:
    D3D9Renderer* m_renderer;
};

} // namespace D3D9
