/*
 * Keeps the reference counts of the device surfaces that a binding state has saved: a copy adds
 * one to each, and ReleaseSaved, which the destructor calls too, gives them back.
 */
#include "engine/plugins/d3d9/D3DRenderTargetManagerState.h"

#include "platform/gfx/GfxTexture.h"

namespace D3D9 {
namespace {

// Takes the pointer by reference to null the caller's member, so a second ReleaseSaved does
// nothing.
void ReleaseSurface(Platform::GfxSurface*& surface)
{
    if (surface != nullptr)
        surface->Release();
    surface = nullptr;
}

} // namespace

D3DRenderTargetManagerState::D3DRenderTargetManagerState()
    : RenderTargetManagerState(kColorSlots)
{
}

D3DRenderTargetManagerState::D3DRenderTargetManagerState(const D3DRenderTargetManagerState& other)
    : RenderTargetManagerState(other)
    , savedColorSurfaces(other.savedColorSurfaces)
    , savedDepthStencil(other.savedDepthStencil)
    , savedViewport(other.savedViewport)
{
    // The pointers were copied bare; without these references two destructors would release the
    // same one.
    for (Platform::GfxSurface* surface : savedColorSurfaces) {
        if (surface != nullptr)
            surface->AddRef();
    }
    if (savedDepthStencil != nullptr)
        savedDepthStencil->AddRef();
}

D3DRenderTargetManagerState::~D3DRenderTargetManagerState()
{
    ReleaseSaved();
}

void D3DRenderTargetManagerState::ReleaseSaved()
{
    for (Platform::GfxSurface*& surface : savedColorSurfaces)
        ReleaseSurface(surface);
    ReleaseSurface(savedDepthStencil);
}

} // namespace D3D9
