#include "engine/engine/foundation/UpdateClock.h"

#include <atomic>

namespace Engine {
namespace {

std::atomic<TimeCounter*> s_updateClock{nullptr};

} // namespace

void SetUpdateClock(TimeCounter* clock)
{
    s_updateClock.store(clock, std::memory_order_release);
}

TimeCounter* GetUpdateClock()
{
    return s_updateClock.load(std::memory_order_acquire);
}

} // namespace Engine
