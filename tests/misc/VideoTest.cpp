// The intro video in the display's start: the real desktop window (SDL's offscreen driver when
// there is no display) and the Direct3D 9 renderer, which must start on the window once the
// video let go of it. Escape and a closed window arrive as window messages from another thread.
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

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's slowdown: the device's start takes seconds, the presenter skips more pictures.
constexpr int kTimeScale = 10;
constexpr int kMinShownPictures = 75 / 2;
#else
constexpr int kTimeScale = 1;
constexpr int kMinShownPictures = 60;
#endif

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
    // `after` the video began, followed at once by its key-up when `released`. Returns Init's
    // result; `reaction` is the time from the message to the end of the video (the start goes
    // on with the device after it). m_videoTime is how long the video's part of the start took.
    bool Start(const std::wstring& file, std::uint32_t message, std::uint32_t wParam, std::chrono::milliseconds after,
               std::chrono::milliseconds& reaction, bool released = false)
    {
        Misc::Video video(file);
        struct Stamp : SigSlot::has_slots {
            int onDisplayInit(bool&)
            {
                at = Clock::now();
                return 0;
            }
            Clock::time_point at;
        } startOfVideo, endOfVideo;
        // Around the video's own slot: before it by priority, after it by the order of connection.
        m_display.InitCancelSignal.connect(&startOfVideo, &Stamp::onDisplayInit, SigSlot::kDefaultPriority - 1);
        m_display.InitCancelSignal.connect(&endOfVideo, &Stamp::onDisplayInit, SigSlot::kDefaultPriority);
        Clock::time_point sent{};
        std::thread sender;
        if (message != 0) {
            sender = std::thread([&] {
                // The video hides the pointer as it starts to play.
                while (Platform::IsCursorShowing())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(after);
                sent = Clock::now();
                m_window->GetNativeWindow()->PostMessage(message, wParam, 0);
                if (released)
                    m_window->GetNativeWindow()->PostMessage(Platform::WM_KEYUP, wParam, 0);
            });
        }
        const bool started = m_display.Init();
        if (sender.joinable())
            sender.join();
        reaction = std::chrono::duration_cast<std::chrono::milliseconds>(endOfVideo.at - sent);
        m_videoTime = endOfVideo.at - startOfVideo.at;
        return started;
    }

    Engine::Display& m_display;
    std::shared_ptr<WinDesktop::WinDesktopWindow> m_window;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    Clock::duration m_videoTime{};
};

const std::wstring kClip = Platform::PosixToWindowsPath(VERDALUNE_INTRO_CLIP);

TEST_F(IntroAtTheDisplaysStart, TheWholeClipPlaysAndTheDeviceThenStartsOnTheWindow)
{
    Engine::LogCapture capture;
    std::chrono::milliseconds unused{};
    ASSERT_TRUE(Start(kClip, 0, 0, {}, unused));
    EXPECT_GT(m_videoTime, std::chrono::milliseconds(2900));
    EXPECT_TRUE(m_renderer->IsInitialised());
    EXPECT_TRUE(Platform::IsCursorShowing());
    const std::vector<std::wstring> lines = LinesWith(capture, L"Misc::Video::Play");
    ASSERT_EQ(lines.size(), 1u);
    // The 75 pictures, but for a few a busy machine made the presenter skip.
    const std::wstring head = L"Misc::Video::Play " + kClip + L": ";
    ASSERT_EQ(lines[0].substr(0, head.size()), head);
    EXPECT_GE(std::stoi(lines[0].substr(head.size())), kMinShownPictures) << Engine::ToNarrowString(lines[0]);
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
        std::chrono::milliseconds reaction{};
        EXPECT_EQ(Start(kClip, c.message, c.wParam, std::chrono::milliseconds(500), reaction, c.released), c.started);
        const std::vector<std::wstring> lines = LinesWith(capture, L"Misc::Video::Play");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.ending), std::wstring::npos) << Engine::ToNarrowString(lines[0]);
        if (c.message == Platform::WM_KEYDOWN && c.wParam == Platform::VK_ESCAPE) {
            EXPECT_LE(reaction.count(), 150 * kTimeScale);
        }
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
    std::chrono::milliseconds unused{};
    ASSERT_TRUE(Start(L"no-such-intro.wmv", 0, 0, {}, unused));
    // The display's own start (window, device) is all the time it takes: the video's part is
    // over at once, where the clip would play for three seconds.
    EXPECT_LT(m_videoTime, std::chrono::milliseconds(500 * kTimeScale));
    EXPECT_TRUE(Platform::IsCursorShowing());
    EXPECT_TRUE(m_renderer->IsInitialised());
    EXPECT_EQ(LinesWith(capture, L"Misc::Video::Play"),
              (std::vector<std::wstring>{
                  L"Misc::Video::Play no-such-intro.wmv: not played, RenderFile failed (0x80040216)"}));
}

} // namespace
