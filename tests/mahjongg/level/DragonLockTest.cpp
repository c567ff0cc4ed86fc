// The dragon lock: taken once per path with the system's locks and without them, the level's
// signals free of it (a listener may call back into the level), and the segment lists read
// whole by a render worker while the update path plays.
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/RWLock.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DragonLevelTestData.h"
#include "platform/kernel/SlimReaderWriterLock.h"

namespace DragonLockTests {

using DragonTest::DragonFixture;
using DragonTest::Row;
using Mahjongg::DragonLevel;
using Mahjongg::LevelState;

// Switches the system's locks for a scope.
class SystemLocks {
public:
    explicit SystemLocks(bool available) { Use(available); }
    ~SystemLocks() { Use(true); }
    SystemLocks(const SystemLocks&) = delete;
    SystemLocks& operator=(const SystemLocks&) = delete;

private:
    static void Use(bool available)
    {
        Platform::SetSlimReaderWriterLockAvailable(available);
        Engine::RWLock::InitApi();
    }
};

// A listener that calls back into the level from every signal that can end or change the game,
// taking the dragon lock shared and exclusively.
struct Reentrant : SigSlot::has_slots {
    explicit Reentrant(DragonLevel& level)
        : level(level)
    {
        level.LevelEnded.connect(this, &Reentrant::onEnded);
        level.MovesLeftChanged.connect(this, &Reentrant::onMovesLeft);
        level.MoveDone.connect(this, &Reentrant::onMoveDone);
    }
    int onEnded(const double&, const bool&, const std::uint32_t&)
    {
        ++ended;
        cameras += level.GetCameras().size();
        level.RemoveDragonTile(0);
        return 0;
    }
    int onMovesLeft(int)
    {
        cameras += level.GetCameras().size();
        return 0;
    }
    int onMoveDone()
    {
        segments += level.GetSegmentCount();
        return 0;
    }
    DragonLevel& level;
    int ended = 0;
    std::size_t cameras = 0;
    std::size_t segments = 0;
};

TEST(DragonLock, EveryPathTakesItOnceWithAndWithoutSystemLocks)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "system locks" : "no system locks");
        const SystemLocks locks(available);
        {
            // Clicks to the win, with listeners calling back.
            DragonFixture fixture(DragonTest::kOneKindSet, true);
            DragonLevel& level = fixture.Make(Row(2));
            Reentrant listener(level);
            ASSERT_TRUE(fixture.Click(0));
            ASSERT_TRUE(level.Undo());
            ASSERT_TRUE(level.Redo());
            ASSERT_TRUE(fixture.Click(1));
            EXPECT_EQ(level.GetState(), LevelState::WON);
            EXPECT_EQ(listener.ended, 1);
            EXPECT_GT(listener.cameras, 0u);
            EXPECT_EQ(level.GetNestedLockCount(), 0u);
        }
        {
            // The crawl to the goal, which ends the game inside the walk.
            DragonFixture fixture(DragonTest::kOneKindSet, true);
            DragonLevel& level = fixture.Make(Row(8));
            Reentrant listener(level);
            bool advance = true;
            level.SkipAnimations(advance);
            float scale = 1.0f;
            bool flag = false;
            level.Mix(scale, flag);
            level.Tipp();
            level.OnHover(fixture.Middle(fixture.Board(0)));
            for (int frame = 0; frame < 400 && !level.IsFinished(); ++frame) {
                double step = 0.1;
                level.UpdateTime(step);
                level.GetCamera(cml::vector2f(400.0f, 60.0f));
            }
            EXPECT_EQ(level.GetState(), LevelState::LOST);
            EXPECT_EQ(listener.ended, 1);
            EXPECT_EQ(level.GetNestedLockCount(), 0u);
        }
    }
}

TEST(DragonLock, ARenderWorkerReadsWholeListsWhileTheLevelPlays)
{
    const SystemLocks locks(true);
    DragonFixture fixture(DragonTest::kOneKindSet, true);
    DragonLevel& level = fixture.Make(Row(16));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread render([&] {
        while (!stop.load()) {
            const auto cameras = level.GetCameras();
            bool whole = !cameras.empty() && cameras.size() <= 1 + level.GetDragonTiles().size();
            for (const auto& camera : cameras)
                whole = whole && camera != nullptr;
            // The look-up by position reads the segments' windows, which the level moves: like
            // the GUI's drawing, it runs under the frame lock the program's update step holds.
            {
                const Engine::GUISystem::FrameLock frame(*fixture.system);
                if (!level.GetCamera(cml::vector2f(400.0f, 60.0f)))
                    whole = false;
            }
            if (!whole)
                ++torn;
            ++reads;
        }
    });

    std::size_t next = 0;
    for (int frame = 0; frame < 600 && !level.IsFinished(); ++frame) {
        const Engine::GUISystem::FrameLock held(*fixture.system);
        double step = 0.05;
        level.UpdateTime(step);
        if (frame % 20 == 10) {
            if (next < level.GetBoardTiles().size() && !fixture.Board(next).IsRemoved())
                fixture.Click(next);
            ++next;
        }
        if (frame % 50 == 25)
            level.Undo();
        if (frame % 30 == 0)
            level.AddDragonTile(DragonLevel::kBehindTail, nullptr);
    }
    // Let the worker read at least a few times before it stops.
    while (reads.load() < 10)
        std::this_thread::yield();
    stop = true;
    render.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(level.GetNestedLockCount(), 0u);
}

} // namespace DragonLockTests
