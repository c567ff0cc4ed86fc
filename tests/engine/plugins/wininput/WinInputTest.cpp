// The Windows key and mouse plug-ins fed with window messages directly, and their states.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/plugins/wininput/WinKeyInput.h"
#include "engine/plugins/wininput/WinKeyState.h"
#include "engine/plugins/wininput/WinMouseInput.h"
#include "engine/plugins/wininput/WinMouseState.h"
#include "platform/kernel/Clock.h"
#include "platform/window/WindowMessages.h"

namespace {

using Engine::MouseButton;
using Engine::VirtualKeyCode;
using Events = std::vector<std::wstring>;

// A key message; lParam carries the scan code (bits 16-23) of the key that sent it.
void Send(Engine::IKeyInput& input, std::uint32_t message, std::uint32_t wParam, std::uint32_t scanCode = 0)
{
    // The 1 is the repeat count in the low word. Scan code 0x29 gives 0x290001, and bits passed in
    // above the scan code land higher up, which one test uses to set bit 30. The cast is there
    // because callers may hold only the interface, which they know to be a WinKeyInput.
    static_cast<Input::WinKeyInput&>(input).onWindowsMessage(nullptr, message, wParam,
                                                             static_cast<std::int32_t>(1 | (scanCode << 16)));
}

void Send(Input::WinMouseInput& input, std::uint32_t message, std::int32_t x, std::int32_t y, std::uint32_t wParam = 0)
{
    // The position travels as on Windows, x in the low word of lParam and y in the high word.
    input.onWindowsMessage(nullptr, message, wParam, Platform::MAKELPARAM(x, y));
}

// Writes "<bank>:<signal> <key or character> [<processed list's name>]" for every key signal.
class KeyRecorder : public SigSlot::has_slots {
public:
    // The key signals do not tell their bank, so each bank gets handlers with its own prefix. The
    // virtual keyboard has one handler on both banks, so a change signalled by both would show up
    // twice.
    explicit KeyRecorder(Engine::IKeyInput& input)
    {
        for (const bool bank : {false, true}) {
            Engine::KeySignalBank& signals = input.GetSignals(bank);
            signals.KeyDown.connect(this, bank ? &KeyRecorder::onDown1 : &KeyRecorder::onDown0);
            signals.KeyUp.connect(this, bank ? &KeyRecorder::onUp1 : &KeyRecorder::onUp0);
            signals.KeyHold.connect(this, bank ? &KeyRecorder::onHold1 : &KeyRecorder::onHold0);
            signals.KeyTyped.connect(this, bank ? &KeyRecorder::onTyped1 : &KeyRecorder::onTyped0);
            signals.VirtualKeyboard.connect(this, &KeyRecorder::onVirtualKeyboard);
        }
    }

    int onDown0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"0:down", key, p); }
    int onDown1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"1:down", key, p); }
    int onUp0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"0:up", key, p); }
    int onUp1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"1:up", key, p); }
    int onHold0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"0:hold", key, p); }
    int onHold1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList& p) { return Key(L"1:hold", key, p); }
    int onTyped0(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&) { return Typed(L"0:typed ", c); }
    int onTyped1(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&) { return Typed(L"1:typed ", c); }
    int onVirtualKeyboard(const bool& on)
    {
        events.push_back(on ? L"virtual on" : L"virtual off");
        return 0;
    }

    // Holds the signals of both banks in the order they came; tests clear it to start a new
    // comparison.
    Events events;
    // The down receivers mark the event taken; the hold of the same message sees it.
    bool markDown = false;
    // One entry for each hold: how many marks by GUI its processed list carried when it arrived.
    std::vector<std::uint32_t> holdSawMarks;

private:
    // Stores the event before it marks anything. The endings are compared because the names start
    // with the bank, as in 0:down.
    int Key(const wchar_t* what, VirtualKeyCode::Enumeration key, Engine::ProcessedList& processed)
    {
        events.push_back(std::wstring(what) + L' ' + VirtualKeyCode::ToString(key) + L" [" + processed.GetName() + L"]");
        if (markDown && std::wstring(what).ends_with(L"down"))
            processed.MarkProcessed(L"GUI");
        if (std::wstring(what).ends_with(L"hold"))
            holdSawMarks.push_back(processed.GetCount(L"GUI"));
        return 0;
    }
    int Typed(const wchar_t* what, wchar_t c)
    {
        events.push_back(what + std::wstring(1, c));
        return 0;
    }
};

// The members are built in this order: the parameters for the plug-in, then the plug-in, then the
// recorder that connects to its signals.
class WinKeys : public testing::Test {
protected:
    Engine::InputBaseParams params;
    Input::WinKeyInput input{nullptr, params};
    KeyRecorder recorder{input};
};

