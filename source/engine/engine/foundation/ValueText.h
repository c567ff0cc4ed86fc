#pragma once
// Typed values in the texts of node trees, in the forms of a wide stream in the "C" locale with
// default settings: booleans as "1" and "0", integers in decimal, real numbers with six
// significant digits (1.5, 0.0001, 1.23457e+06).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine/foundation/Cml.h"

namespace Engine::XML {

std::wstring ToText(const std::wstring& value);
std::wstring ToText(std::wstring_view value);
std::wstring ToText(const wchar_t* value);
std::wstring ToText(bool value);
std::wstring ToText(std::int32_t value);
std::wstring ToText(std::uint32_t value);
std::wstring ToText(float value);
std::wstring ToText(double value);
// A pair of floats: the two numbers separated by one blank.
std::wstring ToText(const cml::vector2f& value);
// The stream's hexadecimal address form.
std::wstring ToText(const void* pointer);

// A text is the whole text. Numbers and booleans are read from the start of the text as a stream
// reads them: leading white space is skipped and whatever follows the value is ignored ("2.5px"
// gives 2.5). A text that does not begin with a value gives 0 (false for booleans); booleans
// are read as the numbers 1 and 0.
void FromText(std::wstring_view text, std::wstring& value);
void FromText(std::wstring_view text, bool& value);
void FromText(std::wstring_view text, std::int32_t& value);
void FromText(std::wstring_view text, std::uint32_t& value);
void FromText(std::wstring_view text, float& value);
void FromText(std::wstring_view text, double& value);

// FromText for a value read from a file, which may hold anything: a number that does not fit the
// type (past its range) or is not finite ("nan", "inf", in any case) is refused, false, and
// leaves the value alone. Any other text reads as FromText reads it.
bool FromTextIfFits(std::wstring_view text, std::int32_t& value);
bool FromTextIfFits(std::wstring_view text, std::uint32_t& value);
bool FromTextIfFits(std::wstring_view text, float& value);
bool FromTextIfFits(std::wstring_view text, double& value);

template <class T>
T ReadValue(std::wstring_view text)
{
    T value{};
    FromText(text, value);
    return value;
}

// Switches given as text (options, console arguments, settings) are on unless exactly "0".
inline bool IsSwitchOn(std::wstring_view text)
{
    return text != L"0";
}

} // namespace Engine::XML
