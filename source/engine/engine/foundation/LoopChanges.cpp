#include "engine/engine/foundation/LoopChanges.h"

#include <utility>

namespace Engine {
namespace {

std::atomic<bool> s_deferred{false};
thread_local int t_barriers = 0;

} // namespace

LoopChanges& LoopChanges::Render()
{
    static LoopChanges changes;
    return changes;
}

LoopChanges& LoopChanges::Update()
{
    static LoopChanges changes;
    return changes;
}

LoopChanges& LoopChanges::Input()
{
    static LoopChanges changes;
    return changes;
}

void LoopChanges::SetDeferred(bool deferred)
{
    s_deferred.store(deferred);
    if (!deferred) {
        Render().ApplyPending();
        Update().ApplyPending();
        Input().ApplyPending();
    }
}

bool LoopChanges::IsDeferred()
{
    return s_deferred.load();
}

void LoopChanges::Post(std::function<void()> change)
{
    {
        std::lock_guard guard(m_lock);
        if (s_deferred.load()) {
            m_pending.push_back(std::move(change));
            m_hasPending.store(true, std::memory_order_release);
            return;
        }
    }
    // Whatever still waits came first.
    ApplyPending();
    change();
}

void LoopChanges::ApplyPending()
{
    if (!m_hasPending.load(std::memory_order_acquire))
        return;
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard guard(m_lock);
        pending.swap(m_pending);
        m_hasPending.store(false, std::memory_order_relaxed);
    }
    for (const auto& change : pending)
        change();
}

LoopLockBarrier::LoopLockBarrier() { ++t_barriers; }

LoopLockBarrier::~LoopLockBarrier() { --t_barriers; }

bool LoopLockBarrier::Active() { return t_barriers > 0; }

} // namespace Engine
