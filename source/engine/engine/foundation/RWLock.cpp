#include "engine/engine/foundation/RWLock.h"

#include <atomic>

namespace Engine {
namespace {

enum class Availability { Unknown, Available, Unavailable };

// Set before any worker starts: the first lock operation runs on the main thread.
std::atomic<Availability> s_availability{Availability::Unknown};

} // namespace

bool RWLock::InitApi()
{
    const bool available = Platform::IsSlimReaderWriterLockAvailable();
    s_availability.store(available ? Availability::Available : Availability::Unavailable);
    return available;
}

bool RWLock::IsAvailable()
{
    const Availability availability = s_availability.load(std::memory_order_relaxed);
    if (availability == Availability::Unknown)
        return InitApi();
    return availability == Availability::Available;
}

RWLock::RWLock()
{
    IsAvailable();
}

void RWLock::LockShared()
{
    if (!IsAvailable())
        return;
    while (!m_lock.TryAcquireShared())
        Platform::YieldProcessor();
}

void RWLock::LockExclusive()
{
    if (!IsAvailable())
        return;
    while (!m_lock.TryAcquireExclusive())
        Platform::YieldProcessor();
}

void RWLock::UnlockShared()
{
    if (IsAvailable())
        m_lock.ReleaseShared();
}

void RWLock::UnlockExclusive()
{
    if (IsAvailable())
        m_lock.ReleaseExclusive();
}

} // namespace Engine
