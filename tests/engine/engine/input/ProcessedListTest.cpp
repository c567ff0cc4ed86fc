#include "engine/engine/input/ProcessedList.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Engine::ProcessedList;

TEST(ProcessedList, TryProcessAsksOrClaimsMarkProcessedCountsClearForgets)
{
    // Each step runs on one list, in order.
    enum class Op { Try, Mark, Clear };
    const struct {
        Op op;
        const wchar_t* receiver;
        std::uint32_t count;
        bool answer;
    } steps[] = {
        {Op::Try, L"CURSOR", 0, true}, // only asks: nobody marked it
        {Op::Try, L"CURSOR", 0, true},
        {Op::Mark, L"CURSOR", 0, false},
        {Op::Try, L"CURSOR", 0, false},
        {Op::Try, L"CURSOR", 1, false},
        {Op::Try, L"ALL", 1, true}, // claims it
        {Op::Try, L"ALL", 1, false},
        {Op::Try, L"ALL", 0, false},
        {Op::Try, L"GUI", 0, true}, // other names are apart
        {Op::Clear, L"", 0, false},
        {Op::Try, L"CURSOR", 0, true},
        {Op::Try, L"ALL", 1, true},
    };
    ProcessedList list(L"MOUSEDOWN");
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(index++);
        switch (step.op) {
        case Op::Try:
            EXPECT_EQ(list.TryProcess(step.receiver, step.count), step.answer);
            break;
        case Op::Mark:
            list.MarkProcessed(step.receiver);
            break;
        case Op::Clear:
            list.Clear();
            break;
        }
    }
    EXPECT_EQ(list.GetName(), L"MOUSEDOWN");
}

TEST(ProcessedList, MarksAddUpAndAskingLeavesTheCount)
{
    ProcessedList list;
    EXPECT_TRUE(list.TryProcess(L"GUI", 0));
    EXPECT_EQ(list.GetCount(L"GUI"), 0u);
    list.MarkProcessed(L"GUISYSTEM");
    list.MarkProcessed(L"GUISYSTEM");
    EXPECT_EQ(list.GetCount(L"GUISYSTEM"), 2u);
    EXPECT_TRUE(list.TryProcess(L"ALL", 3));
    EXPECT_EQ(list.GetCount(L"ALL"), 3u);
    list.SetName(L"KEYHOLD");
    EXPECT_EQ(list.GetName(), L"KEYHOLD");
    EXPECT_EQ(list.GetCount(L"GUISYSTEM"), 2u);
}

TEST(ProcessedList, OneClaimWinsAmongReceiversOnManyThreads)
{
    ProcessedList list;
    std::vector<int> claimed(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < claimed.size(); ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 100; ++n)
                list.MarkProcessed(L"GUI");
            claimed[i] = list.TryProcess(L"ALL", 1) ? 1 : 0;
        });
    for (auto& thread : threads)
        thread.join();
    int winners = 0;
    for (int c : claimed)
        winners += c;
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(list.GetCount(L"GUI"), 800u);
}

} // namespace
