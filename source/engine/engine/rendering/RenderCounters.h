#pragma once

#include <atomic>
#include <cstdint>

namespace Engine {

// What the renderer and its sprite layer drew since the render step last set them back to 0;
// the statistics overlay shows them. Counted on the render thread, read by the overlay there,
// atomic only so that a reader on another thread sees whole values.
struct RenderCounters {
    static inline std::atomic<std::int32_t> drawCalls{0};
    static inline std::atomic<std::int32_t> sprites{0};
    static inline std::atomic<std::int32_t> quads{0};

    static void Reset()
    {
        drawCalls.store(0, std::memory_order_relaxed);
        sprites.store(0, std::memory_order_relaxed);
        quads.store(0, std::memory_order_relaxed);
    }
};

} // namespace Engine
