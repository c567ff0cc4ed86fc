#include "engine/engine/foundation/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "platform/kernel/CodePage.h"

namespace Engine {
namespace {

constexpr std::wstring_view kTrimmed = L" \t\n\r";

template <class FindSeparator>
std::vector<std::wstring> Split(std::wstring_view text, std::uint32_t maxCount, bool keepSeparators,
                                FindSeparator findSeparator)
{
    std::vector<std::wstring> items;
    std::wstring_view rest = text;
    std::uint32_t count = 0;
    for (std::size_t at = findSeparator(rest); at != std::wstring_view::npos && count < maxCount;
         at = findSeparator(rest)) {
        if (at > 0) {
            items.emplace_back(rest.substr(0, at));
            ++count;
        }
        if (keepSeparators)
            items.emplace_back(1, rest[at]);
        rest.remove_prefix(at + 1);
    }
    if (!rest.empty())
        items.emplace_back(rest);
    return items;
}

bool EndsWith(const std::wstring& text, std::wstring_view tail)
{
    return text.size() >= tail.size() && std::wstring_view(text).substr(text.size() - tail.size()) == tail;
}

std::wstring ReplaceInOnePass(std::wstring_view text, std::wstring_view search, std::wstring_view replacement)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t at = text.find(search); at != std::wstring_view::npos; at = text.find(search)) {
        out.append(text.substr(0, at)).append(replacement);
        text.remove_prefix(at + search.size());
    }
    out.append(text);
    return out;
}

} // namespace

void TrimWhitespace(std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(kTrimmed) + 1);
    text.erase(0, first);
}

std::wstring TrimChar(std::wstring_view text, wchar_t character, bool atStart, bool atEnd)
{
    if (atStart) {
        const std::size_t first = text.find_first_not_of(character);
        text.remove_prefix(first == std::wstring_view::npos ? text.size() : first);
    }
    if (atEnd) {
        const std::size_t last = text.find_last_not_of(character);
        text = text.substr(0, last == std::wstring_view::npos ? 0 : last + 1);
    }
    return std::wstring(text);
}

std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t separator, std::uint32_t maxCount,
                                      bool keepSeparators)
{
    return Split(text, maxCount, keepSeparators, [separator](std::wstring_view rest) { return rest.find(separator); });
}

std::vector<std::wstring> SplitStringAtAny(std::wstring_view text, std::wstring_view separators,
                                           std::uint32_t maxCount, bool keepSeparators)
{
    return Split(text, maxCount, keepSeparators,
                 [separators](std::wstring_view rest) { return rest.find_first_of(separators); });
}

std::size_t FindFirstOf(std::wstring_view text, std::wstring_view characters, std::size_t start)
{
    return text.find_first_of(characters, start);
}

std::size_t FindLastOf(std::wstring_view text, std::wstring_view characters, std::size_t start)
{
    const std::size_t found = text.find_last_of(characters, start);
    return found == std::wstring_view::npos ? 0 : found;
}

std::wstring ReplaceChar(std::wstring_view text, wchar_t character, wchar_t replacement)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c != character)
            out += c;
        else if (replacement != 0)
            out += replacement;
    }
    return out;
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement)
{
    if (search.empty())
        return std::wstring(text);
    if (replacement.find(search) != std::wstring_view::npos)
        return ReplaceInOnePass(text, search, replacement);

    // Equivalent to searching the whole text again after every replacement, in linear time for
    // the texts callers pass: `out` never holds an occurrence, and a replacement is read again
    // (from `pending`, kept reversed) so an occurrence it forms with what lies before or after it
    // is found where a fresh search would find it.
    std::wstring out;
    out.reserve(text.size());
    std::wstring pending;
    std::size_t next = 0;
    while (!pending.empty() || next < text.size()) {
        if (!pending.empty()) {
            out += pending.back();
            pending.pop_back();
        } else {
            out += text[next++];
        }
        if (EndsWith(out, search)) {
            out.resize(out.size() - search.size());
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    return out;
}

std::wstring ToUpper(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

std::wstring ToLower(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

std::string ToNarrowString(std::wstring_view text, std::uint32_t codePage)
{
    return Platform::WideCharToMultiByte(codePage, text, ' ').value_or(std::string());
}

std::wstring ToWideString(std::string_view text, std::uint32_t codePage)
{
    return Platform::MultiByteToWideChar(codePage, text).value_or(std::wstring());
}

std::wstring BlendText(std::wstring_view start, std::wstring_view goal, float t)
{
    const std::size_t length = std::max(start.size(), goal.size());
    const float goalShare = static_cast<float>(length) * t;
    std::size_t fromGoal = 0;
    if (goalShare >= static_cast<float>(length))
        fromGoal = length;
    else if (goalShare > 0.0f) // also keeps NaN at 0
        fromGoal = static_cast<std::size_t>(goalShare);

    std::wstring out;
    out.reserve(length);
    out.append(goal.substr(0, fromGoal));
    out.append(fromGoal - out.size(), L' ');
    if (fromGoal < start.size())
        out.append(start.substr(fromGoal));
    out.append(length - out.size(), L' ');
    return out;
}

namespace {

// The plain decimal forms that value scripts write ("0.25", "-1.5e+06"): read without a stream
// when from_chars takes the whole text to a normal number or 0, where both read the same value.
std::optional<float> ReadPlainFloat(std::wstring_view text)
{
    constexpr std::size_t kLongest = 32;
    if (text.empty() || text.size() > kLongest)
        return std::nullopt;
    char narrow[kLongest];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t character = text[i];
        const bool plain = (character >= L'0' && character <= L'9') || character == L'.' || character == L'e' ||
                           character == L'E' || character == L'-' || character == L'+';
        if (!plain)
            return std::nullopt;
        narrow[i] = static_cast<char>(character);
    }
    if (narrow[0] == '+')
        return std::nullopt;
    float value = 0.0f;
    const char* end = narrow + text.size();
    const auto result = std::from_chars(narrow, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !(value == 0.0f || std::isnormal(value)))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<float> ReadFloat(std::wstring_view text)
{
    if (const std::optional<float> plain = ReadPlainFloat(text))
        return plain;
    std::wistringstream stream{std::wstring(text)};
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    if (!(stream >> value))
        return std::nullopt;
    return value;
}

float TextToFloat(std::wstring_view text)
{
    return ReadFloat(text).value_or(0.0f);
}

std::wstring RevealText(std::wstring_view oldText, std::wstring_view newText, float t)
{
    return BlendText(oldText, newText, t);
}

} // namespace Engine