// Covers a press, a repeat and a release, then a second release, which finds the key already up
// and signals nothing.
TEST_F(WinKeys, DownOnTheFirstPressHoldOnEveryPressUpOnRelease)
{
    recorder.markDown = true;
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_LEFT);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_LEFT);
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_LEFT);
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_LEFT);

    EXPECT_EQ(recorder.events, (Events{L"0:down VKC_LEFT [KEYDOWN]", L"0:hold VKC_LEFT [KEYHOLD]",
                                       L"0:hold VKC_LEFT [KEYHOLD]", L"0:up VKC_LEFT [KEYUP]"}));
    // The first hold carries the down's marks; a repeat's hold starts afresh.
    EXPECT_EQ(recorder.holdSawMarks, (std::vector<std::uint32_t>{1, 0}));
}

TEST_F(WinKeys, TypedCharactersArePrintableOrTheBlank)
{
    // The blank depends on its key: with scan code 0x39 it is typed, with 0 it is not, though !
    // with 0 is. Control characters are refused whatever key sent them, 0x85 and 0x7f among them,
    // and so is the lone surrogate 0xd800.
    const struct {
        wchar_t character;
        std::uint32_t scanCode; // of the key that typed it
        bool typed;
    } cases[] = {
        {L'a', 0x1E, true},     {L' ', 0x39, true},     {L'\x00e4', 0x28, true}, {L'\x20ac', 0x12, true},
        {L'!', 0, true},        {L' ', 0, false},       {L'\b', 0x0E, false},    {L'\t', 0x0F, false},
        {L'\r', 0x1C, false},   {L'\n', 0x1C, false},   {L'\x1b', 0x01, false},  {L'\x7f', 0x0E, false},
        {L'\x0085', 0, false},  {L'\xd800', 0, false},  {L'\x01', 0x1E, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        recorder.events.clear();
        Send(input, Platform::WM_CHAR, static_cast<std::uint32_t>(c.character), c.scanCode);
        EXPECT_EQ(recorder.events.size(), c.typed ? 1u : 0u);
        if (c.typed) {
            // Only looked at for accepted characters; the rows that are refused make no statement
            // about the state.
            EXPECT_EQ(input.GetState(false).GetLastTypedCharacter(), c.character);
        }
    }
    // A dead key's character waits for the next key.
    recorder.events.clear();
    Send(input, Platform::WM_DEADCHAR, L'^', 0x29);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WinKeys, AKeyCodeBeyondTheTableIsNoKeyAtAll)
{
    // The first code would turn into the A key if it were cut to 8 bits, the second if cut to 16.
    // No events at all means the full value is compared with the table's size.
    for (const std::uint32_t code : {0x100u + VirtualKeyCode::VKC_A, 0x10000u + VirtualKeyCode::VKC_A, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        Send(input, Platform::WM_KEYDOWN, code);
        Send(input, Platform::WM_KEYUP, code);
    }
    EXPECT_TRUE(recorder.events.empty());
    // 255 is the value for no last key, also seen on a fresh state.
    EXPECT_EQ(input.GetState(false).GetLastKey(), 255u);
    EXPECT_TRUE(input.GetState(false).AreAllKeysUp());
}

TEST_F(WinKeys, EventsAndStatesGoToTheSelectedBankOnly)
{
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_OEM_5);
    input.SetBank(true);
    Send(input, Platform::WM_CHAR, L'x');
    // Goes to bank 1, whose state never had this key down, so it raises no signal there and does
    // not reach bank 0 either.
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_OEM_5);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_A);
    input.SetBank(false);
    Send(input, Platform::WM_CHAR, L'y');

    // Back on bank 0 after two switches; the x and the A key in between went to bank 1.
    EXPECT_FALSE(input.GetBank());
    EXPECT_EQ(recorder.events, (Events{L"0:down VKC_OEM_5 [KEYDOWN]", L"0:hold VKC_OEM_5 [KEYHOLD]", L"1:typed x",
                                       L"1:down VKC_A [KEYDOWN]", L"1:hold VKC_A [KEYHOLD]", L"0:typed y"}));
    // The key released on bank 1 stays down in bank 0's state.
    EXPECT_NE(input.GetState(false).DownTime(VirtualKeyCode::VKC_OEM_5), 0);
    EXPECT_NE(input.GetState(true).DownTime(VirtualKeyCode::VKC_A), 0);
    EXPECT_EQ(input.GetState(false).DownTime(VirtualKeyCode::VKC_A), 0);
}

// Switches the bank when the console's key goes down, as the debug console does.
class BankSwitch : public SigSlot::has_slots {
public:
    // Connected on both banks, because after a switch the next press arrives on the other one and
    // has to switch back.
    explicit BankSwitch(Engine::IKeyInput& input) : m_input(input)
    {
        for (const bool bank : {false, true})
            input.GetSignals(bank).KeyDown.connect(this, &BankSwitch::onDown);
    }
    int onDown(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&)
    {
        // Runs inside the KeyDown signal, so the bank changes while the plug-in is still busy with
        // that very key message.
        if (key == VirtualKeyCode::VKC_OEM_5)
            m_input.SetBank(!m_input.GetBank());
        return 0;
    }

private:
    Engine::IKeyInput& m_input;
};

