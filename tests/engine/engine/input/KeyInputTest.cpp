#include "engine/engine/input/IKeyInput.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/input/IMouseInput.h"
#include "platform/kernel/Clock.h"

namespace {

using Engine::VirtualKeyCode;
using Events = std::vector<std::wstring>;

// Opens the events a back-end sends to the test.
class TestKeyInput : public Engine::IKeyInput {
public:
    TestKeyInput() : IKeyInput(L"TestKeyInput") {}
    bool Init() override { return true; }
    using IKeyInput::CharacterTyped;
    using IKeyInput::KeyPressed;
    using IKeyInput::KeyReleased;
};

class TestMouseInput : public Engine::IMouseInput {
public:
    TestMouseInput() : IMouseInput(L"TestMouseInput") {}
    bool Init() override { return true; }
    using IMouseInput::ButtonPressed;
    using IMouseInput::ButtonReleased;
    using IMouseInput::MouseMoved;
};

// Writes "<bank>:<signal> <key or character>" for every signal of both banks.
class KeyRecorder : public SigSlot::has_slots {
public:
    explicit KeyRecorder(Engine::IKeyInput& input)
    {
        for (int bank = 0; bank < Engine::IKeyInput::kBankCount; ++bank) {
            Engine::KeySignalBank& signals = input.GetBank(bank);
            signals.SignalKeyDown.connect(this, bank == 0 ? &KeyRecorder::onDown0 : &KeyRecorder::onDown1);
            signals.SignalKeyUp.connect(this, bank == 0 ? &KeyRecorder::onUp0 : &KeyRecorder::onUp1);
            signals.SignalKeyHold.connect(this, bank == 0 ? &KeyRecorder::onHold0 : &KeyRecorder::onHold1);
            signals.SignalKeyTyped.connect(this, bank == 0 ? &KeyRecorder::onTyped0 : &KeyRecorder::onTyped1);
        }
    }

    int onDown0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"0:down", key); }
    int onDown1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"1:down", key); }
    int onUp0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"0:up", key); }
    int onUp1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"1:up", key); }
    int onHold0(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"0:hold", key); }
    int onHold1(Engine::KeyState&, VirtualKeyCode::Enumeration key, Engine::ProcessedList&) { return Key(L"1:hold", key); }
    int onTyped0(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&) { return Typed(L"0:typed ", c); }
    int onTyped1(Engine::KeyState&, const wchar_t& c, Engine::ProcessedList&) { return Typed(L"1:typed ", c); }

    Events events;

private:
    int Key(const wchar_t* what, VirtualKeyCode::Enumeration key)
    {
        events.push_back(std::wstring(what) + L' ' + VirtualKeyCode::ToString(key));
        return 0;
    }
    int Typed(const wchar_t* what, wchar_t c)
    {
        events.push_back(what + std::wstring(1, c));
        return 0;
    }

};

TEST(KeyInput, DownOnTheFirstPressHoldOnEveryPressUpOnRelease)
{
    TestKeyInput input;
    KeyRecorder recorder(input);
    input.KeyPressed(VirtualKeyCode::VKC_LEFT);
    input.KeyPressed(VirtualKeyCode::VKC_LEFT);
    input.KeyReleased(VirtualKeyCode::VKC_LEFT);
    input.KeyReleased(VirtualKeyCode::VKC_LEFT);

    EXPECT_EQ(recorder.events,
              (Events{L"0:down VKC_LEFT", L"0:hold VKC_LEFT", L"0:hold VKC_LEFT", L"0:up VKC_LEFT"}));
}

