/*
 * Parses literal script texts with ParseInputScript and checks the messages, errors and waits that
 * come back; no window is opened. A script line holds a time in milliseconds, a command and its
 * arguments, or else WAIT and a state. Messages go through ExpectMessages, which compares them
 * with a flat list of Expected rows, while the tests look at errors and waits directly.
 */
#include "platform/window/InputScript.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Platform::ScriptedMessage;

// Flat form of a ScriptedMessage, whose window message sits one level deeper. The number of waits
// before a message has no column here, so a test on waits compares it separately.
struct Expected {
    std::uint32_t at;
    std::uint32_t message;
    std::uint32_t wParam;
    std::int32_t lParam;
};

void ExpectMessages(const std::vector<ScriptedMessage>& actual, const std::vector<Expected>& expected)
{
    // A wrong size ends this helper at once, since the loop runs to expected.size() and would read
    // past the end of a shorter actual list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].atMilliseconds, expected[i].at);
        EXPECT_EQ(actual[i].message.message, expected[i].message);
        EXPECT_EQ(actual[i].message.wParam, expected[i].wParam);
        EXPECT_EQ(actual[i].message.lParam, expected[i].lParam);
    }
}

TEST(InputScript, EachCommandBecomesItsWindowsMessage)
{
    // Held keys are remembered from line to line, so the order matters: 65 is the same key as
    // 0x41, which makes the press at 20 a repeat, and the release at 30 makes the press at 40 a
    // first one again. The comment and the blank line yield nothing.
    const auto script = Platform::ParseInputScript("# a comment\n"
                                                   "\n"
                                                   "10 KEYDOWN 0x41\n"
                                                   "20 KEYDOWN 65\n"
                                                   "30 KEYUP 0x41\n"
                                                   "40 KEYDOWN 0x41\r\n"
                                                   "50 CHAR a b \n"
                                                   "60 MOUSEMOVE 10 -2\n"
                                                   "70 RBUTTONUP 3 4\n"
                                                   "80 ACTIVATE 0\n"
                                                   "90 CLOSE\n"
                                                   "100 QUIT -3\n"
                                                   "110 SCANDOWN 0x29\n"
                                                   "120 SCANDOWN 0x29\n"
                                                   "130 SCANUP 0x29\n"
                                                   "140 SCANDOWN 0xE048\n"
                                                   "150 SIZE 1 1\n"
                                                   "160 SIZE -5 -5\n");
    EXPECT_TRUE(script.errors.empty());
    // The release has bits 30 and 31 set, for a key that was down and now goes up, plus a repeat
    // count of 1. CHAR gives one message per character, the trailing blank included, and 0x39
    // shifted by 16 plus 1 makes 0x00390001. SCANDOWN 0xE048 splits into the code 0x48 and the
    // extended flag.
    ExpectMessages(script.messages,
                   {
                       {10, Platform::WM_KEYDOWN, 0x41, 1},
                       // The script holds the key: a second press is a repeat.
                       {20, Platform::WM_KEYDOWN, 0x41, 1 | Platform::kKeyPreviouslyDown},
                       {30, Platform::WM_KEYUP, 0x41, static_cast<std::int32_t>(0xC0000001u)},
                       {40, Platform::WM_KEYDOWN, 0x41, 1},
                       // The blank carries the space bar's scan code, as a typed one does.
                       {50, Platform::WM_CHAR, L'a', 1},
                       {50, Platform::WM_CHAR, L' ', 0x00390001},
                       {50, Platform::WM_CHAR, L'b', 1},
                       {50, Platform::WM_CHAR, L' ', 0x00390001},
                       {60, Platform::WM_MOUSEMOVE, 0, Platform::MAKELPARAM(10, -2)},
                       {70, Platform::WM_RBUTTONUP, 0, Platform::MAKELPARAM(3, 4)},
                       {80, Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0},
                       {90, Platform::WM_CLOSE, 0, 0},
                       {100, Platform::WM_QUIT, static_cast<std::uint32_t>(-3), 0},
                       {110, Platform::kScriptedKeyPress, 0x29, 0},
                       {120, Platform::kScriptedKeyPress, 0x29 | Platform::kScriptedKeyRepeat, 0},
                       {130, Platform::kScriptedKeyRelease, 0x29, 0},
                       {140, Platform::kScriptedKeyPress, 0x48 | Platform::kScriptedKeyExtended, 0},
                       {150, Platform::kScriptedResize, Platform::SIZE_RESTORED, 0x00010001},
                       // 16 bits a side, as Windows sends them.
                       {160, Platform::kScriptedResize, Platform::SIZE_RESTORED, static_cast<std::int32_t>(0xFFFBFFFBu)},
                   });
}

TEST(InputScript, LinesComeInTimeOrderAndEqualTimesKeepFileOrder)
{
    // The line written first has the latest time and moves behind the other two. x and y share
    // time 10, so an ordering that swapped equal entries would type them backwards.
    const auto script = Platform::ParseInputScript("30 CLOSE\n10 CHAR x\n10 CHAR y\n");
    ExpectMessages(script.messages, {
                                        {10, Platform::WM_CHAR, L'x', 1},
                                        {10, Platform::WM_CHAR, L'y', 1},
                                        {30, Platform::WM_CLOSE, 0, 0},
                                    });
}

