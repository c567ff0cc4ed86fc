#pragma once

#include "platform/kernel/SlimReaderWriterLock.h"

namespace Engine {

// A reader/writer lock on the system's slim reader/writer lock: a loop step holds it shared,
// other code takes it exclusively to keep that step out. Not recursive: a thread that holds it
// must not take it again. Acquiring spins on the try operations instead of blocking, so the
// hand-over from a step that ends to a waiting thread is short.
//
// On a system without such locks every operation does nothing; the engine then runs no
// workers, so nothing needs the lock.
class RWLock {
public:
    // Asks the system whether it offers the locks and keeps the answer for every lock operation
    // after it. The first lock operation of a run asks by itself.
    static bool InitApi();

    RWLock();
    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    void LockShared();
    void LockExclusive();
    void UnlockShared();
    void UnlockExclusive();

private:
    static bool IsAvailable();

    Platform::SlimReaderWriterLock m_lock;
};

} // namespace Engine
