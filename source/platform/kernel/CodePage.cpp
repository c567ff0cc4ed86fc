#include "platform/kernel/CodePage.h"

#include "platform/kernel/internal/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Platform {
namespace {

// The upper half (bytes 0x80 to 0xFF) of a single-byte code page; the lower half is ASCII.
using UpperHalf = std::array<char16_t, 128>;

constexpr UpperHalf kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr UpperHalf kOem850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr UpperHalf MakeLatin1()
{
    UpperHalf table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char16_t>(0x80 + i);
    return table;
}

constexpr UpperHalf kLatin1 = MakeLatin1();

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Character to byte for the upper half, sorted by character for binary search.
class ReverseTable {
public:
    explicit ReverseTable(const UpperHalf& upper)
    {
        for (std::size_t i = 0; i < upper.size(); ++i)
            m_entries[i] = {upper[i], static_cast<unsigned char>(0x80 + i)};
        std::sort(m_entries.begin(), m_entries.end());
    }

    std::optional<unsigned char> Find(char32_t c) const
    {
        if (c > 0xFFFF)
            return std::nullopt;
        const std::pair<char16_t, unsigned char> key{static_cast<char16_t>(c), 0};
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key);
        if (it == m_entries.end() || it->first != c)
            return std::nullopt;
        return it->second;
    }

private:
    std::array<std::pair<char16_t, unsigned char>, 128> m_entries{};
};

struct SingleByteCodePage {
    const UpperHalf& upper;
    const ReverseTable& reverse;
};

std::optional<SingleByteCodePage> FindSingleByte(std::uint32_t codePage)
{
    static const ReverseTable s_windows1252(kWindows1252);
    static const ReverseTable s_oem850(kOem850);
    static const ReverseTable s_latin1(kLatin1);
    switch (codePage) {
    case CP_ACP:
    case CP_WINDOWS_1252:
        return SingleByteCodePage{kWindows1252, s_windows1252};
    case CP_OEM_850:
        return SingleByteCodePage{kOem850, s_oem850};
    case CP_LATIN_1:
        return SingleByteCodePage{kLatin1, s_latin1};
    default:
        return std::nullopt;
    }
}

// Decodes with the Unicode recommendation for ill-formed input: each maximal subpart of an
// ill-formed sequence becomes one U+FFFD, and the byte that broke it is read again.
std::wstring DecodeUtf8(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i++]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            continue;
        }
        int trailing = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            c = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            c = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            out += static_cast<wchar_t>(kReplacementCharacter);
            continue;
        }
        bool complete = true;
        for (int k = 0; k < trailing; ++k) {
            const auto next = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
            if (next < low || next > high) { // also true past the end, where next is 0
                complete = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
            ++i;
            low = 0x80;
            high = 0xBF;
        }
        out += static_cast<wchar_t>(complete ? c : kReplacementCharacter);
    }
    return out;
}

} // namespace

bool IsValidCodePage(std::uint32_t codePage)
{
    return codePage == CP_UTF8 || FindSingleByte(codePage).has_value();
}

std::optional<std::string> WideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                               char defaultChar)
{
    if (codePage == CP_UTF8)
        return Internal::EncodeUtf8(text, Internal::Utf8Escapes::Replace);
    std::string out;
    const auto page = FindSingleByte(codePage);
    if (!page)
        return std::nullopt;
    out.reserve(text.size());
    for (wchar_t wide : text) {
        const auto c = static_cast<char32_t>(wide);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const auto byte = page->reverse.Find(c)) {
            out += static_cast<char>(*byte);
        } else {
            out += defaultChar;
        }
    }
    return out;
}

std::optional<std::wstring> MultiByteToWideChar(std::uint32_t codePage, std::string_view bytes)
{
    if (codePage == CP_UTF8)
        return DecodeUtf8(bytes);
    const auto page = FindSingleByte(codePage);
    if (!page)
        return std::nullopt;
    std::wstring out;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = static_cast<wchar_t>(byte < 0x80 ? char16_t(byte) : page->upper[byte - 0x80]);
    }
    return out;
}

} // namespace Platform
