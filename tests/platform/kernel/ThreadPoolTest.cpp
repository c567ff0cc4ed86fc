#include "platform/kernel/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/ThreadId.h"

using namespace std::chrono_literals;

namespace {

// Every callback enters, notes its thread, then waits until `expected` callbacks are inside at
// once (or gives up after a while): only concurrent callbacks all see the full count.
struct Rendezvous {
    explicit Rendezvous(int count)
        : expected(count)
    {
    }

    static void Callback(void* context)
    {
        auto& self = *static_cast<Rendezvous*>(context);
        {
            std::lock_guard lock(self.mutex);
            self.threads.insert(Platform::GetCurrentThreadId());
        }
        ++self.inside;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (self.inside.load() < self.expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        if (self.inside.load() >= self.expected)
            ++self.metAll;
    }

    const int expected;
    std::atomic<int> inside{0};
    std::atomic<int> metAll{0};
    std::mutex mutex;
    std::set<std::uint32_t> threads;
};

} // namespace

TEST(ThreadPool, AvailableUnlessSwitchedOff)
{
    EXPECT_TRUE(Platform::IsThreadPoolAvailable());
    Platform::SetThreadPoolAvailable(false);
    EXPECT_FALSE(Platform::IsThreadPoolAvailable());
    Platform::SetThreadPoolAvailable(true);
    EXPECT_TRUE(Platform::IsThreadPoolAvailable());
}

TEST(ThreadPool, NSubmissionsRunAtOnceOnNThreads)
{
    for (std::uint32_t count : {1u, 3u, 5u}) {
        SCOPED_TRACE(count);
        Rendezvous rendezvous(static_cast<int>(count));
        Platform::ThreadPool pool;
        pool.SetThreadMaximum(count);
        pool.SetThreadMinimum(count);
        Platform::ThreadPoolWork* work = pool.CreateWork(&Rendezvous::Callback, &rendezvous);
        for (std::uint32_t i = 0; i < count; ++i)
            pool.SubmitWork(*work);
        pool.WaitForWorkCallbacks(*work, false);
        pool.CloseWork(work);
        EXPECT_EQ(rendezvous.metAll.load(), static_cast<int>(count));
        EXPECT_EQ(rendezvous.threads.size(), count);
        EXPECT_EQ(rendezvous.threads.count(Platform::GetCurrentThreadId()), 0u);
    }
}

TEST(ThreadPool, MaximumLimitsTheThreadsAndTheRestWait)
{
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> done{0};
    struct Context {
        std::atomic<int>& running;
        std::atomic<int>& mostAtOnce;
        std::atomic<int>& done;
    } context{running, mostAtOnce, done};
    auto callback = [](void* raw) {
        auto& c = *static_cast<Context*>(raw);
        const int now = ++c.running;
        int most = c.mostAtOnce.load();
        while (now > most && !c.mostAtOnce.compare_exchange_weak(most, now)) {
        }
        std::this_thread::sleep_for(5ms);
        --c.running;
        ++c.done;
    };
    Platform::ThreadPool pool;
    pool.SetThreadMaximum(2);
    Platform::ThreadPoolWork* work = pool.CreateWork(callback, &context);
    for (int i = 0; i < 8; ++i)
        pool.SubmitWork(*work);
    pool.WaitForWorkCallbacks(*work, false);
    EXPECT_EQ(done.load(), 8);
    EXPECT_LE(mostAtOnce.load(), 2);
}

TEST(ThreadPool, WaitingWithCancelDropsWhatHasNotStarted)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    struct Context {
        std::shared_future<void> released;
        std::atomic<int>& started;
    } context{released, started};
    auto callback = [](void* raw) {
        auto& c = *static_cast<Context*>(raw);
        ++c.started;
        c.released.wait();
    };
    Platform::ThreadPool pool;
    pool.SetThreadMaximum(1);
    Platform::ThreadPoolWork* work = pool.CreateWork(callback, &context);
    for (int i = 0; i < 4; ++i)
        pool.SubmitWork(*work);
    while (started.load() == 0)
        std::this_thread::sleep_for(1ms);

    auto waiter = std::async(std::launch::async, [&] { pool.WaitForWorkCallbacks(*work, true); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout); // the running one is waited for
    release.set_value();
    waiter.get();
    EXPECT_EQ(started.load(), 1);
}

TEST(ThreadPool, AThrowingCallbackIsReportedAndThePoolGoesOn)
{
    Platform::DebugOutputCapture capture;
    std::atomic<int> calls{0};
    auto callback = [](void* raw) {
        if (++*static_cast<std::atomic<int>*>(raw) == 1)
            throw std::runtime_error("first call fails");
    };
    Platform::ThreadPool pool;
    pool.SetThreadMaximum(1);
    Platform::ThreadPoolWork* work = pool.CreateWork(callback, &calls);
    for (int i = 0; i < 3; ++i)
        pool.SubmitWork(*work);
    pool.WaitForWorkCallbacks(*work, false);
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(capture.Text(), L"Platform::ThreadPool: a work callback ended with an exception\n");
}

TEST(ThreadPool, ClosingAWorkOrThePoolLetsSubmittedCallbacksFinish)
{
    std::atomic<int> done{0};
    auto callback = [](void* raw) {
        std::this_thread::sleep_for(10ms);
        ++*static_cast<std::atomic<int>*>(raw);
    };
    {
        Platform::ThreadPool pool;
        Platform::ThreadPoolWork* closed = pool.CreateWork(callback, &done);
        Platform::ThreadPoolWork* open = pool.CreateWork(callback, &done);
        for (int i = 0; i < 3; ++i) {
            pool.SubmitWork(*closed);
            pool.SubmitWork(*open);
        }
        pool.CloseWork(closed);
    }
    EXPECT_EQ(done.load(), 6);
}