TEST_F(WinKeys, TheCharactersOfTheKeyThatSwitchedTheBankAreTypedNowhere)
{
    BankSwitch console(input);
    // Leaves out the downs, holds and ups, so the comparisons below are about characters only.
    const auto typed = [this] {
        Events result;
        for (const std::wstring& event : recorder.events)
            if (event.find(L"typed") != std::wstring::npos)
                result.push_back(event);
        return result;
    };
    // On: the key's character and its repeat's go nowhere, and the repeat switches nothing back;
    // after the release typing reaches the console's bank.
    const std::uint32_t repeat = 0x4000; // shifted into lParam bit 30: the key was down before
    // The key message and the characters it causes carry the same scan code 0x29. Both are
    // dropped, although the new bank is already selected when the first one comes.
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_OEM_5, 0x29);
    Send(input, Platform::WM_CHAR, L'`', 0x29);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_OEM_5, 0x29 | repeat);
    Send(input, Platform::WM_CHAR, L'`', 0x29 | repeat);
    EXPECT_TRUE(input.GetBank());
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_OEM_5, 0x29);
    Send(input, Platform::WM_CHAR, L'a', 0x1E);
    // Off, with another key pressed while the console's key is still held: that key types.
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_OEM_5, 0x29);
    Send(input, Platform::WM_CHAR, L'`', 0x29);
    // B comes with its own scan code 0x30, and its character gets through on bank 0 while the
    // console's key is still down.
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_B, 0x30);
    Send(input, Platform::WM_CHAR, L'b', 0x30);
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_OEM_5, 0x29);
    EXPECT_FALSE(input.GetBank());
    EXPECT_EQ(typed(), (Events{L"1:typed a", L"0:typed b"}));
    // A key that switches nothing types as always.
    recorder.events.clear();
    // The same character as before, but from a key that did not change the bank: it is typed, so
    // the character itself is not what gets it dropped.
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_OEM_3, 0x28);
    Send(input, Platform::WM_CHAR, L'`', 0x28);
    EXPECT_EQ(typed(), (Events{L"0:typed `"}));
}

// Follows the two values through both ways of clearing them: first by an input step with the key
// still held, then by the release without a step.
TEST_F(WinKeys, TheLastKeyAndCharacterLastUntilTheStepOrTheRelease)
{
    Engine::KeyState& state = input.GetState(false);
    EXPECT_EQ(state.GetLastKey(), 255u);
    EXPECT_EQ(state.GetLastTypedCharacter(), 0);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_A);
    Send(input, Platform::WM_CHAR, L'a');
    EXPECT_EQ(state.GetLastKey(), 0x41u);
    EXPECT_EQ(state.GetLastTypedCharacter(), L'a');
    // The key remains down; only the memory of the last key and character is reset, to 255 and 0.
    input.Update(0.01f);
    EXPECT_EQ(state.GetLastKey(), 255u);
    EXPECT_EQ(state.GetLastTypedCharacter(), 0);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_A);
    Send(input, Platform::WM_CHAR, L'a');
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_A);
    EXPECT_EQ(state.GetLastKey(), 255u);
    EXPECT_EQ(state.GetLastTypedCharacter(), 0);
}

TEST_F(WinKeys, ReleasingAltLetsGoOfCtrlSilently)
{
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_CONTROL);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_MENU);
    // This release also takes Ctrl out of the state. The Ctrl release that follows then finds
    // nothing to let go of, which is why the list ends with Alt's up.
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_MENU);
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_CONTROL);
    EXPECT_EQ(recorder.events, (Events{L"0:down VKC_STRG [KEYDOWN]", L"0:hold VKC_STRG [KEYHOLD]",
                                       L"0:down VKC_ALT [KEYDOWN]", L"0:hold VKC_ALT [KEYHOLD]",
                                       L"0:up VKC_ALT [KEYUP]"}));
    EXPECT_TRUE(input.GetState(false).AreAllKeysUp());
}

TEST_F(WinKeys, VirtualKeyboardIsSetInBothBanksAndToldOnce)
{
    // The first call changes the value and is signalled; the second sets what is already there and
    // stays silent.
    input.SetVirtualKeyboard(true);
    input.SetVirtualKeyboard(true);
    input.SetBank(true);
    // Bank 1 already has the value from the first call, so selecting that bank and setting it
    // again says nothing new.
    input.SetVirtualKeyboard(true);
    EXPECT_TRUE(input.IsVirtualKeyboard());
    input.SetVirtualKeyboard(false);
    // Read from bank 0 while bank 1 is selected: switching off reaches both as well.
    EXPECT_FALSE(input.GetState(false).IsVirtualKeyboard());
    EXPECT_EQ(recorder.events, (Events{L"virtual on", L"virtual off"}));
}

