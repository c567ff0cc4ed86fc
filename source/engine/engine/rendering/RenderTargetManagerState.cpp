/*
 * Sizes the colour slots once, capped at 30, and answers a lookup past the end with one shared
 * empty pointer, so GetSlot can return a reference for every slot number.
 */
#include "engine/engine/rendering/RenderTargetManagerState.h"

#include "engine/engine/rendering/RenderTarget.h"

namespace Engine {

// m_count is declared before m_slots, so the vector gets the capped value: 40 gives 30 slots.
RenderTargetManagerState::RenderTargetManagerState(std::uint32_t count)
    : m_count(count < kMaxCount ? count : kMaxCount)
    , m_slots(m_count)
{
}

RenderTargetManagerState::RenderTargetManagerState(const RenderTargetManagerState& other) = default;

RenderTargetManagerState::~RenderTargetManagerState() = default;

const std::shared_ptr<RenderTarget>& RenderTargetManagerState::GetSlot(std::uint32_t slot) const
{
    static const std::shared_ptr<RenderTarget> kNone;
    return slot < m_count ? m_slots[slot] : kNone;
}

} // namespace Engine
