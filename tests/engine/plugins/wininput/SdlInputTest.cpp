// The mouse and key plug-ins on the real window: SDL events pushed on SDL's "offscreen" driver
// and one ProcessMessages reach the bank-0 states and signals.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "engine/plugins/wininput/WinKeyInput.h"
#include "engine/plugins/wininput/WinMouseInput.h"
#include "platform/window/SdlEvents.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace {

using Engine::AxisMode;
using Engine::MouseButton;
using Engine::VirtualKeyCode;
using Events = std::vector<std::wstring>;

// Writes every mouse and key signal of bank 0 with what the state says at that moment.
class SdlRecorder : public SigSlot::has_slots {
public:
    // Connects in the constructor, so the mouse and the keys must be fully built before the
    // recorder is.
    SdlRecorder(Engine::IMouseInput& mouse, Engine::IKeyInput& keys)
    {
        Engine::MouseSignalBank& m = mouse.GetSignals(false);
        m.MoveStart.connect(this, &SdlRecorder::onMoveStart);
        m.Axis.connect(this, &SdlRecorder::onAxis);
        m.Move.connect(this, &SdlRecorder::onMove);
        m.MoveStop.connect(this, &SdlRecorder::onMoveStop);
        m.ButtonDown.connect(this, &SdlRecorder::onButtonDown);
        m.ButtonUp.connect(this, &SdlRecorder::onButtonUp);
        m.DoubleClick.connect(this, &SdlRecorder::onDoubleClick);
        Engine::KeySignalBank& k = keys.GetSignals(false);
        k.KeyDown.connect(this, &SdlRecorder::onKeyDown);
        k.KeyHold.connect(this, &SdlRecorder::onKeyHold);
        k.KeyUp.connect(this, &SdlRecorder::onKeyUp);
        k.KeyTyped.connect(this, &SdlRecorder::onKeyTyped);
    }

    int onMoveStart(Engine::MouseState&, Engine::ProcessedList& p) { return Add(L"start [" + p.GetName() + L"]"); }
    int onAxis(Engine::MouseState&, Engine::AxisName::Enumeration axis, AxisMode::Enumeration mode, Engine::ProcessedList&)
    {
        // Axis 0 is written as x and 1 as y; whatever else arrives is written as the wheel.
        return Add(std::wstring(axis == 0 ? L"x " : axis == 1 ? L"y " : L"wheel ") + AxisMode::ToString(mode));
    }
    int onMove(Engine::MouseState& s, Engine::ProcessedList&) { return Add(L"move " + Position(s)); }
    int onMoveStop(Engine::MouseState&, Engine::ProcessedList& p) { return Add(L"stop [" + p.GetName() + L"]"); }
    int onButtonDown(Engine::MouseState& s, MouseButton::Enumeration b, Engine::ProcessedList&)
    {
        return Add(L"down " + MouseButton::ToString(b) + L' ' + Position(s));
    }
    int onButtonUp(Engine::MouseState&, MouseButton::Enumeration b, Engine::ProcessedList&)
    {
        return Add(L"up " + MouseButton::ToString(b));
    }
    int onDoubleClick(Engine::MouseState& s, MouseButton::Enumeration b, Engine::ProcessedList&)
    {
        // The suffix records whether the state already has the button down at the moment the
        // double click is signalled.
        return Add(L"double " + MouseButton::ToString(b) + (s.IsButtonDown(b) ? L" held" : L" free"));
    }
    int onKeyDown(Engine::KeyState& s, VirtualKeyCode::Enumeration key, Engine::ProcessedList&)
    {
        // The suffix separates a fresh press from a repeat: the first press shows it on the down
        // and on the hold that follows, a repeat's hold does not.
        return Add(L"keydown " + VirtualKeyCode::ToString(key) + (s.WasPressed(key) ? L" pressed" : L""));
    }
    int onKeyHold(Engine::KeyState& s, VirtualKeyCode::Enumeration key, Engine::ProcessedList&)
    {
        return Add(L"hold " + VirtualKeyCode::ToString(key) + (s.WasPressed(key) ? L" pressed" : L""));
    }
    int onKeyUp(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&)
    {
        return Add(L"keyup " + VirtualKeyCode::ToString(key));
    }
    int onKeyTyped(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&)
    {
        return Add(L"typed '" + std::wstring(1, c) + L"'");
    }

