#include "engine/engine/foundation/EnumNames.h"

#include <limits>

#include "engine/engine/foundation/StringUtils.h"

namespace Engine {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

int DigitValue(wchar_t c, int base)
{
    int digit = base;
    if (c >= L'0' && c <= L'9')
        digit = c - L'0';
    else if (base == 16 && c >= L'a' && c <= L'f')
        digit = c - L'a' + 10;
    else if (base == 16 && c >= L'A' && c <= L'F')
        digit = c - L'A' + 10;
    return digit < base ? digit : -1;
}

struct ReadNumber {
    bool hasDigits;
    bool inRange;
    std::int32_t value; // saturated when out of range
};

// Optional sign, then digits up to the first other character; for base 16 an optional 0x.
ReadNumber ReadInteger(std::wstring_view text, int base)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    if (base == 16 && i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X'))
        i += 2;
    std::int64_t magnitude = 0;
    bool hasDigits = false;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        hasDigits = true;
        // Past the 32-bit range it only matters that it stays past it.
        if (magnitude <= kInt32Max + 1)
            magnitude = magnitude * base + digit;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    const bool inRange = value >= kInt32Min && value <= kInt32Max;
    const std::int64_t saturated = value < kInt32Min ? kInt32Min : value > kInt32Max ? kInt32Max : value;
    return {hasDigits, inRange, static_cast<std::int32_t>(saturated)};
}

// An int the way a wide input stream reads it; anything it would fail on reads as 0.
std::int32_t ReadStreamInt(std::wstring_view text)
{
    const std::size_t start = text.find_first_not_of(L" \t\n\v\f\r");
    if (start == std::wstring_view::npos)
        return 0;
    const ReadNumber number = ReadInteger(text.substr(start), 10);
    return number.hasDigits && number.inRange ? number.value : 0;
}

template <class ItemVisitor>
void ForEachEnumItem(std::string_view nameString, ItemVisitor visit)
{
    std::int32_t runningValue = 0;
    std::wstring piece;
    std::size_t begin = 0;
    while (begin <= nameString.size()) {
        std::size_t end = nameString.find(',', begin);
        if (end == std::string_view::npos)
            end = nameString.size();
        piece.clear();
        for (char c : nameString.substr(begin, end - begin))
            piece += static_cast<wchar_t>(static_cast<unsigned char>(c));
        TrimWhitespace(piece);
        // An empty piece (a trailing comma) declares no member of the enumerated type either.
        if (!piece.empty()) {
            EnumItem item = ParseEnumItem(piece, runningValue);
            runningValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(item.value) + 1u);
            visit(std::move(item));
        }
        begin = end + 1;
    }
}

} // namespace

EnumItem ParseEnumItem(std::wstring_view item, std::int32_t runningValue)
{
    const std::size_t equals = item.find(L'=');
    if (equals == std::wstring_view::npos)
        return {std::wstring(item), runningValue};

    std::wstring name(item.substr(0, equals));
    std::wstring valueText(item.substr(equals + 1));
    TrimWhitespace(name);
    TrimWhitespace(valueText);
    const bool hexadecimal = valueText.find_first_of(L"xX") != std::wstring::npos;
    return {std::move(name), ReadInteger(valueText, hexadecimal ? 16 : 10).value};
}

std::optional<std::wstring> StripEnumPrefix(std::wstring_view name)
{
    const std::size_t underscore = name.find(L'_');
    if (underscore == std::wstring_view::npos)
        return std::nullopt;
    std::wstring shortName(name.substr(underscore + 1));
    TrimWhitespace(shortName);
    if (shortName.empty())
        return std::nullopt;
    return shortName;
}

EnumNameToValue BuildEnumNameValues(std::string_view nameString, bool shortNames)
{
    EnumNameToValue table;
    ForEachEnumItem(nameString, [&](EnumItem item) {
        if (shortNames) {
            if (auto shortName = StripEnumPrefix(item.name))
                table.try_emplace(std::move(*shortName), item.value);
        }
        table.insert_or_assign(std::move(item.name), item.value);
    });
    return table;
}

EnumValueToName BuildEnumValueNames(std::string_view nameString)
{
    EnumValueToName table;
    ForEachEnumItem(nameString, [&](EnumItem item) { table.insert_or_assign(item.value, std::move(item.name)); });
    return table;
}

EnumTables::EnumTables(std::string_view nameString, bool shortNames)
    : m_nameToValue(BuildEnumNameValues(nameString, shortNames))
    , m_valueToName(BuildEnumValueNames(nameString))
{
}

std::int32_t EnumTables::FromString(std::wstring_view text) const
{
    if (const auto named = m_nameToValue.find(text); named != m_nameToValue.end())
        return named->second;
    const std::int32_t number = ReadStreamInt(text);
    if (m_valueToName.contains(number))
        return number;
    return m_nameToValue.empty() ? 0 : m_nameToValue.rbegin()->second;
}

const std::wstring& EnumTables::ToString(std::int32_t value) const
{
    static const std::wstring s_noName;
    const auto named = m_valueToName.find(value);
    return named != m_valueToName.end() ? named->second : s_noName;
}

std::int32_t EnumTables::FlagsFromString(std::wstring_view text) const
{
    return FlagsFromList(SplitString(text, L' '));
}

std::int32_t EnumTables::FlagsFromList(std::span<const std::wstring> names) const
{
    std::int32_t flags = 0;
    for (const std::wstring& name : names) {
        if (!name.empty() && name.front() == L'!')
            flags &= ~FromString(std::wstring_view(name).substr(1));
        else
            flags |= FromString(name);
    }
    return flags;
}

std::wstring EnumTables::FlagsToString(std::int32_t flags) const
{
    std::wstring text;
    for (const auto& [value, name] : m_valueToName) {
        if ((flags & value) == value)
            text.append(name).append(1, L' ');
    }
    return text;
}

std::vector<std::wstring> EnumTables::FlagsToList(std::int32_t flags) const
{
    std::vector<std::wstring> names;
    for (const auto& [value, name] : m_valueToName) {
        if ((flags & value) == value)
            names.push_back(name);
    }
    return names;
}

} // namespace Engine