TEST(KeyInput, TypedCharactersArePrintableOrTheBlank)
{
    const struct {
        wchar_t character;
        bool typed;
    } cases[] = {
        {L'a', true},      {L' ', true},    {L'\x00e4', true}, {L'\x20ac', true}, {L'\b', false},
        {L'\t', false},    {L'\r', false},  {L'\n', false},    {L'\x1b', false},  {L'\x7f', false},
        {L'\x0085', false}, {L'\xd800', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        TestKeyInput input;
        KeyRecorder recorder(input);
        input.CharacterTyped(c.character);
        EXPECT_EQ(recorder.events.size(), c.typed ? 1u : 0u);
    }
}

TEST(KeyInput, EventsGoToTheSelectedBankOnly)
{
    TestKeyInput input;
    KeyRecorder recorder(input);
    input.KeyPressed(VirtualKeyCode::VKC_OEM_5);
    input.SelectBank(1);
    input.SelectBank(2); // no such bank: stays on 1
    input.CharacterTyped(L'x');
    input.KeyReleased(VirtualKeyCode::VKC_OEM_5);
    input.SelectBank(0);
    input.CharacterTyped(L'y');

    EXPECT_EQ(input.GetSelectedBank(), 0);
    EXPECT_EQ(recorder.events,
              (Events{L"0:down VKC_OEM_5", L"0:hold VKC_OEM_5", L"1:typed x", L"1:up VKC_OEM_5", L"0:typed y"}));
}

TEST(KeyState, DownTimeCountsFromThePressAndIsZeroWhenUp)
{
    Platform::FakeClock clock;
    TestKeyInput input;
    Engine::KeyState& state = input.GetKeyState();

    EXPECT_EQ(state.GetKeyDownTime(VirtualKeyCode::VKC_SHIFT), 0u);
    input.KeyPressed(VirtualKeyCode::VKC_SHIFT);
    EXPECT_EQ(state.GetKeyDownTime(VirtualKeyCode::VKC_SHIFT), 1u); // held, though for less than 1 ms
    clock.Advance(std::chrono::milliseconds(250));
    input.KeyPressed(VirtualKeyCode::VKC_SHIFT); // a repeat does not restart the time
    EXPECT_EQ(state.GetKeyDownTime(VirtualKeyCode::VKC_SHIFT), 250u);
    input.KeyReleased(VirtualKeyCode::VKC_SHIFT);
    EXPECT_EQ(state.GetKeyDownTime(VirtualKeyCode::VKC_SHIFT), 0u);
}

TEST(KeyState, KeysDownWithAndWithoutExclusiveness)
{
    using Keys = std::vector<VirtualKeyCode::Enumeration>;
    const struct {
        const char* name;
        Keys down;
        Keys asked;
        bool exclusive;
        bool expected;
    } cases[] = {
        {"alone", {VirtualKeyCode::VKC_F1}, {VirtualKeyCode::VKC_F1}, true, true},
        {"not down", {}, {VirtualKeyCode::VKC_F1}, false, false},
        {"another too", {VirtualKeyCode::VKC_F1, VirtualKeyCode::VKC_SHIFT}, {VirtualKeyCode::VKC_F1}, false, true},
        {"another too, exclusive", {VirtualKeyCode::VKC_F1, VirtualKeyCode::VKC_SHIFT}, {VirtualKeyCode::VKC_F1}, true, false},
        {"both asked", {VirtualKeyCode::VKC_F1, VirtualKeyCode::VKC_SHIFT}, {VirtualKeyCode::VKC_SHIFT, VirtualKeyCode::VKC_F1}, true, true},
        {"one of two", {VirtualKeyCode::VKC_F1}, {VirtualKeyCode::VKC_SHIFT, VirtualKeyCode::VKC_F1}, false, false},
        {"empty list, exclusive, a key down", {VirtualKeyCode::VKC_F1}, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::KeyState state;
        for (const auto key : c.down)
            state.Press(key);
        EXPECT_EQ(state.AreKeysDown(c.asked, c.exclusive), c.expected);
    }
}

TEST(VirtualKeyCode, ControlIsWrittenAsStrgAndNamesMayDropThePrefix)
{
    EXPECT_EQ(VirtualKeyCode::ToString(0x11), L"VKC_STRG");
    EXPECT_EQ(VirtualKeyCode::FromString(L"CONTROL"), 0x11);
    EXPECT_EQ(VirtualKeyCode::FromString(L"ESCAPE"), 0x1B);
    EXPECT_EQ(VirtualKeyCode::FromString(L"VKC_OEM_5"), 0xDC);
}

// Writes "<bank>:<signal>" with the state's position and buttons.
class MouseRecorder : public SigSlot::has_slots {
public:
    explicit MouseRecorder(Engine::IMouseInput& input)
    {
        input.GetBank(0).SignalMove.connect(this, &MouseRecorder::onMove);
        input.GetBank(0).SignalButtonDown.connect(this, &MouseRecorder::onDown);
        input.GetBank(0).SignalButtonUp.connect(this, &MouseRecorder::onUp);
        input.GetBank(1).SignalButtonDown.connect(this, &MouseRecorder::onDown1);
    }
    int onMove(Engine::MouseState& state, Engine::ProcessedList&)
    {
        const auto p = state.GetPosition();
        events.push_back(L"move " + std::to_wstring(p.x) + L' ' + std::to_wstring(p.y));
        return 0;
    }
    int onDown(Engine::MouseState& state, Engine::MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"down ", state, button);
    }
    int onDown1(Engine::MouseState& state, Engine::MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"1:down ", state, button);
    }
    int onUp(Engine::MouseState& state, Engine::MouseButton::Enumeration button, Engine::ProcessedList&)
    {
        return Button(L"up ", state, button);
    }

    Events events;

private:
    int Button(const wchar_t* what, Engine::MouseState& state, Engine::MouseButton::Enumeration button)
    {
        events.push_back(what + Engine::MouseButton::ToString(button) + (state.IsButtonDown(button) ? L" held" : L" free"));
        return 0;
    }
};

TEST(MouseInput, ButtonsMoveTheCursorFirstAndSendOnlyChanges)
{
    TestMouseInput input;
    MouseRecorder recorder(input);
    input.MouseMoved({5, 6});
    input.MouseMoved({5, 6});
    input.ButtonPressed(Engine::MouseButton::LEFT, {7, 8});
    input.ButtonPressed(Engine::MouseButton::LEFT, {7, 8});
    input.ButtonReleased(Engine::MouseButton::LEFT, {7, 8});
    input.SelectBank(1);
    input.ButtonPressed(Engine::MouseButton::MB_4, {7, 8});

    EXPECT_EQ(recorder.events,
              (Events{L"move 5 6", L"move 7 8", L"down LEFT held", L"up LEFT free", L"1:down MB_4 held"}));
}

} // namespace