TEST(WinKeyState, DownAndUpTimesCountFromThePressAndTheRelease)
{
    // Must exist before the plug-in, so that the times are taken from the fake tick count
    // throughout.
    Platform::FakeClock clock;
    clock.SetTickCount(5000);
    Engine::InputBaseParams params;
    Input::WinKeyInput input(nullptr, params);
    Engine::KeyState& state = input.GetState(false);

    EXPECT_EQ(state.DownTime(VirtualKeyCode::VKC_SHIFT), 0);
    // Never released: the time since the tick count began.
    EXPECT_EQ(state.UpTime(VirtualKeyCode::VKC_SHIFT), 5000);
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_SHIFT);
    // No time has passed since the press, yet the answer is 1, which keeps 0 free to mean that the
    // key is not down.
    EXPECT_EQ(state.DownTime(VirtualKeyCode::VKC_SHIFT), 1); // held, though for less than 1 ms
    EXPECT_EQ(state.UpTime(VirtualKeyCode::VKC_SHIFT), 0);
    EXPECT_TRUE(state.WasPressed(VirtualKeyCode::VKC_SHIFT));
    clock.Advance(std::chrono::milliseconds(250));
    Send(input, Platform::WM_KEYDOWN, VirtualKeyCode::VKC_SHIFT); // a repeat does not restart the time
    // 250 ms after the first press. Had the repeat restarted the time, this would be 1 again; the
    // repeat does clear the freshly pressed mark.
    EXPECT_EQ(state.DownTime(VirtualKeyCode::VKC_SHIFT), 250);
    EXPECT_FALSE(state.WasPressed(VirtualKeyCode::VKC_SHIFT));
    Send(input, Platform::WM_KEYUP, VirtualKeyCode::VKC_SHIFT);
    clock.Advance(std::chrono::milliseconds(40));
    EXPECT_EQ(state.DownTime(VirtualKeyCode::VKC_SHIFT), 0);
    // Counted from the release 40 ms ago, no longer from the start of the tick count.
    EXPECT_EQ(state.UpTime(VirtualKeyCode::VKC_SHIFT), 40);
}

