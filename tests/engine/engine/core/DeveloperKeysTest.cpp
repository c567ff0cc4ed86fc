/*
 * Drives the engine's developer function keys through a test key state and checks what they change
 * on the one MyEngine instance: statistics page, pause bits, time factor, single step, debug run
 * and screenshot requests. Press holds the keys, sends one key-down and releases them; the tests
 * then read the engine's getters. As that instance outlives each test, the fixture resets it
 * before and after, so that one test's changes do not reach the next.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/ImageFileFormat.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"
#include "support/EngineReset.h"
#include "support/TestInputs.h"

namespace {

using Engine::MyEngine;
using Key = Engine::VirtualKeyCode;

// Puts the engine's developer state back as a fresh engine has it.
class DeveloperKeys : public testing::Test {
protected:
    // The member initialisers below run before this body, so Reset can already use engine and
    // state.
    DeveloperKeys() { Reset(); }
    ~DeveloperKeys() override { Reset(); }

    void Reset()
    {
        // F1 is sent with debug mode on, as in F1AloneTurnsThePage. Pages run 0, 1, 2 and back to
        // 0, so from page 1 two presses end the loop; if F1 stopped turning pages, it would not
        // end.
        engine.SetDebugMode(true);
        while (engine.GetStatisticsPage() != 0)
            Press({Key::VKC_F1});
        engine.SetDebugMode(false);
        engine.GetUpdateTimer().SetTimeFactor(1.0);
        // Clears all pause bits, not just kDebugPause, because a test here also sets bit 1.
        engine.GetUpdateTimer().SetPaused(0);
        engine.SaveScreenshot(); // takes a pending request
        ProcessedList processed;
        // Ends a debug run that a test may have left on, since Press itself sends no key-up.
        engine.onKeyUp(state, Key::VKC_F4, processed);
    }

    // Holds the keys, sends key-down for the last one, releases them all.
    void Press(const std::vector<Key::Enumeration>& keys)
    {
        // keys must not be empty, and the key to send goes last: {SHIFT, F7} sends F7 while SHIFT
        // counts as held.
        for (const auto key : keys)
            state.Press(key);
        ProcessedList processed;
        engine.onKeyDown(state, *std::prev(keys.end()), processed);
        state.ReleaseAll();
    }

    using ProcessedList = Engine::ProcessedList;
    MyEngine& engine = MyEngine::Instance();
    TestSupport::TestKeyState state;
};

TEST_F(DeveloperKeys, F7WithShiftOrCtrlRequestsAScreenshot)
{
    Platform::FakeClock clock;
    // The file name takes its numbers from this time without zero padding: it becomes
    // 2017.3.5_9.7.3, with the third and the last field left out.
    clock.SetLocalTime({2017, 3, 0, 5, 9, 7, 3, 0});
    // Debug mode varies to show that it plays no part: F7 alone requests nothing even with it on,
    // and the modifiers work with it off. When both are held SHIFT wins, giving JPG.
    struct {
        const char* what;
        std::initializer_list<Key::Enumeration> keys;
        bool debugMode;
        bool pending;
        int kind;
    } cases[] = {
        {"F7 alone", {Key::VKC_F7}, true, false, 0},
        {"SHIFT+F7", {Key::VKC_SHIFT, Key::VKC_F7}, false, true, Engine::ImageFileFormat::JPG},
        {"CTRL+F7", {Key::VKC_CONTROL, Key::VKC_F7}, false, true, Engine::ImageFileFormat::PNG},
        {"SHIFT+CTRL+F7", {Key::VKC_SHIFT, Key::VKC_CONTROL, Key::VKC_F7}, true, true, Engine::ImageFileFormat::JPG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetDebugMode(c.debugMode);
        Press(c.keys);
        EXPECT_EQ(engine.IsScreenshotPending(), c.pending);
        if (c.pending) {
            EXPECT_EQ(engine.GetScreenshotKind(), c.kind);
            EXPECT_EQ(engine.GetScreenshotFileName(), L"Screenshot_2017.3.5_9.7.3");
        }
        // No renderer is installed: the request is dropped, and cleared all the same.
        engine.SaveScreenshot();
        // The cleared request also keeps one row's result from passing as the next row's.
        EXPECT_FALSE(engine.IsScreenshotPending());
    }
}

// With the loops on workers the input loop may press CTRL+F7 while a frame is drawn: the frame
// has decided on the overlay by then, so the request waits for the next frame, which leaves the
// overlay out and saves.
TEST_F(DeveloperKeys, WithLoopWorkersAScreenshotRequestWaitsForTheNextFrame)
{
    Engine::LoopChanges::SetDeferred(true);
    // ApplyPending stands for the start of a frame here. This first call takes in whatever was
    // queued earlier, so the second one applies the key press alone.
    Engine::LoopChanges::Render().ApplyPending();
    Press({Key::VKC_CONTROL, Key::VKC_F7});
    EXPECT_FALSE(engine.IsScreenshotPending()) << "not within the frame being drawn";
    Engine::LoopChanges::Render().ApplyPending();
    EXPECT_TRUE(engine.IsScreenshotPending());
    EXPECT_EQ(engine.GetScreenshotKind(), Engine::ImageFileFormat::PNG);
    // Deferring is a static switch that Reset does not touch, so the test has to turn it back
    // itself.
    Engine::LoopChanges::SetDeferred(false);
}

TEST_F(DeveloperKeys, F1AloneTurnsThePage)
{
    // The presses build on one another: the page goes to 1 and 2, SHIFT+F1 leaves it at 2, and the
    // next F1 wraps to 0.
    engine.SetDebugMode(true);
    // Vectors: an initializer_list inside a pair would outlive its elements.
    const std::vector<std::pair<std::vector<Key::Enumeration>, int>> presses{
        {{Key::VKC_F1}, 1}, {{Key::VKC_F1}, 2}, {{Key::VKC_SHIFT, Key::VKC_F1}, 2}, {{Key::VKC_F1}, 0}};
    for (const auto& [keys, page] : presses) {
        Press(keys);
        EXPECT_EQ(engine.GetStatisticsPage(), page);
    }
}

TEST_F(DeveloperKeys, SpeedPauseStepAndRunOnlyInDebugMode)
{
    Engine::Timer& update = engine.GetUpdateTimer();
    Press({Key::VKC_F2});
    Press({Key::VKC_F3});
    Press({Key::VKC_F4});
    Press({Key::VKC_SHIFT, Key::VKC_F3});
    EXPECT_EQ(update.GetPaused(), 0);
    EXPECT_FALSE(engine.IsDebugRun());
    EXPECT_EQ(update.GetTimeFactor(), 1.0);

    engine.SetDebugMode(true);
    // One step is the float 1.1 widened to double, hence 1.100000023841858. Two steps up multiply
    // to about 1.21, and SHIFT+F4 takes one of them back.
    Press({Key::VKC_SHIFT, Key::VKC_F3});
    Press({Key::VKC_SHIFT, Key::VKC_F3});
    EXPECT_DOUBLE_EQ(update.GetTimeFactor(), 1.100000023841858 * 1.100000023841858);
    Press({Key::VKC_SHIFT, Key::VKC_F4});
    EXPECT_DOUBLE_EQ(update.GetTimeFactor(), 1.100000023841858);
    EXPECT_DOUBLE_EQ(update.GetInverseTimeFactor(), 1.0 / 1.100000023841858);
    // This sets the factor outright, so exact comparison fits, while the computed steps above
    // allow for rounding.
    Press({Key::VKC_SHIFT, Key::VKC_F2});
    EXPECT_EQ(update.GetTimeFactor(), 1.0);

    // The paused value is a set of bits. F2 toggles kDebugPause alone, so a pause held through bit
    // 1 survives both presses; writing 0 instead would resume a timer that something else had
    // paused.
    update.SetPaused(1);
    Press({Key::VKC_F2});
    EXPECT_EQ(update.GetPaused(), 1 | MyEngine::kDebugPause);
    Press({Key::VKC_F2});
    EXPECT_EQ(update.GetPaused(), 1);

    Press({Key::VKC_F3});
    EXPECT_TRUE(engine.IsDebugSingleStep());
    Press({Key::VKC_F4});
    EXPECT_TRUE(engine.IsDebugRun());
    ProcessedList processed;
    engine.onKeyUp(state, Key::VKC_F4, processed);
    EXPECT_FALSE(engine.IsDebugRun());
}

// Keeps the calls as text in call order, so an empty list proves that no event was opened or
// closed and no label set.
class RecordingProfiler final : public Engine::GraphicsDebugProfiler {
public:
    void BeginEvent(const std::wstring& name) override { events.push_back(L"begin " + name); }
    void EndEvent() override { events.push_back(L"end"); }
    void SetLabel(const std::wstring& name) override { events.push_back(L"label " + name); }
    std::vector<std::wstring> events;
};

TEST_F(DeveloperKeys, OverlayIsNeitherDrawnOutsideDebugModeNorIntoAScreenshot)
{
    RecordingProfiler profiler;
    Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
    slot.profiler = &profiler;
    slot.enabled = true;

    // Two separate reasons to draw nothing: first debug mode is off, then it is on but a
    // screenshot request is pending. The list is not cleared in between, so one check covers both
    // calls.
    engine.DrawStatistics(L"");
    engine.SetDebugMode(true);
    Press({Key::VKC_CONTROL, Key::VKC_F7});
    engine.DrawStatistics(L"");
    EXPECT_TRUE(profiler.events.empty());

    // The slot is global and the profiler lives on this test's stack, so the pointer has to go
    // before the test returns.
    slot.profiler = nullptr;
    slot.enabled = false;
}

} // namespace
