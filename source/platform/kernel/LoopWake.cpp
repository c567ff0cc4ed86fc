#include "platform/kernel/LoopWake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/kernel/Clock.h"

namespace Platform {
namespace {

// Counts the wakes not yet taken; a sleep reads it empty.
int WakeDescriptor()
{
    static const int descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return descriptor;
}

std::atomic<int> s_watched{-1};

bool TakeWakes()
{
    std::uint64_t count = 0;
    return read(WakeDescriptor(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

} // namespace

bool LoopWake::SleepFor(std::uint32_t microseconds)
{
    // Under a fake clock the sleep moves the fake time, as Sleep does, and a wake is only seen.
    if (IsClockFake()) {
        Sleep((microseconds + 999) / 1000);
        return TakeWakes();
    }
    const int watched = s_watched.load(std::memory_order_acquire);
    pollfd descriptors[2] = {{WakeDescriptor(), POLLIN, 0}, {watched, POLLIN, 0}};
    const nfds_t count = watched >= 0 ? 2 : 1;
    const timespec timeout{static_cast<time_t>(microseconds / 1'000'000),
                           static_cast<long>(microseconds % 1'000'000) * 1000};
    const bool ready = ppoll(descriptors, count, &timeout, nullptr) > 0;
    bool woken = TakeWakes();
    if (ready && count == 2 && descriptors[1].revents != 0) {
        woken = true;
        // A connection that hung up or failed would end every sleep at once.
        if ((descriptors[1].revents & POLLIN) == 0)
            s_watched.store(-1, std::memory_order_release);
    }
    return woken;
}

void LoopWake::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(WakeDescriptor(), &one, sizeof one);
}

void LoopWake::Watch(int descriptor)
{
    s_watched.store(descriptor, std::memory_order_release);
}

} // namespace Platform