TEST(InputScript, UnreadableLinesAreSkippedAndNamed)
{
    // Each row is a faulty line with the exact text it must report, so a message reworded in the
    // parser needs the same change here. Some rows sit just past a limit, such as 256 and 0x80. A
    // missing scan code gets the same text as one out of range.
    const struct {
        const char* line;
        const wchar_t* error;
    } cases[] = {
        {"KEYDOWN 5", L"line 1: the line does not begin with a time in milliseconds"},
        {"-5 CLOSE", L"line 1: the line does not begin with a time in milliseconds"},
        {"5 JUMP", L"line 1: unknown command"},
        {"5 KEYDOWN", L"line 1: a key message needs one virtual key from 0 to 255"},
        {"5 KEYDOWN 256", L"line 1: a key message needs one virtual key from 0 to 255"},
        {"5 KEYUP x", L"line 1: an argument is no number"},
        {"5 LBUTTONDOWN 1", L"line 1: a mouse message needs x and y"},
        {"5 CHAR", L"line 1: CHAR needs a text"},
        {"5 QUIT", L"line 1: QUIT needs an exit code"},
        {"5 CLOSE 1", L"line 1: CLOSE takes no argument"},
        {"5 SIZE 800", L"line 1: SIZE needs a width and a height"},
        {"5 SCANDOWN 0x80", L"line 1: a scan code runs from 0x01 to 0x7F, extended ones from 0xE001 to 0xE07F"},
        {"5 SCANUP 0xE100", L"line 1: a scan code runs from 0x01 to 0x7F, extended ones from 0xE001 to 0xE07F"},
        {"5 SCANDOWN", L"line 1: a scan code runs from 0x01 to 0x7F, extended ones from 0xE001 to 0xE07F"},
        {"WAIT", L"line 1: WAIT needs a state in capitals"},
        {"WAIT frames 2", L"line 1: WAIT needs a state in capitals"},
        {"WAIT FRAMES 0", L"line 1: a WAIT's count is a number from 1"},
        {"WAIT FRAMES two", L"line 1: a WAIT's count is a number from 1"},
        {"WAIT LEVEL 1 2", L"line 1: WAIT takes a state and a count"},
        {"WAIT WINDOW ", L"line 1: WAIT WINDOW needs a window's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The valid second line shows that parsing goes on after a bad one: its CLOSE at 7 must be
        // the sole message left.
        const auto script = Platform::ParseInputScript(std::string(c.line) + "\n7 CLOSE\n");
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_EQ(script.errors[0], c.error);
        ExpectMessages(script.messages, {{7, Platform::WM_CLOSE, 0, 0}});
    }
}

TEST(InputScript, WaitsHoldTheLinesBelowThemWhoseTimesCountFromThem)
{
    // Sorting stays within the lines between two waits: 10 moves before 20, but neither passes the
    // 500 above the first wait. A WAIT may be indented, and a window's name may contain a blank.
    const auto script = Platform::ParseInputScript("500 CLOSE\n"
                                                   "WAIT MAINLOOP\n"
                                                   "20 KEYUP 1\n"
                                                   "10 KEYDOWN 1\n"
                                                   "WAIT FRAMES 3\n"
                                                   "  WAIT WINDOW OPTIONS PAGE\n"
                                                   "0 CLOSE\n"
                                                   "WAIT SCREENSHOTS 2\n");
    EXPECT_TRUE(script.errors.empty());
    ExpectMessages(script.messages, {
                                        {500, Platform::WM_CLOSE, 0, 0},
                                        {10, Platform::WM_KEYDOWN, 1, 1},
                                        {20, Platform::WM_KEYUP, 1, static_cast<std::int32_t>(0xC0000001u)},
                                        {0, Platform::WM_CLOSE, 0, 0},
                                    });
    // Counts the waits that stand above each message. The final CLOSE has 3, because FRAMES and
    // WINDOW follow each other with no timed line between them, so no message has 2.
    std::vector<std::uint32_t> afterWaits;
    for (const Platform::ScriptedMessage& message : script.messages)
        afterWaits.push_back(message.afterWaits);
    EXPECT_EQ(afterWaits, (std::vector<std::uint32_t>{0, 1, 1, 3}));
    // The last wait holds no line.
    ASSERT_EQ(script.waits.size(), 3u);
    using Kind = Platform::ScriptWait::Kind;
    // MAINLOOP becomes a State wait that keeps its word as the name; with no number written, the
    // count is 1.
    EXPECT_EQ(script.waits[0].kind, Kind::State);
    EXPECT_EQ(script.waits[0].name, "MAINLOOP");
    EXPECT_EQ(script.waits[0].count, 1u);
    EXPECT_EQ(script.waits[1].kind, Kind::Frames);
    EXPECT_EQ(script.waits[1].count, 3u);
    EXPECT_EQ(script.waits[2].kind, Kind::Window);
    EXPECT_EQ(script.waits[2].name, "OPTIONS PAGE");
}

TEST(InputScript, CharacterTextIsUtf8)
{
    // C3 A4 decodes to U+00E4 and E2 82 AC to U+20AC, so five bytes become two messages in text
    // order. The script also lacks a final line feed, and its last line must still be read.
    const auto script = Platform::ParseInputScript("0 CHAR \xC3\xA4\xE2\x82\xAC");
    ExpectMessages(script.messages, {{0, Platform::WM_CHAR, 0xE4, 1}, {0, Platform::WM_CHAR, 0x20AC, 1}});
}

} // namespace
