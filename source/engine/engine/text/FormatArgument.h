#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

// One argument of a run-time formatted text, kept with its kind so that a format specification
// treats it as it would the value itself (a float prints as a float, an unsigned stays unsigned).
// Texts are only viewed: the argument must outlive the formatting call, as a call's own
// arguments do.
class FormatArgument {
public:
    using Value = std::variant<bool, wchar_t, std::int64_t, std::uint64_t, float, double, std::wstring_view>;

    FormatArgument(bool value) : m_value(value) {}
    FormatArgument(wchar_t value) : m_value(value) {}
    FormatArgument(int value) : m_value(std::int64_t{value}) {}
    FormatArgument(long value) : m_value(std::int64_t{value}) {}
    FormatArgument(long long value) : m_value(std::int64_t{value}) {}
    FormatArgument(unsigned value) : m_value(std::uint64_t{value}) {}
    FormatArgument(unsigned long value) : m_value(std::uint64_t{value}) {}
    FormatArgument(unsigned long long value) : m_value(std::uint64_t{value}) {}
    FormatArgument(float value) : m_value(value) {}
    FormatArgument(double value) : m_value(value) {}
    FormatArgument(const wchar_t* text) : m_value(std::wstring_view(text)) {}
    FormatArgument(const std::wstring& text) : m_value(std::wstring_view(text)) {}
    FormatArgument(std::wstring_view text) : m_value(text) {}

    const Value& Get() const { return m_value; }

private:
    Value m_value;
};

} // namespace Engine
