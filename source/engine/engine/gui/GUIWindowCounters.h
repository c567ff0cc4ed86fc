#pragma once

#include <atomic>
#include <cstdint>

namespace Engine {

// Windows drawn since the last render step and windows updated since the last update step; the
// statistics overlay shows them. The two loops may run on different threads, hence atomics.
// Besides, per thread, the windows searched by name.
struct GUIWindowCounters {
    static inline std::atomic<std::int32_t> drawnWindows{0};
    static inline std::atomic<std::int32_t> updatedWindows{0};

    // Windows whose sub-window names a search by name read on this thread (FindWindow,
    // FindSubWindow): the work a load spends on looking windows up is measured with it.
    static inline thread_local std::uint64_t searchedWindows = 0;

    static void ResetDrawn() { drawnWindows.store(0, std::memory_order_relaxed); }
    static void ResetUpdated() { updatedWindows.store(0, std::memory_order_relaxed); }
};

} // namespace Engine
