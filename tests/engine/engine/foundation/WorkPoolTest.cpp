#include "engine/engine/foundation/WorkPool.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine/foundation/IThread.h"
#include "engine/engine/foundation/error.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/ThreadPool.h"

using namespace std::chrono_literals;

namespace {

// Items that count their runs and wait, each in its run, until every item of the group has
// started (or a long while has passed): only items that run at the same time all meet.
struct Group {
    int size = 0;
    std::atomic<int> started{0};
    std::atomic<int> met{0};
    std::mutex mutex;
    std::set<std::uint32_t> threads;
};

class MeetingItem : public Engine::IThread {
public:
    explicit MeetingItem(Group& group)
        : m_group(group)
    {
    }

    void Run() override
    {
        ++runs;
        {
            std::lock_guard lock(m_group.mutex);
            m_group.threads.insert(Platform::GetCurrentThreadId());
        }
        // Wait for the whole round this run belongs to.
        const int ticket = ++m_group.started;
        const int expected = (ticket + m_group.size - 1) / m_group.size * m_group.size;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (m_group.started.load() < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        if (m_group.started.load() >= expected)
            ++m_group.met;
    }

    std::atomic<int> runs{0};

private:
    Group& m_group;
};

template <typename Throw>
class ThrowingItem : public Engine::IThread {
public:
    void Run() override { Throw{}(); }
};

class WorkPoolTest : public ::testing::Test {
protected:
    void SetUp() override { UseSystemPool(true); }
    void TearDown() override { UseSystemPool(true); }

    static bool UseSystemPool(bool available)
    {
        Platform::SetThreadPoolAvailable(available);
        return Engine::WorkPool::LoadApi();
    }
};

} // namespace

TEST_F(WorkPoolTest, EveryItemRunsOnceAtTheSameTimeOnAThreadOfItsOwn)
{
    Group group;
    group.size = 3;
    MeetingItem items[] = {MeetingItem(group), MeetingItem(group), MeetingItem(group)};
    Engine::WorkPool pool;
    for (MeetingItem& item : items)
        pool.Items().push_back(&item);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        pool.RunItems();
        pool.WaitForItems();
        for (const MeetingItem& item : items)
            EXPECT_EQ(item.runs.load(), round);
        EXPECT_EQ(group.met.load(), 3 * round);
    }
    EXPECT_EQ(group.threads.size(), 3u); // the pool has exactly as many threads as items
    EXPECT_EQ(group.threads.count(Platform::GetCurrentThreadId()), 0u);
}

TEST_F(WorkPoolTest, WithoutTheSystemPoolNothingRuns)
{
    EXPECT_FALSE(UseSystemPool(false));
    Group group;
    group.size = 1;
    MeetingItem item(group);
    {
        Engine::WorkPool pool;
        pool.Items().push_back(&item);
        pool.RunItems();
        pool.WaitForItems();
    }
    EXPECT_EQ(item.runs.load(), 0);
}

TEST_F(WorkPoolTest, AWorkerEndedByAnExceptionEndsOnlyItself)
{
    struct ThrowEngineError {
        void operator()() { throw Engine::error(L"Render step failed"); }
    };
    struct ThrowStandardException {
        void operator()() { throw std::runtime_error("update step failed"); }
    };
    struct ThrowSomethingElse {
        void operator()() { throw 42; }
    };
    ThrowingItem<ThrowEngineError> engineError;
    ThrowingItem<ThrowStandardException> standardException;
    ThrowingItem<ThrowSomethingElse> somethingElse;
    Group group;
    group.size = 1;
    MeetingItem survivor(group);

    Platform::DebugOutputCapture capture;
    Engine::WorkPool pool;
    pool.Items() = {&engineError, &standardException, &survivor, &somethingElse};
    pool.RunItems();
    pool.WaitForItems();

    EXPECT_EQ(survivor.runs.load(), 1);
    const std::wstring text = capture.Text();
    for (const wchar_t* line : {L"Engine::WorkPool::WorkCallback worker ended by an exception: Render step failed\n",
                                L"Engine::WorkPool::WorkCallback worker ended by an exception: update step failed\n",
                                L"Engine::WorkPool::WorkCallback worker ended by an exception: unknown exception\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(line)));
        EXPECT_NE(text.find(line), std::wstring::npos);
    }
}
