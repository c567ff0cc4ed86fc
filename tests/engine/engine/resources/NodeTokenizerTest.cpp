/*
 * Checks the steps that turn node text into tokens, each on its own: removing headers, removing
 * comments, and cutting the remaining text into tags, attributes and text values. The removal
 * functions return what is left and hand each removed stretch to a callback, so both run through
 * CheckRemoval with tables of the same form. CutTokens gives a flat list in which a tag comes
 * before its attributes; it does not match opening tags with closing ones.
 */
#include "engine/engine/resources/NodeTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::XML::NodeToken;
using Kind = Engine::XML::NodeTokenKind;
namespace Tokenizer = Engine::XML::NodeTokenizer;

// The removed stretches are listed in the order they are reported, with their start and end
// markers included.
struct RemovalCase {
    std::wstring text;
    std::wstring kept;
    std::vector<std::wstring> removed;
};

void CheckRemoval(const RemovalCase& c, std::wstring (*remove)(std::wstring_view, const Tokenizer::RemovalReport&))
{
    SCOPED_TRACE(Engine::ToNarrowString(c.text));
    std::vector<std::wstring> removed;
    // The callback copies each view into a string of its own, so the list does not depend on how
    // long the viewed text lives.
    EXPECT_EQ(remove(c.text, [&](std::wstring_view stretch) { removed.emplace_back(stretch); }), c.kept);
    EXPECT_EQ(removed, c.removed);
}

} // namespace

// The end of a header is the first end marker after its start, and without one the header takes
// the rest of the text. In the nested row the inner header goes first; the halves around it then
// meet, form a second header and are removed too, leaving c. The start marker is matched with its
// exact case.
TEST(NodeTokenizer, RemovesHeaders)
{
    const RemovalCase cases[] = {
        {L"<?xml version=\"1.0\"?>\n<A/>", L"\n<A/>", {L"<?xml version=\"1.0\"?>"}},
        {L"<A/><?xml a?>x<?xml b?>", L"<A/>x", {L"<?xml a?>", L"<?xml b?>"}},
        {L"<A/><?xml never closed <B/>", L"<A/>", {L"<?xml never closed <B/>"}},
        // What meets after a removal is searched again.
        {L"<?<?xml a?>xml b?>c", L"c", {L"<?xml a?>", L"<?xml b?>"}},
        {L"<?XML a?>", L"<?XML a?>", {}},
    };
    for (const auto& c : cases)
        CheckRemoval(c, Tokenizer::RemoveHeaders);
}

// Comments do not nest: the first end marker closes the outermost opener, so a second end marker
// stays behind as text. An opener without an end takes everything after it.
TEST(NodeTokenizer, RemovesComments)
{
    const RemovalCase cases[] = {
        {L"a<!-- x -->b", L"ab", {L"<!-- x -->"}},
        // The end marker may begin with the opener's own dashes.
        {L"a<!-->b", L"ab", {L"<!-->"}},
        {L"a<!--->b", L"ab", {L"<!--->"}},
        {L"a<!-- <!-- -->b-->", L"ab-->", {L"<!-- <!-- -->"}},
        {L"a<!-- open", L"a", {L"<!-- open"}},
        {L"<!<!-- x -->-- y -->z", L"z", {L"<!-- x -->", L"<!-- y -->"}},
        {L"<!- x ->", L"<!- x ->", {}},
    };
    for (const auto& c : cases)
        CheckRemoval(c, Tokenizer::RemoveComments);
}

// A text value ends at the first bar followed by a quote, which lets it hold bars and even end in
// them: the value written with x and three bars before the closing quote is x and two bars. A name
// ends at a blank but not at a tab. Incomplete tags, attributes and text values yield no token.
TEST(NodeTokenizer, CutsTokens)
{
    const NodeToken tag{Kind::Tag, L"A"};
    const NodeToken close{Kind::Tag, L"/A"};
    struct {
        std::wstring text;
        std::vector<NodeToken> tokens;
    } cases[] = {
        {L"<A></A>", {tag, close}},
        {L"<A x=\"1\" y=\"2\">", {tag, {Kind::Attribute, L"x=\"1\""}, {Kind::Attribute, L"y=\"2\""}}},
        {L"<A x=\"1\"/>", {{Kind::SelfClosingTag, L"A"}, {Kind::Attribute, L"x=\"1\""}}},
        {L"<A/>", {{Kind::SelfClosingTag, L"A"}}},
        {L"<A / \t>", {{Kind::SelfClosingTag, L"A"}}},
        {L"<A\t/>", {{Kind::SelfClosingTag, L"A\t"}}},
        {L"<A%&B></A%&B >", {{Kind::Tag, L"A B"}, {Kind::Tag, L"/A B"}}},
        // An '=' before the first blank: no name, the whole tag is attributes.
        {L"<x=\"1\">", {{Kind::Tag, L""}, {Kind::Attribute, L"x=\"1\""}}},
        {L"<x=\"1\" y=\"2\"/>", {{Kind::SelfClosingTag, L""}, {Kind::Attribute, L"x=\"1\""}, {Kind::Attribute, L"y=\"2\""}}},
        // Attribute names keep "%&"; blanks around '=' stay in the token.
        {L"<A a%&b = \"1\">", {tag, {Kind::Attribute, L"a%&b = \"1\""}}},
        {L"<A x=\"1\" broken y=\"2>", {tag, {Kind::Attribute, L"x=\"1\""}}},
        {L"<A x=\"a<b\">", {tag, {Kind::Attribute, L"x=\"a<b\""}}},
        // A '>' in a value ends the tag; the quote after it swallows the '/'.
        {L"<A x=\"a>b\"/>", {{Kind::Tag, L"A"}}},
        {L"<A>\"|text|\"", {tag, {Kind::Text, L"text"}}},
        {L"\"|a||b|\"", {{Kind::Text, L"a||b"}}},
        {L"\"|a|b\n<c>|\"", {{Kind::Text, L"a|b\n<c>"}}},
        {L"\"|||\"\"||\"\"|x|||\"", {{Kind::Text, L"|"}, {Kind::Text, L""}, {Kind::Text, L"x||"}}},
        // A quote that does not open a text value takes the next character with it.
        {L"\"<A>", {}},
        {L"\"x\"|t|\"", {{Kind::Text, L"t"}}},
        {L"text <A> more", {tag}},
        {L"<>", {{Kind::Tag, L""}}},
        {L"<A><B", {tag}},
        {L"\"|open", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        const auto tokens = Tokenizer::CutTokens(c.text);
        // Must stop here when the counts differ, because the loop indexes both lists with one
        // counter.
        ASSERT_EQ(tokens.size(), c.tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.tokens[i].kind) << i;
            EXPECT_EQ(tokens[i].text, c.tokens[i].text) << i;
        }
    }
}
