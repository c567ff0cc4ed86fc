#pragma once
// The first two steps of reading a node file's text: removing what carries nothing (headers and
// comments), then cutting the rest into tokens with a character machine.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::XML {

enum class NodeTokenKind : std::uint8_t {
    Tag = 0,
    Text = 1,
    Attribute = 2,
    SelfClosingTag = 5,
};

struct NodeToken {
    NodeTokenKind kind;
    std::wstring text;

    bool operator==(const NodeToken&) const = default;
};

namespace NodeTokenizer {

// Told of every stretch that is removed, whole.
using RemovalReport = std::function<void(std::wstring_view removed)>;

// Removes every header, "<?xml" through the next "?>", or to the end without one. Searching
// goes on in the shortened text, so pieces that meet after a removal may form a new header.
std::wstring RemoveHeaders(std::wstring_view text, const RemovalReport& report = {});
// The same for comments, "<!--" through the next "-->"; the search for the end starts at the
// comment's own start, so "<!-->" is a whole comment.
std::wstring RemoveComments(std::wstring_view text, const RemovalReport& report = {});

// Tags become a Tag or SelfClosingTag token named by their first word ("%&" read as a blank),
// followed by an Attribute token per name="value" in them; text values ("|...|") become Text
// tokens. Everything else outside tags is lost, and a double quote that does not open a text
// value swallows the character after it. A tag or text value still open at the end is dropped.
std::vector<NodeToken> CutTokens(std::wstring_view text);

} // namespace NodeTokenizer
} // namespace Engine::XML
