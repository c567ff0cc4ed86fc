#include "platform/kernel/Clock.h"

#include <ctime>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(FakeClock, CounterAndTickCountFollowTheTestsSteps)
{
    Platform::FakeClock clock;
    EXPECT_EQ(Platform::QueryPerformanceFrequency(), Platform::FakeClock::kCounterFrequency);
    EXPECT_EQ(Platform::GetLocalTime(), (Platform::LocalTime{2000, 1, 6, 1, 0, 0, 0, 0}));

    struct {
        std::chrono::nanoseconds step;
        std::int64_t counter;
        std::uint32_t tickCount;
    } const steps[] = {
        {0ns, 0, 0},
        {30ms, 30'000'000, 30},
        {500us, 30'500'000, 30}, // under a millisecond: the tick count stands still
        {500us, 31'000'000, 31},
        {2s, 2'031'000'000, 2031},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.counter);
        clock.Advance(s.step);
        EXPECT_EQ(Platform::QueryPerformanceCounter(), s.counter);
        EXPECT_EQ(Platform::GetTickCount(), s.tickCount);
    }
}

TEST(FakeClock, TickCountWrapsAfter32Bits)
{
    Platform::FakeClock clock;
    clock.Advance(7ms);
    clock.SetTickCount(0xFFFFFFF0u);
    EXPECT_EQ(Platform::GetTickCount(), 0xFFFFFFF0u);
    clock.Advance(32ms);
    EXPECT_EQ(Platform::GetTickCount(), 0x10u);
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 39'000'000);
}

TEST(FakeClock, SleepAdvancesTheFakeTimeWithoutWaiting)
{
    Platform::FakeClock clock;
    const auto before = std::chrono::steady_clock::now();
    Platform::Sleep(60'000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(Platform::GetTickCount(), 60'000u);
}

TEST(FakeClock, CanHideThePerformanceCounter)
{
    Platform::FakeClock clock;
    clock.SetPerformanceCounterAvailable(false);
    EXPECT_EQ(Platform::QueryPerformanceFrequency(), std::nullopt);
}

TEST(FakeClock, NestedFakesRestoreTheOuterOneAndThenTheSystemClock)
{
    {
        Platform::FakeClock outer;
        outer.Advance(5ms);
        {
            Platform::FakeClock inner;
            EXPECT_EQ(Platform::GetTickCount(), 0u);
        }
        EXPECT_EQ(Platform::GetTickCount(), 5u);
    }
    // The system counter runs on the monotonic clock in nanoseconds.
    EXPECT_EQ(Platform::QueryPerformanceFrequency(), 1'000'000'000);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    EXPECT_GE(Platform::QueryPerformanceCounter(), std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

TEST(SystemClock, SleepWaitsAndBothClocksMoveOn)
{
    const std::int64_t counterBefore = Platform::QueryPerformanceCounter();
    const std::uint32_t ticksBefore = Platform::GetTickCount();
    Platform::Sleep(30);
    const std::int64_t counterAfter = Platform::QueryPerformanceCounter();
    const std::uint32_t ticksAfter = Platform::GetTickCount();
    EXPECT_GE(counterAfter - counterBefore, 30'000'000);
    EXPECT_GE(ticksAfter - ticksBefore, 29u); // both readings are truncated to milliseconds
    EXPECT_LT(ticksAfter - ticksBefore, 10'000u);
}

TEST(FakeClock, LocalTimeRunsWithTheClockOverTheCalendar)
{
    struct {
        Platform::LocalTime start;
        std::chrono::nanoseconds step;
        Platform::LocalTime expected;
    } const cases[] = {
        // 5 March 2017 was a Sunday.
        {{2017, 3, 0, 5, 9, 7, 3, 250}, 0ns, {2017, 3, 0, 5, 9, 7, 3, 250}},
        {{2017, 3, 0, 5, 9, 7, 3, 250}, 1750ms, {2017, 3, 0, 5, 9, 7, 5, 0}},
        {{2017, 3, 0, 5, 23, 59, 59, 999}, 1ms, {2017, 3, 1, 6, 0, 0, 0, 0}},
        {{2016, 2, 0, 28, 12, 0, 0, 0}, 24h, {2016, 2, 1, 29, 12, 0, 0, 0}},
        {{2017, 2, 0, 28, 12, 0, 0, 0}, 24h, {2017, 3, 3, 1, 12, 0, 0, 0}},
        {{1999, 12, 0, 31, 23, 59, 59, 500}, 500ms, {2000, 1, 6, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.start.year) + "-" + ::testing::PrintToString(c.start.month));
        Platform::FakeClock clock;
        clock.Advance(123us); // the time set is the time read, whatever the clock stood at
        clock.SetLocalTime(c.start);
        clock.Advance(c.step);
        EXPECT_EQ(Platform::GetLocalTime(), c.expected);
    }
}

TEST(SystemClock, LocalTimeIsTheCalendarOfTheLocalZone)
{
    const std::time_t before = std::time(nullptr);
    const Platform::LocalTime now = Platform::GetLocalTime();
    const std::time_t after = std::time(nullptr);

    std::tm first{};
    std::tm last{};
    localtime_r(&before, &first);
    localtime_r(&after, &last);
    // Read between two readings of the C library, the time matches one of them to the minute.
    const bool matches = [&] {
        for (const std::tm* parts : {&first, &last}) {
            if (now.year == parts->tm_year + 1900 && now.month == parts->tm_mon + 1 &&
                now.day == parts->tm_mday && now.dayOfWeek == parts->tm_wday && now.hour == parts->tm_hour &&
                now.minute == parts->tm_min)
                return true;
        }
        return false;
    }();
    EXPECT_TRUE(matches);
    EXPECT_LT(now.second, 60);
    EXPECT_LT(now.milliseconds, 1000);
}