    // Swapping hands over the events and leaves an empty list, so the next expectation sees only
    // what came after this call.
    Events Take()
    {
        Events taken;
        taken.swap(events);
        return taken;
    }

    Events events;

private:
    static std::wstring Position(const Engine::MouseState& s)
    {
        const cml::vector2i p = s.GetRenderPosition();
        return std::to_wstring(p[0]) + L',' + std::to_wstring(p[1]);
    }
    int Add(const std::wstring& event)
    {
        events.push_back(event);
        return 0;
    }
};

// Has the signature of a window factory, with the base class as its result, so that its address
// can be given to SetWindowFactory.
std::unique_ptr<Platform::Window> MakeSdl(const Platform::WindowDescription& description)
{
    return Platform::SdlWindow::Create(description);
}

// Puts the SDL window factory in place for one test and feeds the plug-ins with pushed SDL events.
// The declaration order of the members matters: the parameters come before the window and plug-ins
// that are built from them, and the recorder comes last because it connects to the signals of both
// plug-ins.
class RealWindow : public testing::Test {
protected:
    RealWindow()
    {
        // The last argument 0 means do not overwrite, so a driver already chosen in the
        // environment wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The window member already exists at this point, but its Init runs later, in SetUp, and
        // so comes after the factory and the mode below are set.
        m_previousFactory = Platform::SetWindowFactory(&MakeSdl);
        displayParams.actualMode.fullscreen = false;
        displayParams.actualMode.SetWindowSize(320, 240);
    }
    // Puts back the factory that was there before, so tests after this one get their usual
    // windows.
    ~RealWindow() override { Platform::SetWindowFactory(m_previousFactory); }

    void SetUp() override
    {
        ASSERT_TRUE(window.Init());
        // Shown and pumped before the plug-ins are attached, so that messages caused by showing
        // the window are gone before the recorder can hear of them.
        window.Show(true);
        Pump();
        mouse.AttachWindow(window);
        keys.AttachWindow(window);
        ASSERT_TRUE(mouse.Init());
        ASSERT_TRUE(keys.Init());
        // With ratios of 1 a client pixel is a render pixel, so the tests can compare positions as
        // pushed unless they set another scale.
        mouse.SetWindowScale({320, 240, 1.0f, 1.0f});
    }

    // SDL events name their window by id, so the pushed ones have to carry the id of the SDL
    // window behind this one.
    std::uint32_t Id() const
    {
        return SDL_GetWindowID(static_cast<SDL_Window*>(window.GetNativeWindow()->GetNativeWindow()));
    }
    void Pump()
    {
        std::uint32_t exitValue = 0;
        window.ProcessMessages(exitValue);
    }
    void Motion(int x, int y) { WindowTest::PushMotion(Id(), x, y); }
    // The click count is what SDL reports with the event: 1 for a single click, 2 for the second
    // click of a double one.
    void Button(bool down, std::uint8_t clicks, int x = 0, int y = 0)
    {
        WindowTest::PushButton(Id(), down, SDL_BUTTON_LEFT, clicks, x, y);
    }
    // The key code is looked up from the scan code, so the two in the event agree with SDL's
    // current layout.
    void Key(bool down, SDL_Scancode scancode, std::uint16_t mod = KMOD_NONE, bool repeat = false)
    {
        WindowTest::PushKey(Id(), down, scancode, SDL_GetKeyFromScancode(scancode), mod, repeat);
    }
    // SDL reports text apart from key presses, so a test that expects a typed character has to
    // push this as well as the key.
    void Text(const char* text) { WindowTest::PushText(Id(), text); }

    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window{nullptr, displayParams};
    Input::WinMouseInput mouse{nullptr, inputParams};
    Input::WinKeyInput keys{nullptr, inputParams};
    SdlRecorder recorder{mouse, keys};

private:
    Platform::WindowFactory m_previousFactory = nullptr;
};

