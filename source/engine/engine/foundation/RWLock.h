#pragma once

#include "platform/kernel/SlimReaderWriterLock.h"

namespace Engine {

// A reader/writer lock on the system's slim reader/writer lock: a loop step holds it shared,
// other code takes it exclusively to keep that step out. Not recursive: a thread that holds it
// must not take it again. Acquiring first spins briefly on the try operations, so the hand-over
// from a step that ends to a waiting thread stays short, then yields its time slice a few
// times, and then blocks: a writer that waits out a whole frame does not burn a core.
//
// On a system without such locks every operation does nothing; the engine then runs no
// workers, so nothing needs the lock.
class RWLock {
public:
    // What a lock operation took; Unlock releases exactly that.
    enum class Hold { None, Shared, Exclusive };

    // Asks the system whether it offers the locks and keeps the answer for every lock operation
    // after it. The first lock operation of a run asks by itself.
    static bool InitApi();

    RWLock();
    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    // Return Hold::None, taking nothing, when the system offers no locks.
    Hold LockShared();
    Hold LockExclusive();
    // Releases what a lock operation returned, whatever the system's answer is by now.
    void Unlock(Hold held);

    // Release a hold of that kind; do nothing while the system offers no locks.
    void UnlockShared();
    void UnlockExclusive();

private:
    static bool IsAvailable();

    Platform::SlimReaderWriterLock m_lock;
};

} // namespace Engine
