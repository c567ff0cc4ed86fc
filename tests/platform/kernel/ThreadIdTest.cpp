#include "platform/kernel/ThreadId.h"

#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

TEST(ThreadId, IsTheKernelsIdOfEachThread)
{
    const std::uint32_t mainId = Platform::GetCurrentThreadId();
    EXPECT_EQ(mainId, static_cast<std::uint32_t>(getpid())); // the main thread's id is the process id
    std::uint32_t otherId = 0;
    std::thread([&otherId] { otherId = Platform::GetCurrentThreadId(); }).join();
    EXPECT_NE(otherId, mainId);
    EXPECT_NE(otherId, 0u);
}

TEST(ThreadId, FakeAnswersOnlyOnItsOwnThreadAndNests)
{
    const std::uint32_t realId = Platform::GetCurrentThreadId();
    {
        Platform::FakeThreadId outer(0x1a2c);
        std::uint32_t otherId = 0;
        std::thread([&otherId] { otherId = Platform::GetCurrentThreadId(); }).join();
        EXPECT_NE(otherId, 0x1a2cu);
        {
            Platform::FakeThreadId inner(7);
            EXPECT_EQ(Platform::GetCurrentThreadId(), 7u);
        }
        EXPECT_EQ(Platform::GetCurrentThreadId(), 0x1a2cu);
    }
    EXPECT_EQ(Platform::GetCurrentThreadId(), realId);
}
