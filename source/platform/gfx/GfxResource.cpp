/*
 * Counts references atomically; the acquire-release decrement makes other owners' earlier writes
 * visible to the thread that deletes the object.
 */
#include "platform/gfx/GfxResource.h"

namespace Platform {

std::uint32_t GfxResource::AddRef()
{
    return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t GfxResource::Release()
{
    const std::uint32_t remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace Platform
