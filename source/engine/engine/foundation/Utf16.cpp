#include "engine/engine/foundation/Utf16.h"

#include <cstddef>
#include <cstdint>

namespace Engine {
namespace {

// Walks a string as UTF-16 code units. A value above U+10FFFF has no UTF-16 form; it passes as
// one unit of its own value and so sorts after every encodable character.
class Utf16Units {
public:
    explicit Utf16Units(std::wstring_view text) : m_text(text) {}

    bool AtEnd() const { return m_index == m_text.size(); }

    std::uint32_t Next()
    {
        const auto codePoint = static_cast<std::uint32_t>(m_text[m_index]);
        if (codePoint < 0x10000 || codePoint > 0x10FFFF) {
            ++m_index;
            return codePoint;
        }
        const std::uint32_t offset = codePoint - 0x10000;
        if (!m_inTrail) {
            m_inTrail = true;
            return 0xD800 + (offset >> 10);
        }
        m_inTrail = false;
        ++m_index;
        return 0xDC00 + (offset & 0x3FF);
    }

private:
    std::wstring_view m_text;
    std::size_t m_index = 0;
    bool m_inTrail = false;
};

} // namespace

int CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    // Equal code points give equal units, so only the part from the first difference on needs
    // the unit walk.
    std::size_t same = 0;
    const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
    while (same < shorter && a[same] == b[same])
        ++same;
    Utf16Units left(a.substr(same));
    Utf16Units right(b.substr(same));
    while (!left.AtEnd() && !right.AtEnd()) {
        const std::uint32_t leftUnit = left.Next();
        const std::uint32_t rightUnit = right.Next();
        if (leftUnit != rightUnit)
            return leftUnit < rightUnit ? -1 : 1;
    }
    if (left.AtEnd() == right.AtEnd())
        return 0;
    return left.AtEnd() ? -1 : 1;
}

void AppendUtf16LE(std::vector<std::uint8_t>& bytes, std::wstring_view text)
{
    const auto appendUnit = [&bytes](std::uint32_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    bytes.reserve(bytes.size() + 2 * text.size());
    for (const wchar_t character : text) {
        const auto codePoint = static_cast<std::uint32_t>(character);
        if (codePoint <= 0xFFFF) {
            appendUnit(codePoint);
        } else if (codePoint <= 0x10FFFF) {
            const std::uint32_t offset = codePoint - 0x10000;
            appendUnit(0xD800 | (offset >> 10));
            appendUnit(0xDC00 | (offset & 0x3FF));
        } else {
            appendUnit(0xFFFD);
        }
    }
}

} // namespace Engine
