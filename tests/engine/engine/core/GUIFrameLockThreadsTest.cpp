// The GUI system's update and drawing on the engine's loop workers while another thread routes
// clicks under the GUI system's frame lock, and a click slot drags a window and changes the
// display mode. The render step waits for the frame lock, so the mode change (which pauses the
// render loop) must not wait for the render loop while the frame lock is held.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/core/WorkerLoops.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/RecordingSprite.h"

namespace GUIFrameLockThreadsTests {

using Engine::GUIWindow;
using Engine::MyEngine;

struct Loops : SigSlot::has_slots {
    Engine::GUISystem* system = nullptr;
    std::atomic<int> frames{0};
    std::atomic<int> modeChanges{0};
    int onRender(Engine::Timer&)
    {
        system->Draw();
        frames.fetch_add(1);
        return 0;
    }
    int onUpdate(Engine::Timer& timer)
    {
        system->Update(timer);
        return 0;
    }
    int onModeChanged(const Engine::DisplayModeFullscreen&)
    {
        modeChanges.fetch_add(1);
        return 0;
    }
};

// What a click on the button does: the panel moves, and the display switches its mode.
struct ClickSlot : SigSlot::has_slots {
    GUIWindow* panel = nullptr;
    int clicks = 0;
    int onClick(GUIWindow*, const Engine::CursorAction::Enumeration&)
    {
        ++clicks;
        const float x = static_cast<float>(clicks % 10) * 0.01f;
        panel->GetActualState().Shape().SetRelativ(
            Engine::QUAD<float>(Engine::RECTANGLE<float>(x, 0.1f, x + 0.5f, 0.6f)));
        panel->ApplyActualChanges();
        // A render step is now waiting for the frame lock this thread holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Engine::Display& display = *MyEngine::Instance().GetDisplay();
        Engine::DisplayModeFullscreen request = display.GetCurrentMode();
        request.SetRenderResolution(clicks % 2 == 0 ? 800 : 1024, clicks % 2 == 0 ? 600 : 768);
        display.SetMode(request, false, true);
        return 0;
    }
};

TEST(GUIFrameLockWithWorkers, AClickThatChangesTheDisplayModeUnderTheFrameLockDoesNotHang)
{
    EXPECT_EXIT(
        {
            // A hang is the failure this test looks for.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::_Exit(5);
            }).detach();
            MyEngine& engine = MyEngine::Instance();
            Engine::Display& display = CoreTest::UseWorkerLoops(engine);
            if (!display.Init())
                std::_Exit(2);

            TestSupport::RecordingSprite sprite;
            Engine::GUISystem system;
            system.SetSprite(&sprite);
            system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 800.0f, 600.0f)));
            Engine::XML::Node root;
            if (!Engine::XML::NodeFile::Deserialize(
                    root, LR"(<GUI><WINDOW NAME="PANEL"><WINDOW NAME="BUTTON"/></WINDOW></GUI>)"))
                std::_Exit(3);
            system.Load(root);
            const std::shared_ptr<GUIWindow> panel = system.GetWindows().at(0);
            const std::shared_ptr<GUIWindow> button = panel->FindSubWindow(L"BUTTON");

            Loops loops;
            loops.system = &system;
            engine.SignalRender.connect(&loops, &Loops::onRender);
            engine.SignalUpdate.connect(&loops, &Loops::onUpdate);
            display.ModeChangedSignal.connect(&loops, &Loops::onModeChanged);
            ClickSlot click;
            click.panel = panel.get();
            button->sigClick.connect(&click, &ClickSlot::onClick);

            // The cursor routing's part: clicks reach the button under the frame lock.
            constexpr int kClicks = 20;
            std::thread input([&] {
                while (loops.frames.load() < 3)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int i = 0; i < kClicks; ++i) {
                    const int changes = loops.modeChanges.load();
                    {
                        const Engine::GUISystem::FrameLock lock(system);
                        button->sigClick.emit(button.get(), Engine::CursorAction::ACTION1);
                    }
                    // One change at a time: the main loop keeps only the latest request.
                    while (loops.modeChanges.load() == changes)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                engine.Stop(0);
            });
            engine.Start();
            input.join();
            engine.SignalRender.disconnect(&loops);
            engine.SignalUpdate.disconnect(&loops);
            const bool done = engine.AreWorkersInUse() && click.clicks == kClicks && loops.modeChanges.load() >= kClicks;
            std::_Exit(done ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace GUIFrameLockThreadsTests
