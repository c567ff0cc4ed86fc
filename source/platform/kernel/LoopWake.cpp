#include "platform/kernel/LoopWake.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/kernel/Clock.h"

namespace Platform {
namespace {

std::mutex s_lock;
std::condition_variable s_woken;
bool s_pending = false;

} // namespace

bool LoopWake::SleepFor(std::uint32_t microseconds)
{
    // Under a fake clock the sleep moves the fake time, as Sleep does, and a wake is only seen.
    if (IsClockFake()) {
        Sleep((microseconds + 999) / 1000);
        const std::lock_guard lock(s_lock);
        return std::exchange(s_pending, false);
    }
    std::unique_lock lock(s_lock);
    s_woken.wait_for(lock, std::chrono::microseconds(microseconds), [] { return s_pending; });
    const bool woken = s_pending;
    s_pending = false;
    return woken;
}

void LoopWake::Wake()
{
    {
        const std::lock_guard lock(s_lock);
        s_pending = true;
    }
    s_woken.notify_one();
}

} // namespace Platform
