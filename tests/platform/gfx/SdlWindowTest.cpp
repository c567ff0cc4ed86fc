#include "platform/window/SdlWindow.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/WindowMessages.h"

namespace {

// These tests draw and read pixels with no display: SDL's offscreen driver gives a real window
// and a GL context.
const int s_offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 0);

std::vector<Platform::WindowMessage> Drain(Platform::Window& window)
{
    std::vector<Platform::WindowMessage> messages;
    Platform::WindowMessage message;
    while (window.PeekMessage(message))
        messages.push_back(message);
    return messages;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = Platform::SdlWindow::Create({L"Fenster", 320, 240});
        ASSERT_NE(m_window, nullptr);
        m_id = SDL_GetWindowID(static_cast<SDL_Window*>(m_window->GetNativeWindow()));
        Drain(*m_window);
    }

    void PushKey(std::uint32_t type, SDL_Scancode scancode, SDL_Keycode key, bool repeat = false)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = m_id;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Platform::SdlWindow> m_window;
    std::uint32_t m_id = 0;
};

TEST_F(SdlWindowTest, KeysBecomeVirtualKeyMessages)
{
    struct {
        SDL_Scancode scancode;
        SDL_Keycode key;
        std::uint32_t virtualKey;
        // Alt is a system key.
        std::uint32_t down = Platform::WM_KEYDOWN;
        std::uint32_t up = Platform::WM_KEYUP;
    } cases[] = {
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0xDC},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, Platform::VK_SHIFT},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, Platform::VK_SHIFT},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, Platform::VK_CONTROL},
        {SDL_SCANCODE_LALT, SDLK_LALT, Platform::VK_MENU, Platform::WM_SYSKEYDOWN, Platform::WM_SYSKEYUP},
        {SDL_SCANCODE_F1, SDLK_F1, Platform::VK_F1},
        {SDL_SCANCODE_F12, SDLK_F12, Platform::VK_F1 + 11},
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_7, SDLK_7, '7'},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, Platform::VK_LEFT},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, Platform::VK_DELETE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        PushKey(SDL_KEYDOWN, c.scancode, c.key);
        PushKey(SDL_KEYDOWN, c.scancode, c.key, true);
        PushKey(SDL_KEYUP, c.scancode, c.key);
        const std::vector<Platform::WindowMessage> messages = Drain(*m_window);
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0].message, c.down);
        EXPECT_EQ(messages[0].wParam, c.virtualKey);
        EXPECT_EQ(messages[0].lParam & Platform::kKeyPreviouslyDown, 0);
        EXPECT_EQ(messages[1].message, c.down);
        EXPECT_NE(messages[1].lParam & Platform::kKeyPreviouslyDown, 0);
        EXPECT_EQ(messages[2].message, c.up);
        EXPECT_EQ(messages[2].wParam, c.virtualKey);
    }
}

TEST_F(SdlWindowTest, EventsBecomeWindowsMessages)
{
    // Posted at once; the events are read when the window is next peeked.
    m_window->PostMessage(Platform::WM_QUIT, 3, 0);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = m_id;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 640;
    event.window.data2 = 480;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = m_id;
    event.motion.x = 12;
    event.motion.y = 34;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = m_id;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 5;
    event.button.y = 6;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = m_id;
    std::strcpy(event.text.text, "\xC3\xA4\xF0\x9F\x98\x80"); // U+00E4 and U+1F600
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = m_id;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);

    struct {
        std::uint32_t message;
        std::uint32_t wParam;
        std::int32_t lParam;
    } expected[] = {
        {Platform::WM_QUIT, 3, 0},
        {Platform::WM_ACTIVATE, Platform::WA_ACTIVE, 0},
        {Platform::WM_SIZE, Platform::SIZE_RESTORED, Platform::MAKELPARAM(640, 480)},
        {Platform::WM_MOUSEMOVE, 0, Platform::MAKELPARAM(12, 34)},
        {Platform::WM_RBUTTONDOWN, Platform::MK_RBUTTON, Platform::MAKELPARAM(5, 6)},
        {Platform::WM_CHAR, 0xE4, 1},
        {Platform::WM_CHAR, 0xD83D, 1},
        {Platform::WM_CHAR, 0xDE00, 1},
        {Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0},
        {Platform::WM_CLOSE, 0, 0},
    };
    const std::vector<Platform::WindowMessage> messages = Drain(*m_window);
    ASSERT_EQ(messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].message, expected[i].message);
        EXPECT_EQ(messages[i].wParam, expected[i].wParam);
        EXPECT_EQ(messages[i].lParam, expected[i].lParam);
    }
}

TEST_F(SdlWindowTest, ReturnAlsoTypesACarriageReturn)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    const std::vector<Platform::WindowMessage> messages = Drain(*m_window);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, Platform::WM_KEYDOWN);
    EXPECT_EQ(messages[1].message, Platform::WM_CHAR);
    EXPECT_EQ(messages[1].wParam, 0x0Du);
}

TEST_F(SdlWindowTest, SizesTitleAndDesktop)
{
    EXPECT_EQ(m_window->GetClientSize(), (Platform::ClientSize{320, 240}));
    m_window->SetClientSize({400, 300});
    EXPECT_EQ(m_window->GetClientSize(), (Platform::ClientSize{400, 300}));
    m_window->SetTitle(L"Mahjong \u00e4");
    EXPECT_EQ(m_window->GetTitle(), L"Mahjong \u00e4");
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(m_window->GetNativeWindow())), "Mahjong \xC3\xA4");
    EXPECT_FALSE(m_window->IsVisible());
    m_window->Show(true);
    EXPECT_TRUE(m_window->IsVisible());
    EXPECT_EQ(m_window->GetDesktopSize(), (Platform::ClientSize{1024, 768}));
    EXPECT_EQ(m_window->GetDesktopWorkArea(), (Platform::ClientSize{1024, 768}));
}

} // namespace
