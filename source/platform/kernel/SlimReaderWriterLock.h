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

class SlimReaderWriterLock {
public:
    bool TryAcquireShared() { return m_mutex.try_lock_shared(); }
    bool TryAcquireExclusive() { return m_mutex.try_lock(); }
    void AcquireShared() { m_mutex.lock_shared(); }
    void AcquireExclusive() { m_mutex.lock(); }
    void ReleaseShared() { m_mutex.unlock_shared(); }
    void ReleaseExclusive() { m_mutex.unlock(); }

private:
    std::shared_mutex m_mutex;
};

} // namespace Platform
