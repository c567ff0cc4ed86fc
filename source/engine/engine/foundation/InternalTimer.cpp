#include "engine/engine/foundation/InternalTimer.h"

#include <atomic>

namespace Engine {
namespace {

std::atomic<Timer*> s_internalTimer{nullptr};

} // namespace

void SetInternalTimer(Timer* timer)
{
    s_internalTimer.store(timer, std::memory_order_release);
}

Timer* GetInternalTimer()
{
    return s_internalTimer.load(std::memory_order_acquire);
}

InternalTimerScope::InternalTimerScope(Timer& timer)
    : m_previous(s_internalTimer.exchange(&timer, std::memory_order_acq_rel))
{
}

InternalTimerScope::~InternalTimerScope()
{
    SetInternalTimer(m_previous);
}

} // namespace Engine
