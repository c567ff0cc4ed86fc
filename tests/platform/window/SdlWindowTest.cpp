// SDL's input events on the real window (SDL's "offscreen" driver) become the messages Windows
// would send.

#include "platform/window/SdlWindow.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/kernel/LoopWake.h"
#include "platform/window/InputScript.h"
#include "platform/window/SdlEvents.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowClass.h"
#include "platform/window/WindowMessages.h"
#include "support/RecordedMessage.h"

namespace {

using Platform::WindowMessage;

using Message = TestSupport::RecordedMessage;
using Messages = std::vector<Message>;

// Literals with bit 31 set, such as 0xC01E0001, are unsigned, and putting them into a signed field
// inside braces would be a narrowing error. The cast keeps the bits and gives -1071775743 here.
constexpr std::int32_t L(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

// Opens a window in the constructor and clears its first messages in SetUp. The input helpers only
// queue events; the window's messages are collected by Pump, so a test pushes first and pumps
// after.
class SdlWindowInput : public testing::Test {
protected:
    SdlWindowInput()
    {
        // The variable must be set before SDL starts its video, which is when it picks the driver.
        // The final 0 keeps a value that is already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = Platform::SdlWindow::Create(Platform::WindowDescription{L"input", 320, 240});
    }

    void SetUp() override
    {
        // ASSERT_NE returns from a void function and so cannot be used in the constructor. A
        // failure in SetUp also keeps the test body from running, so the bodies use window without
        // a check.
        ASSERT_NE(window, nullptr);
        Pump(); // what opening the window sent
    }

    std::uint32_t Id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window->GetNativeWindow())); }

    // Takes messages until PeekMessage reports none, so the next check starts from an empty queue
    // and sees just what was sent since.
    Messages Pump()
    {
        Messages messages;
        WindowMessage message;
        while (window->PeekMessage(message))
            messages.push_back({message.message, message.wParam, message.lParam});
        return messages;
    }

    void Key(bool down, SDL_Scancode scancode, SDL_Keycode symbol, std::uint16_t mod = KMOD_NONE, bool repeat = false)
    {
        WindowTest::PushKey(Id(), down, scancode, symbol, mod, repeat);
    }
    void Text(const char* utf8) { WindowTest::PushText(Id(), utf8); }
    void Button(bool down, std::uint8_t button, std::uint8_t clicks, int x, int y)
    {
        WindowTest::PushButton(Id(), down, button, clicks, x, y);
    }
    void Motion(int x, int y) { WindowTest::PushMotion(Id(), x, y); }

    // SDL marks a reversed wheel in direction and leaves it to the receiver to turn the sign of y.
    void Wheel(int y, bool flipped = false)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = Id();
        event.wheel.y = y;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Platform::SdlWindow> window;
};

