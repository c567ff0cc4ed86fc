#include "engine/engine/foundation/LoopChanges.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LoopSetting.h"

namespace {

using Engine::LoopChanges;
using Engine::LoopSetting;

// Leaves the process as the engine leaves it when no loop worker runs.
class LoopChangesTest : public testing::Test {
protected:
    ~LoopChangesTest() override { LoopChanges::SetDeferred(false); }
};

struct Limits {
    int low = 0;
    int high = 0;
};

TEST_F(LoopChangesTest, WithoutWorkersAChangeAppliesWhereItIsMade)
{
    LoopChanges changes;
    std::vector<int> applied;
    changes.Post([&] { applied.push_back(1); });
    EXPECT_EQ(applied, std::vector<int>{1});

    LoopSetting<Limits> setting(changes, Limits{1, 2});
    setting.Change([](Limits& limits) { limits.high = 9; });
    EXPECT_EQ(setting.Get().high, 9);
    EXPECT_EQ(setting.GetLatest().high, 9);
}

TEST_F(LoopChangesTest, WhileWorkersRunTheLoopAppliesChangesInOrderAtItsNextStep)
{
    LoopChanges changes;
    std::vector<int> applied;
    LoopSetting<Limits> setting(changes, Limits{1, 2});
    LoopChanges::SetDeferred(true);
    changes.Post([&] { applied.push_back(1); });
    setting.Change([](Limits& limits) {
        limits.low = 5;
        limits.high = 6;
    });
    changes.Post([&] { applied.push_back(2); });

    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(setting.Get().low, 1); // the loop's view stays as it was until its step
    EXPECT_EQ(setting.GetLatest().low, 5);

    changes.ApplyPending();
    EXPECT_EQ(applied, (std::vector<int>{1, 2}));
    EXPECT_EQ(setting.Get().low, 5);
    EXPECT_EQ(setting.Get().high, 6);
    changes.ApplyPending();
    EXPECT_EQ(applied.size(), 2u);
}

TEST_F(LoopChangesTest, WhatWaitsWhenTheWorkersEndIsApplied)
{
    LoopChanges::SetDeferred(true);
    int applied = 0;
    LoopChanges::Update().Post([&] { ++applied; });
    EXPECT_EQ(applied, 0);
    LoopChanges::SetDeferred(false);
    EXPECT_EQ(applied, 1);
}

TEST_F(LoopChangesTest, TheLoopSeesEveryChangeWholeWhileOtherThreadsChangeIt)
{
    LoopChanges changes;
    // Both values always change together: a step must never see them apart.
    LoopSetting<Limits> setting(changes);
    LoopChanges::SetDeferred(true);
    std::atomic<bool> running{true};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 1; running; ++i)
                setting.Set(Limits{i * 2 + w, -(i * 2 + w)});
        });
    }
    int torn = 0;
    for (int step = 0; step < 20000; ++step) {
        changes.ApplyPending();
        const Limits& seen = setting.Get();
        if (seen.low != -seen.high)
            ++torn;
    }
    running = false;
    for (auto& writer : writers)
        writer.join();
    changes.ApplyPending();
    EXPECT_EQ(torn, 0);
    // Whatever order the posts came in, the loop ends with the latest value.
    EXPECT_EQ(setting.Get().low, setting.GetLatest().low);
}

} // namespace
