// The window's messages, read from an input script, reach the key and mouse signals.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"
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

// Turns signals into strings in one list, so a test checks their order along with their content.
// It listens to both key banks but only to mouse bank 0, and its strings do not tell the two key
// banks apart.
class Recorder : public SigSlot::has_slots {
public:
    Recorder(Engine::IKeyInput& keys, Engine::IMouseInput& mouse)
    {
        for (int bank = 0; bank < 2; ++bank) {
            keys.GetSignals(bank != 0).KeyDown.connect(this, &Recorder::onKeyDown);
            keys.GetSignals(bank != 0).KeyHold.connect(this, &Recorder::onKeyHold);
            keys.GetSignals(bank != 0).KeyUp.connect(this, &Recorder::onKeyUp);
            keys.GetSignals(bank != 0).KeyTyped.connect(this, &Recorder::onTyped);
        }
        mouse.GetSignals(false).Move.connect(this, &Recorder::onMove);
        mouse.GetSignals(false).ButtonDown.connect(this, &Recorder::onButtonDown);
        mouse.GetSignals(false).ButtonUp.connect(this, &Recorder::onButtonUp);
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
        const cml::vector2i p = state.GetRenderPosition();
        events.push_back(L"move " + std::to_wstring(p[0]) + L' ' + std::to_wstring(p[1]));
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
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's script.
    explicit ScriptFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path() /
                 ("verdalune_scripted_input_" + std::to_string(::getpid()) + ".txt"))
    {
        // The stream is a temporary, so the text is written out and the file closed at the end of
        // this statement, before the variable points to it.
        std::ofstream(m_path) << text;
        setenv(Platform::kInputScriptVariable, m_path.c_str(), 1);
    }
    ~ScriptFile()
    {
        // Without this, a window made by a later test in the same process could still find the
        // variable set.
        unsetenv(Platform::kInputScriptVariable);
        std::filesystem::remove(m_path);
    }

private:
    std::filesystem::path m_path;
};

// The clock stands still between calls, so each pump handles just the script lines that have come
// due: those up to 20, then up to 120, then up to 220 milliseconds.
TEST(ScriptedInput, MessagesReachTheKeyAndMouseSignalsAndTheQuitEndsThePump)
{
    // Declared ahead of the window and the plug-ins, so the fake time is in force when they are
    // built and until they are destroyed.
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
    ASSERT_TRUE(window.Init());
    keys.AttachWindow(window);
    mouse.AttachWindow(window);
    Recorder recorder(keys, mouse);

    std::uint32_t exitValue = 0;
    // At 20 ms both KEYDOWN lines are due. The first press gives a down and a hold, the second,
    // with the key still held, only another hold.
    clock.Advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(window.ProcessMessages(exitValue));
    EXPECT_EQ(recorder.events, (Events{L"down VKC_UMSCHALT", L"hold VKC_UMSCHALT", L"hold VKC_UMSCHALT"}));
    EXPECT_TRUE(keys.GetState(false).DownTime(VirtualKeyCode::VKC_SHIFT) > 0);

    recorder.events.clear();
    // Now the lines from 30 to 70 are due. The blank between a and Z is typed as a character of
    // its own, while the backspace and tab characters type nothing. The move to y -20 gives -20 +
    // 0.5 = -19.5, truncated to -19, and the release at x 110 adds no move.
    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(window.ProcessMessages(exitValue));
    // Render positions are rounded by adding a half and truncating, also below 0; buttons keep
    // the position of the last move.
    EXPECT_EQ(recorder.events, (Events{L"up VKC_UMSCHALT", L"typed a", L"typed  ", L"typed Z", L"down VKC_BACKSPACE",
                                       L"hold VKC_BACKSPACE", L"up VKC_BACKSPACE", L"move 100 -19", L"press LEFT",
                                       L"release LEFT"}));
    // The KEYUP at 30 has ended the hold, and a key that is up has a down time of 0.
    EXPECT_EQ(keys.GetState(false).DownTime(VirtualKeyCode::VKC_SHIFT), 0);

    clock.Advance(std::chrono::milliseconds(100));
    // The QUIT line makes the pump return false and hands its number over in exitValue; the two
    // earlier pumps returned true.
    EXPECT_FALSE(window.ProcessMessages(exitValue));
    EXPECT_EQ(exitValue, 7u);
}

