#include "platform/kernel/SlimReaderWriterLock.h"

#include <atomic>
#include <thread>

namespace Platform {
namespace {

std::atomic<bool> s_available{true};
constinit thread_local BeforeBlockingHook t_beforeBlocking = nullptr;

} // namespace

bool IsSlimReaderWriterLockAvailable()
{
    return s_available.load();
}

void SetSlimReaderWriterLockAvailable(bool available)
{
    s_available.store(available);
}

void YieldProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void SwitchToThread()
{
    std::this_thread::yield();
}

void SetBeforeBlockingHook(BeforeBlockingHook hook)
{
    t_beforeBlocking = hook;
}

void BeforeBlocking()
{
    if (t_beforeBlocking != nullptr)
        t_beforeBlocking();
}

} // namespace Platform
