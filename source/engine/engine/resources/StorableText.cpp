#include "engine/engine/resources/StorableText.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace Engine::XML {
namespace {

// The reader removes a header or comment with everything up to its end marker.
constexpr std::wstring_view kAttributeValueForbidden[] = {L"\"", L">", L"<?xml", L"<!--"};
constexpr std::wstring_view kTextForbidden[] = {L"|\"", L"<?xml", L"<!--"};
constexpr std::wstring_view kAttributeNameForbidden[] = {L"=", L">", L"<?xml", L"<!--"};
// Checked with the tag's '<' in front.
constexpr std::wstring_view kElementNameForbidden[] = {L"=", L">", L"%&", L"<?xml", L"<!--"};

std::span<const std::wstring_view> ForbiddenIn(StoredAs storedAs)
{
    switch (storedAs) {
    case StoredAs::AttributeValue:
        return kAttributeValueForbidden;
    case StoredAs::TextValue:
        return kTextForbidden;
    case StoredAs::AttributeName:
        return kAttributeNameForbidden;
    case StoredAs::ElementName:
        break;
    }
    return kElementNameForbidden;
}

// What stands before the text in a written file, as far as it can complete a sequence.
std::wstring_view ContextOf(StoredAs storedAs)
{
    return storedAs == StoredAs::ElementName ? L"<" : L"";
}

bool IsHighSurrogate(wchar_t character)
{
    return static_cast<std::uint32_t>(character) >= 0xD800 && static_cast<std::uint32_t>(character) <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t character)
{
    return static_cast<std::uint32_t>(character) >= 0xDC00 && static_cast<std::uint32_t>(character) <= 0xDFFF;
}

// Whether the text ends with a forbidden sequence.
bool EndsForbidden(std::wstring_view text, std::span<const std::wstring_view> forbidden)
{
    if (text.size() >= 2 && IsHighSurrogate(text[text.size() - 2]) && IsLowSurrogate(text.back()))
        return true;
    return std::any_of(forbidden.begin(), forbidden.end(),
                       [&](std::wstring_view sequence) { return text.ends_with(sequence); });
}

bool EdgesStorable(std::wstring_view text, StoredAs storedAs)
{
    if (text.empty())
        return true;
    if (storedAs == StoredAs::AttributeName)
        return text.front() != L' ' && text.back() != L' ';
    if (storedAs == StoredAs::ElementName) {
        // A last '/' (tabs after it aside) makes the tag self-closing; a first one makes it a
        // closing tag. The closing tag of a name of tabs alone ends with its '/' as well.
        const std::size_t last = text.find_last_not_of(L'\t');
        return text.front() != L'/' && last != std::wstring_view::npos && text[last] != L'/';
    }
    return true;
}

// The kept text never holds a forbidden sequence, so after each character only its end can
// have formed one.
std::wstring DropSequences(std::wstring_view text, StoredAs storedAs)
{
    const auto forbidden = ForbiddenIn(storedAs);
    const std::wstring_view context = ContextOf(storedAs);
    std::wstring kept(context);
    kept.reserve(context.size() + text.size());
    for (const wchar_t character : text) {
        kept.push_back(character);
        if (EndsForbidden(kept, forbidden))
            kept.pop_back();
    }
    return kept.substr(context.size());
}

void TrimEdges(std::wstring& text, StoredAs storedAs)
{
    if (storedAs == StoredAs::AttributeName) {
        text.erase(0, std::min(text.find_first_not_of(L' '), text.size()));
        text.erase(text.find_last_not_of(L' ') + 1);
    } else if (storedAs == StoredAs::ElementName) {
        text.erase(0, std::min(text.find_first_not_of(L'/'), text.size()));
        for (std::size_t last = text.find_last_not_of(L'\t'); last != std::wstring::npos && text[last] == L'/';
             last = text.find_last_not_of(L'\t'))
            text.erase(last, 1);
        if (text.find_last_not_of(L'\t') == std::wstring::npos)
            text.clear();
    }
}

} // namespace

bool IsStorableText(std::wstring_view text, StoredAs storedAs)
{
    if (!EdgesStorable(text, storedAs))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i - 1]) && IsLowSurrogate(text[i]))
            return false;
    }
    const std::wstring_view context = ContextOf(storedAs);
    const auto forbidden = ForbiddenIn(storedAs);
    return std::none_of(forbidden.begin(), forbidden.end(), [&](std::wstring_view sequence) {
        if (text.find(sequence) != std::wstring_view::npos)
            return true;
        // Begun by the context, ended by the text.
        for (std::size_t inContext = 1; inContext < sequence.size() && inContext <= context.size(); ++inContext) {
            if (context.ends_with(sequence.substr(0, inContext)) && text.starts_with(sequence.substr(inContext)))
                return true;
        }
        return false;
    });
}

std::wstring MakeStorableText(std::wstring_view text, StoredAs storedAs)
{
    // Trimming an edge can bring a new sequence to the start ("/?xml" behind the '<') and
    // dropping a character can bare a new edge, so both run until neither changes anything.
    std::wstring kept(text);
    for (;;) {
        const std::size_t size = kept.size();
        TrimEdges(kept, storedAs);
        kept = DropSequences(kept, storedAs);
        TrimEdges(kept, storedAs);
        if (kept.size() == size)
            return kept;
    }
}

} // namespace Engine::XML
