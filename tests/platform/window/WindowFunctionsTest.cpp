/*
 * Checks the free functions that work on state outside a single window object: key states, the
 * cursor's show count and the lookup of windows by handle. Key states change as a window
 * dispatches key messages, and reading one also alters it, so the order of calls matters.
 */
#include "platform/window/WindowFunctions.h"

#include <gtest/gtest.h>

#include "platform/window/HeadlessWindow.h"

namespace {

using namespace Platform;

TEST(AsyncKeyState, FollowsTheDispatchedKeyMessages)
{
    // Key states outlive a window, so presses left by earlier tests are cleared first.
    Internal::ResetKeyStates();
    HeadlessWindow window({});
    struct {
        const char* name;
        std::uint32_t message;
        std::uint32_t key;
        std::int16_t first;  // the next call
        std::int16_t second; // the call after it
    } cases[] = {
        {"down", WM_KEYDOWN, VK_ESCAPE, static_cast<std::int16_t>(0x8001), static_cast<std::int16_t>(0x8000)},
        {"up", WM_KEYUP, VK_ESCAPE, 0, 0},
        {"system key down", WM_SYSKEYDOWN, VK_F4, static_cast<std::int16_t>(0x8001), static_cast<std::int16_t>(0x8000)},
        {"system key up", WM_SYSKEYUP, VK_F4, 0, 0},
        {"a character is no key", WM_CHAR, 'A', 0, 0},
    };
    // The rows build on each other: each "up" releases the key pressed in the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.DispatchMessage(WindowMessage{c.message, c.key, 1});
        // The high bit means held now, the low bit pressed since the last call. Reading clears the
        // low bit, so 0x8001 becomes 0x8000.
        EXPECT_EQ(GetAsyncKeyState(c.key), c.first);
        EXPECT_EQ(GetAsyncKeyState(c.key), c.second);
    }
    // Pressed and let go between two calls: only the low bit tells.
    window.DispatchMessage(WindowMessage{WM_KEYDOWN, 'Q', 1});
    window.DispatchMessage(WindowMessage{WM_KEYUP, 'Q', 1});
    EXPECT_EQ(GetAsyncKeyState('Q'), 1);
    EXPECT_EQ(GetAsyncKeyState('Q'), 0);
    // A code beyond the key range reads as not pressed.
    EXPECT_EQ(GetAsyncKeyState(0x1234), 0);
}

TEST(Cursor, ShowsWhileTheCountIsZeroOrMore)
{
    ASSERT_TRUE(IsCursorShowing());
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_FALSE(IsCursorShowing());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    // Two hides need two shows: at -1 the cursor is still hidden. The test ends at 0, where it
    // began.
    EXPECT_FALSE(IsCursorShowing());
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_TRUE(IsCursorShowing());
}

TEST(WindowByHandle, ShowWindowAndFocusReachTheWindow)
{
    HeadlessWindow window({});
    EXPECT_EQ(WindowFromHandle(window.GetHandle()), &window);
    EXPECT_TRUE(ShowWindow(window.GetHandle(), SW_SHOW));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(ShowWindow(window.GetHandle(), SW_HIDE));
    EXPECT_FALSE(window.IsVisible());
    // A show command other than the two above is refused here.
    EXPECT_FALSE(ShowWindow(window.GetHandle(), 3));
    EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(window.GetHandle()));
    EXPECT_TRUE(SetForegroundWindow(window.GetHandle()));
    EXPECT_TRUE(SetFocus(window.GetHandle()));
    EXPECT_FALSE(SetFocus(nullptr));
}

} // namespace
