#include "engine/engine/foundation/ValueText.h"

#include <locale>
#include <sstream>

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

} // namespace Engine::XML
