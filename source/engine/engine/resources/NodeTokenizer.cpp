#include "engine/engine/resources/NodeTokenizer.h"

#include <algorithm>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/XMLKeys.h"

namespace Engine::XML::NodeTokenizer {
namespace {

constexpr auto npos = std::wstring_view::npos;

constexpr std::wstring_view kHeaderStart = L"<?xml";
constexpr std::wstring_view kHeaderEnd = L"?>";
constexpr std::wstring_view kCommentStart = L"<!--";
constexpr std::wstring_view kCommentEnd = L"-->";

// Where the stretch that starts with `opener`, followed by text[rest...], ends within text: one
// past its closer, or text.size() without one. The closer is searched from the opener's first
// character, so it may begin inside the opener.
std::size_t EndOfStretch(std::wstring_view opener, std::wstring_view closer, std::wstring_view text, std::size_t rest)
{
    std::wstring joined(opener);
    joined.append(text.substr(rest, closer.size() - 1));
    if (const std::size_t found = joined.find(closer); found < opener.size())
        return rest + std::max(found + closer.size(), opener.size()) - opener.size();
    const std::size_t found = text.find(closer, rest);
    return found == npos ? text.size() : found + closer.size();
}

// One pass that keeps the output free of openers: whenever the kept text ends with one, the
// stretch from it to its closer goes. Same result as searching the whole text again after each
// removal, without its quadratic cost. Only a character that ends an opener can complete one, so
// the text in between is copied in one piece.
std::wstring RemoveStretches(std::wstring_view text, std::wstring_view opener, std::wstring_view closer,
                             const RemovalReport& report)
{
    std::wstring kept;
    kept.reserve(text.size());
    std::size_t next = 0;
    while (next < text.size()) {
        const std::size_t last = text.find(opener.back(), next);
        const std::size_t stop = last == npos ? text.size() : last + 1;
        kept.append(text.substr(next, stop - next));
        next = stop;
        if (last == npos || !std::wstring_view(kept).ends_with(opener))
            continue;
        const std::size_t end = EndOfStretch(opener, closer, text, next);
        if (report) {
            std::wstring removed(opener);
            removed.append(text.substr(next, end - next));
            report(removed);
        }
        kept.resize(kept.size() - opener.size());
        next = end;
    }
    return kept;
}

// A tag's raw text (between '<' and '>') into its tag token and attribute tokens.
void FinishTag(std::wstring_view tag, std::vector<NodeToken>& tokens)
{
    std::size_t blank = tag.find(L' ');
    const std::size_t equals = tag.find(L'=');
    std::wstring name;
    // An '=' before any blank means the tag holds attributes only.
    if (equals != npos && equals < blank)
        blank = 0;
    else
        name = std::wstring(tag.substr(0, blank));

    NodeTokenKind kind = NodeTokenKind::Tag;
    const std::size_t last = tag.find_last_not_of(L" \t");
    if (last != npos && tag[last] == L'/') {
        kind = NodeTokenKind::SelfClosingTag;
        if (blank == npos)
            name.erase(last, 1);
    }
    tokens.push_back({kind, ReplaceAll(name, EscapeMarker, L" ")});

    if (blank == npos)
        return;
    std::wstring_view rest = tag.substr(blank);
    while (!rest.empty()) {
        const std::size_t attributeEquals = rest.find(L'=');
        if (attributeEquals == npos)
            break;
        const std::size_t attributeBlank = rest.find(L' ');
        const std::size_t start = attributeBlank < attributeEquals ? attributeBlank + 1 : 0;
        const std::size_t openQuote = rest.find(L'"', attributeEquals + 1);
        if (openQuote == npos)
            break;
        const std::size_t closeQuote = rest.find(L'"', openQuote + 1);
        if (closeQuote == npos)
            break;
        tokens.push_back({NodeTokenKind::Attribute, std::wstring(rest.substr(start, closeQuote + 1 - start))});
        rest.remove_prefix(closeQuote + 1);
    }
}

} // namespace

std::wstring RemoveHeaders(std::wstring_view text, const RemovalReport& report)
{
    return RemoveStretches(text, kHeaderStart, kHeaderEnd, report);
}

std::wstring RemoveComments(std::wstring_view text, const RemovalReport& report)
{
    return RemoveStretches(text, kCommentStart, kCommentEnd, report);
}

std::vector<NodeToken> CutTokens(std::wstring_view text)
{
    enum class State { Outside, InTag, AfterQuote, InText, AfterBar };
    State state = State::Outside;
    std::vector<NodeToken> tokens;
    std::wstring current;
    for (const wchar_t character : text) {
        switch (state) {
        case State::Outside:
            if (character == L'<')
                state = State::InTag;
            else if (character == L'"')
                state = State::AfterQuote;
            break;
        case State::InTag:
            if (character == L'>') {
                FinishTag(current, tokens);
                current.clear();
                state = State::Outside;
            } else {
                current.push_back(character);
            }
            break;
        case State::AfterQuote:
            state = character == L'|' ? State::InText : State::Outside;
            break;
        case State::InText:
            if (character == L'|')
                state = State::AfterBar;
            else
                current.push_back(character);
            break;
        case State::AfterBar:
            if (character == L'"') {
                tokens.push_back({NodeTokenKind::Text, std::move(current)});
                current.clear();
                state = State::Outside;
            } else if (character == L'|') {
                current.push_back(L'|');
            } else {
                current.push_back(L'|');
                current.push_back(character);
                state = State::InText;
            }
            break;
        }
    }
    return tokens;
}

} // namespace Engine::XML::NodeTokenizer
