#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Changes to what one of the engine's loops reads during its steps. While loop workers run, a
// change made on any thread waits here and the loop applies it itself at the start of its next
// step, so a step never sees a setting half changed and never races its writer. While every loop
// shares the main thread, a change applies where it is made.
class LoopChanges {
public:
    static LoopChanges& Render();
    static LoopChanges& Update();
    static LoopChanges& Input();

    // The main loop says whether loop workers run. Turning it off applies whatever waits, so call
    // it only once the workers have ended.
    static void SetDeferred(bool deferred);
    static bool IsDeferred();

    LoopChanges() = default;
    LoopChanges(const LoopChanges&) = delete;
    LoopChanges& operator=(const LoopChanges&) = delete;

    // Any thread. Changes apply in the order they were posted.
    void Post(std::function<void()> change);
    // The owning loop, at the start of each step.
    void ApplyPending();

private:
    std::mutex m_lock;
    std::vector<std::function<void()>> m_pending;
    std::atomic<bool> m_hasPending{false};
};

// Marks the stretches in which this thread holds a lock that a loop step waits for (the GUI
// system's frame lock). Inside one the thread must not wait for a loop's own lock, or the step
// and the thread would wait for each other: code that would (a display-mode change) hands its
// work to the main loop instead.
class LoopLockBarrier {
public:
    LoopLockBarrier();
    ~LoopLockBarrier();
    LoopLockBarrier(const LoopLockBarrier&) = delete;
    LoopLockBarrier& operator=(const LoopLockBarrier&) = delete;

    static bool Active();
};

} // namespace Engine