// lParam packs the repeat count in the low word, the scan code from bit 16, the extended flag in
// bit 24, Alt held in bit 29, the key's previous state in bit 30 and the release in bit 31. Right
// Ctrl's release is therefore 0xC0000000 + 0x01000000 + 0x001D0000 + 1 = 0xC11D0001.
TEST_F(SdlWindowInput, KeysCarryTheirVirtualKeyScanCodeAndStatesAsWindowsSendsThem)
{
    using namespace Platform;
    // Rows run in order on one window, so keep a press ahead of its release. Letters go by symbol
    // and the scan code by place: the key at Y that types z gives 'Z' with 0x15. Keypad 8 without
    // Num Lock gives VK_UP like the arrow but lacks the extended bit, 0x00480001 against
    // 0x01480001. Alt's own release has bit 29 clear, while F4's release with Alt still down has
    // it set.
    const struct {
        const char* name;
        bool down;
        SDL_Scancode scancode;
        SDL_Keycode symbol;
        std::uint16_t mod;
        bool repeat;
        // One SDL event can give more than one message: Enter brings its WM_CHAR along without a
        // text event, and AltGr presses Ctrl before Alt and releases them the other way round.
        Messages expected;
    } cases[] = {
        {"a letter", true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, {{WM_KEYDOWN, 'A', 0x001E0001}}},
        {"its repeat", true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true, {{WM_KEYDOWN, 'A', 0x401E0001}}},
        {"its release", false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, {{WM_KEYUP, 'A', L(0xC01E0001u)}}},
        {"a letter by the layout", true, SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, false, {{WM_KEYDOWN, 'Z', 0x00150001}}},
        {"a digit by the layout", true, SDL_SCANCODE_1, SDLK_1, KMOD_NONE, false, {{WM_KEYDOWN, '1', 0x00020001}}},
        {"the console key by place", true, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, false,
         {{WM_KEYDOWN, VK_OEM_5, 0x00290001}}},
        {"the German sharp s by place", true, SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE, false,
         {{WM_KEYDOWN, VK_OEM_4, 0x000C0001}}},
        {"right shift is shift", true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, false,
         {{WM_KEYDOWN, VK_SHIFT, 0x00360001}}},
        {"released", false, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE, false, {{WM_KEYUP, VK_SHIFT, L(0xC0360001u)}}},
        {"right ctrl is extended", true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, false,
         {{WM_KEYDOWN, VK_CONTROL, 0x011D0001}}},
        {"released", false, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, false,
         {{WM_KEYUP, VK_CONTROL, L(0xC11D0001u)}}},
        {"an arrow is extended", true, SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, false, {{WM_KEYDOWN, VK_UP, 0x01480001}}},
        {"the keypad with Num Lock", true, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, false,
         {{WM_KEYDOWN, VK_NUMPAD0 + 8, 0x00480001}}},
        {"the keypad without", true, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, false, {{WM_KEYDOWN, VK_UP, 0x00480001}}},
        {"Enter types a carriage return", true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false,
         {{WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_CHAR, 0x0D, 0x001C0001}}},
        {"Alt is a system key", true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, false,
         {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}}},
        {"so is a key with Alt", true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, false,
         {{WM_SYSKEYDOWN, VK_F4, 0x203E0001}}},
        {"and its release", false, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, false, {{WM_SYSKEYUP, VK_F4, L(0xE03E0001u)}}},
        {"Alt's release", false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false,
         {{WM_SYSKEYUP, VK_MENU, L(0xC0380001u)}}},
        {"F10 is a system key", true, SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false,
         {{WM_SYSKEYDOWN, VK_F10, 0x00440001}}},
        {"released", false, SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false, {{WM_SYSKEYUP, VK_F10, L(0xC0440001u)}}},
        {"Ctrl first", true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, false, {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}}},
        {"then Alt is an ordinary key", true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT, false,
         {{WM_KEYDOWN, VK_MENU, 0x20380001}}},
        {"and so is its release", false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL, false,
         {{WM_KEYUP, VK_MENU, L(0xC0380001u)}}},
        {"Ctrl's release", false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE, false,
         {{WM_KEYUP, VK_CONTROL, L(0xC01D0001u)}}},
        {"AltGr is Ctrl and Alt", true, SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE, false,
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYDOWN, VK_MENU, 0x21380001}}},
        {"keys with AltGr are ordinary", true, SDL_SCANCODE_Q, SDLK_q, KMOD_MODE, false,
         {{WM_KEYDOWN, 'Q', 0x20100001}}},
        {"AltGr's release: Alt, then Ctrl", false, SDL_SCANCODE_RALT, SDLK_MODE, KMOD_NONE, false,
         {{WM_KEYUP, VK_MENU, L(0xC1380001u)}, {WM_KEYUP, VK_CONTROL, L(0xC01D0001u)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Key(c.down, c.scancode, c.symbol, c.mod, c.repeat);
        EXPECT_EQ(Pump(), c.expected);
    }
}

TEST_F(SdlWindowInput, TypedTextIsOneCharacterPerUtf16UnitWithTheScanCodeOfItsKey)
{
    using namespace Platform;
    // A text event names no key, so its characters take the scan code of the key pressed last:
    // 0x39 for the blank, then 0x12 after E. Each text has to be pushed after its key.
    Key(true, SDL_SCANCODE_SPACE, SDLK_SPACE);
    Text(" ");
    Key(true, SDL_SCANCODE_E, SDLK_e);
    // The last four bytes are U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits, 0x3D,
    // and lower ten, 0x200, give the units 0xD83D and 0xDE00, so this one event yields four
    // messages.
    Text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // e acute, euro, an emoji outside the BMP
    EXPECT_EQ(Pump(), (Messages{{WM_KEYDOWN, VK_SPACE, 0x00390001},
                                {WM_CHAR, ' ', 0x00390001},
                                {WM_KEYDOWN, 'E', 0x00120001},
                                {WM_CHAR, 0xE9, 0x00120001},
                                {WM_CHAR, 0x20AC, 0x00120001},
                                {WM_CHAR, 0xD83D, 0x00120001},
                                {WM_CHAR, 0xDE00, 0x00120001}}));
    // The scan code leads back to the key.
    EXPECT_EQ(MapVirtualKey(0x39, MAPVK_VSC_TO_VK), VK_SPACE);

    // Text typed with Alt held is the system's.
    Key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    // No key goes down between Alt and this text, so x carries Alt's scan code 0x38 together with
    // bit 29. The first of the two messages is the press of Alt itself.
    Text("x");
    const Messages withAlt = Pump();
    ASSERT_EQ(withAlt.size(), 2u);
    EXPECT_EQ(withAlt[1], (Message{WM_SYSCHAR, 'x', 0x20380001}));
}

TEST(MapVirtualKey, ScanCodesToVirtualKeysAndBack)
{
    using namespace Platform;
    // Both Shift codes, 0x2A and 0x36, lead to VK_SHIFT. Codes without a key, such as 0x00, 0x7F
    // and 0x1E0, give 0, and so does type 2, which is neither of the two mappings tested above it.
    const struct {
        std::uint32_t code;
        std::uint32_t type;
        std::uint32_t result;
    } cases[] = {
        {0x39, MAPVK_VSC_TO_VK, VK_SPACE},   {0x1C, MAPVK_VSC_TO_VK, VK_RETURN}, {0x0E, MAPVK_VSC_TO_VK, VK_BACK},
        {0x0F, MAPVK_VSC_TO_VK, VK_TAB},     {0x1E, MAPVK_VSC_TO_VK, 'A'},       {0x29, MAPVK_VSC_TO_VK, VK_OEM_5},
        {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},   {0x36, MAPVK_VSC_TO_VK, VK_SHIFT},  {0x1D, MAPVK_VSC_TO_VK, VK_CONTROL},
        {0x48, MAPVK_VSC_TO_VK, VK_UP},      {0x00, MAPVK_VSC_TO_VK, 0},         {0x7F, MAPVK_VSC_TO_VK, 0},
        {0x1E0, MAPVK_VSC_TO_VK, 0},         {VK_SPACE, MAPVK_VK_TO_VSC, 0x39},  {VK_OEM_5, MAPVK_VK_TO_VSC, 0x29},
        {VK_DELETE, MAPVK_VK_TO_VSC, 0x53},  {0x39, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " type " << c.type);
        EXPECT_EQ(MapVirtualKey(c.code, c.type), c.result);
    }
}

TEST_F(SdlWindowInput, ASecondClickIsADoubleClickOnlyWhenTheClassAsksForIt)
{
    using namespace Platform;
    // Plays three clicks with the counts SDL would give them in quick succession. The third press
    // has no release, so the left button is still down when the lambda returns.
    const auto click = [&] {
        Button(true, SDL_BUTTON_LEFT, 1, 5, 6);
        Button(false, SDL_BUTTON_LEFT, 1, 5, 6);
        Button(true, SDL_BUTTON_LEFT, 2, 5, 6);
        Button(false, SDL_BUTTON_LEFT, 2, 5, 6);
        Button(true, SDL_BUTTON_LEFT, 3, 5, 6);
        std::vector<std::uint32_t> ids;
        for (const Message& m : Pump())
            ids.push_back(m.message);
        return ids;
    };
    EXPECT_EQ(click(), (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                   WM_LBUTTONDOWN}));
    window->SetClassStyle(CS_DBLCLKS);
    // The third click starts afresh, as Windows counts.
    EXPECT_EQ(click(), (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                   WM_LBUTTONDOWN}));
    // Releases the button the last click() left down; otherwise MK_LBUTTON would belong in the
    // masks below.
    Button(false, SDL_BUTTON_LEFT, 3, 5, 6);
    // A count of 2 is enough for a double click although no first right click was sent: the window
    // goes by the event's count. The right button stays down, so the middle press reports both
    // masks.
    Button(true, SDL_BUTTON_RIGHT, 2, 7, 8);
    Button(true, SDL_BUTTON_MIDDLE, 2, 7, 8);
    EXPECT_EQ(Pump(), (Messages{{WM_LBUTTONUP, 0, MAKELPARAM(5, 6)},
                                {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(7, 8)},
                                {WM_MBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(7, 8)}}));
}

