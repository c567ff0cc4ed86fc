#pragma once

namespace Engine {

class Timer;

// The engine's "INTERNAL_TIMER": the timer its main loop advances on the main thread. Delayed
// starts of sounds put their one-shot slots on it. Null while no main loop runs. The timer is not
// owned: whoever installs one removes it before it is destroyed.
void SetInternalTimer(Timer* timer);
Timer* GetInternalTimer();

// Installs a timer for its lifetime and then brings back the one before (the main loop; tests).
class InternalTimerScope {
public:
    explicit InternalTimerScope(Timer& timer);
    ~InternalTimerScope();
    InternalTimerScope(const InternalTimerScope&) = delete;
    InternalTimerScope& operator=(const InternalTimerScope&) = delete;

private:
    Timer* m_previous;
};

} // namespace Engine
