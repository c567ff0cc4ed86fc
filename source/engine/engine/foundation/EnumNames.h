#pragma once
// Enumerations that node files, the command line and the configuration name by their members.
//
// An enumeration is a struct named after it that derives from EnumNames and lists its members
// once; the same list becomes the enumerated type and the name string its tables are built from:
//
//     struct EngineThreads : EnumNames<EngineThreads> {
//         ENGINE_ENUM_MEMBERS(RENDER = 1, UPDATE = 2, INPUT = 4);
//     };
//
//     EngineThreads::Enumeration threads = EngineThreads::FromString(L"RENDER");     // 1
//     std::int32_t flags = EngineThreads::FlagsFromString(L"RENDER INPUT");          // 5
//
// Member values must be integer literals (decimal, or hexadecimal with 0x), as the tables read
// them from the text. A struct that also declares `static constexpr bool ShortNames = true;`
// accepts each name without its prefix up to the first '_' as well (T_TRUE and TRUE).
//
// The tables are built on first use and never change afterwards; every operation may run on
// any thread without a lock.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Declares `Enumeration` (32-bit signed) and `NameString` from one member list.
#define ENGINE_ENUM_MEMBERS(...)                      \
    enum Enumeration : std::int32_t { __VA_ARGS__ }; \
    static constexpr std::string_view NameString = #__VA_ARGS__

namespace Engine {

// Names order by code unit, a proper prefix before the longer name.
using EnumNameToValue = std::map<std::wstring, std::int32_t, std::less<>>;
// One name per value: the member declared last with that value.
using EnumValueToName = std::map<std::int32_t, std::wstring>;

struct EnumItem {
    std::wstring name;
    std::int32_t value;
};

// One trimmed piece of a name string: "NAME" takes the running value, "NAME = 12" or
// "NAME = 0x0c" its own. A value text with an 'x' anywhere reads as hexadecimal, any other as
// decimal up to the first non-digit (no digits: 0); both saturate at the 32-bit bounds.
EnumItem ParseEnumItem(std::wstring_view item, std::int32_t runningValue);

// The part of a name after its first '_', trimmed; nothing when there is no '_' or the rest
// is empty.
std::optional<std::wstring> StripEnumPrefix(std::wstring_view name);

EnumNameToValue BuildEnumNameValues(std::string_view nameString, bool shortNames);
EnumValueToName BuildEnumValueNames(std::string_view nameString);

// The two tables of one enumeration and the conversions through them. Nothing here fails:
// unknown texts fall back as FromString describes, unknown values give an empty text.
class EnumTables {
public:
    EnumTables(std::string_view nameString, bool shortNames);

    // The value of a name (exact, case-sensitive). Otherwise the text is read as a decimal int
    // (leading white space, sign, digits; not a number or out of range: 0) and taken when it is
    // a member value. Otherwise the value of the name that sorts last, short names included.
    std::int32_t FromString(std::wstring_view text) const;
    // The member's name, or an empty text.
    const std::wstring& ToString(std::int32_t value) const;

    // Names separated by blanks (U+0020 only), each applied as in FlagsFromList.
    std::int32_t FlagsFromString(std::wstring_view text) const;
    // Applied in order: "!NAME" clears NAME's bits, any other name sets its bits.
    std::int32_t FlagsFromList(std::span<const std::wstring> names) const;
    // Every member whose bits are all set (members of value 0 always), ascending by value,
    // each followed by one blank.
    std::wstring FlagsToString(std::int32_t flags) const;
    std::vector<std::wstring> FlagsToList(std::int32_t flags) const;

    const EnumNameToValue& NameToValue() const { return m_nameToValue; }
    const EnumValueToName& ValueToName() const { return m_valueToName; }

private:
    EnumNameToValue m_nameToValue;
    EnumValueToName m_valueToName;
};

// The conversions every enumeration offers as its own static operations.
template <class Scope>
struct EnumNames {
    static constexpr bool ShortNames = false;

    // Returns Scope::Enumeration.
    static auto FromString(std::wstring_view text)
    {
        return static_cast<typename Scope::Enumeration>(Tables().FromString(text));
    }
    static const std::wstring& ToString(std::int32_t value) { return Tables().ToString(value); }
    static std::int32_t FlagsFromString(std::wstring_view text) { return Tables().FlagsFromString(text); }
    static std::int32_t FlagsFromList(std::span<const std::wstring> names) { return Tables().FlagsFromList(names); }
    static std::wstring FlagsToString(std::int32_t flags) { return Tables().FlagsToString(flags); }
    static std::vector<std::wstring> FlagsToList(std::int32_t flags) { return Tables().FlagsToList(flags); }
    static const EnumNameToValue& NameToValue() { return Tables().NameToValue(); }
    static const EnumValueToName& ValueToName() { return Tables().ValueToName(); }

private:
    static const EnumTables& Tables()
    {
        static const EnumTables tables(Scope::NameString, Scope::ShortNames);
        return tables;
    }
};

} // namespace Engine