TEST_F(SdlWindowInput, MovesAndTheWheelCarryTheClientPositionAndWheelDeltas)
{
    using namespace Platform;
    Motion(10, 20);
    Wheel(2);
    Wheel(-1);
    Wheel(1, true);
    const Messages messages = Pump();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], (Message{WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}));
    EXPECT_EQ(window->GetCursorPosition(), (WindowPoint{10, 20}));
    // One wheel step is 120, so 2 gives 240 and -1 gives -120. The flipped 1 has its sign turned
    // and also gives -120. The index i + 1 below skips the move at the front.
    const std::vector<std::int32_t> turns = {240, -120, -120};
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_EQ(messages[i + 1].message, WM_MOUSEWHEEL);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[i + 1].wParam), turns[i]);
    }

    // The pointer leaves the window.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = Id();
    SDL_PushEvent(&leave);
    // The window has to take in the leave event before its position is asked for; (-1, -1) then
    // stands for a pointer outside.
    Pump();
    EXPECT_EQ(window->GetCursorPosition(), (WindowPoint{-1, -1}));
}

TEST_F(SdlWindowInput, MovingThePointerReportsTheMove)
{
    // SetCursorPos takes screen coordinates, while the message and GetCursorPosition use the
    // client area, hence the conversion. Exactly one move may arrive for the call.
    window->SetCursorPos(window->ClientToScreen(Platform::WindowPoint{30, 40}));
    EXPECT_EQ(Pump(), (Messages{{Platform::WM_MOUSEMOVE, 0, Platform::MAKELPARAM(30, 40)}}));
    EXPECT_EQ(window->GetCursorPosition(), (Platform::WindowPoint{30, 40}));
}

