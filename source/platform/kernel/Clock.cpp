/*
 * Answers the clock calls from the system clocks, or from a fake clock while one is installed.
 * Each call loads one shared atomic pointer first: null leads to the POSIX clocks or a real sleep,
 * anything else to the fake's own atomics. The fake keeps a single count of elapsed nanoseconds,
 * and its tick count and local time are offsets added to that count, so one advance moves them
 * together.
 */
#include "platform/kernel/Clock.h"

#include <ctime>
#include <thread>

namespace Platform {
namespace {

using Milliseconds = std::chrono::milliseconds;
using LocalMilliseconds = std::chrono::time_point<std::chrono::system_clock, Milliseconds>;

std::atomic<FakeClock*> s_fakeClock{nullptr};

// Widening the seconds before multiplying keeps the product in 64 bits even where time_t is
// narrower.
std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The calendar is read as if the time point were UTC, so no time zone enters the arithmetic.
LocalTime ToLocalTime(LocalMilliseconds time)
{
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day stays non-negative before 1970 too: -1 ms
    // gives 1969-12-31 23:59:59.999, where truncation would give day 0 and a negative remainder.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    LocalTime result;
    result.year = static_cast<std::uint16_t>(int(date.year()));
    result.month = static_cast<std::uint16_t>(unsigned(date.month()));
    result.day = static_cast<std::uint16_t>(unsigned(date.day()));
    result.dayOfWeek = static_cast<std::uint16_t>(weekday{day}.c_encoding());
    result.hour = static_cast<std::uint16_t>(clock.hours().count());
    result.minute = static_cast<std::uint16_t>(clock.minutes().count());
    result.second = static_cast<std::uint16_t>(clock.seconds().count());
    result.milliseconds = static_cast<std::uint16_t>(clock.subseconds().count());
    return result;
}

// Inverse of ToLocalTime, except that dayOfWeek is not read. A day beyond the month's end runs on
// into the next month: 30 February 2001 becomes 2 March.
LocalMilliseconds FromLocalTime(const LocalTime& time)
{
    using namespace std::chrono;
    const sys_days day{year{time.year} / month{time.month} / std::chrono::day{time.day}};
    return day + hours{time.hour} + minutes{time.minute} + seconds{time.second} +
           Milliseconds{time.milliseconds};
}

} // namespace

std::optional<std::int64_t> QueryPerformanceFrequency()
{
    if (const FakeClock* fake = s_fakeClock.load()) {
        if (!fake->m_counterAvailable.load())
            return std::nullopt;
        return FakeClock::kCounterFrequency;
    }
    return std::int64_t{1'000'000'000};
}

std::int64_t QueryPerformanceCounter()
{
    // Nanoseconds are returned unscaled, which is right only while both frequencies stay at
    // 1'000'000'000.
    if (const FakeClock* fake = s_fakeClock.load())
        return fake->m_counterAvailable.load() ? fake->m_nanoseconds.load() : 0;
    return MonotonicNanoseconds();
}

std::uint32_t GetTickCount()
{
    if (const FakeClock* fake = s_fakeClock.load())
        return fake->m_tickOffset.load() + static_cast<std::uint32_t>(fake->m_nanoseconds.load() / 1'000'000);
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

void Sleep(std::uint32_t milliseconds)
{
    if (FakeClock* fake = s_fakeClock.load()) {
        fake->Advance(Milliseconds{milliseconds});
        // Gives threads that poll the fake time a chance to see the step.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(Milliseconds{milliseconds});
}

bool IsClockFake()
{
    return s_fakeClock.load() != nullptr;
}

void SleepMicroseconds(std::uint32_t microseconds)
{
    if (s_fakeClock.load() != nullptr) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds{microseconds});
}

LocalTime GetLocalTime()
{
    if (const FakeClock* fake = s_fakeClock.load()) {
        const auto elapsed = fake->m_nanoseconds.load() / 1'000'000;
        return ToLocalTime(LocalMilliseconds{Milliseconds{fake->m_localTimeOrigin.load() + elapsed}});
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime result;
    result.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    result.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    result.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    result.day = static_cast<std::uint16_t>(parts.tm_mday);
    result.hour = static_cast<std::uint16_t>(parts.tm_hour);
    result.minute = static_cast<std::uint16_t>(parts.tm_min);
    // A leap second reads as the last second of its minute, as Windows has none.
    result.second = static_cast<std::uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    result.milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1'000'000);
    return result;
}

// The fake it replaces is remembered before this one is published.
FakeClock::FakeClock()
    : m_previous(s_fakeClock.load())
    , m_localTimeOrigin(FromLocalTime({2000, 1, 6, 1, 0, 0, 0, 0}).time_since_epoch().count())
{
    s_fakeClock.store(this);
}

// Fakes must go in reverse order of their making, or the pointer restored here may name one
// already destroyed. No other thread may still be inside a clock call that loaded this fake.
FakeClock::~FakeClock()
{
    s_fakeClock.store(m_previous);
}

void FakeClock::Advance(std::chrono::nanoseconds step)
{
    m_nanoseconds.fetch_add(step.count());
}

void FakeClock::SetTickCount(std::uint32_t milliseconds)
{
    // Unsigned wrap-around makes this work for any value: with 5000 ms elapsed, setting 1000
    // stores 4294963296, and adding 5000 again reads 1000.
    m_tickOffset.store(milliseconds - static_cast<std::uint32_t>(m_nanoseconds.load() / 1'000'000));
}

void FakeClock::SetLocalTime(const LocalTime& time)
{
    const auto elapsed = m_nanoseconds.load() / 1'000'000;
    // Taking off the elapsed time makes the next read return the given time, since GetLocalTime
    // adds it back.
    m_localTimeOrigin.store(FromLocalTime(time).time_since_epoch().count() - elapsed);
}

void FakeClock::SetPerformanceCounterAvailable(bool available)
{
    m_counterAvailable.store(available);
}

} // namespace Platform