TEST_F(RealWindow, TwoMovesAndAClickInOnePassStopTheMoveBeforeTheClick)
{
    // With this off, a pump only stores the messages; the signals come out of Update.
    mouse.GetPluginParams().signalOnMessage = false;
    Motion(10, 20);
    Motion(15, 18);
    // The press is pushed at 99,99 but will be recorded at 15,18, since a button takes the
    // position of the last move.
    Button(true, 1, 99, 99);
    Pump();
    EXPECT_TRUE(recorder.events.empty()); // queued until the input step
    mouse.Update(0.0f);
    // From 0,0 to 10,20 both axes go up; from there to 15,18 x gains 5 and y loses 2, hence the
    // MINUS. There is one start for both moves, and the stop comes before the press.
    EXPECT_EQ(recorder.Take(), (Events{L"start [MOUSEMOVESTART]", L"x PLUS", L"x PLUS_MINUS", L"y PLUS", L"y PLUS_MINUS",
                                       L"move 10,20", L"x PLUS", L"x PLUS_MINUS", L"y MINUS", L"y PLUS_MINUS",
                                       L"move 15,18", L"stop [MOUSEMOVESTOP]", L"down LEFT 15,18"}));
    const Engine::MouseState& state = mouse.GetState(false);
    // The sums cover the whole pass, 10 + 5 and 20 - 2. The last deltas are zero because the
    // press, which moved nothing, came after the moves.
    EXPECT_EQ(state.GetPassSums(), (Engine::MouseState::Deltas{15, 18, 0}));
    EXPECT_EQ(state.GetLastDeltas(), (Engine::MouseState::Deltas{}));
    EXPECT_TRUE(state.WentDown(MouseButton::LEFT));
    // The next step's pass starts afresh.
    mouse.Update(0.0f);
    EXPECT_FALSE(state.WentDown(MouseButton::LEFT));
    EXPECT_TRUE(state.IsButtonDown(MouseButton::LEFT));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RealWindow, MovesAreInRenderPixelsAndOneToTheSamePixelSaysNothing)
{
    // Render position is client position times the ratio, so 100,50 is announced as 200,100.
    mouse.SetWindowScale({320, 240, 2.0f, 2.0f});
    Motion(100, 50);
    Pump();
    EXPECT_EQ(recorder.Take(), (Events{L"start [MOUSEMOVESTART]", L"x PLUS", L"x PLUS_MINUS", L"y PLUS",
                                       L"y PLUS_MINUS", L"move 200,100"}));
    const Engine::MouseState& state = mouse.GetState(false);
    EXPECT_EQ(state.GetClientPosition(), cml::vector2i(100, 50));
    // The relative position is the client position over the window size, 100 of 320 and 50 of 240;
    // the ratio of 2 has no part in it.
    EXPECT_FLOAT_EQ(state.GetRelativePosition()[0], 100.0f / 320.0f);
    EXPECT_FLOAT_EQ(state.GetRelativePosition()[1], 50.0f / 240.0f);

    // With "SIGNAL_ON_MSG" the input step ends the move, on both banks.
    Events bank1;
    struct Stop : SigSlot::has_slots {
        Events* out;
        int onStop(Engine::MouseState&, Engine::ProcessedList&)
        {
            out->push_back(L"stop");
            return 0;
        }
    } stop;
    stop.out = &bank1;
    mouse.GetSignals(true).MoveStop.connect(&stop, &Stop::onStop);
    mouse.Update(0.0f);
    // The second step finds no move under way, so there is still just one stop on either bank.
    mouse.Update(0.0f);
    EXPECT_EQ(recorder.Take(), (Events{L"stop [MOUSEMOVESTOP]"}));
    EXPECT_EQ(bank1, (Events{L"stop"}));

    // A quarter: client 100 and 101 are both render pixel 25.
    mouse.SetWindowScale({320, 240, 0.25f, 0.25f});
    Motion(100, 200);
    Pump();
    // Discards the events of the move to the new pixel; only the two moves that follow are under
    // test.
    recorder.Take();
    // 101 * 0.25 is 25.25 and 201 * 0.25 is 50.25, which round to 25 and 50, the pixel the pointer
    // is already on.
    Motion(101, 201);
    Motion(100, 200);
    Pump();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(state.GetRenderPosition(), cml::vector2i(25, 50));
}

