#include "engine/engine/core/TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/StringUtils.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

TEST(TextEncoding, DecodesByMarkOrCodePage)
{
    struct {
        const char* what;
        Bytes bytes;
        std::uint32_t codePage;
        std::wstring text;
    } cases[] = {
        {"UTF-16LE", {0xFF, 0xFE, 'A', 0, 0xC4, 0, 0xAC, 0x20}, 0, L"A\u00C4\u20AC"},
        {"UTF-16BE", {0xFE, 0xFF, 0, 'A', 0, 0xC4, 0x20, 0xAC}, 0, L"A\u00C4\u20AC"},
        {"UTF-8", {0xEF, 0xBB, 0xBF, 'A', 0xC3, 0x84}, 0, L"A\u00C4"},
        {"mark wins over code page", {0xEF, 0xBB, 0xBF, 0xC3, 0x84}, 850, L"\u00C4"},
        {"ANSI code page", {'A', 0xC4, 0x80}, 0, L"A\u00C4\u20AC"},
        {"code page 850", {0x8E}, 850, L"\u00C4"},
        {"Latin-1", {0x80}, 28591, L"\u0080"},
        {"UTF-8 without mark", {0xC3, 0x84}, 65001, L"\u00C4"},
        {"surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, 0, L"\U0001F600"},
        {"lone surrogate kept", {0xFF, 0xFE, 0x3D, 0xD8, 'A', 0}, 0, std::wstring{wchar_t(0xD83D), L'A'}},
        {"odd last byte dropped", {0xFF, 0xFE, 'A', 0, 'B'}, 0, L"A"},
        {"mark alone", {0xFF, 0xFE}, 0, L""},
        {"nothing", {}, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Engine::DecodeText(c.bytes, c.codePage), c.text);
    }
}

TEST(TextEncoding, UnknownCodePageGivesNothing)
{
    EXPECT_EQ(Engine::DecodeText(Bytes{'A'}, 437), std::nullopt);
    EXPECT_EQ(Engine::DecodeText(Bytes{0xFF, 0xFE, 'A', 0}, 437), L"A");
}

TEST(TextEncoding, WritesUtf16LEWithMark)
{
    struct {
        std::wstring text;
        Bytes bytes;
        std::wstring readBack;
    } cases[] = {
        {L"", {0xFF, 0xFE}, L""},
        {L"A\u00C4\u20AC", {0xFF, 0xFE, 'A', 0, 0xC4, 0, 0xAC, 0x20}, L"A\u00C4\u20AC"},
        {L"\U0001F600", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, L"\U0001F600"},
        {std::wstring{wchar_t(0xD83D)}, {0xFF, 0xFE, 0x3D, 0xD8}, std::wstring{wchar_t(0xD83D)}},
        {std::wstring{wchar_t(0x110000)}, {0xFF, 0xFE, 0xFD, 0xFF}, L"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.readBack, 65001));
        EXPECT_EQ(Engine::EncodeUtf16LE(c.text), c.bytes);
        EXPECT_EQ(Engine::DecodeText(c.bytes, 0), c.readBack);
    }
}
