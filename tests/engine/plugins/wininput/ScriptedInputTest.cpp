// The window's messages, read from an input script, reach the key and mouse signals.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "engine/plugins/wininput/WinKeyInput.h"
#include "engine/plugins/wininput/WinMouseInput.h"
#include "platform/kernel/Clock.h"
#include "platform/window/InputScript.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace {

using Engine::MouseButton;
using Engine::VirtualKeyCode;
using Events = std::vector<std::wstring>;

class Recorder : public SigSlot::has_slots {
public:
    Recorder(Engine::IKeyInput& keys, Engine::IMouseInput& mouse)
    {
        for (int bank = 0; bank < Engine::IKeyInput::kBankCount; ++bank) {
            keys.GetBank(bank).SignalKeyDown.connect(this, &Recorder::onKeyDown);
            keys.GetBank(bank).SignalKeyHold.connect(this, &Recorder::onKeyHold);
            keys.GetBank(bank).SignalKeyUp.connect(this, &Recorder::onKeyUp);
            keys.GetBank(bank).SignalKeyTyped.connect(this, &Recorder::onTyped);
        }
        mouse.GetBank(0).SignalMove.connect(this, &Recorder::onMove);
        mouse.GetBank(0).SignalButtonDown.connect(this, &Recorder::onButtonDown);
        mouse.GetBank(0).SignalButtonUp.connect(this, &Recorder::onButtonUp);
    }

    int onKeyDown(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Add(L"down ", key); }
    int onKeyHold(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Add(L"hold ", key); }
    int onKeyUp(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Add(L"up ", key); }
    int onTyped(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&)
    {
        events.push_back(L"typed " + std::wstring(1, c));
        return 0;
    }
    int onMove(Engine::MouseState& state, Engine::ProcessedList&)
    {
        const auto p = state.GetPosition();
        events.push_back(L"move " + std::to_wstring(p.x) + L' ' + std::to_wstring(p.y));
        return 0;
    }
    int onButtonDown(Engine::MouseState&, MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        events.push_back(L"press " + MouseButton::ToString(button));
        return 0;
    }
    int onButtonUp(Engine::MouseState&, MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        events.push_back(L"release " + MouseButton::ToString(button));
        return 0;
    }

    Events events;

private:
    int Add(const wchar_t* what, VirtualKeyCode::Enumeration key)
    {
        events.push_back(what + VirtualKeyCode::ToString(key));
        return 0;
    }
};

// Writes the script to a file that the script variable names while the test runs.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path() /
                 ("verdalune_scripted_input_" + std::to_string(::getpid()) + ".txt"))
    {
        std::ofstream(m_path) << text;
        setenv(Platform::kInputScriptVariable, m_path.c_str(), 1);
    }
    ~ScriptFile()
    {
        unsetenv(Platform::kInputScriptVariable);
        std::filesystem::remove(m_path);
    }

private:
    std::filesystem::path m_path;
};

TEST(ScriptedInput, MessagesReachTheKeyAndMouseSignalsAndTheQuitEndsThePump)
{
    Platform::FakeClock clock;
    // CHAR reads to the end of its line, so the control characters sit on a line of their own.
    ScriptFile script("# shift held with a repeat, then typing with keys that type nothing\n"
                      "10 KEYDOWN 0x10\n"
                      "20 KEYDOWN 0x10\n"
                      "30 KEYUP 0x10\n"
                      "40 CHAR a Z\n"
                      "40 KEYDOWN 0x08\n"
                      "40 CHAR \b\t\n"
                      "41 KEYUP 0x08\n"
                      "50 MOUSEMOVE 100 -20\n"
                      "60 LBUTTONDOWN 100 -20\n"
                      "70 LBUTTONUP 110 -20\n"
                      "200 QUIT 7\n");
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window(nullptr, displayParams);
    Input::WinKeyInput keys(nullptr, inputParams);
    Input::WinMouseInput mouse(nullptr, inputParams);
    ASSERT_TRUE(window.Init({}));
    keys.AttachWindow(window);
    mouse.AttachWindow(window);
    Recorder recorder(keys, mouse);

    std::int32_t exitValue = 0;
    clock.Advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(recorder.events, (Events{L"down VKC_SHIFT", L"hold VKC_SHIFT", L"hold VKC_SHIFT"}));
    EXPECT_TRUE(keys.GetKeyState().GetKeyDownTime(VirtualKeyCode::VKC_SHIFT) > 0);

    recorder.events.clear();
    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(recorder.events, (Events{L"up VKC_SHIFT", L"typed a", L"typed  ", L"typed Z", L"down VKC_BACK",
                                       L"hold VKC_BACK", L"up VKC_BACK", L"move 100 -20", L"press LEFT",
                                       L"move 110 -20", L"release LEFT"}));
    EXPECT_EQ(keys.GetKeyState().GetKeyDownTime(VirtualKeyCode::VKC_SHIFT), 0u);

    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(window.ProcessMessages(&exitValue));
    EXPECT_EQ(exitValue, 7);
}

TEST(ScriptedInput, TheConsoleBankTakesTheKeysOnceSelected)
{
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window(nullptr, displayParams);
    Input::WinKeyInput keys(nullptr, inputParams);
    Input::WinMouseInput mouse(nullptr, inputParams);
    ASSERT_TRUE(window.Init({}));
    keys.AttachWindow(window);
    mouse.AttachWindow(window);

    Events bank0;
    Events bank1;
    struct TypedRecorder : SigSlot::has_slots {
        explicit TypedRecorder(Events& events) : out(&events) {}
        int onTyped(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&)
        {
            out->push_back(std::wstring(1, c));
            return 0;
        }
        Events* out;
    } recorder0(bank0), recorder1(bank1);
    keys.GetBank(0).SignalKeyTyped.connect(&recorder0, &TypedRecorder::onTyped);
    keys.GetBank(1).SignalKeyTyped.connect(&recorder1, &TypedRecorder::onTyped);

    Platform::Window& native = *window.GetNativeWindow();
    native.PostMessage(Platform::WM_CHAR, L'a', 1);
    window.ProcessMessages(nullptr);
    keys.SelectBank(1);
    native.PostMessage(Platform::WM_CHAR, L'b', 1);
    window.ProcessMessages(nullptr);

    EXPECT_EQ(bank0, Events{L"a"});
    EXPECT_EQ(bank1, Events{L"b"});
}

TEST(ScriptedInput, AttachingToAnotherWindowLeavesTheFirst)
{
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow first(nullptr, displayParams);
    WinDesktop::WinDesktopWindow second(nullptr, displayParams);
    Input::WinKeyInput keys(nullptr, inputParams);
    ASSERT_TRUE(first.Init({}));
    ASSERT_TRUE(second.Init({}));
    keys.AttachWindow(first);
    keys.AttachWindow(second);

    first.GetNativeWindow()->PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    first.ProcessMessages(nullptr);
    EXPECT_FALSE(keys.GetKeyState().IsKeyDown(0x41));
    second.GetNativeWindow()->PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    second.ProcessMessages(nullptr);
    EXPECT_TRUE(keys.GetKeyState().IsKeyDown(0x41));
}

} // namespace
