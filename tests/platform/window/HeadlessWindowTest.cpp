#include "platform/window/HeadlessWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/LoopWake.h"
#include "platform/window/InputScript.h"
#include "platform/kernel/ProgramStates.h"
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

// Nothing wakes a resting loop when a script's line comes due: a pump that finds no message
// while lines remain wakes it, so the loop keeps its rate until the script has played.
TEST(HeadlessWindow, APumpWhileScriptLinesRemainKeepsTheLoopAwake)
{
    Platform::FakeClock clock;
    Platform::HeadlessWindow window({L"title", 640, 480}, Platform::ParseInputScript("5 KEYDOWN 13\n").messages);
    Platform::LoopWake::SleepFor(0);
    EXPECT_TRUE(Drain(window).empty());
    EXPECT_TRUE(Platform::LoopWake::SleepFor(0));
    clock.Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_KEYDOWN}));
    EXPECT_FALSE(Platform::LoopWake::SleepFor(0));
}

// The program's reports are process-wide: each test begins and ends with none.
class ScriptWaits : public ::testing::Test {
protected:
    ScriptWaits() { Platform::ProgramStates::Reset(); }
    ~ScriptWaits() override { Platform::ProgramStates::Reset(); }

    static Platform::HeadlessWindow Make(const std::string& text)
    {
        Platform::InputScript script = Platform::ParseInputScript(text);
        EXPECT_TRUE(script.errors.empty());
        return Platform::HeadlessWindow({L"title", 640, 480}, std::move(script.messages), std::move(script.waits));
    }

    Platform::FakeClock m_clock;
};

TEST_F(ScriptWaits, AWaitHoldsTheLinesBelowItUntilTheStateIsReportedAndTheirTimesCountFromThere)
{
    m_clock.SetTickCount(1000);
    Platform::HeadlessWindow window = Make("WAIT MAINLOOP\n10 KEYDOWN 13\nWAIT LEVEL 2\n0 CLOSE\n");
    m_clock.Advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(Drain(window).empty());
    Platform::ProgramStates::Raise("MAINLOOP");
    EXPECT_TRUE(Drain(window).empty()) << "the line's 10 ms count from the state";
    m_clock.Advance(std::chrono::milliseconds(10));
    Platform::WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_KEYDOWN);
    EXPECT_EQ(message.time, 1510u);
    // A count is of every report, also those before the wait began.
    Platform::ProgramStates::Raise("LEVEL");
    EXPECT_TRUE(Drain(window).empty());
    Platform::ProgramStates::Raise("LEVEL");
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_CLOSE}));
}

TEST_F(ScriptWaits, AWaitBeginsOnceTheProgramHasTakenEveryLineAboveIt)
{
    Platform::HeadlessWindow window = Make("0 KEYDOWN 13\nWAIT FRAMES 2\n0 CLOSE\n");
    // Delivered, not yet taken: frames drawn meanwhile may not show the key.
    window.PostMessage(Platform::WM_ACTIVATE, 1, 0);
    for (int i = 0; i < 5; ++i)
        Platform::ProgramStates::Raise(Platform::ProgramStates::kFramesState);
    Platform::WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, Platform::WM_KEYDOWN);
    // The wait begins at this look: two whole frames after it are three counted ones, as the
    // first may have begun before.
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_ACTIVATE}));
    for (int i = 0; i < 2; ++i) {
        Platform::ProgramStates::Raise(Platform::ProgramStates::kFramesState);
        EXPECT_TRUE(Drain(window).empty()) << i;
    }
    Platform::ProgramStates::Raise(Platform::ProgramStates::kFramesState);
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_CLOSE}));
}

TEST_F(ScriptWaits, AWindowWaitAsksForTheWindowUntilALayerAnswersYes)
{
    Platform::HeadlessWindow window = Make("WAIT WINDOW HINT\n0 CLOSE\n");
    std::string question;
    EXPECT_FALSE(Platform::ProgramStates::Asked(question)) << "nothing asked before the wait begins";
    EXPECT_TRUE(Drain(window).empty());
    ASSERT_TRUE(Platform::ProgramStates::Asked(question));
    EXPECT_EQ(question, "WINDOW HINT");
    Platform::ProgramStates::Answer("WINDOW OTHER", true);
    Platform::ProgramStates::Answer(question, false);
    EXPECT_TRUE(Drain(window).empty());
    Platform::ProgramStates::Answer(question, true);
    EXPECT_EQ(Drain(window), (std::vector<std::uint32_t>{Platform::WM_CLOSE}));
    EXPECT_FALSE(Platform::ProgramStates::Asked(question)) << "the question is withdrawn once met";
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
