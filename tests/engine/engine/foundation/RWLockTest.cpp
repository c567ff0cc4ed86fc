#include "engine/engine/foundation/RWLock.h"

#include <atomic>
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