TEST(WinKeyState, ListsOfKeysWithAndWithoutExactness)
{
    using Keys = std::vector<VirtualKeyCode::Enumeration>;
    const auto F1 = VirtualKeyCode::VKC_F1;
    const auto SHIFT = VirtualKeyCode::VKC_SHIFT;
    // Exact adds that no key outside the list may be in the asked state. With F1 and SHIFT down,
    // asking for F1 is true, and asking for it exactly is false. An empty list holds without
    // exact, for down and up alike, and fails with exact here because F1 is down and others are
    // up.
    const struct {
        const char* name;
        Keys down;
        Keys asked;
        bool exact;
        bool areDown;
        bool areUp;
    } cases[] = {
        {"alone", {F1}, {F1}, true, true, false},
        {"not down", {}, {F1}, false, false, true},
        {"another too", {F1, SHIFT}, {F1}, false, true, false},
        {"another too, exact", {F1, SHIFT}, {F1}, true, false, false},
        {"both asked", {F1, SHIFT}, {SHIFT, F1}, true, true, false},
        {"one of two", {F1}, {SHIFT, F1}, false, false, false},
        {"empty list, exact, a key down", {F1}, {}, true, false, false},
        {"up, exact: 254 others are up too", {F1}, {SHIFT}, true, false, false},
        {"empty list", {F1}, {}, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each row, since the presses of an earlier row would otherwise still be
        // down.
        Input::WinKeyState state;
        for (const auto key : c.down)
            state.Press(key);
        EXPECT_EQ(state.AreKeysDown(c.asked, c.exact), c.areDown);
        EXPECT_EQ(state.AreKeysUp(c.asked, c.exact), c.areUp);
    }

    // Exactly as many up as listed: every key but the one held.
    Input::WinKeyState state;
    state.Press(F1);
    Keys allButF1;
    // The table has 256 keys, so leaving out F1 gives a list of the 255 that are up, and even the
    // exact question is answered with yes.
    for (std::int32_t key = 0; key < 256; ++key)
        if (key != F1)
            allButF1.push_back(static_cast<VirtualKeyCode::Enumeration>(key));
    EXPECT_TRUE(state.AreKeysUp(allButF1, true));
    EXPECT_EQ(state.CountUp(allButF1), 255);
    // SHIFT is in the list but up, so only F1 counts, here and for the freshly pressed ones below.
    EXPECT_EQ(state.CountDown(Keys{F1, SHIFT}), 1);
    EXPECT_EQ(state.CountPressed(Keys{F1, SHIFT}), 1);
    EXPECT_TRUE(state.AreKeysDownOnePressed(Keys{F1}, true));
    // Takes away the mark of a fresh press but leaves the key down, so the question that needs at
    // least one fresh key changes from true to false.
    state.ClearPressed();
    EXPECT_FALSE(state.AreKeysDownOnePressed(Keys{F1}, true));
    EXPECT_FALSE(state.AnyPressed());
    EXPECT_TRUE(state.IsAnyKeyDown());
}

TEST(WinStates, ValuesOutsideTheTablesReadAsUp)
{
    Input::WinKeyState keys;
    // 256 is the first value past the table, and the last one is the largest a 32-bit index can
    // take. Press has to ignore them, and the readers have to answer as for a key that is up.
    for (std::uint32_t key : {256u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(key);
        keys.Press(key);
        EXPECT_EQ(keys.DownTime(key), 0);
        EXPECT_FALSE(keys.WasPressed(key));
        // No fake clock here, so the time depends on the machine's tick count; only that it is not
        // 0 can be expected.
        EXPECT_NE(keys.UpTime(key), 0);
    }
    // The list functions follow the same rule as the single ones: 300 is not down, is up, and is
    // counted as one key that is up.
    const std::array<VirtualKeyCode::Enumeration, 1> outside{static_cast<VirtualKeyCode::Enumeration>(300)};
    EXPECT_FALSE(keys.AreKeysDown(outside, false));
    EXPECT_TRUE(keys.AreKeysUp(outside, false));
    EXPECT_EQ(keys.CountUp(outside), 1);
    EXPECT_TRUE(keys.AreAllKeysUp());

    Input::WinMouseState mouse;
    // Tries the first value after the buttons, a negative one and one far beyond. Writing them
    // must leave the state as it was, which the checks after the loop confirm.
    for (const auto button : {MouseButton::END, static_cast<MouseButton::Enumeration>(-1),
                              static_cast<MouseButton::Enumeration>(1000)}) {
        SCOPED_TRACE(static_cast<int>(button));
        mouse.SetButtonDown(button, true);
        mouse.SetWentDown(button, true);
        EXPECT_FALSE(mouse.IsButtonDown(button));
        EXPECT_TRUE(mouse.IsButtonUp(button));
        EXPECT_FALSE(mouse.WentDown(button));
    }
    const std::array<MouseButton::Enumeration, 1> end{MouseButton::END};
    EXPECT_FALSE(mouse.AreButtonsDown(end, false));
    EXPECT_TRUE(mouse.AreButtonsUp(end, false));
    EXPECT_TRUE(mouse.AreAllButtonsUp());
    EXPECT_FALSE(mouse.AnyWentDown());
}

TEST(WinMouseState, ButtonListsWithAndWithoutExactness)
{
    using Buttons = std::vector<MouseButton::Enumeration>;
    Input::WinMouseState state;
    // Both buttons are down, but only the right one also went down in this pass; the checks below
    // rest on that difference.
    state.SetButtonDown(MouseButton::LEFT, true);
    state.SetButtonDown(MouseButton::RIGHT, true);
    state.SetWentDown(MouseButton::RIGHT, true);

    EXPECT_TRUE(state.AreButtonsDown(Buttons{MouseButton::LEFT}, false));
    EXPECT_FALSE(state.AreButtonsDown(Buttons{MouseButton::LEFT}, true));
    EXPECT_TRUE(state.AreButtonsDown(Buttons{MouseButton::RIGHT, MouseButton::LEFT}, true));
    // The left button is down but did not go down in this pass, so the list has no fresh one.
    // Adding the right button supplies it.
    EXPECT_FALSE(state.AreButtonsDownOneWentDown(Buttons{MouseButton::LEFT}, false));
    EXPECT_TRUE(state.AreButtonsDownOneWentDown(Buttons{MouseButton::LEFT, MouseButton::RIGHT}, true));
    EXPECT_TRUE(state.AreButtonsUp(Buttons{MouseButton::MIDDLE}, false));
    EXPECT_FALSE(state.AreButtonsUp(Buttons{MouseButton::MIDDLE}, true));
    // Two of the eight buttons are down, and these are the other six, so the exact question is
    // true; with MIDDLE alone it is false, since five more are up.
    EXPECT_TRUE(state.AreButtonsUp(Buttons{MouseButton::MIDDLE, MouseButton::MB_4, MouseButton::MB_5, MouseButton::MB_6,
                                           MouseButton::MB_7, MouseButton::MB_8},
                                   true));
    // An empty list: down only when nothing is, with exact.
    EXPECT_TRUE(state.AreButtonsDown(Buttons{}, false));
    EXPECT_FALSE(state.AreButtonsDown(Buttons{}, true));
    // An empty list has no button that could have gone down, so this is false even without exact.
    EXPECT_FALSE(state.AreButtonsDownOneWentDown(Buttons{}, false));
    // Starting a pass forgets which buttons went down in the last one but keeps them held.
    state.BeginPass();
    EXPECT_FALSE(state.AnyWentDown());
    EXPECT_TRUE(state.IsAnyButtonDown());
}

// Writes "<bank>:<signal>" with the state's position and buttons.
class MouseRecorder : public SigSlot::has_slots {
public:
    // On bank 1 only ButtonDown is connected, so moves and releases there would not appear in the
    // list.
    explicit MouseRecorder(Engine::IMouseInput& input)
    {
        input.GetSignals(false).Move.connect(this, &MouseRecorder::onMove);
        input.GetSignals(false).ButtonDown.connect(this, &MouseRecorder::onDown);
        input.GetSignals(false).ButtonUp.connect(this, &MouseRecorder::onUp);
        input.GetSignals(true).ButtonDown.connect(this, &MouseRecorder::onDown1);
    }
    int onMove(Engine::MouseState& state, Engine::ProcessedList&)
    {
        const cml::vector2i p = state.GetRenderPosition();
        const Engine::MouseState::Deltas d = state.GetLastDeltas();
        events.push_back(L"move " + std::to_wstring(p[0]) + L' ' + std::to_wstring(p[1]) + L" by " +
                         std::to_wstring(d.x) + L' ' + std::to_wstring(d.y));
        return 0;
    }
    int onDown(Engine::MouseState& state, MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"down ", state, button);
    }
    int onDown1(Engine::MouseState& state, MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"1:down ", state, button);
    }
    int onUp(Engine::MouseState& state, MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"up ", state, button);
    }

    Events events;

