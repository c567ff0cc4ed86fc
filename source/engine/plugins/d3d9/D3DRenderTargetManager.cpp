/*
 * Carries the engine's target bindings over to the device and keeps the device's own surfaces so
 * that they can be put back. ApplyState captures those surfaces while nothing is applied, pushes
 * the current state and notes its mask as applied. SaveState hands out a copy of the state;
 * RestoreState unbinds everything, installs a copy of the given state and pushes it. Capture has
 * to come before Push, because once an engine target is set the device no longer shows its own
 * surfaces.
 */
#include "engine/plugins/d3d9/D3DRenderTargetManager.h"

#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DRenderTarget.h"
#include "engine/plugins/d3d9/D3DRenderTargetManagerState.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"

namespace D3D9 {
namespace {

// Null for an empty slot, for a target of another type and for one without a surface at the
// moment; Push passes that null on to the device.
Platform::GfxSurface* SurfaceOf(const std::shared_ptr<Engine::RenderTarget>& target)
{
    const auto* d3dTarget = dynamic_cast<const D3DRenderTarget*>(target.get());
    return d3dTarget != nullptr ? d3dTarget->GetSurface() : nullptr;
}

} // namespace

D3DRenderTargetManager::D3DRenderTargetManager(D3D9Renderer* renderer)
    : RenderTargetManager(renderer)
    , m_d3dRenderer(renderer)
{
    m_currentState = std::make_shared<D3DRenderTargetManagerState>();
}

D3DRenderTargetManager::~D3DRenderTargetManager()
{
    // Comes before the state is dropped, because ApplyState does nothing without one.
    UnBindAll(true);
    m_currentState.reset();
    Engine::BaseManagerSharedPtr<Engine::RenderTarget>::Clear();
}

std::weak_ptr<Engine::RenderTarget> D3DRenderTargetManager::GetRenderTarget(const std::wstring& name) const
{
    return Get(name);
}

std::weak_ptr<Engine::RenderTarget> D3DRenderTargetManager::GetRenderTargetInSlot(std::int32_t slot) const
{
    // Walks the registry by name, starting with null, and returns the first match. A bound target
    // that was not registered is not found.
    for (std::shared_ptr<Engine::RenderTarget> target = GetItemAfter(nullptr); target;) {
        if (target->GetSlot() == slot)
            return target;
        // The local copy keeps the name alive while target is replaced.
        const std::wstring name = target->GetName();
        target = GetItemAfter(&name);
    }
    return {};
}

bool D3DRenderTargetManager::RemoveRenderTarget(std::shared_ptr<Engine::RenderTarget> target)
{
    return Remove(target);
}

bool D3DRenderTargetManager::AddRenderTarget(std::shared_ptr<Engine::RenderTarget> target)
{
    return Add(target);
}

// The caller owns the new target; it is not in the registry until AddRenderTarget is called.
std::unique_ptr<Engine::RenderTarget> D3DRenderTargetManager::NewRenderTarget()
{
    return std::make_unique<D3DRenderTarget>(m_d3dRenderer, this);
}

D3DRenderTargetManagerState* D3DRenderTargetManager::CurrentState() const
{
    return dynamic_cast<D3DRenderTargetManagerState*>(m_currentState.get());
}

void D3DRenderTargetManager::Capture(D3DRenderTargetManagerState& state)
{
    // The getters below overwrite the pointers and hand over one reference each, so the earlier
    // references go first.
    state.ReleaseSaved();
    Platform::GfxDevice* device = m_d3dRenderer->GetDevice();
    if (device == nullptr)
        return;
    for (std::uint32_t i = 0; i < D3DRenderTargetManagerState::kColorSlots; ++i)
        device->GetRenderTarget(i, &state.savedColorSurfaces[i]);
    device->GetDepthStencilSurface(&state.savedDepthStencil);
    device->GetViewport(&state.savedViewport);
}

void D3DRenderTargetManager::Push(D3DRenderTargetManagerState& state)
{
    if (Platform::GfxDevice* device = m_d3dRenderer->GetDevice()) {
        // With nothing bound the device gets its own surfaces back. The viewport comes last,
        // because setting render target 0 in Direct3D 9 resets it to the whole target.
        if (state.boundMask == 0) {
            for (std::uint32_t i = 0; i < D3DRenderTargetManagerState::kColorSlots; ++i)
                device->SetRenderTarget(i, state.savedColorSurfaces[i]);
            device->SetDepthStencilSurface(state.savedDepthStencil);
            state.ReleaseSaved();
            device->SetViewport(&state.savedViewport);
        } else {
            // The viewport in force is that of the highest bound colour slot.
            for (std::uint32_t i = 0; i < D3DRenderTargetManagerState::kColorSlots; ++i) {
                // With slots 0 and 2 bound, slot 0's viewport is set first and slot 2's replaces
                // it, while slots 1 and 3 are cleared.
                const std::shared_ptr<Engine::RenderTarget>& target = state.GetSlot(i);
                if (!target) {
                    device->SetRenderTarget(i, nullptr);
                    continue;
                }
                device->SetRenderTarget(i, SurfaceOf(target));
                if (const auto* d3dTarget = dynamic_cast<const D3DRenderTarget*>(target.get()))
                    device->SetViewport(&d3dTarget->GetViewport());
            }
            device->SetDepthStencilSurface(SurfaceOf(state.GetDepthStencil()));
        }
    }
    // Sent without a device as well. D3DSprite listens to it to read the new target size.
    m_d3dRenderer->RenderTargetChangedSignal.emit();
}

void D3DRenderTargetManager::ApplyState()
{
    D3DRenderTargetManagerState* state = CurrentState();
    if (state == nullptr)
        return;
    // Going from mask 0 to 1 captures. Going on from 1 to 3 does not, since the device then shows
    // an engine target. Back at 0, Push returns the surfaces and the next call captures afresh.
    if (state->appliedMask == 0)
        Capture(*state);
    Push(*state);
    state->appliedMask = state->boundMask;
}

std::shared_ptr<Engine::RenderTargetManagerState> D3DRenderTargetManager::SaveState()
{
    D3DRenderTargetManagerState* state = CurrentState();
    if (state == nullptr)
        return std::make_shared<D3DRenderTargetManagerState>();
    // Captured now, so that the copy carries the device's surfaces even if nothing was ever
    // applied.
    if (state->appliedMask == 0)
        Capture(*state);
    return std::make_shared<D3DRenderTargetManagerState>(*state);
}

bool D3DRenderTargetManager::RestoreState(std::shared_ptr<Engine::RenderTargetManagerState> state)
{
    const auto* given = dynamic_cast<const D3DRenderTargetManagerState*>(state.get());
    if (given == nullptr)
        return false;
    UnBindAll(true);
    // A copy, because Push releases the saved surfaces of a state with nothing bound; the caller's
    // state keeps its own and can be restored again.
    auto current = std::make_shared<D3DRenderTargetManagerState>(*given);
    m_currentState = current;
    Push(*current);
    return true;
}

} // namespace D3D9