TEST(ScriptedInput, TheConsoleBankTakesTheKeysOnceSelected)
{
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window(nullptr, displayParams);
    Input::WinKeyInput keys(nullptr, inputParams);
    Input::WinMouseInput mouse(nullptr, inputParams);
    ASSERT_TRUE(window.Init());
    keys.AttachWindow(window);
    mouse.AttachWindow(window);

    Events bank0;
    Events bank1;
    // The signal does not say which bank it belongs to, so each bank gets its own receiver with a
    // pointer to its own list. The lists are declared first because the receivers point to them.
    struct TypedRecorder : SigSlot::has_slots {
        explicit TypedRecorder(Events& events) : out(&events) {}
        int onTyped(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&)
        {
            out->push_back(std::wstring(1, c));
            return 0;
        }
        Events* out;
    } recorder0(bank0), recorder1(bank1);
    keys.GetSignals(false).KeyTyped.connect(&recorder0, &TypedRecorder::onTyped);
    keys.GetSignals(true).KeyTyped.connect(&recorder1, &TypedRecorder::onTyped);

    // Dereferenced only after Init has succeeded, as the assertion above makes sure.
    Platform::Window& native = *window.GetNativeWindow();
    std::uint32_t exitValue = 0;
    native.PostMessage(Platform::WM_CHAR, L'a', 1);
    // The first character is pumped before the bank changes, so it is handled under bank 0; the
    // second is posted and pumped under bank 1.
    window.ProcessMessages(exitValue);
    keys.SetBank(true);
    native.PostMessage(Platform::WM_CHAR, L'b', 1);
    window.ProcessMessages(exitValue);

    EXPECT_EQ(bank0, Events{L"a"});
    EXPECT_EQ(bank1, Events{L"b"});
}

TEST(ScriptedInput, AttachingAgainDoesNotDoubleTheEventsAndOnlyTheDesktopWindowWillDo)
{
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window(nullptr, displayParams);
    Input::WinKeyInput keys(nullptr, inputParams);
    ASSERT_TRUE(window.Init());
    keys.AttachWindow(window);
    // If a second attachment connected the plug-in again, the one key press below would be
    // recorded as two downs or more holds than one.
    keys.AttachWindow(window);
    // Not attached to the window; it is here because the recorder's constructor needs a mouse to
    // connect to.
    Input::WinMouseInput mouse(nullptr, inputParams);
    Recorder recorder(keys, mouse);

    std::uint32_t exitValue = 0;
    window.GetNativeWindow()->PostMessage(Platform::WM_KEYDOWN, 0x41, 1);
    window.ProcessMessages(exitValue);
    EXPECT_EQ(recorder.events, (Events{L"down VKC_A", L"hold VKC_A"}));

    // A minimal window of a different class. It gives the base the string WinDesktopWindow and is
    // still turned away, so that string alone is not enough to be accepted.
    class OtherWindow final : public Engine::IWindow {
    public:
        OtherWindow() : IWindow(L"WinDesktopWindow", nullptr) {}
        bool Init() override { return true; }
        bool ApplySettings() override { return true; }
        void Show(bool) override {}
        void SetTitle(const std::wstring&) override {}
        cml::vector2i& GetClientSize(cml::vector2i& size) override { return size; }
        Handle GetHandle() override { return nullptr; }
        bool ProcessMessages(std::uint32_t&) override { return true; }
    } other;
    // If the call returns, ADD_FAILURE reports it. An exception of another type is not caught here
    // and fails the test as well.
    try {
        keys.AttachWindow(other);
        ADD_FAILURE() << "no error";
    } catch (const Engine::error& e) {
        EXPECT_EQ(e.message, L"Incompatible Window Plugin Used!");
    }
}

} // namespace
