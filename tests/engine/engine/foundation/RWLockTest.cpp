#include "engine/engine/foundation/RWLock.h"

#include <atomic>
#include <ctime>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class RWLockTest : public ::testing::Test {
protected:
    void SetUp() override { UseSystemLocks(true); }
    void TearDown() override { UseSystemLocks(true); }

    static void UseSystemLocks(bool available)
    {
        Platform::SetSlimReaderWriterLockAvailable(available);
        Engine::RWLock::InitApi();
    }

    // True when `take` gets through within the wait. Whatever it took is released afterwards
    // by `release` on the same thread, once `finish` is set.
    struct Attempt {
        std::atomic<bool> through{false};
        std::atomic<bool> finish{false};
        std::thread thread;

        template <typename Take, typename Release>
        Attempt(Take take, Release release)
            : thread([this, take, release] {
                take();
                through = true;
                while (!finish)
                    std::this_thread::sleep_for(1ms);
                release();
            })
        {
        }

        bool GetsThroughWithin(std::chrono::milliseconds wait) const
        {
            const auto deadline = std::chrono::steady_clock::now() + wait;
            while (!through && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            return through;
        }

        ~Attempt()
        {
            finish = true;
            thread.join();
        }
    };
};

} // namespace

TEST_F(RWLockTest, ReadersShareAndAWriterWaitsForAllOfThem)
{
    Engine::RWLock lock;
    Attempt reader([&] { lock.LockShared(); }, [&] { lock.UnlockShared(); });
    ASSERT_TRUE(reader.GetsThroughWithin(5s));
    lock.LockShared(); // a second reader gets in beside the first

    Attempt writer([&] { lock.LockExclusive(); }, [&] { lock.UnlockExclusive(); });
    EXPECT_FALSE(writer.GetsThroughWithin(50ms));
    lock.UnlockShared();
    EXPECT_FALSE(writer.GetsThroughWithin(50ms));
    reader.finish = true;
    EXPECT_TRUE(writer.GetsThroughWithin(5s));

    Attempt lateReader([&] { lock.LockShared(); }, [&] { lock.UnlockShared(); });
    EXPECT_FALSE(lateReader.GetsThroughWithin(50ms));
    writer.finish = true;
    EXPECT_TRUE(lateReader.GetsThroughWithin(5s));
}

TEST_F(RWLockTest, WritersTakeTurns)
{
    Engine::RWLock lock;
    long counter = 0; // guarded by the lock only
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.LockExclusive();
                counter = counter + 1;
                lock.UnlockExclusive();
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(counter, 4 * 20000);
}

TEST_F(RWLockTest, WithoutSystemLocksEveryOperationReturnsAtOnceAndChangesNothing)
{
    Engine::RWLock lock;
    lock.LockShared();

    UseSystemLocks(false);
    EXPECT_FALSE(Engine::RWLock::InitApi());
    auto unlocked = std::async(std::launch::async, [&] {
        lock.UnlockShared(); // must not release the hold taken above
        lock.LockExclusive();
        lock.LockExclusive(); // nothing is held, so even a second take returns
        lock.UnlockExclusive();
    });
    ASSERT_EQ(unlocked.wait_for(5s), std::future_status::ready);

    UseSystemLocks(true);
    Attempt writer([&] { lock.LockExclusive(); }, [&] { lock.UnlockExclusive(); });
    EXPECT_FALSE(writer.GetsThroughWithin(50ms)); // the first hold is still there
    lock.UnlockShared();
    EXPECT_TRUE(writer.GetsThroughWithin(5s));
}

TEST_F(RWLockTest, TheSystemsAnswerIsKeptUntilAskedAgain)
{
    Engine::RWLock lock;
    Platform::SetSlimReaderWriterLockAvailable(false); // not asked again: the locks still work
    lock.LockExclusive();
    Attempt reader([&] { lock.LockShared(); }, [&] { lock.UnlockShared(); });
    EXPECT_FALSE(reader.GetsThroughWithin(50ms));
    lock.UnlockExclusive();
    EXPECT_TRUE(reader.GetsThroughWithin(5s));
}

namespace {

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

TEST_F(RWLockTest, AWriterWaitingOutALongHoldSleepsInsteadOfSpinning)
{
    struct {
        const char* what;
        bool readerHolds;
    } cases[] = {{"writer behind a reader", true}, {"reader behind a writer", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::RWLock lock;
        const Engine::RWLock::Hold first = c.readerHolds ? lock.LockShared() : lock.LockExclusive();
        std::atomic<double> waitingCpu{-1.0};
        std::thread waiter([&] {
            const double before = ThreadCpuSeconds();
            const Engine::RWLock::Hold held = c.readerHolds ? lock.LockExclusive() : lock.LockShared();
            waitingCpu = ThreadCpuSeconds() - before;
            lock.Unlock(held);
        });
        // About a frame and a half at 10 frames per second.
        std::this_thread::sleep_for(150ms);
        EXPECT_EQ(waitingCpu.load(), -1.0); // still waiting
        lock.Unlock(first);
        waiter.join();
        EXPECT_LT(waitingCpu.load(), 0.03);
    }
}

TEST_F(RWLockTest, UnlockReleasesWhatTheLockTookWhateverTheSystemSaysMeanwhile)
{
    using Hold = Engine::RWLock::Hold;
    struct {
        const char* what;
        bool availableAtLock;
        bool exclusive;
        Hold expected;
    } cases[] = {
        {"shared, then the locks go away", true, false, Hold::Shared},
        {"exclusive, then the locks go away", true, true, Hold::Exclusive},
        {"shared without locks, then they come", false, false, Hold::None},
        {"exclusive without locks, then they come", false, true, Hold::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::RWLock lock;
        UseSystemLocks(c.availableAtLock);
        const Hold held = c.exclusive ? lock.LockExclusive() : lock.LockShared();
        EXPECT_EQ(held, c.expected);
        UseSystemLocks(!c.availableAtLock);
        lock.Unlock(held);

        // Nothing is left held, and nothing was released twice: a writer gets in and out.
        UseSystemLocks(true);
        Attempt writer([&] { lock.LockExclusive(); }, [&] { lock.UnlockExclusive(); });
        EXPECT_TRUE(writer.GetsThroughWithin(5s));
    }
}
