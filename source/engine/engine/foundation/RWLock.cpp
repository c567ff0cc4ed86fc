#include "engine/engine/foundation/RWLock.h"

#include <atomic>

namespace Engine {
namespace {

enum class Availability { Unknown, Available, Unavailable };

// Set before any worker starts: the first lock operation runs on the main thread.
std::atomic<Availability> s_availability{Availability::Unknown};

// A step usually lets go within microseconds, and a spin catches that without a trip through
// the scheduler; a step that holds on for a frame is waited for asleep.
constexpr int kSpins = 64;
constexpr int kYields = 16;

template <class TryAcquire, class Acquire>
void SpinYieldBlock(TryAcquire tryAcquire, Acquire acquire)
{
    for (int spin = 0; spin < kSpins; ++spin) {
        if (tryAcquire())
            return;
        Platform::YieldProcessor();
    }
    for (int round = 0; round < kYields; ++round) {
        if (tryAcquire())
            return;
        Platform::SwitchToThread();
    }
    acquire();
}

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

RWLock::Hold RWLock::LockShared()
{
    if (!IsAvailable())
        return Hold::None;
    SpinYieldBlock([this] { return m_lock.TryAcquireShared(); }, [this] { m_lock.AcquireShared(); });
    return Hold::Shared;
}

RWLock::Hold RWLock::LockExclusive()
{
    if (!IsAvailable())
        return Hold::None;
    SpinYieldBlock([this] { return m_lock.TryAcquireExclusive(); }, [this] { m_lock.AcquireExclusive(); });
    return Hold::Exclusive;
}

void RWLock::Unlock(Hold held)
{
    switch (held) {
    case Hold::Shared:
        m_lock.ReleaseShared();
        break;
    case Hold::Exclusive:
        m_lock.ReleaseExclusive();
        break;
    case Hold::None:
        break;
    }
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
