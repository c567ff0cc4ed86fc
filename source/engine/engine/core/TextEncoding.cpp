#include "engine/engine/core/TextEncoding.h"

#include <algorithm>
#include <string_view>

#include "platform/kernel/CodePage.h"

namespace Engine {
namespace {

constexpr std::uint8_t kUtf16LEMark[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BEMark[] = {0xFE, 0xFF};
constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> mark)
{
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::wstring DecodeUtf16(std::span<const std::uint8_t> bytes, bool littleEndian)
{
    const std::size_t unitCount = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = bytes[2 * i];
        const std::uint32_t second = bytes[2 * i + 1];
        return littleEndian ? first | (second << 8) : (first << 8) | second;
    };
    std::wstring text;
    text.reserve(unitCount);
    for (std::size_t i = 0; i < unitCount; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < unitCount && IsLowSurrogate(unitAt(i + 1))) {
            const std::uint32_t low = unitAt(++i);
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

void AppendUnit(std::vector<std::uint8_t>& bytes, std::uint32_t unit)
{
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
}

} // namespace

std::optional<std::wstring> DecodeText(std::span<const std::uint8_t> bytes, std::uint32_t codePage)
{
    if (StartsWith(bytes, kUtf16LEMark))
        return DecodeUtf16(bytes.subspan(2), true);
    if (StartsWith(bytes, kUtf16BEMark))
        return DecodeUtf16(bytes.subspan(2), false);
    if (StartsWith(bytes, kUtf8Mark)) {
        codePage = Platform::CP_UTF8;
        bytes = bytes.subspan(3);
    }
    const std::string_view narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Platform::MultiByteToWideChar(codePage, narrow);
}

std::vector<std::uint8_t> EncodeUtf16LE(std::wstring_view text)
{
    std::vector<std::uint8_t> bytes(std::begin(kUtf16LEMark), std::end(kUtf16LEMark));
    bytes.reserve(2 + 2 * text.size());
    for (const wchar_t character : text) {
        const auto codePoint = static_cast<std::uint32_t>(character);
        if (codePoint <= 0xFFFF) {
            AppendUnit(bytes, codePoint);
        } else if (codePoint <= 0x10FFFF) {
            AppendUnit(bytes, 0xD800 + ((codePoint - 0x10000) >> 10));
            AppendUnit(bytes, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            AppendUnit(bytes, 0xFFFD);
        }
    }
    return bytes;
}

} // namespace Engine
