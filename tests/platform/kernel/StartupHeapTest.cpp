#include "platform/kernel/StartupHeap.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VERDALUNE_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VERDALUNE_SANITIZED_HEAP 1
#endif

#if !defined(VERDALUNE_SANITIZED_HEAP)
// Whether every whole page of the block is backed by memory, asked without touching it.
bool Resident(void* block, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (first + page - 1) / page * page;
    const std::uintptr_t end = (first + size) / page * page;
    std::vector<unsigned char> pages((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0)
        return false;
    for (const unsigned char flags : pages)
        if ((flags & 1) == 0)
            return false;
    return true;
}
#endif

} // namespace

TEST(StartupHeap, ALargeBlockMadeAfterwardsIsBackedBeforeItsFirstTouch)
{
#if defined(VERDALUNE_SANITIZED_HEAP)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    Platform::PrepareStartupHeap(16u << 20);
    // Far above the size from which blocks otherwise get fresh mappings of their own.
    constexpr std::size_t kBlock = 4u << 20;
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    // The worker backs the heap in the background.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool resident = Resident(block, kBlock);
    while (!resident && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        resident = Resident(block, kBlock);
    }
    EXPECT_TRUE(resident);
    std::free(block);
#endif
}

// A thread the program starts allocates from the program's one heap (between the data segment
// and the break), not from a heap of its own that would keep what the thread frees.
TEST(StartupHeap, AnotherThreadsBlocksComeFromTheOneHeap)
{
#if defined(VERDALUNE_SANITIZED_HEAP)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    // A single-threaded start gives the main thread's heap its first blocks.
    std::free(std::malloc(64));
    std::uintptr_t address = 0;
    std::thread([&address] {
        void* block = std::malloc(4096);
        address = reinterpret_cast<std::uintptr_t>(block);
        std::free(block);
    }).join();
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_LT(address, heapEnd);
    EXPECT_GT(address + (std::uintptr_t(1) << 30), heapEnd);
#endif
}
