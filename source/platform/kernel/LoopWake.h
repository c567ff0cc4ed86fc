#pragma once
// A sleep between loop steps that what the loop must answer at once (window input, a message
// posted from another thread) cuts short. One process-wide wake: only the main loop sleeps on it.

#include <cstdint>

namespace Platform {

class LoopWake {
public:
    // Sleeps up to `microseconds`, or less if Wake is called meanwhile or was called since the
    // last sleep ended. True when woken early. Under a FakeClock it advances the fake time by
    // the sleep and returns at once, telling whether a wake came.
    static bool SleepFor(std::uint32_t microseconds);
    // Any thread; cheap, so it may be called for every input event.
    static void Wake();
    // A descriptor whose input also ends the sleep (the display's connection, whose events are
    // read only when the loop pumps); -1 for none.
    static void Watch(int descriptor);
};

} // namespace Platform