// A loop sleeping at rest answers input at once: what another thread pushes to SDL or posts to
// the window wakes it, and the click is there for the pump that follows.
TEST_F(SdlWindowInput, InputFromAnotherThreadWakesTheSleepingLoop)
{
    constexpr std::uint32_t kLongSleep = 60'000'000;
    // A wake left over from before would end the long sleep at once, and the test would pass
    // without the input having woken it.
    Platform::LoopWake::SleepFor(0); // what opening the window left
    for (const bool pushed : {true, false}) {
        SCOPED_TRACE(pushed ? "pushed to SDL" : "posted to the window");
        // The thread may run before or after the sleep begins, so a wake that comes early has to
        // be kept until SleepFor is called.
        std::thread input([&] {
            if (pushed) {
                SDL_Event press{};
                press.type = SDL_MOUSEBUTTONDOWN;
                press.button.windowID = Id();
                press.button.button = SDL_BUTTON_LEFT;
                press.button.state = SDL_PRESSED;
                press.button.clicks = 1;
                SDL_PushEvent(&press);
            } else {
                window->PostMessage(Platform::WM_LBUTTONDOWN, 0, 0);
            }
        });
        // EXPECT and not ASSERT: returning here with the thread still joinable would run its
        // destructor and end the whole program through std::terminate.
        EXPECT_TRUE(Platform::LoopWake::SleepFor(kLongSleep));
        input.join();
        Platform::LoopWake::SleepFor(0); // SDL's own events of the pump below may wake it again
        const Messages messages = Pump();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front().message, Platform::WM_LBUTTONDOWN);
    }
}

