#include "engine/engine/rendering/RenderTargetManager.h"

#include <algorithm>

#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "engine/engine/rendering/RenderToTexture.h"

namespace Engine {

namespace {

// Erases every entry holding the object; the object itself dies only after the caller's lock
// of it is gone, so its destructor never runs inside the erase.
template <class T>
bool EraseHolder(std::vector<std::shared_ptr<T>>& list, const std::weak_ptr<T>& item)
{
    const std::shared_ptr<T> held = item.lock();
    if (!held)
        return false;
    return std::erase(list, held) > 0;
}

} // namespace

RenderTargetManager::RenderTargetManager(IRenderer* renderer)
    : m_renderer(renderer)
{
}

RenderTargetManager::~RenderTargetManager() = default;

std::shared_ptr<RenderTargetManager> RenderTargetManager::GetSharedThis() const
{
    if (!HasComponent<SharedThisPtrComponent<RenderTargetManager>>())
        return nullptr;
    const auto* self = GetComponent<SharedThisPtrComponent<RenderTargetManager>>();
    return self ? self->Lock() : nullptr;
}

std::weak_ptr<RenderToTexture> RenderTargetManager::CreateRenderToTexture()
{
    const std::shared_ptr<RenderTargetManager> self = GetSharedThis();
    if (!self)
        return {};
    auto pass = std::make_shared<RenderToTexture>(self);
    m_passes.push_back(pass);
    return pass;
}

bool RenderTargetManager::RemoveRenderToTexture(const std::weak_ptr<RenderToTexture>& pass)
{
    return EraseHolder(m_passes, pass);
}

std::weak_ptr<RenderTarget> RenderTargetManager::CreateRenderTarget()
{
    std::shared_ptr<RenderTarget> target(NewRenderTarget());
    if (!target)
        return {};
    target->AddComponent(std::make_unique<SharedThisPtrComponent<RenderTarget>>(target, *target));
    m_targets.push_back(target);
    return target;
}

bool RenderTargetManager::DestroyRenderTarget(const std::weak_ptr<RenderTarget>& target)
{
    return EraseHolder(m_targets, target);
}

bool RenderTargetManager::Bind(std::vector<RenderTargetBinding> entries, const bool& apply)
{
    const GraphicsDebugEvent event(L"RenderTargetManager::Bind");
    if (!m_currentState)
        return false;
    RenderTargetManagerState& state = *m_currentState;
    for (RenderTargetBinding& entry : entries) {
        const std::shared_ptr<RenderTarget>& target = entry.target;
        if (!target || !target->IsValid())
            continue;
        if (entry.slot < state.m_count && !target->IsDepthStencil()) {
            std::shared_ptr<RenderTarget>& slot = state.m_slots[entry.slot];
            if (slot == target)
                continue;
            for (std::uint32_t i = 0; i < state.m_count; ++i) {
                if (state.m_slots[i] == target) {
                    state.m_slots[i].reset();
                    state.boundMask &= ~(1u << i);
                }
            }
            if (slot)
                slot->m_slot = RenderTarget::kUnbound;
            slot = target;
            state.boundMask |= 1u << entry.slot;
            target->m_slot = static_cast<std::int32_t>(entry.slot);
            continue;
        }
        if (!target->IsDepthStencil() || state.m_depthStencil == target)
            continue;
        if (state.m_depthStencil)
            state.m_depthStencil->m_slot = RenderTarget::kUnbound;
        state.m_depthStencil = target;
        state.boundMask |= RenderTargetManagerState::kDepthStencilBit;
        target->m_slot = RenderTarget::kDepthStencilSlot;
    }
    if (apply)
        ApplyState();
    return true;
}

bool RenderTargetManager::unBind(std::shared_ptr<RenderTarget> target)
{
    const GraphicsDebugEvent event(L"RenderTargetManager::unBind");
    if (!m_currentState || !target)
        return false;
    RenderTargetManagerState& state = *m_currentState;
    bool removed = false;
    for (std::uint32_t i = 0; i < state.m_count; ++i) {
        if (state.m_slots[i] == target) {
            state.m_slots[i].reset();
            state.boundMask &= ~(1u << i);
            removed = true;
        }
    }
    if (!removed && state.m_depthStencil == target) {
        state.m_depthStencil.reset();
        state.boundMask &= ~RenderTargetManagerState::kDepthStencilBit;
        removed = true;
    }
    if (!removed)
        return false;
    target->m_slot = RenderTarget::kUnbound;
    ApplyState();
    return true;
}

void RenderTargetManager::UnBindAll(const bool& apply)
{
    const GraphicsDebugEvent event(L"RenderTargetManager::UnBindAll");
    if (!m_currentState || m_currentState->boundMask == 0)
        return;
    RenderTargetManagerState& state = *m_currentState;
    for (std::shared_ptr<RenderTarget>& slot : state.m_slots) {
        if (slot)
            slot->m_slot = RenderTarget::kUnbound;
        slot.reset();
    }
    if (state.m_depthStencil)
        state.m_depthStencil->m_slot = RenderTarget::kUnbound;
    state.m_depthStencil.reset();
    state.boundMask = 0;
    if (apply)
        ApplyState();
}

bool RenderTargetManager::ResetState(std::shared_ptr<RenderTargetManagerState> state)
{
    const GraphicsDebugEvent event(L"RenderTargetManager::ResetState");
    if (!RestoreState(std::move(state)))
        return false;
    if (!m_currentState)
        return true;
    const RenderTargetManagerState& current = *m_currentState;
    for (std::uint32_t i = 0; i < current.m_count; ++i) {
        if (current.m_slots[i])
            current.m_slots[i]->m_slot = static_cast<std::int32_t>(i);
    }
    if (current.m_depthStencil)
        current.m_depthStencil->m_slot = RenderTarget::kDepthStencilSlot;
    return true;
}

} // namespace Engine
