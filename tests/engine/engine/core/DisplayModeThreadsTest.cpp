#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "support/NullRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/resources/MyEngine.h"

namespace {

using Engine::MyEngine;

class IdleWindow final : public Engine::IWindow {
public:
    IdleWindow()
        : IWindow(L"IdleWindow", nullptr)
    {
    }
    bool Init() override
    {
        SetInitialised(true);
        return true;
    }
    bool ApplySettings() override { return true; }
    void Show(bool) override {}
    void SetTitle(const std::wstring&) override {}
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size = cml::vector2i(800, 600); }
    Handle GetHandle() override { return nullptr; }
    bool ProcessMessages(std::uint32_t&) override { return true; }
};

class ModesRenderer final : public TestSupport::NullRenderer {
public:
    ModesRenderer()
        : NullRenderer(L"ModesRenderer")
    {
    }
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(std::vector<Engine::TextureFormat::Enumeration>,
                                                              std::vector<Engine::TextureFormat::Enumeration>) override
    {
        return {Engine::DisplayMode(800, 600, Engine::TextureFormat::XRGB8_U, 60),
                Engine::DisplayMode(1024, 768, Engine::TextureFormat::XRGB8_U, 60)};
    }
};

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
            engine.SetRenderPeriod(0.001);
            engine.SetUpdatePeriod(0.001);
            engine.SetInputPeriod(0.001);
            engine.SetLoopThreads(7);
            Engine::Display& display = *engine.GetDisplay();
            display.InstallWindow(std::make_shared<IdleWindow>());
            display.InstallRenderer(std::make_shared<ModesRenderer>());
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