TEST(SdlWindowScript, AScriptedKeyPressTakesTheWayOfARealOne)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // All lines are due at time 0, because the loop below ends at the first moment without a
    // message and could miss a later one.
    const Platform::InputScript script = Platform::ParseInputScript("0 SCANDOWN 0x29\n0 SCANDOWN 0x29\n0 SCANUP 0x29\n"
                                                                    "0 SCANDOWN 0xE048\n");
    ASSERT_TRUE(script.errors.empty());
    const auto window = Platform::SdlWindow::Create(Platform::WindowDescription{L"script", 64, 64}, script.messages);
    ASSERT_NE(window, nullptr);
    // The repeat sets bit 30 and turns 0x00290001 into 0x40290001, and each WM_CHAR carries the
    // lParam of its key press.
    Messages keys;
    WindowMessage message;
    while (window->PeekMessage(message)) {
        // Other messages, such as those from opening the window, come through the same loop and
        // are left out of the comparison.
        if (message.message == Platform::WM_KEYDOWN || message.message == Platform::WM_KEYUP ||
            message.message == Platform::WM_CHAR)
            keys.push_back({message.message, message.wParam, message.lParam});
    }
    // The key left of the digit row types its character, the arrow none.
    EXPECT_EQ(keys, (Messages{{Platform::WM_KEYDOWN, Platform::VK_OEM_5, 0x00290001},
                              {Platform::WM_CHAR, L'`', 0x00290001},
                              {Platform::WM_KEYDOWN, Platform::VK_OEM_5, 0x40290001},
                              {Platform::WM_CHAR, L'`', 0x40290001},
                              {Platform::WM_KEYUP, Platform::VK_OEM_5, L(0xC0290001u)},
                              {Platform::WM_KEYDOWN, Platform::VK_UP, 0x01480001}}));
}

TEST(SdlWindowScript, AScriptedKeyTypesWhatAKeyboardWould)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // No key here is released, so a Shift or Ctrl on one line still holds for the next: 0x1E alone
    // types a, after Shift A, and after Ctrl nothing.
    struct {
        const char* script;
        std::wstring typed;
    } cases[] = {
        {"0 SCANDOWN 0x1E\n", L"a"},
        {"0 SCANDOWN 0x2A\n0 SCANDOWN 0x1E\n", L"A"},
        {"0 SCANDOWN 0x1D\n0 SCANDOWN 0x1E\n", L""},
        {"0 SCANDOWN 0x39\n", L" "},
        // Enter's character comes with its key; the arrow and Delete type nothing.
        {"0 SCANDOWN 0x1C\n0 SCANDOWN 0xE048\n0 SCANDOWN 0xE053\n", L"\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Platform::InputScript script = Platform::ParseInputScript(c.script);
        ASSERT_TRUE(script.errors.empty());
        // Each row needs a new window: the Shift and Ctrl rows end with their key down, and the
        // rows after them expect plain typing.
        const auto window = Platform::SdlWindow::Create(Platform::WindowDescription{L"typing", 64, 64}, script.messages);
        ASSERT_NE(window, nullptr);
        std::wstring typed;
        WindowMessage message;
        while (window->PeekMessage(message)) {
            if (message.message == Platform::WM_CHAR)
                typed += static_cast<wchar_t>(message.wParam);
        }
        EXPECT_EQ(typed, c.typed);
    }
}

TEST(DoubleClickTime, IsTheOneSdlCountsClicksWith)
{
    // 500 is SDL's default in milliseconds. The checks around the hint show that the value is
    // looked up again after a change and not kept from the first call.
    EXPECT_EQ(Platform::GetDoubleClickTime(), 500u);
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "320");
    EXPECT_EQ(Platform::GetDoubleClickTime(), 320u);
    // Hints are shared by the whole process, so one left set would change the click timing for
    // tests that run later.
    SDL_ResetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    EXPECT_EQ(Platform::GetDoubleClickTime(), 500u);
}

} // namespace
