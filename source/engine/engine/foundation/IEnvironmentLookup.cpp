#include "engine/engine/foundation/IEnvironmentLookup.h"

#include <atomic>

namespace Engine {
namespace {

std::atomic<IEnvironmentLookup*> s_lookup{nullptr};

} // namespace

void SetEnvironmentLookup(IEnvironmentLookup* lookup)
{
    s_lookup.store(lookup, std::memory_order_release);
}

IEnvironmentLookup* GetEnvironmentLookup()
{
    return s_lookup.load(std::memory_order_acquire);
}

} // namespace Engine
