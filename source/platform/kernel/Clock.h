#pragma once
// Stand-ins for the Windows clocks: the performance counter, the millisecond tick count, Sleep
// and the local time.
//
// The performance counter and the tick count both run on the monotonic clock. The tick count
// keeps only 32 bits of milliseconds, so it wraps after about 49.7 days as Windows' does.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace Platform {

// The fields and their order of Windows' SYSTEMTIME. Month 1-12, day of week 0 = Sunday.
struct LocalTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Counter ticks per second; empty when the system offers no performance counter.
std::optional<std::int64_t> QueryPerformanceFrequency();
std::int64_t QueryPerformanceCounter();
std::uint32_t GetTickCount();
void Sleep(std::uint32_t milliseconds);
// A nap shorter than the millisecond Sleep offers, for waits that round to 0 ms. Under a fake
// clock it only yields: fake time moves when the test says so.
void SleepMicroseconds(std::uint32_t microseconds);
LocalTime GetLocalTime();
// Whether a FakeClock is read now.
bool IsClockFake();

// While it lives, every clock above reads the time this object is given, on every thread.
// The counter starts at 0, the tick count at 0 and the local time at 2000-01-01 00:00:00.000;
// all three move together with Advance. Sleep advances the fake time by its argument and
// returns at once, so code that paces itself by sleeping runs without waiting.
// Fakes nest; the one made last is read, and destroying it brings back the one before.
class FakeClock {
public:
    static constexpr std::int64_t kCounterFrequency = 1'000'000'000;

    FakeClock();
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(std::chrono::nanoseconds step);
    // Places the tick count; later advances count on from here (and wrap past 0xFFFFFFFF).
    void SetTickCount(std::uint32_t milliseconds);
    // The local time now; the day of week is derived from the date and the given one ignored.
    void SetLocalTime(const LocalTime& time);
    // Hides the performance counter, as on a system that has none.
    void SetPerformanceCounterAvailable(bool available);

private:
    friend std::optional<std::int64_t> QueryPerformanceFrequency();
    friend std::int64_t QueryPerformanceCounter();
    friend std::uint32_t GetTickCount();
    friend void Sleep(std::uint32_t milliseconds);
    friend LocalTime GetLocalTime();

    FakeClock* m_previous;
    std::atomic<std::int64_t> m_nanoseconds{0};
    std::atomic<std::uint32_t> m_tickOffset{0};
    // Milliseconds since 1970-01-01 of the local time when m_nanoseconds was 0.
    std::atomic<std::int64_t> m_localTimeOrigin;
    std::atomic<bool> m_counterAvailable{true};
};

} // namespace Platform