private:
    int Button(const wchar_t* what, Engine::MouseState& state, MouseButton::Enumeration button)
    {
        // Records what the state says while the signal runs: whether the button is held and
        // whether it went down in this pass.
        events.push_back(what + MouseButton::ToString(button) + (state.IsButtonDown(button) ? L" held" : L" free") +
                         (state.WentDown(button) ? L" went down" : L""));
        return 0;
    }
};

// Mouse buttons are not filtered the way keys are: the second press of a held button is signalled
// again and again counts as having gone down. A second move to the same pixel, though, says
// nothing.
TEST(WinMouse, ButtonsKeepThePositionOfTheLastMoveAndRepeatTheirState)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    MouseRecorder recorder(input);
    Send(input, Platform::WM_MOUSEMOVE, 5, 6);
    Send(input, Platform::WM_MOUSEMOVE, 5, 6);
    Send(input, Platform::WM_LBUTTONDOWN, 7, 8);
    Send(input, Platform::WM_LBUTTONDOWN, 7, 8);
    Send(input, Platform::WM_LBUTTONUP, 7, 8);
    input.SetBank(true);
    Send(input, Platform::WM_RBUTTONDOWN, 7, 8);
    // The extra buttons are no buttons of this plug-in.
    Send(input, Platform::WM_XBUTTONDOWN, 7, 8, static_cast<std::uint32_t>(Platform::XBUTTON1) << 16);

    EXPECT_EQ(recorder.events, (Events{L"move 5 6 by 5 6", L"down LEFT held went down", L"down LEFT held went down",
                                       L"up LEFT free", L"1:down RIGHT held went down"}));
    // The button messages came with 7,8, but the position is still that of the move.
    EXPECT_EQ(input.GetState(false).GetRenderPosition(), cml::vector2i(5, 6));
    EXPECT_FALSE(input.GetState(true).IsButtonDown(MouseButton::MB_4));
}

TEST(WinMouse, TheWheelTurnsItsAxisAndAMoveStopsAtTheNextOtherMessage)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    Events events;
    // Local receiver that writes the axis number, the direction, the wheel delta and the name of
    // the processed list.
    struct Listener : SigSlot::has_slots {
        Events* out;
        int onAxis(Engine::MouseState& state, Engine::AxisName::Enumeration axis, Engine::AxisMode::Enumeration mode,
                   Engine::ProcessedList& processed)
        {
            out->push_back(L"axis " + std::to_wstring(axis) + L' ' + Engine::AxisMode::ToString(mode) + L' ' +
                           std::to_wstring(state.GetLastDeltas().wheel) + L" [" + processed.GetName() + L"]");
            return 0;
        }
        int onStop(Engine::MouseState&, Engine::ProcessedList& processed)
        {
            out->push_back(L"stop [" + processed.GetName() + L"]");
            return 0;
        }
    } listener;
    listener.out = &events;
    input.GetSignals(false).Axis.connect(&listener, &Listener::onAxis);
    input.GetSignals(false).MoveStop.connect(&listener, &Listener::onStop);

    // Starts a move, so there is one to be stopped; its own axis signals are cleared away on the
    // next line.
    input.onWindowsMessage(nullptr, Platform::WM_MOUSEMOVE, 0, Platform::MAKELPARAM(0, 3));
    events.clear();
    // A still wheel ends the move and says no more.
    input.onWindowsMessage(nullptr, Platform::WM_MOUSEWHEEL, 0, 0);
    // The wheel's turn is in the high word of wParam. A negative turn is told as MINUS and then as
    // PLUS_MINUS, both with -240, and no second stop comes because the still wheel already ended
    // the move.
    input.onWindowsMessage(nullptr, Platform::WM_MOUSEWHEEL, static_cast<std::uint32_t>(-240) << 16, 0);
    EXPECT_EQ(events, (Events{L"stop [MOUSEMOVESTOP]", L"axis 2 MINUS -240 [MOUSEMOVE]",
                              L"axis 2 PLUS_MINUS -240 [MOUSEMOVE]"}));
    // Both wheel messages carried 0,0 in lParam, and the position is still that of the move.
    EXPECT_EQ(input.GetState(false).GetRenderPosition(), cml::vector2i(0, 3));
}

