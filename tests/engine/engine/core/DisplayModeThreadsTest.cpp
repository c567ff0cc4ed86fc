#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/core/WorkerLoops.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/resources/MyEngine.h"

namespace {

using Engine::MyEngine;

// Stops the engine once the countdown has reverted the mode.
struct RevertWatcher : SigSlot::has_slots {
    int onEnded(bool keep)
    {
        ended.push_back(keep);
        return 0;
    }
    int onChanged(const Engine::DisplayModeFullscreen& mode)
    {
        if (mode.width == 1024)
            MyEngine::Instance().Stop(0);
        return 0;
    }
    std::vector<bool> ended;
};

// The countdown expires inside a render step on the render worker, which holds the render lock
// shared; the revert must neither wait for that step nor run beside it.
TEST(DisplayWithWorkers, AnExpiredCountdownRevertsWithoutHanging)
{
    EXPECT_EXIT(
        {
            MyEngine& engine = MyEngine::Instance();
            Engine::Display& display = CoreTest::UseWorkerLoops(engine);
            display.GetBaseParams().confirmTime = 0.05f;
            if (!display.Init())
                std::_Exit(2);
            Engine::DisplayModeFullscreen request = display.GetCurrentMode();
            request.SetRenderResolution(800, 600);
            display.SetMode(request, true, true);
            if (display.GetCurrentMode().width != 800 || !display.IsConfirmRunning())
                std::_Exit(3);
            RevertWatcher watcher;
            display.ConfirmEndedSignal.connect(&watcher, &RevertWatcher::onEnded);
            display.ModeChangedSignal.connect(&watcher, &RevertWatcher::onChanged);

            engine.Start();
            const bool reverted = engine.AreWorkersInUse() && display.GetCurrentMode().width == 1024 &&
                                  watcher.ended == std::vector<bool>{false};
            std::_Exit(reverted ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
