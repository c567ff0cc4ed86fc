// The intro video in the display's start: the real desktop window (SDL's offscreen driver when
// there is no display) and the Direct3D 9 renderer, which must start on the window once the
// video let go of it. Escape and a closed window arrive as window messages from another thread.
// How long each takes is measured by bench/intro.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "misc/Video.h"
#include "platform/kernel/PathConversion.h"
#include "platform/window/Window.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowMessages.h"
#include "support/EngineReset.h"

namespace {

// The lines of the capture that hold the text, from the text on, without the line end.
std::vector<std::wstring> LinesWith(const Engine::LogCapture& capture, const std::wstring& text)
{
    std::vector<std::wstring> found;
    for (std::wstring line : capture.Lines()) {
        const std::size_t at = line.find(text);
        if (at == std::wstring::npos)
            continue;
        line = line.substr(at);
        if (!line.empty() && line.back() == L'\n')
            line.pop_back();
        found.push_back(line);
    }
    return found;
}

class IntroAtTheDisplaysStart : public ::testing::Test {
protected:
    IntroAtTheDisplaysStart()
        : m_display(*Engine::MyEngine::Instance().GetDisplay())
        , m_window(std::make_shared<WinDesktop::WinDesktopWindow>(nullptr, m_display.GetBaseParams()))
        , m_renderer(std::make_shared<D3D9::D3D9Renderer>(nullptr, m_display.GetBaseParams()))
    {
        m_display.GetBaseParams().actualMode.fullscreen = false;
        m_display.GetBaseParams().actualMode.SetWindowSize(640, 360);
        m_display.InstallWindow(m_window);
        m_display.InstallRenderer(m_renderer);
    }
    ~IntroAtTheDisplaysStart() override
    {
        m_display.UninstallRenderer(m_renderer);
        m_display.UninstallWindow(m_window);
        Platform::Internal::ResetKeyStates();
    }

    // The display's start with the video on the file; `message` (when not 0) reaches the window
    // half a second after the video began, followed at once by its key-up when `released`.
    // Returns Init's result.
    bool Start(const std::wstring& file, std::uint32_t message = 0, std::uint32_t wParam = 0, bool released = false)
    {
        Misc::Video video(file);
        std::thread sender;
        if (message != 0) {
            sender = std::thread([&] {
                // The video hides the pointer as it starts to play.
                while (Platform::IsCursorShowing())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                m_window->GetNativeWindow()->PostMessage(message, wParam, 0);
                if (released)
                    m_window->GetNativeWindow()->PostMessage(Platform::WM_KEYUP, wParam, 0);
            });
        }
        const bool started = m_display.Init();
        if (sender.joinable())
            sender.join();
        return started;
    }

    Engine::Display& m_display;
    std::shared_ptr<WinDesktop::WinDesktopWindow> m_window;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
};

const std::wstring kClip = Platform::PosixToWindowsPath(VERDALUNE_INTRO_CLIP);

TEST_F(IntroAtTheDisplaysStart, TheWholeClipPlaysAndTheDeviceThenStartsOnTheWindow)
{
    Engine::LogCapture capture;
    ASSERT_TRUE(Start(kClip));
    EXPECT_TRUE(m_renderer->IsInitialised());
    EXPECT_TRUE(Platform::IsCursorShowing());
    const std::vector<std::wstring> lines = LinesWith(capture, L"Misc::Video::Play");
    ASSERT_EQ(lines.size(), 1u);
    // Pictures shown, at most the clip's 75: a busy machine makes the presenter skip some.
    const std::wstring head = L"Misc::Video::Play " + kClip + L": ";
    ASSERT_EQ(lines[0].substr(0, head.size()), head);
    const int shown = std::stoi(lines[0].substr(head.size()));
    EXPECT_GT(shown, 0) << Engine::ToNarrowString(lines[0]);
    EXPECT_LE(shown, 75) << Engine::ToNarrowString(lines[0]);
    EXPECT_NE(lines[0].find(L" frames shown, ended by itself"), std::wstring::npos) << Engine::ToNarrowString(lines[0]);
}

TEST_F(IntroAtTheDisplaysStart, EscapeSkipsTheClipAndAClosedWindowCancelsTheStart)
{
    struct {
        const char* name;
        std::uint32_t message;
        std::uint32_t wParam;
        bool released;
        bool started;
        const wchar_t* ending;
    } cases[] = {
        {"Escape", Platform::WM_KEYDOWN, Platform::VK_ESCAPE, false, true, L"skipped with Escape"},
        // Down and up between two looks at the key, as a quick tap on a busy machine.
        {"Escape tapped", Platform::WM_KEYDOWN, Platform::VK_ESCAPE, true, true, L"skipped with Escape"},
        {"another key", Platform::WM_KEYDOWN, 'A', true, true, L"ended by itself"},
        {"closed", Platform::WM_CLOSE, 0, false, false, L"the window was closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture capture;
        EXPECT_EQ(Start(kClip, c.message, c.wParam, c.released), c.started);
        const std::vector<std::wstring> lines = LinesWith(capture, L"Misc::Video::Play");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.ending), std::wstring::npos) << Engine::ToNarrowString(lines[0]);
        EXPECT_EQ(LinesWith(capture, L"Engine::Display::Init Canceled!").size(), c.started ? 0u : 1u);
        EXPECT_EQ(m_renderer->IsInitialised(), c.started);
        EXPECT_TRUE(Platform::IsCursorShowing());
        m_display.UninstallRenderer(m_renderer);
        m_display.UninstallWindow(m_window);
        Platform::Internal::ResetKeyStates();
        m_window = std::make_shared<WinDesktop::WinDesktopWindow>(nullptr, m_display.GetBaseParams());
        m_renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, m_display.GetBaseParams());
        m_display.InstallWindow(m_window);
        m_display.InstallRenderer(m_renderer);
    }
}

TEST_F(IntroAtTheDisplaysStart, WithoutTheFileTheStartGoesOnAtOnceWithThePointerShown)
{
    Engine::LogCapture capture;
    ASSERT_TRUE(Start(L"no-such-intro.wmv"));
    EXPECT_TRUE(Platform::IsCursorShowing());
    EXPECT_TRUE(m_renderer->IsInitialised());
    EXPECT_EQ(LinesWith(capture, L"Misc::Video::Play"),
              (std::vector<std::wstring>{
                  L"Misc::Video::Play no-such-intro.wmv: not played, RenderFile failed (0x80040216)"}));
}

} // namespace
