// From the window to the GUI: pointer events pushed into the real window on the offscreen SDL
// driver reach the cursor through the bundled input controls, and a click reaches the GUI
// system in the message pass that reads it. The engine lives once per process, so the checks
// run in a child process with a fresh install folder as working folder.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "DesktopWindowId.h"
#include "EngineProcess.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "platform/window/SdlEvents.h"
#include "platform/window/Window.h"
#include "support/TempFolder.h"

namespace {

using Engine::MyEngine;

class StartRecorder : public SigSlot::has_slots {
public:
    int onStart(Engine::Cursor&, const Engine::CursorAction::Enumeration& action, Engine::ProcessedList& processed)
    {
        starts.push_back(action);
        guiMarks.push_back(processed.GetCount(L"GUISYSTEM"));
        duringPump.push_back(pumping);
        return 0;
    }

    std::vector<Engine::CursorAction::Enumeration> starts;
    std::vector<std::uint32_t> guiMarks;
    std::vector<bool> duringPump;
    bool pumping = false;
};

using EngineProcess::WindowId;

void ClickThroughTheEngine(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_TRUE(engine.GetInputControllerManager()->GetInputControl(L"CURSOR_ACTION_1"));
    Engine::Cursor& cursor = *engine.GetCursor();
    StartRecorder recorder;
    cursor.StartSignal.connect(&recorder, &StartRecorder::onStart);
    Engine::IWindow& window = *engine.GetDisplay()->GetWindow();
    const std::uint32_t id = WindowId(engine);
    const auto pump = [&] {
        std::uint32_t exitValue = 0;
        recorder.pumping = true;
        window.ProcessMessages(exitValue);
        recorder.pumping = false;
    };
    const auto renderPosition = [&] {
        const cml::vector2i p = engine.GetMouseInput()->GetState(false).GetRenderPosition();
        return cml::vector2f(static_cast<float>(p[0]), static_cast<float>(p[1]));
    };

    for (const auto& [x, y] : {std::pair{120, 80}, std::pair{300, 200}, std::pair{310, 190}}) {
        SCOPED_TRACE(x);
        WindowTest::PushMotion(id, x, y);
        pump();
        // An axis control that is active already moves the cursor at the next input step.
        engine.GetInputControllerManager()->Update(0.01f);
        EXPECT_EQ(renderPosition(), cml::vector2f(static_cast<float>(x), static_cast<float>(y)));
        EXPECT_EQ(cursor.GetPosition(), renderPosition());
    }

    WindowTest::PushButton(id, true, SDL_BUTTON_LEFT, 1, 310, 190);
    pump();
    EXPECT_EQ(recorder.starts, (std::vector<Engine::CursorAction::Enumeration>{Engine::CursorAction::ACTION1}));
    EXPECT_EQ(recorder.guiMarks, (std::vector<std::uint32_t>{1})) << "GUISystem::CursorStart took the click";
    EXPECT_EQ(recorder.duringPump, (std::vector<bool>{true}));
}

TEST(PointerInput, MovesReachTheCursorAndAClickTheGUISystemInOneMessagePass)
{
    TestSupport::TempFolder folder;
    for (const char* name : {"input.put", "cursor.cur"})
        std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name, folder.Path() / name);
    EngineProcess::OnStartedEngine(folder, ClickThroughTheEngine);
}

} // namespace
