// The bytes of node files as the game writes them: UTF-16LE, with or without the byte-order mark.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace TestSupport {

// UTF-16 units of a text made of characters below U+0100, low byte first.
inline std::vector<std::uint8_t> Utf16LEBytes(std::wstring_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t character : text) {
        bytes.push_back(static_cast<std::uint8_t>(character));
        bytes.push_back(0);
    }
    return bytes;
}

// The text in UTF-16LE after its mark.
inline std::vector<std::uint8_t> Utf16File(std::wstring_view text)
{
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    const std::vector<std::uint8_t> units = Utf16LEBytes(text);
    bytes.insert(bytes.end(), units.begin(), units.end());
    return bytes;
}

} // namespace TestSupport
