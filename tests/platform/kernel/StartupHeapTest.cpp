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

// Waits until the worker has backed the block, or gives up after a long while.
bool BecomesResident(void* block, std::size_t size)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool resident = Resident(block, size);
    while (!resident && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        resident = Resident(block, size);
    }
    return resident;
}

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
    EXPECT_TRUE(BecomesResident(block, kBlock));
    std::free(block);
#endif
}

TEST(StartupHeap, TheHeapGrownLaterIsBackedBeforeItsFirstTouch)
{
#if defined(VERDALUNE_SANITIZED_HEAP)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    Platform::PrepareStartupHeap(16u << 20);
    // More than the startup reserve: the heap has to move its end into fresh memory.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto oldEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    Platform::PrepareHeapGrowth(20u << 20);
    const auto newEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // The heap's end moves past the grown block by its pad (128 KiB by default).
    constexpr std::uintptr_t kPad = 128u << 10;
    ASSERT_GT(newEnd, oldEnd + kPad + 2 * page);
    // The whole pages between the old end and the block's, which nothing has touched.
    const std::uintptr_t begin = (oldEnd + page - 1) / page * page;
    const std::uintptr_t end = (newEnd - kPad) / page * page - page;
    EXPECT_TRUE(BecomesResident(reinterpret_cast<void*>(begin), end - begin));
#endif
}

TEST(StartupHeap, ABlockBackedInTheBackgroundKeepsWhatItHolds)
{
    constexpr std::size_t kBytes = 2u << 20;
    void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    // In use already: its first bytes are written, the rest is untouched.
    for (std::size_t i = 0; i < 100; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    // Off the page grid at both ends: only its whole pages are backed.
    Platform::BackInBackground(bytes + 1, kBytes - 2);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_TRUE(BecomesResident(bytes + page, kBytes - 2 * page));
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(bytes[i], i + 1);
    EXPECT_EQ(bytes[kBytes / 2], 0);
    munmap(mapped, kBytes);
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