TEST_F(RealWindow, ADoubleClickIsAClickMoreOrADoubleClickAsTheSettingsSay)
{
    // Without scanning, the second press is told as a release followed by a press, so two ups
    // stand in a row. With scanning, the same press is told as one double click, and its release
    // as an ordinary up.
    const struct {
        bool scan;
        Events expected;
    } cases[] = {
        {false, {L"down LEFT 0,0", L"up LEFT", L"up LEFT", L"down LEFT 0,0", L"up LEFT"}},
        {true, {L"down LEFT 0,0", L"up LEFT", L"double LEFT held", L"up LEFT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scan);
        // Changed after the mouse plug-in was built; the two rows differ in their results, so the
        // setting is looked at while messages are handled.
        inputParams.scanDoubleClicks = c.scan;
        Button(true, 1);
        Button(false, 1);
        Button(true, 2);
        Button(false, 2);
        Pump();
        EXPECT_EQ(recorder.Take(), c.expected);
    }
}

TEST_F(RealWindow, AHeldKeyRepeatsAsHoldsAndTypedTextIsTyped)
{
    Key(true, SDL_SCANCODE_A);
    Text("a");
    Pump();
    // The key event gives the down and the hold, the text event the character, in the order they
    // were pushed.
    EXPECT_EQ(recorder.Take(), (Events{L"keydown VKC_A pressed", L"hold VKC_A pressed", L"typed 'a'"}));
    EXPECT_EQ(keys.GetState(false).GetLastTypedCharacter(), L'a');
    for (int repeat = 0; repeat < 2; ++repeat) {
        // A repeat brings a hold but no second down, and the key no longer counts as freshly
        // pressed.
        Key(true, SDL_SCANCODE_A, KMOD_NONE, true);
        Pump();
        EXPECT_EQ(recorder.Take(), (Events{L"hold VKC_A"}));
        EXPECT_FALSE(keys.GetState(false).WasPressed(VirtualKeyCode::VKC_A));
    }
    Key(false, SDL_SCANCODE_A);
    Pump();
    EXPECT_EQ(recorder.Take(), (Events{L"keyup VKC_A"}));

    // Enter types nothing; the space bar types a blank.
    Key(true, SDL_SCANCODE_RETURN);
    Key(false, SDL_SCANCODE_RETURN);
    Key(true, SDL_SCANCODE_SPACE);
    Text(" ");
    Key(false, SDL_SCANCODE_SPACE);
    Pump();
    EXPECT_EQ(recorder.Take(), (Events{L"keydown VKC_ENTER pressed", L"hold VKC_ENTER pressed", L"keyup VKC_ENTER",
                                       L"keydown VKC_SPACE pressed", L"hold VKC_SPACE pressed", L"typed ' '",
                                       L"keyup VKC_SPACE"}));
}

TEST_F(RealWindow, AltComesAsASystemKeyAndThenAsAnOrdinaryOne)
{
    // Keeps the raw window messages, ahead of what the plug-ins make of them. The 64-bit elements
    // hold the unsigned message and wParam as well as the signed lParam without changing their
    // values.
    struct Messages : SigSlot::has_slots {
        std::vector<std::vector<std::int64_t>> seen;
        int onMessage(const Engine::IWindow::Handle&, const std::uint32_t& message, const std::uint32_t& wParam,
                      const std::int32_t& lParam)
        {
            seen.push_back({message, wParam, lParam});
            return 0;
        }
    } messages;
    window.SignalMessage.connect(&messages, &Messages::onMessage);
    Key(true, SDL_SCANCODE_LALT, KMOD_LALT);
    Pump();
    // One SDL press of Alt arrives as two messages with the same lParam: repeat count 1 in the low
    // word, scan code 0x38 in bits 16 to 23, and bit 29 set for Alt being down. The key plug-in
    // still signals only one down, as the next check shows.
    EXPECT_EQ(messages.seen, (std::vector<std::vector<std::int64_t>>{{Platform::WM_SYSKEYDOWN, Platform::VK_MENU, 0x20380001},
                                                                     {Platform::WM_KEYDOWN, Platform::VK_MENU, 0x20380001}}));
    EXPECT_EQ(recorder.Take(), (Events{L"keydown VKC_ALT pressed", L"hold VKC_ALT pressed"}));

    // A key with Alt is the system's: the key plug-in does not see it.
    Key(true, SDL_SCANCODE_X, KMOD_LALT);
    Key(false, SDL_SCANCODE_X, KMOD_LALT);
    Key(false, SDL_SCANCODE_LALT);
    Pump();
    EXPECT_EQ(recorder.Take(), (Events{L"keyup VKC_ALT"}));
}

TEST_F(RealWindow, ReleasingAltWhileCtrlIsDownLetsGoOfCtrlSilently)
{
    Key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    Key(true, SDL_SCANCODE_LALT, KMOD_LCTRL | KMOD_LALT);
    // Ctrl is still held according to this event's modifiers, yet the release of Alt also clears
    // Ctrl in the key state. No signal tells of it.
    Key(false, SDL_SCANCODE_LALT, KMOD_LCTRL);
    Pump();
    EXPECT_EQ(recorder.Take(), (Events{L"keydown VKC_STRG pressed", L"hold VKC_STRG pressed", L"keydown VKC_ALT pressed",
                                       L"hold VKC_ALT pressed", L"keyup VKC_ALT"}));
    EXPECT_EQ(keys.GetState(false).DownTime(VirtualKeyCode::VKC_CONTROL), 0);
    // Ctrl already reads as up, so its real release changes nothing and is not signalled.
    Key(false, SDL_SCANCODE_LCTRL);
    Pump();
    EXPECT_TRUE(recorder.events.empty());
}

// The input step on a worker while the window's thread pumps: every event arrives once.
TEST_F(RealWindow, TheInputStepOnAnotherThreadLosesNothing)
{
    // With both flags off, pumping only queues. The signals are then raised by the worker's
    // updates alone, which matters because the recorder's list has no lock.
    mouse.GetPluginParams().signalOnMessage = false;
    keys.GetPluginParams().signalOnMessage = false;
    // Atomic because this thread writes it while the worker reads it.
    std::atomic<bool> running{true};
    std::thread worker([&] {
        while (running.load()) {
            mouse.Update(0.0f);
            keys.Update(0.0f);
        }
    });
    constexpr int kPresses = 300;
    for (int i = 0; i < kPresses; ++i) {
        Button(true, 1, i % 50, 7);
        Button(false, 1, i % 50, 7);
        Key(true, SDL_SCANCODE_B);
        Key(false, SDL_SCANCODE_B);
        Pump();
    }
    running.store(false);
    // Joined before the list is read or another update is made, so only one thread is left to
    // touch the recorder.
    worker.join();
    // Handles what was pumped after the worker's last update; without these two calls the last
    // presses could be missing from the counts.
    mouse.Update(0.0f);
    keys.Update(0.0f);
    int downs = 0;
    int ups = 0;
    int keyDowns = 0;
    int keyUps = 0;
    for (const std::wstring& event : recorder.events) {
        // Presses are matched by their beginning because a position or the pressed mark follows
        // the name; releases have no suffix and are compared whole.
        downs += event.starts_with(L"down LEFT") ? 1 : 0;
        ups += event == L"up LEFT" ? 1 : 0;
        keyDowns += event.starts_with(L"keydown VKC_B") ? 1 : 0;
        keyUps += event == L"keyup VKC_B" ? 1 : 0;
    }
    EXPECT_EQ(downs, kPresses);
    EXPECT_EQ(ups, kPresses);
    EXPECT_EQ(keyDowns, kPresses);
    EXPECT_EQ(keyUps, kPresses);
    // The counts alone would not show a release handled before its press; a button or key left
    // down would show here.
    EXPECT_TRUE(mouse.GetState(false).AreAllButtonsUp());
    EXPECT_TRUE(keys.GetState(false).AreAllKeysUp());
}

} // namespace
