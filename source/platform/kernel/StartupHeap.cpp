#include "platform/kernel/StartupHeap.h"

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

// Joined at exit; the worker only asks the kernel to back a range, which takes milliseconds.
struct Populator {
    std::thread thread;
    ~Populator()
    {
        if (thread.joinable())
            thread.join();
    }
};

Populator s_populator;
std::once_flag s_prepared;

// One heap for every thread, set before main starts any: the threads that decode pictures,
// read files or open the sound device would otherwise each keep a heap of their own, holding
// what they freed (20 MB in the level). Small blocks still come from each thread's own cache,
// without the heap's lock.
[[maybe_unused]] const bool s_oneHeap = [] { return mallopt(M_ARENA_MAX, 1) == 1; }();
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
        // Grows the heap by the reserve, which the free hands back to its top, untrimmed.
        void* block = std::malloc(bytes);
        if (block == nullptr)
            return;
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        std::free(block);
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t begin = (first + page - 1) / page * page;
        const std::uintptr_t end = (first + bytes) / page * page;
        if (page == 0 || end <= begin)
            return;
        // Backing the range writes nothing, so the heap may hand it out meanwhile. A kernel
        // without either advice leaves the pages to their first touch, as before.
        auto* range = reinterpret_cast<void*>(begin);
        const std::size_t length = end - begin;
        madvise(range, length, MADV_HUGEPAGE);
        try {
            s_populator.thread = std::thread([range, length] { madvise(range, length, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
            // No thread to spare: the pages come on first touch.
        }
    });
#else
    static_cast<void>(bytes);
#endif
}

} // namespace Platform