TEST(WinMouse, SetCursorPositionMovesTheStateSilentlyAndOnlyOnceStarted)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    MouseRecorder recorder(input);
    input.SetWindowScale({400, 300, 2.0f, 2.0f});
    // Comes before Init and so has no effect; the position stays at 0,0.
    input.SetCursorPosition(50, 60);
    EXPECT_EQ(input.GetState(false).GetRenderPosition(), cml::vector2i(0, 0));

    ASSERT_TRUE(input.Init());
    // The negative y is raised to 0 while x is taken as it is. The coordinates are render pixels,
    // and the client position is worked out by dividing by the ratio.
    input.SetCursorPosition(51, -1);
    Engine::MouseState& state = input.GetState(false);
    EXPECT_EQ(state.GetRenderPosition(), cml::vector2i(51, 0));
    EXPECT_EQ(state.GetClientPosition(), cml::vector2i(26, 0)); // 51 / 2 + 0.5, truncated
    EXPECT_FLOAT_EQ(state.GetRelativePosition()[0], 26.0f / 400.0f);
    EXPECT_EQ(state.GetLastDeltas(), (Engine::MouseState::Deltas{51, 0, 0}));
    // With both coordinates negative the call changes nothing: a move to 0,0 would have left a
    // delta of -51 here.
    input.SetCursorPosition(-1, -1);
    EXPECT_EQ(state.GetLastDeltas(), (Engine::MouseState::Deltas{51, 0, 0}));
    EXPECT_TRUE(recorder.events.empty());
}

// The input controls call into the plug-in under their own lock, on the input worker, while a
// pass on the window's thread tells them of a message: a receiver may wait for such a thread.
TEST(WinMouse, AReceiverMayWaitForAThreadThatMovesThePointerOrSendsAMessage)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    ASSERT_TRUE(input.Init());
    MouseRecorder recorder(input);
    struct Listener : SigSlot::has_slots {
        std::function<void()> call;
        // The call is emptied before it runs, so a move signalled while it is still running, or
        // afterwards, does not start it a second time.
        int onMove(Engine::MouseState&, Engine::ProcessedList&)
        {
            if (call)
                std::exchange(call, nullptr)();
            return 0;
        }
    } listener;
    input.GetSignals(false).Move.connect(&listener, &Listener::onMove);

    // Kept outside the receiver because the destructor of a future from std::async waits for its
    // thread. As a local of the lambda it would hold the receiver past the ten seconds if the
    // thread were blocked.
    std::future<void> other;
    bool otherEndedInTime = false;
    listener.call = [&] {
        other = std::async(std::launch::async, [&] {
            input.SetCursorPosition(40, 30);
            Send(input, Platform::WM_LBUTTONDOWN, 7, 8);
        });
        // If the plug-in held a lock while calling receivers, the other thread would wait for this
        // one and the time would run out. After that the receiver returns, so the test fails and
        // does not hang at this point.
        otherEndedInTime = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    Send(input, Platform::WM_MOUSEMOVE, 5, 6);

    EXPECT_TRUE(otherEndedInTime);
    // The other thread's message joined the running pass.
    EXPECT_EQ(recorder.events, (Events{L"move 5 6 by 5 6", L"down LEFT held went down"}));
    // The position set by the other thread, which the button message with its 7,8 did not replace.
    EXPECT_EQ(input.GetState(false).GetRenderPosition(), cml::vector2i(40, 30));
}

// The input step runs on the input worker while a pass on the window's thread tells the input
// controls of a message: they must still read the message's sums and flags, or the cursor
// misses the move (a drag that never starts). The step ends once the pass is through.
TEST(WinMouse, AnInputStepOnAnotherThreadDuringAPassEndsTheStepAfterThePass)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    struct Listener : SigSlot::has_slots {
        Input::WinMouseInput* input = nullptr;
        bool stepMeanwhile = true;
        Events events;
        // The step on another thread, while this receiver runs; false when it did not end.
        bool StepMeanwhile()
        {
            // The last part of the test switches this off, to look at a step with no pass running.
            if (!stepMeanwhile)
                return true;
            std::future<void> step = std::async(std::launch::async, [this] { input->Update(0.01f); });
            return step.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        }
        int onMove(Engine::MouseState& state, Engine::ProcessedList&)
        {
            // The step comes first and the sums are read afterwards. If a step on another thread
            // cleared them at once, 0 0 would be recorded in place of the real sums.
            const bool stepped = StepMeanwhile();
            const Engine::MouseState::Deltas sums = state.GetPassSums();
            events.push_back(L"move, sums " + std::to_wstring(sums.x) + L' ' + std::to_wstring(sums.y) +
                             (stepped ? L"" : L", step blocked"));
            return 0;
        }
        int onDown(Engine::MouseState& state, MouseButton::Enumeration button, Engine::ProcessedList&)
        {
            // Same order as for the move: the flag is read only after the other thread's step has
            // returned.
            const bool stepped = StepMeanwhile();
            events.push_back(std::wstring(L"down") + (state.WentDown(button) ? L", went down" : L"") +
                             (stepped ? L"" : L", step blocked"));
            return 0;
        }
        int onStop(Engine::MouseState&, Engine::ProcessedList&)
        {
            events.push_back(L"stop");
            return 0;
        }
    } listener;
    listener.input = &input;
    input.GetSignals(false).Move.connect(&listener, &Listener::onMove);
    input.GetSignals(false).ButtonDown.connect(&listener, &Listener::onDown);
    input.GetSignals(false).MoveStop.connect(&listener, &Listener::onStop);
    Engine::MouseState& state = input.GetState(false);

    Send(input, Platform::WM_MOUSEMOVE, 5, 6);
    // The step asked for during the signal returned at once but took effect later, so the stop
    // follows the move within the same Send.
    EXPECT_EQ(listener.events, (Events{L"move, sums 5 6", L"stop"}));
    // Cleared by the time Send returns, although no step was made after it on this thread.
    EXPECT_EQ(state.GetPassSums(), (Engine::MouseState::Deltas{0, 0, 0}));

    listener.events.clear();
    Send(input, Platform::WM_LBUTTONDOWN, 5, 6);
    EXPECT_EQ(listener.events, (Events{L"down, went down"}));
    // The postponed step cleared the flag of the press but did not release the button.
    EXPECT_FALSE(state.WentDown(MouseButton::LEFT));
    EXPECT_TRUE(state.IsButtonDown(MouseButton::LEFT));

    // With no pass running the step ends at once, and a move stops once.
    listener.stepMeanwhile = false;
    // The pointer was at 5,6, so this move adds 4 in x and nothing in y.
    Send(input, Platform::WM_MOUSEMOVE, 9, 6);
    input.Update(0.01f);
    EXPECT_EQ(state.GetPassSums(), (Engine::MouseState::Deltas{0, 0, 0}));
    // The move was ended by the step before, so this one must not add a second stop.
    input.Update(0.01f);
    EXPECT_EQ(listener.events, (Events{L"down, went down", L"move, sums 4 0", L"stop"}));
}

