#pragma once
// Masks and colour keys in node files and log lines: lower-case hexadecimal digits, no prefix.

#include <cstdint>
#include <cwchar>
#include <string>

namespace Engine {

inline std::wstring ToHexText(std::uint32_t value)
{
    wchar_t digits[9];
    std::swprintf(digits, std::size(digits), L"%x", value);
    return digits;
}

// Leading blanks and a "0x" are skipped; reading stops at the first character that is no digit;
// no digits give 0 and a value beyond 32 bits gives 0xFFFFFFFF.
inline std::uint32_t ReadHexText(const std::wstring& text)
{
    const unsigned long long value = std::wcstoull(text.c_str(), nullptr, 16);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

} // namespace Engine
