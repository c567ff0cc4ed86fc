#include "platform/kernel/LoopWake.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// Long enough that a sleep that was not woken would fail the test by its result, not its time.
constexpr std::uint32_t kLongSleep = 60'000'000;

TEST(LoopWake, AWakeBeforeTheSleepEndsItAndIsUsedUp)
{
    Platform::LoopWake::Wake();
    EXPECT_TRUE(Platform::LoopWake::SleepFor(kLongSleep));
    EXPECT_FALSE(Platform::LoopWake::SleepFor(0));
}

TEST(LoopWake, AWakeFromAnotherThreadEndsALongSleep)
{
    std::thread waker([] { Platform::LoopWake::Wake(); });
    EXPECT_TRUE(Platform::LoopWake::SleepFor(kLongSleep));
    waker.join();
}

TEST(LoopWake, ASleepNobodyWakesRunsOut)
{
    EXPECT_FALSE(Platform::LoopWake::SleepFor(1000));
}

} // namespace
