#include "engine/engine/resources/StorableText.h"

#include <algorithm>
#include <span>

namespace Engine::XML {
namespace {

// The reader removes a header or comment with everything up to its end marker.
constexpr std::wstring_view kAttributeForbidden[] = {L"\"", L">", L"<?xml", L"<!--"};
constexpr std::wstring_view kTextForbidden[] = {L"|\"", L"<?xml", L"<!--"};

std::span<const std::wstring_view> ForbiddenIn(StoredAs storedAs)
{
    return storedAs == StoredAs::AttributeValue ? std::span<const std::wstring_view>(kAttributeForbidden)
                                                : std::span<const std::wstring_view>(kTextForbidden);
}

} // namespace

bool IsStorableText(std::wstring_view text, StoredAs storedAs)
{
    const auto forbidden = ForbiddenIn(storedAs);
    return std::none_of(forbidden.begin(), forbidden.end(), [&](std::wstring_view sequence) {
        return text.find(sequence) != std::wstring_view::npos;
    });
}

// The kept text never holds a forbidden sequence, so after each character only its end can
// have formed one.
std::wstring MakeStorableText(std::wstring_view text, StoredAs storedAs)
{
    const auto forbidden = ForbiddenIn(storedAs);
    std::wstring kept;
    kept.reserve(text.size());
    for (const wchar_t character : text) {
        kept.push_back(character);
        const std::wstring_view keptView(kept);
        if (std::any_of(forbidden.begin(), forbidden.end(),
                        [&](std::wstring_view sequence) { return keptView.ends_with(sequence); }))
            kept.pop_back();
    }
    return kept;
}

} // namespace Engine::XML
