#include "platform/kernel/StartupHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Platform {
namespace {

#if defined(__GLIBC__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// glibc's upper limit for blocks served from the heap.
constexpr int kLargestHeapBlock = 32 << 20;

// One worker at a time, joined before the next and at exit; it only asks the kernel to back a
// range, which takes milliseconds.
class Populator {
public:
    ~Populator()
    {
        const std::lock_guard guard(m_lock);
        if (m_thread.joinable())
            m_thread.join();
    }

    // The whole pages of the block at `first`; `huge` lets the system use huge pages there.
    void Back(std::uintptr_t first, std::size_t bytes, bool huge)
    {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        if (first == 0 || page == 0)
            return;
        const std::uintptr_t begin = (first + page - 1) / page * page;
        const std::uintptr_t end = (first + bytes) / page * page;
        if (end <= begin)
            return;
        // Backing the range writes nothing, so its owner may use it meanwhile. A kernel without
        // either advice leaves the pages to their first touch.
        auto* range = reinterpret_cast<void*>(begin);
        const std::size_t length = end - begin;
        if (huge)
            madvise(range, length, MADV_HUGEPAGE);
        const std::lock_guard guard(m_lock);
        if (m_thread.joinable())
            m_thread.join();
        try {
            m_thread = std::thread([range, length] { madvise(range, length, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
            // No thread to spare: the pages come on first touch.
        }
    }

private:
    std::mutex m_lock;
    std::thread m_thread;
};

Populator s_populator;
std::once_flag s_prepared;
// Blocks of the sizes grown come from the heap: before, they would be mappings of their own,
// which the free gives back at once.
std::atomic<bool> s_heapServesLargeBlocks{false};

// One heap for every thread, set before main starts any: the threads that decode pictures,
// read files or open the sound device would otherwise each keep a heap of their own, holding
// what they freed (20 MB in the level). Small blocks still come from each thread's own cache,
// without the heap's lock.
[[maybe_unused]] const bool s_oneHeap = [] { return mallopt(M_ARENA_MAX, 1) == 1; }();

// Grows the heap by `bytes`, which the free hands back to its top, untrimmed, and backs them.
void GrowHeap(std::size_t bytes, bool huge)
{
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    s_populator.Back(address, bytes, huge);
}
#endif

} // namespace

void PrepareStartupHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    std::call_once(s_prepared, [bytes] {
        if (bytes == 0 || bytes >= static_cast<std::size_t>(kLargestHeapBlock))
            return;
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, 4 * kLargestHeapBlock);
        s_heapServesLargeBlocks.store(true, std::memory_order_release);
        GrowHeap(bytes, true);
    });
#else
    static_cast<void>(bytes);
#endif
}

void PrepareHeapGrowth(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (bytes > 0 && bytes < static_cast<std::size_t>(kLargestHeapBlock)
        && s_heapServesLargeBlocks.load(std::memory_order_acquire))
        GrowHeap(bytes, false);
#else
    static_cast<void>(bytes);
#endif
}

void BackInBackground(const void* block, std::size_t bytes)
{
#if defined(__GLIBC__)
    s_populator.Back(reinterpret_cast<std::uintptr_t>(block), bytes, false);
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
}

} // namespace Platform
