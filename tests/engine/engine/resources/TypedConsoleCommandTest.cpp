/*
 * Covers how a typed console line is split into a name and arguments and read back as text, lower
 * case, numbers and flags. Parsing sets the words, while reply, suggestions and cursor are
 * separate state that a new parse leaves alone. The readers take a zero-based argument index that
 * does not count the name, and give 0, false or an empty text for an index outside the arguments.
 */
#include "engine/engine/resources/TypedConsoleCommand.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::TypedConsoleCommand;
using Words = std::vector<std::wstring>;

TEST(TypedConsoleCommand, ParsesNameAndArgumentsAtBlanksOnly)
{
    // Runs of blanks separate words and blanks at the ends yield none, so "  E_Exit   1  " gives a
    // name and one argument. The text itself keeps its blanks, as the GetText check below
    // requires.
    struct {
        const wchar_t* text;
        const wchar_t* name;
        Words args;
    } cases[] = {
        {L"  E_Exit   1  ", L"E_Exit", {L"1"}},
        {L"E_SetMaxFPS 60 30", L"E_SetMaxFPS", {L"60", L"30"}},
        {L"", L"", {}},
        // No word at all: the name is the whole line.
        {L"   ", L"   ", {}},
        // Tabs and quotes are ordinary characters.
        {L"a\tb \"c d\"", L"a\tb", {L"\"c", L"d\""}},
        {L"LOG_TO_CONSOLE_CAT\tENGINE", L"LOG_TO_CONSOLE_CAT\tENGINE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        const TypedConsoleCommand line(c.text);
        EXPECT_EQ(line.GetText(), c.text);
        EXPECT_EQ(line.GetName(), c.name);
        EXPECT_EQ(line.GetArgs(), c.args);
        EXPECT_EQ(line.GetArgCount(), static_cast<int>(c.args.size()));
    }
}

TEST(TypedConsoleCommand, LowersOnlyTheLettersAToZ)
{
    // The lowered words are kept beside the originals: the last argument reads 1x in one list and
    // 1X in the other.
    const TypedConsoleCommand line(L"LOG_To_Console_CAT Überall ÄÖ 1X");
    EXPECT_EQ(line.GetLoweredText(), L"log_to_console_cat Überall ÄÖ 1x");
    EXPECT_EQ(line.GetLoweredName(), L"log_to_console_cat");
    EXPECT_EQ(line.GetLoweredArgs(), (Words{L"Überall", L"ÄÖ", L"1x"}));
    EXPECT_EQ(line.GetArgs(), (Words{L"Überall", L"ÄÖ", L"1X"}));
}

TEST(TypedConsoleCommand, ParseReplacesTheWordsAndKeepsWhatTheConsoleShows)
{
    TypedConsoleCommand line(L"E_Exit 1");
    EXPECT_EQ(line.GetReply(), L"");
    EXPECT_EQ(line.GetSuggestions(), L"");
    EXPECT_EQ(line.GetCursor(), -1);

    line.SetReply(L"Set!");
    line.SetSuggestions(L"E_Exit\nE_SaveConfig");
    line.SetCursor(3);
    line.Parse(L"E_DebugMode");
    EXPECT_EQ(line.GetName(), L"E_DebugMode");
    EXPECT_EQ(line.GetLoweredName(), L"e_debugmode");
    EXPECT_EQ(line.GetArgCount(), 0);
    EXPECT_TRUE(line.GetLoweredArgs().empty());
    EXPECT_EQ(line.GetReply(), L"Set!");
    EXPECT_EQ(line.GetSuggestions(), L"E_Exit\nE_SaveConfig");
    EXPECT_EQ(line.GetCursor(), 3);

    // The console parses a line again from its own text.
    line.Parse(line.GetText() + L" 1");
    // Parsing the unchanged text again must replace the argument list, not add to it: one "1", not
    // two.
    line.Parse(line.GetText());
    EXPECT_EQ(line.GetText(), L"E_DebugMode 1");
    EXPECT_EQ(line.GetArgs(), Words{L"1"});
}

TEST(TypedConsoleCommand, ReadsNumbersFromTheLoweredArguments)
{
    const TypedConsoleCommand line(L"cmd 42 -7 2.5 1E3 abc 4294967295 -1 Engine");
    // Each read takes the leading part that fits the type: 1e3 is 1 as an integer, which stops at
    // the e, but 1000 as a double. Out of range, 4294967295 is held at the signed maximum
    // 2147483647, while -7 read as unsigned wraps to 2^32 - 7 = 4294967289. Index 8 is the first
    // one past the eight arguments.
    struct {
        int index;
        std::int32_t asInt;
        std::uint32_t asUInt;
        double asDouble;
    } cases[] = {
        {0, 42, 42, 42.0},
        {1, -7, 4294967289u, -7.0},
        {2, 2, 2, 2.5},
        {3, 1, 1, 1000.0},
        {4, 0, 0, 0.0},     // not a number
        {5, 2147483647, 4294967295u, 4294967295.0},
        {6, -1, 4294967295u, -1.0},
        {8, 0, 0, 0.0},     // beyond the arguments: an empty stream
        {-1, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.GetArgInt(c.index), c.asInt);
        EXPECT_EQ(line.GetArgUInt(c.index), c.asUInt);
        EXPECT_DOUBLE_EQ(line.GetArgDouble(c.index), c.asDouble);
    }
}

TEST(TypedConsoleCommand, ReadsFlagsAndTexts)
{
    const TypedConsoleCommand line(L"cmd 0 1 2 true ENGINE");
    // A word that is no number and a missing argument give the same flag, false; only the text
    // tells them apart.
    struct {
        int index;
        bool flag;
        const wchar_t* text;
    } cases[] = {
        {0, false, L"0"},
        {1, true, L"1"},
        {2, true, L"2"},          // a number other than 0 and 1
        {3, false, L"true"},      // flags are numeric
        {4, false, L"ENGINE"},    // as typed
        {5, false, L""},
        {-1, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.GetArgBool(c.index), c.flag);
        EXPECT_EQ(line.GetArgText(c.index), c.text);
    }
}

} // namespace
