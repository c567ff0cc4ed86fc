#include "platform/kernel/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct CharacterCase {
    std::uint32_t codePage;
    wchar_t character;
    unsigned char byte;
};

// Characters every single-byte code page maps one to one, both ways.
constexpr CharacterCase kSingleByteCases[] = {
    {Platform::CP_ACP, L'A', 0x41},
    {Platform::CP_ACP, L'\u20AC', 0x80},  // euro sign
    {Platform::CP_ACP, L'\u0081', 0x81},  // undefined in 1252: the C1 control of the same number
    {Platform::CP_ACP, L'\u201A', 0x82},
    {Platform::CP_ACP, L'\u0192', 0x83},
    {Platform::CP_ACP, L'\u2026', 0x85},
    {Platform::CP_ACP, L'\u02C6', 0x88},
    {Platform::CP_ACP, L'\u0160', 0x8A},
    {Platform::CP_ACP, L'\u0152', 0x8C},
    {Platform::CP_ACP, L'\u008D', 0x8D},
    {Platform::CP_ACP, L'\u017D', 0x8E},
    {Platform::CP_ACP, L'\u008F', 0x8F},
    {Platform::CP_ACP, L'\u0090', 0x90},
    {Platform::CP_ACP, L'\u2018', 0x91},
    {Platform::CP_ACP, L'\u201D', 0x94},
    {Platform::CP_ACP, L'\u2014', 0x97},
    {Platform::CP_ACP, L'\u2122', 0x99},
    {Platform::CP_ACP, L'\u009D', 0x9D},
    {Platform::CP_ACP, L'\u017E', 0x9E},
    {Platform::CP_ACP, L'\u0178', 0x9F},
    {Platform::CP_ACP, L'\u00A0', 0xA0},
    {Platform::CP_ACP, L'\u00E4', 0xE4},
    {Platform::CP_ACP, L'\u00FF', 0xFF},
    {Platform::CP_WINDOWS_1252, L'\u20AC', 0x80},
    {Platform::CP_WINDOWS_1252, L'\u00DF', 0xDF},
    {Platform::CP_LATIN_1, L'\u0080', 0x80},
    {Platform::CP_LATIN_1, L'\u009F', 0x9F},
    {Platform::CP_LATIN_1, L'\u00E9', 0xE9},
    {Platform::CP_OEM_850, L'z', 0x7A},
    {Platform::CP_OEM_850, L'\u00C7', 0x80},
    {Platform::CP_OEM_850, L'\u00FC', 0x81},
    {Platform::CP_OEM_850, L'\u00E4', 0x84},
    {Platform::CP_OEM_850, L'\u00D6', 0x99},
    {Platform::CP_OEM_850, L'\u0192', 0x9F},
    {Platform::CP_OEM_850, L'\u2591', 0xB0},
    {Platform::CP_OEM_850, L'\u0131', 0xD5},
    {Platform::CP_OEM_850, L'\u00DF', 0xE1},
    {Platform::CP_OEM_850, L'\u2017', 0xF2},
    {Platform::CP_OEM_850, L'\u00A0', 0xFF},
};

std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(CodePage, SingleByteCharactersConvertBothWays)
{
    for (const auto& c : kSingleByteCases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", byte " << int(c.byte));
        const std::string narrow(1, static_cast<char>(c.byte));
        EXPECT_EQ(Platform::WideCharToMultiByte(c.codePage, std::wstring(1, c.character)), narrow);
        EXPECT_EQ(Platform::MultiByteToWideChar(c.codePage, narrow), std::wstring(1, c.character));
    }
}

TEST(CodePage, EveryByteOfASingleByteCodePageRoundTrips)
{
    for (const std::uint32_t codePage : {Platform::CP_ACP, Platform::CP_OEM_850, Platform::CP_LATIN_1}) {
        SCOPED_TRACE(codePage);
        std::string all;
        for (int byte = 0; byte < 256; ++byte)
            all += static_cast<char>(byte);
        const auto wide = Platform::MultiByteToWideChar(codePage, all);
        ASSERT_TRUE(wide.has_value());
        EXPECT_EQ(wide->size(), 256u);
        EXPECT_EQ(Platform::WideCharToMultiByte(codePage, *wide), all);
    }
}

TEST(CodePage, UnrepresentableCharactersBecomeTheDefaultCharacter)
{
    struct {
        std::uint32_t codePage;
        std::wstring text;
        char defaultChar;
        std::string expected;
    } cases[] = {
        {Platform::CP_ACP, L"a\u0101b", ' ', "a b"},          // no best fit: a-macron is not 'a'
        {Platform::CP_ACP, L"\u2591\u4E2D", '?', "??"},
        {Platform::CP_ACP, L"x\U0001F600", ' ', "x "},        // one blank for the whole character
        {Platform::CP_LATIN_1, L"\u20AC", ' ', " "},
        {Platform::CP_OEM_850, L"\u20AC\u00E4", ' ', " \x84"},
        {Platform::CP_WINDOWS_1252, L"\u2591", ' ', " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Platform::WideCharToMultiByte(c.codePage, c.text, c.defaultChar), c.expected);
    }
}

TEST(CodePage, Utf8EncodesEveryCharacter)
{
    struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"A", "A"},
        {L"\u00E4", Bytes({0xC3, 0xA4})},
        {L"\u20AC", Bytes({0xE2, 0x82, 0xAC})},
        {L"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {std::wstring(1, wchar_t(0xD800)), Bytes({0xEF, 0xBF, 0xBD})},   // lone surrogate
        {std::wstring(1, wchar_t(0x110000)), Bytes({0xEF, 0xBF, 0xBD})}, // beyond Unicode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Platform::WideCharToMultiByte(Platform::CP_UTF8, c.text), c.bytes);
    }
}

TEST(CodePage, Utf8DecodesAndReplacesIllFormedSequences)
{
    struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"abc", L"abc"},
        {Bytes({0xEF, 0xBB, 0xBF, 'x'}), L"\uFEFFx"},  // the byte-order mark is the caller's business
        {Bytes({0xC3, 0xA4, 0xE2, 0x82, 0xAC}), L"\u00E4\u20AC"},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), L"\U0010FFFF"},
        {Bytes({0x80, 'a'}), L"\uFFFDa"},                    // stray continuation byte
        {Bytes({0xC0, 0xAF}), L"\uFFFD\uFFFD"},              // overlong lead
        {Bytes({0xE0, 0x80, 0x80}), L"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
        {Bytes({0xED, 0xA0, 0x80}), L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {Bytes({0xE2, 0x82, 'x'}), L"\uFFFDx"},              // truncated, next byte read again
        {Bytes({'a', 0xF0, 0x9F, 0x98}), L"a\uFFFD"},        // truncated at the end
        {Bytes({0xFF}), L"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(Platform::MultiByteToWideChar(Platform::CP_UTF8, c.bytes), c.text);
    }
}

TEST(CodePage, UnknownCodePagesConvertNothing)
{
    for (const std::uint32_t codePage : {1u, 437u, 1200u, 65000u}) {
        SCOPED_TRACE(codePage);
        EXPECT_FALSE(Platform::IsValidCodePage(codePage));
        EXPECT_EQ(Platform::WideCharToMultiByte(codePage, L"a"), std::nullopt);
        EXPECT_EQ(Platform::MultiByteToWideChar(codePage, "a"), std::nullopt);
    }
    for (const std::uint32_t codePage : {0u, 850u, 1252u, 28591u, 65001u})
        EXPECT_TRUE(Platform::IsValidCodePage(codePage)) << codePage;
}
