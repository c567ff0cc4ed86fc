#include "platform/window/HeadlessWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/window/InputScript.h"
#include "platform/window/Window.h"

namespace {

std::vector<std::uint32_t> Drain(Platform::Window& window)
{
    std::vector<std::uint32_t> messages;
    Platform::WindowMessage message;
    while (window.PeekMessage(message))
        messages.push_back(message.message);
    return messages;
}

TEST(HeadlessWindow, ScriptedMessagesArriveOnceTheirTimeHasCome)
{
    Platform::FakeClock clock;
    clock.SetTickCount(1000);
    Platform::HeadlessWindow window({L"title", 640, 480},
                                    Platform::ParseInputScript("5 KEYDOWN 13\n20 KEYUP 13\n").messages);

    EXPECT_TRUE(Drain(window).empty());
    clock.Advance(std::chrono::milliseconds(5));
    window.PostMessage(Platform::WM_CLOSE, 0, 0);
    // The due scripted message was sent before the posted one.
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_KEYDOWN, Platform::WM_CLOSE}));

    clock.Advance(std::chrono::milliseconds(15));
    Platform::WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_KEYUP);
    EXPECT_EQ(message.time, 1020u);
    EXPECT_FALSE(window.PeekMessage(message));
}

TEST(HeadlessWindow, ScriptedKeyPressesBecomeKeyMessagesOfTheirKey)
{
    Platform::HeadlessWindow window({L"title", 640, 480},
                                    Platform::ParseInputScript("0 SCANDOWN 0x1E\n0 SCANDOWN 0x1E\n0 SCANUP 0x1E\n"
                                                               "0 SCANDOWN 0xE01D\n")
                                        .messages);
    struct Key {
        std::uint32_t message;
        std::uint32_t wParam;
        std::int32_t lParam;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    Platform::WindowMessage message;
    while (window.PeekMessage(message))
        keys.push_back({message.message, message.wParam, message.lParam});
    EXPECT_EQ(keys, (std::vector<Key>{{Platform::WM_KEYDOWN, 'A', 0x001E0001},
                                      {Platform::WM_KEYDOWN, 'A', 0x401E0001},
                                      {Platform::WM_KEYUP, 'A', static_cast<std::int32_t>(0xC01E0001u)},
                                      {Platform::WM_KEYDOWN, Platform::VK_CONTROL, 0x011D0001}}));
}

TEST(HeadlessWindow, MovingThePointerPutsItThereAndReportsTheMove)
{
    Platform::HeadlessWindow window({L"title", 640, 480});
    window.SetStyle(Platform::WS_OVERLAPPEDWINDOW);
    window.SetPosition({100, 50});
    const Platform::WindowPoint screen = window.ClientToScreen({7, 9});
    EXPECT_EQ(screen, (Platform::WindowPoint{100 + Platform::kSizingFrame + 7,
                                             50 + Platform::kSizingFrame + Platform::kCaptionHeight + 9}));
    window.SetCursorPos(screen);
    EXPECT_EQ(window.GetCursorPosition(), (Platform::WindowPoint{7, 9}));
    Platform::WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_MOUSEMOVE);
    EXPECT_EQ(message.lParam, Platform::MAKELPARAM(7, 9));
}

TEST(HeadlessWindow, KeepsTitleSizeAndVisibility)
{
    Platform::HeadlessWindow window({L"first", 320, 200});
    EXPECT_FALSE(window.IsVisible());
    window.Show(true);
    window.SetTitle(L"second");
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(window.GetTitle(), L"second");
    EXPECT_EQ(window.GetClientSize(), (Platform::ClientSize{320, 200}));
}

TEST(HeadlessWindow, QuitMessageCarriesTheExitCode)
{
    Platform::HeadlessWindow window({});
    window.PostQuitMessage(-7);
    Platform::WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_QUIT);
    EXPECT_EQ(static_cast<std::int32_t>(message.wParam), -7);
}

// Sets the script variable for one test and takes it away again.
class ScriptVariable {
public:
    explicit ScriptVariable(const std::string& value) { setenv(Platform::kInputScriptVariable, value.c_str(), 1); }
    ~ScriptVariable() { unsetenv(Platform::kInputScriptVariable); }
};

TEST(CreateWindow, ReadsTheScriptTheVariableNames)
{
    const auto path = std::filesystem::temp_directory_path() / "verdalune_input_script_test.txt";
    std::ofstream(path) << "0 QUIT 4\n0 NONSENSE\n";
    ScriptVariable variable(path.string());
    Platform::DebugOutputCapture debug;

    const auto window = Platform::CreateWindow({});
    Platform::WindowMessage message;
    ASSERT_TRUE(window->PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_QUIT);
    EXPECT_EQ(message.wParam, 4u);
    EXPECT_NE(debug.Text().find(L"line 2: unknown command"), std::wstring::npos);
    std::filesystem::remove(path);
}

TEST(CreateWindow, AnUnreadableScriptIsReportedAndGivesNoMessages)
{
    ScriptVariable variable("/nonexistent/verdalune/script");
    Platform::DebugOutputCapture debug;

    const auto window = Platform::CreateWindow({});
    EXPECT_TRUE(Drain(*window).empty());
    EXPECT_EQ(debug.Text(), L"Input script \"/nonexistent/verdalune/script\" cannot be read\n");
}

} // namespace
