#pragma once

#include <array>

#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {
class GfxSurface;
}

namespace D3D9 {

// The binding state of the device back-end: four colour slots, plus the device's own surfaces
// and viewport as they were while nothing of the engine was applied, so that they come back when
// the last binding goes. A state holds one reference on each saved surface; a copy takes its own.
class D3DRenderTargetManagerState final : public Engine::RenderTargetManagerState {
public:
    static constexpr std::uint32_t kColorSlots = 4;

    D3DRenderTargetManagerState();
    D3DRenderTargetManagerState(const D3DRenderTargetManagerState& other);
    D3DRenderTargetManagerState& operator=(const D3DRenderTargetManagerState&) = delete;
    ~D3DRenderTargetManagerState() override;

    // Drops every saved surface.
    void ReleaseSaved();

    std::array<Platform::GfxSurface*, kColorSlots> savedColorSurfaces{};
    Platform::GfxSurface* savedDepthStencil = nullptr;
    Platform::GfxViewport savedViewport;
};

} // namespace D3D9