TEST(WinMouse, ADisplayModeChangeSetsThePhysicalSizeAndTheRenderRatios)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    ASSERT_TRUE(input.Init());
    Engine::DisplayModeFullscreen mode{Engine::DisplayMode{640, 360}};
    // The physical size differs from the mode's size: the first gives width and height, and the
    // ratios are mode over physical, 640 / 1280 and 360 / 720.
    mode.SetPhysicalWindowSize(1280, 720);
    input.onDisplayModeChanged(mode);
    const Input::WinMouseInput::WindowScale scale = input.GetWindowScale();
    EXPECT_EQ(scale.width, 1280);
    EXPECT_EQ(scale.height, 720);
    EXPECT_FLOAT_EQ(scale.ratioX, 0.5f);
    EXPECT_FLOAT_EQ(scale.ratioY, 0.5f);
    // 320 / 0.5 is 640 and 180 / 0.5 is 360; the half added for rounding is cut off again.
    input.SetCursorPosition(320, 180);
    EXPECT_EQ(input.GetState(false).GetClientPosition(), cml::vector2i(640, 360));
}

TEST(WinMouseInputParams, OnlySignalOnMessageIsReadAndWrittenUnderTheBlocksName)
{
    Engine::XML::Node config(L"INPUT");
    Engine::XML::Node& block = config.AddChild(Engine::XML::Node(L"WinMouseInputParams"));
    // Only the mouse has a block in this configuration, so the keys show what happens without one:
    // their flag stays true.
    block.AddAttribute(Engine::XML::Attribute(L"SIGNAL_ON_MSG", false));
    Engine::InputBaseParams params;
    params.Load(config);
    // Both plug-ins are built after Load and take their parameters from what was loaded.
    Input::WinMouseInput mouse(nullptr, params);
    Input::WinKeyInput keys(nullptr, params);
    EXPECT_FALSE(mouse.GetPluginParams().signalOnMessage);
    EXPECT_TRUE(keys.GetPluginParams().signalOnMessage);

    Engine::XML::Node saved(L"INPUT");
    // The mouse block comes back with the loaded value. The block for the keys is written too,
    // though the configuration had none.
    params.Save(saved);
    const Engine::XML::Node* mouseBlock = saved.GetChild(L"WinMouseInputParams");
    ASSERT_NE(mouseBlock, nullptr);
    ASSERT_EQ(mouseBlock->GetAttributes().size(), 1u);
    // Starts as the opposite of the expected value, so the false below can only come from the
    // saved attribute.
    bool signalOnMessage = true;
    EXPECT_TRUE(mouseBlock->GetAttribute(signalOnMessage, L"SIGNAL_ON_MSG"));
    EXPECT_FALSE(signalOnMessage);
    EXPECT_NE(saved.GetChild(L"WinKeyInputParams"), nullptr);
}

TEST(WinMouse, TheDoubleClickTimeIsTheSystemsUnlessConfigured)
{
    Engine::InputBaseParams params;
    Input::WinMouseInput input(nullptr, params);
    EXPECT_EQ(input.GetDoubleClickTime(), 500u);
    // Both settings are changed after the plug-in was built and still count, so they are looked up
    // on the call and not kept from the start.
    params.useSystemDoubleClickTime = false;
    params.doubleClickTime = 320;
    EXPECT_EQ(input.GetDoubleClickTime(), 320u);
}

} // namespace
