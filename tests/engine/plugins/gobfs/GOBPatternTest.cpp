/*
 * Checks the two halves of a name search: MakeLookupKey brings a typed name into the form the
 * directory uses, and GOBPattern compares a pattern with such a name. Both tests walk a table of
 * inputs and expected results, and the names given to the matcher are already in lower case with
 * backslashes.
 */
#include "engine/plugins/gobfs/GOBPattern.h"

#include <gtest/gtest.h>

#include "support/Narrow.h"

using TestSupport::Narrow;

// Runs of either slash become one backslash, and those at the ends go. A last part with neither a
// dot nor a star counts as a folder and gets a closing backslash; the dot in "Data.d\\Sub" is not
// in the last part. Only ASCII letters are lowered.
TEST(GOBPattern, LookupKeys)
{
    struct {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"Data\\Foo.txt", L"data\\foo.txt"},
        {L"data/FOO.TXT", L"data\\foo.txt"},
        {L"/DATA//Sub\\\\foo.Txt/", L"data\\sub\\foo.txt"},
        {L"Data", L"data\\"},
        {L"Data\\Sub/", L"data\\sub\\"},
        {L"Data.d\\Sub", L"data.d\\sub\\"},
        {L"", L""},
        {L"\\", L""},
        {L"//", L""},
        {L"*", L"*"},
        {L"Level\\*", L"level\\*"},
        {L"MAHJONG*.GOB", L"mahjong*.gob"},
        {L"\u00C4rger.txt", L"\u00C4rger.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(GOBFS::MakeLookupKey(c.name), c.key);
    }
}

// The pattern must cover the whole name, except that an empty one matches anything. A star also
// spans backslashes or nothing at all, and a question mark is an ordinary character. Pieces may
// not share letters: "a*b*b" needs two separate b's, so "ab" fails.
TEST(GOBPattern, Matching)
{
    struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"", L"data\\foo.txt", true},
        {L"*", L"data\\foo.txt", true},
        {L"**", L"", true},
        {L"data\\foo.txt", L"data\\foo.txt", true},
        {L"data\\foo.txt", L"data\\foo.txt2", false},
        {L"data\\foo.txt", L"xdata\\foo.txt", false},
        {L"data\\foo.txt", L"data\\foo.tx", false},
        {L"data\\", L"data\\foo.txt", false},
        {L"data\\*", L"data\\foo.txt", true},
        {L"data\\*", L"other\\foo.txt", false},
        {L"*.txt", L"data\\foo.txt", true},
        {L"*.txt", L"data\\foo.txt.bak", false},
        {L"mahjong*.gob", L"mahjong_2.gob", true},
        {L"mahjong*.gob", L"mahjong.gob", true},
        {L"mahjong*.gob", L"mahjong_2.gob.old", false},
        {L"*foo*", L"data\\foo.txt", true},
        {L"*foo*", L"data\\bar.txt", false},
        {L"a*b*c", L"axxbyyc", true},
        {L"a*b*c", L"axxcyyb", false},
        {L"f?o.txt", L"foo.txt", false},
        {L"f?o.txt", L"f?o.txt", true},
        // Later occurrences count: a piece that recurs in the name still matches.
        {L"abc*abc", L"abcabc", true},
        {L"abc*abc", L"abc", false},
        {L"*e", L"free", true},
        {L"*.txt", L"a.txt.txt", true},
        {L"a*b*b", L"abab", true},
        {L"a*b*b", L"ab", false},
        {L"a*b*b", L"abbb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern) + " ~ " + Narrow(c.name));
        EXPECT_EQ(GOBFS::GOBPattern(c.pattern).Matches(c.name), c.matches);
    }
}
