#pragma once
// Counts the heap allocations of a benchmark: the global operator new replaced by one that
// counts and calls malloc. Include it in exactly one source file of a benchmark executable.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Bench {

inline std::atomic<std::uint64_t> g_allocations{0};

// The allocations made so far by this process.
inline std::uint64_t Allocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace Bench

void* operator new(std::size_t size)
{
    Bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// GCC sees the malloc behind the replaced operator new and takes free for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#pragma GCC diagnostic pop
