#include "engine/engine/foundation/Utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(Utf16, AppendsLittleEndianUnits)
{
    struct {
        std::wstring text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {L"", {}},
        {L"A\u00e9", {0x41, 0x00, 0xE9, 0x00}},
        {L"\u20ac", {0xAC, 0x20}},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), {0x3D, 0xD8, 0x00, 0xDE}},
        {std::wstring(1, static_cast<wchar_t>(0x10FFFF)), {0xFF, 0xDB, 0xFF, 0xDF}},
        // No character: UTF-16 cannot carry it.
        {std::wstring(1, static_cast<wchar_t>(0x110000)), {0xFD, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
        Engine::AppendUtf16LE(bytes, c.text);
        std::vector<std::uint8_t> expected = {0xFF, 0xFE};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(bytes, expected);
    }
}
