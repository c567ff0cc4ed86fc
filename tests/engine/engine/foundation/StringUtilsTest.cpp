#include "engine/engine/foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using Texts = std::vector<std::wstring>;
constexpr auto npos = std::wstring::npos;

} // namespace

TEST(StringUtils, TrimWhitespaceRemovesOnlyBlankTabLineFeedAndCarriageReturn)
{
    struct {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L" \t\r\nkey \r\n\t ", L"key"},
        {L"a b", L"a b"},
        {L"   ", L""},
        {L"", L""},
        {L"\vkey\v", L"\vkey\v"},                 // vertical tab stays
        {L"\u00A0key\u00A0", L"\u00A0key\u00A0"}, // no-break space stays
        {L"\f x", L"\f x"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Engine::TrimWhitespace(c.text);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(StringUtils, TrimCharRemovesRepetitionsAtTheChosenEnds)
{
    struct {
        std::wstring text;
        bool atStart;
        bool atEnd;
        std::wstring expected;
    } cases[] = {
        {L"\"\"name\"", true, true, L"name"},
        {L"\"\"name\"", true, false, L"name\""},
        {L"\"\"name\"", false, true, L"\"\"name"},
        {L"\"\"name\"", false, false, L"\"\"name\""},
        {L"\"\"\"", true, true, L""},
        {L"na\"me", true, true, L"na\"me"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Engine::TrimChar(c.text, L'"', c.atStart, c.atEnd), c.expected);
    }
}

TEST(StringUtils, SplitStringDropsEmptyPiecesAndStopsAtTheMaximum)
{
    struct {
        std::wstring text;
        wchar_t separator;
        std::uint32_t maxCount;
        bool keepSeparators;
        Texts expected;
    } cases[] = {
        {L"A||B|C", L'|', Engine::kSplitNoLimit, false, {L"A", L"B", L"C"}},
        {L"A||B|C", L'|', Engine::kSplitNoLimit, true, {L"A", L"|", L"|", L"B", L"|", L"C"}},
        {L"KEY=a=b", L'=', 1, false, {L"KEY", L"a=b"}},
        {L"=KEY==a=b", L'=', 1, false, {L"KEY", L"=a=b"}}, // empty pieces do not count
        {L"KEY=a=b", L'=', 1, true, {L"KEY", L"=", L"a=b"}},
        {L"KEY=a=b", L'=', 0, false, {L"KEY=a=b"}},
        {L"", L'=', Engine::kSplitNoLimit, false, {}},
        {L"===", L'=', Engine::kSplitNoLimit, false, {}},
        {L"a b", L'=', Engine::kSplitNoLimit, false, {L"a b"}},
        {L"a=", L'=', Engine::kSplitNoLimit, true, {L"a", L"="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Engine::SplitString(c.text, c.separator, c.maxCount, c.keepSeparators), c.expected);
    }
}

TEST(StringUtils, SplitStringAtAnySplitsAtEachSeparatorOfTheSet)
{
    struct {
        std::wstring text;
        std::uint32_t maxCount;
        bool keepSeparators;
        Texts expected;
    } cases[] = {
        {L"a+b-c", Engine::kSplitNoLimit, false, {L"a", L"b", L"c"}},
        {L"a+-b", Engine::kSplitNoLimit, true, {L"a", L"+", L"-", L"b"}},
        {L"a+b-c", 1, false, {L"a", L"b-c"}},
        {L"abc", Engine::kSplitNoLimit, false, {L"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Engine::SplitStringAtAny(c.text, L"+-", c.maxCount, c.keepSeparators), c.expected);
    }
}

TEST(StringUtils, FindFirstOfAndFindLastOf)
{
    struct {
        std::wstring text;
        std::size_t start;
        std::size_t first;
        std::size_t last;
    } cases[] = {
        {L"dir\\sub/file", 0, 3, 0},
        {L"dir\\sub/file", 4, 7, 3},
        {L"dir\\sub/file", npos, npos, 7},
        {L"dir\\sub/file", 100, npos, 7}, // a start past the end is the last character
        {L"file", 0, npos, 0},
        {L"file", npos, npos, 0},         // none found reads as position 0
        {L"/file", 0, 0, 0},
        {L"", 0, npos, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " from " << c.start);
        EXPECT_EQ(Engine::FindFirstOf(c.text, L"/\\", c.start), c.first);
        EXPECT_EQ(Engine::FindLastOf(c.text, L"/\\", c.start), c.last);
    }
}

TEST(StringUtils, ReplaceCharReplacesOrDrops)
{
    EXPECT_EQ(Engine::ReplaceChar(L"a\\b\\c", L'\\', L'/'), L"a/b/c");
    EXPECT_EQ(Engine::ReplaceChar(L"\"a\"b\"", L'"', 0), L"ab");
    EXPECT_EQ(Engine::ReplaceChar(L"abc", L'x', 0), L"abc");
}

TEST(StringUtils, ReplaceAllSearchesAgainFromTheStartAfterEveryReplacement)
{
    struct {
        std::wstring text;
        std::wstring search;
        std::wstring replacement;
        std::wstring expected;
    } cases[] = {
        {L"Hallo%&Welt%&!", L"%&", L" ", L"Hallo Welt !"},
        {L"a b  c", L" ", L"%&", L"a%&b%&%&c"},
        {L"%%&&", L"%&", L"", L""},          // the removal forms a new occurrence
        {L"aabb", L"ab", L"", L""},
        {L"xaab", L"ab", L"b", L"xb"},         // "aab" -> "ab" -> "b"
        {L"ba", L"ab", L"x", L"ba"},
        {L"abc", L"abc", L"", L""},
        {L"", L"a", L"b", L""},
        {L"abc", L"", L"x", L"abc"},           // empty search: unchanged
        {L"a-a", L"a", L"aa", L"aa-aa"},       // replacement holding the search: one pass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " " + testing::PrintToString(c.search));
        EXPECT_EQ(Engine::ReplaceAll(c.text, c.search, c.replacement), c.expected);
    }
}

TEST(StringUtils, CaseConversionChangesOnlyAsciiLetters)
{
    EXPECT_EQ(Engine::ToUpper(L"Grüße, äöü 1z"), L"GRüßE, äöü 1Z");
    EXPECT_EQ(Engine::ToLower(L"GRÜSSE ÄÖÜ @[A"), L"grÜsse ÄÖÜ @[a");
}

TEST(StringUtils, NarrowAndWideConversionsUseTheCodePage)
{
    struct {
        std::wstring wide;
        std::uint32_t codePage;
        std::string narrow;
    } cases[] = {
        {L"Grüße €", 0, "Gr\xFC\xDF" "e \x80"},
        {L"Grüße", 65001, "Gr\xC3\xBC\xC3\x9F" "e"},
        {L"\u00E4", 850, "\x84"},
        {L"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(Engine::ToNarrowString(c.wide, c.codePage), c.narrow);
        EXPECT_EQ(Engine::ToWideString(c.narrow, c.codePage), c.wide);
    }
}

TEST(StringUtils, ToNarrowStringWritesBlanksForCharactersTheCodePageLacks)
{
    EXPECT_EQ(Engine::ToNarrowString(L"a\u4E2Db\u0101", 0), "a b ");
}

TEST(StringUtils, LongNonAsciiTextsConvertWhole)
{
    const std::wstring wide(5000, L'\u00E4');
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "\xC3\xA4";

    EXPECT_EQ(Engine::ToNarrowString(wide, 65001), utf8);
    EXPECT_EQ(Engine::ToWideString(utf8, 65001), wide);
    EXPECT_EQ(Engine::ToNarrowString(wide, 0), std::string(5000, '\xE4'));
}

TEST(StringUtils, UnknownCodePagesGiveEmptyTexts)
{
    EXPECT_EQ(Engine::ToNarrowString(L"abc", 4711), "");
    EXPECT_EQ(Engine::ToWideString("abc", 4711), L"");
}

TEST(StringUtils, BlendTextReplacesTheStartTextFromTheLeft)
{
    struct {
        std::wstring start;
        std::wstring goal;
        float t;
        std::wstring expected;
    } cases[] = {
        {L"ab", L"WXYZ", 0.0f, L"ab  "},
        {L"ab", L"WXYZ", 0.5f, L"WX  "},
        {L"ab", L"WXYZ", 0.25f, L"Wb  "},
        {L"ab", L"WXYZ", 1.0f, L"WXYZ"},
        {L"abcd", L"WX", 0.5f, L"WXcd"},
        {L"abcd", L"WX", 0.75f, L"WX d"},
        {L"abcd", L"WX", 1.0f, L"WX  "},
        {L"abc", L"XYZ", 0.99f, L"XYc"},     // truncated
        {L"abc", L"XYZ", -1.0f, L"abc"},     // clamped
        {L"abc", L"XYZ", 2.0f, L"XYZ"},
        {L"abc", L"XYZ", std::nanf(""), L"abc"},
        {L"", L"", 0.5f, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.start) << " t=" << c.t);
        EXPECT_EQ(Engine::BlendText(c.start, c.goal, c.t), c.expected);
    }
}

TEST(StringUtils, TextToFloatReadsAsAStreamDoes)
{
    struct {
        const wchar_t* text;
        std::optional<float> read;
    } cases[] = {
        {L"0.25", 0.25f}, {L"  -3e2px", -300.0f}, {L"+.5", 0.5f}, {L"7.", 7.0f},       {L"", std::nullopt},
        {L"abc", std::nullopt}, {L"nan", std::nullopt}, {L"inf", std::nullopt}, {L"1e39", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        EXPECT_EQ(Engine::ReadFloat(c.text), c.read);
        EXPECT_EQ(Engine::TextToFloat(c.text), c.read.value_or(0.0f));
    }
}

TEST(StringUtils, RevealTextBringsTheNewTextInFromTheLeft)
{
    struct {
        float t;
        std::wstring expected;
    } cases[] = {
        {0.5f, L"xycd"}, {0.25f, L"xbcd"}, {0.9f, L"xy d"}, {0.0f, L"abcd"}, {1.0f, L"xy  "},
        // A count below zero or not a number at all starts nothing of the new text.
        {-0.5f, L"abcd"}, {std::nanf(""), L"abcd"}, {-std::numeric_limits<float>::infinity(), L"abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        EXPECT_EQ(Engine::RevealText(L"abcd", L"xy", c.t), c.expected);
    }
    EXPECT_EQ(Engine::RevealText(L"", L"xy", 0.0f), L"  ");
}
