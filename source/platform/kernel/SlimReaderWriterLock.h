#pragma once
// Stand-in for Windows' slim reader/writer lock (SRWLOCK): shared and exclusive holds, no owner,
// not recursive.

#include <shared_mutex>

namespace Platform {

// Whether the system offers slim reader/writer locks. It does; tests switch the answer off to
// run the engine as it runs on a system without them.
bool IsSlimReaderWriterLockAvailable();
void SetSlimReaderWriterLockAvailable(bool available);

// Hint to the processor that the caller is spinning on a lock (Windows' YieldProcessor). The
// thread keeps its time slice.
void YieldProcessor();
// Gives the rest of the time slice to another ready thread (Windows' SwitchToThread).
void SwitchToThread();

// What a thread hands back before it sleeps on a lock: something it keeps between calls that
// the lock's holder may be waiting for (the graphics context inside a scene), so the two never
// wait for each other. Per thread; none by default. Locks that the render step may wait for
// call BeforeBlocking when they cannot be taken at once.
using BeforeBlockingHook = void (*)();
void SetBeforeBlockingHook(BeforeBlockingHook hook);
void BeforeBlocking();

class SlimReaderWriterLock {
public:
    bool TryAcquireShared() { return m_mutex.try_lock_shared(); }
    bool TryAcquireExclusive() { return m_mutex.try_lock(); }
    void AcquireShared()
    {
        if (m_mutex.try_lock_shared())
            return;
        BeforeBlocking();
        m_mutex.lock_shared();
    }
    void AcquireExclusive()
    {
        if (m_mutex.try_lock())
            return;
        BeforeBlocking();
        m_mutex.lock();
    }
    void ReleaseShared() { m_mutex.unlock_shared(); }
    void ReleaseExclusive() { m_mutex.unlock(); }

private:
    std::shared_mutex m_mutex;
};

} // namespace Platform
