#include "engine/plugins/windesktop/WinDesktopWindow.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace {

using WinDesktop::WinDesktopWindow;

// Records focus changes and every re-emitted message.
class WindowListener : public SigSlot::has_slots {
public:
    explicit WindowListener(Engine::IWindow& window)
    {
        window.SignalFocusChanged.connect(this, &WindowListener::onFocus);
        window.SignalMessage.connect(this, &WindowListener::onMessage);
    }
    int onFocus(const bool& active)
    {
        focus.push_back(active);
        return 0;
    }
    int onMessage(const Engine::IWindow::Handle&, const std::uint32_t& message, const std::uint32_t&, const std::int32_t&)
    {
        messages.push_back(message);
        return 0;
    }

    std::vector<bool> focus;
    std::vector<std::uint32_t> messages;
};

class OpenWindow : public testing::Test {
protected:
    OpenWindow() { EXPECT_TRUE(window.Init({})); }

    Platform::Window& Native() { return *window.GetNativeWindow(); }

    Engine::DisplayBaseParams params;
    WinDesktopWindow window{nullptr, params};
};

TEST_F(OpenWindow, TheQuitMessageStoresItsExitCodeStopsThePumpAndCallsTheQuitHandler)
{
    std::vector<std::int32_t> stopped;
    window.SetQuitHandler([&](std::int32_t code) { stopped.push_back(code); });
    Native().PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    Native().PostQuitMessage(3);
    Native().PostMessage(Platform::WM_KEYUP, 0x41, 1);

    std::int32_t exitValue = -1;
    EXPECT_FALSE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(exitValue, 3);
    EXPECT_EQ(stopped, (std::vector<std::int32_t>{3}));
    // The message after the quit waits for the next pump.
    EXPECT_TRUE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(stopped.size(), 1u);
}

TEST_F(OpenWindow, ClosingTheWindowQuitsWithZero)
{
    WindowListener listener(window);
    Native().PostMessage(Platform::WM_CLOSE, 0, 0);
    std::int32_t exitValue = -1;
    EXPECT_FALSE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(exitValue, 0);
    EXPECT_EQ(listener.messages, (std::vector<std::uint32_t>{Platform::WM_CLOSE}));
}

TEST_F(OpenWindow, ActivationBecomesTheFocusSignal)
{
    WindowListener listener(window);
    Native().PostMessage(Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0);
    Native().PostMessage(Platform::WM_ACTIVATE, Platform::WA_ACTIVE, 0);
    Native().PostMessage(Platform::WM_ACTIVATE, 2 /* WA_CLICKACTIVE */, 0);
    EXPECT_TRUE(window.ProcessMessages(nullptr));
    EXPECT_EQ(listener.focus, (std::vector<bool>{false, true, true}));
}

TEST_F(OpenWindow, WhileAModeIsAppliedMessagesAreOnlyReemitted)
{
    WindowListener listener(window);
    params.modeChangeInProgress = true;
    Native().PostMessage(Platform::WM_ACTIVATE, Platform::WA_ACTIVE, 0);
    Native().PostMessage(Platform::WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.ProcessMessages(nullptr));
    EXPECT_EQ(listener.messages, (std::vector<std::uint32_t>{Platform::WM_ACTIVATE, Platform::WM_CLOSE}));
    EXPECT_TRUE(listener.focus.empty());
    params.modeChangeInProgress = false;
}

TEST(WinDesktopWindow, AnswersTheDisplayOnceOpen)
{
    Engine::DisplayBaseParams params;
    WinDesktopWindow window(nullptr, params);
    std::int32_t workWidth = 0, workHeight = 0, desktopWidth = 0, desktopHeight = 0;
    EXPECT_FALSE(window.ApplySettings());
    EXPECT_FALSE(window.GetDesktopSize(workWidth, workHeight, desktopWidth, desktopHeight));
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(window.GetDisplayParams(), &params);
    params.actualMode.fullscreen = false;
    params.actualMode.SetWindowSize(320, 200);
    EXPECT_EQ(window.GetClientSize(), (std::pair<std::int32_t, std::int32_t>{320, 200}));

    ASSERT_TRUE(window.Init({}));
    EXPECT_NE(window.GetHandle(), nullptr);
    EXPECT_TRUE(window.GetDesktopSize(workWidth, workHeight, desktopWidth, desktopHeight));
    EXPECT_GT(desktopWidth, 0);
    EXPECT_GT(workHeight, 0);
    params.actualMode.SetWindowSize(400, 300);
    EXPECT_TRUE(window.ApplySettings());
    EXPECT_EQ(window.GetClientSize(), (std::pair<std::int32_t, std::int32_t>{400, 300}));
}

TEST(WinDesktopWindow, TheTitleIsExpandedWhenMadeAndWhenSet)
{
    Engine::DisplayBaseParams params;
    params.actualMode.SetWindowSize(320, 200);
    WinDesktopWindow window(nullptr, params);
    window.SetTitleExpander([](const std::wstring& text) { return L"[" + text + L"]"; });
    window.SetTitle(L"$(PRODUCT_NAME)");

    ASSERT_TRUE(window.Init({}));
    EXPECT_EQ(window.GetNativeWindow()->GetTitle(), L"[$(PRODUCT_NAME)]");
    EXPECT_EQ(window.GetWindowSize(), (Engine::DisplayMode{320, 200}));
    window.SetTitle(L"Other");
    EXPECT_EQ(window.GetTitle(), L"Other");
    EXPECT_EQ(window.GetNativeWindow()->GetTitle(), L"[Other]");
}

TEST(WinDesktopWindow, ShowAndPumpNeedAnOpenWindow)
{
    Engine::DisplayBaseParams params;
    WinDesktopWindow window(nullptr, params);
    EXPECT_FALSE(window.Show(true));
    std::int32_t exitValue = 5;
    EXPECT_TRUE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(exitValue, 5);

    ASSERT_TRUE(window.Init({}));
    EXPECT_TRUE(window.Show(true));
    EXPECT_TRUE(window.GetNativeWindow()->IsVisible());
}

TEST(DisplayWithBackEnds, InitOpensTheWindowAndStartsTheRenderer)
{
    Engine::Display display;
    const auto window = std::make_shared<WinDesktopWindow>(nullptr, display.GetBaseParams());
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, display.GetBaseParams());
    display.InstallWindow(window);
    display.InstallRenderer(renderer);

    ASSERT_TRUE(display.Init());
    EXPECT_TRUE(window->IsInitialised());
    EXPECT_TRUE(renderer->IsInitialised());
    EXPECT_EQ(display.GetRenderer()->GetName(), L"D3D9Renderer");
    EXPECT_EQ(display.GetWindow()->GetName(), L"WinDesktopWindow");
}

TEST(D3D9Renderer, InstallsItsProfilerAndTakesOnlyItsOwnOutWhenItEnds)
{
    auto& slot = Engine::GraphicsDebugProfiler::Global();
    Engine::DisplayBaseParams params;
    {
        D3D9::D3D9Renderer first(nullptr, params);
        Engine::GraphicsDebugProfiler* installedByFirst = slot.profiler.load();
        EXPECT_NE(installedByFirst, nullptr);
        EXPECT_FALSE(slot.enabled.load());
        {
            D3D9::D3D9Renderer second(nullptr, params);
            EXPECT_NE(slot.profiler.load(), installedByFirst);
        }
        // The second one took only its own out.
        EXPECT_EQ(slot.profiler.load(), nullptr);
    }
    EXPECT_EQ(slot.profiler.load(), nullptr);
}

} // namespace
