#include "engine/engine/foundation/ValueText.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

namespace Engine::XML {
namespace {

template <class T>
std::wstring WriteWithStream(const T& value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return std::move(stream).str();
}

template <class T>
void ReadWithStream(std::wstring_view text, T& value)
{
    std::wistringstream stream{std::wstring(text)};
    stream.imbue(std::locale::classic());
    T read{};
    stream >> read;
    value = read;
}

// Whether the text, past blanks and a sign, names a value that is not finite.
bool NamesNonFinite(std::wstring_view text)
{
    const std::size_t start = text.find_first_not_of(L" \t\n\r\f\v");
    if (start == std::wstring_view::npos)
        return false;
    text.remove_prefix(start);
    if (text.front() == L'+' || text.front() == L'-')
        text.remove_prefix(1);
    if (text.size() < 3)
        return false;
    std::wstring word(text.substr(0, 3));
    for (wchar_t& character : word)
        character = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(character)));
    return word == L"nan" || word == L"inf";
}

template <class T>
bool ReadFitting(std::wstring_view text, T& value)
{
    std::wistringstream stream{std::wstring(text)};
    stream.imbue(std::locale::classic());
    T read{};
    stream >> read;
    if (stream.fail()) {
        // A number past the range fails with the type's limit stored; the stream knows no
        // names for infinities and NaN.
        constexpr T kLowest = std::numeric_limits<T>::lowest();
        if (read == std::numeric_limits<T>::max() || (kLowest != T{} && read == kLowest) || NamesNonFinite(text))
            return false;
        value = T{};
        return true;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(read))
            return false;
    }
    value = read;
    return true;
}

} // namespace

std::wstring ToText(const std::wstring& value) { return value; }
std::wstring ToText(std::wstring_view value) { return std::wstring(value); }
std::wstring ToText(const wchar_t* value) { return value != nullptr ? std::wstring(value) : std::wstring(); }
std::wstring ToText(bool value) { return value ? L"1" : L"0"; }
std::wstring ToText(std::int32_t value) { return std::to_wstring(value); }
std::wstring ToText(std::uint32_t value) { return std::to_wstring(value); }
std::wstring ToText(float value) { return WriteWithStream(value); }
std::wstring ToText(double value) { return WriteWithStream(value); }
std::wstring ToText(const cml::vector2f& value) { return ToText(value[0]) + L' ' + ToText(value[1]); }
std::wstring ToText(const void* pointer) { return WriteWithStream(pointer); }

void FromText(std::wstring_view text, std::wstring& value) { value.assign(text); }
void FromText(std::wstring_view text, bool& value)
{
    // Node files write their switches as "0" and "1": those two need no stream.
    if (text == L"0" || text == L"1") {
        value = text == L"1";
        return;
    }
    ReadWithStream(text, value);
}
void FromText(std::wstring_view text, std::int32_t& value) { ReadWithStream(text, value); }
void FromText(std::wstring_view text, std::uint32_t& value) { ReadWithStream(text, value); }
void FromText(std::wstring_view text, float& value) { ReadWithStream(text, value); }
void FromText(std::wstring_view text, double& value) { ReadWithStream(text, value); }

bool FromTextIfFits(std::wstring_view text, std::int32_t& value) { return ReadFitting(text, value); }
bool FromTextIfFits(std::wstring_view text, std::uint32_t& value) { return ReadFitting(text, value); }
bool FromTextIfFits(std::wstring_view text, float& value) { return ReadFitting(text, value); }
bool FromTextIfFits(std::wstring_view text, double& value) { return ReadFitting(text, value); }

} // namespace Engine::XML
