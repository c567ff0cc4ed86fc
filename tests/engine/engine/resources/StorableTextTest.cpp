/*
 * Checks which texts survive being saved to a node file and read again. ReadBack puts a text into
 * a small tree as one of four kinds, turns the tree into file bytes and back, and returns what
 * arrived, or a marker such as <no attribute> when the tree around it changed. The table test
 * holds IsStorableText to that real round trip and checks that MakeStorableText gives the expected
 * text, which must itself be storable and come back unchanged.
 */
#include "engine/engine/resources/StorableText.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using Engine::XML::StoredAs;

// What a value or name reads back as after a save, stored as it is.
std::wstring ReadBack(const std::wstring& value, StoredAs storedAs)
{
    Engine::XML::Node root(L"R");
    switch (storedAs) {
    case StoredAs::AttributeValue:
        root.AddAttribute(Engine::XML::Attribute(L"V", value));
        break;
    case StoredAs::TextValue:
        root.GetProperties().emplace_back(value);
        break;
    case StoredAs::AttributeName:
        root.AddAttribute(Engine::XML::Attribute(value, std::wstring(L"v")));
        // A second attribute behind the tested name shows whether a bad name damaged its
        // neighbour; the read side expects exactly two, in this order.
        root.AddAttribute(Engine::XML::Attribute(L"W", std::wstring(L"w")));
        break;
    case StoredAs::ElementName:
        root.AddChild(Engine::XML::Node(value)).AddAttribute(Engine::XML::Attribute(L"V", std::wstring(L"v")));
        break;
    }
    // A text that opens a comment or tag by accident would swallow this sibling, so its presence
    // is checked before anything else.
    root.AddChild(Engine::XML::Node(L"AFTER"));

    // The bytes of a file, so that UTF-16 has its say.
    Engine::XML::Node read;
    Engine::XML::NodeFile::FromBytes(read, Engine::XML::NodeFile::ToBytes(root, false));
    if (read.GetChild(L"AFTER") == nullptr)
        return L"<lost what followed>";
    switch (storedAs) {
    case StoredAs::AttributeValue: {
        const auto* attribute = read.FindAttribute(L"V");
        return attribute != nullptr ? attribute->GetText() : L"<no attribute>";
    }
    case StoredAs::TextValue:
        return read.GetProperties().size() == 1 ? read.GetProperties()[0].GetText() : L"<no text value>";
    case StoredAs::AttributeName: {
        const auto& attributes = read.GetAttributes();
        const bool intact = attributes.size() == 2 && attributes[0].GetText() == L"v" && attributes[1].GetName() == L"W";
        return intact ? attributes[0].GetName() : L"<attributes changed>";
    }
    case StoredAs::ElementName:
        break;
    }
    const auto& children = read.GetChildNodes();
    // The two children are the named element and AFTER. The attribute must still sit on the
    // element, so the root must have none.
    const bool intact = children.size() == 2 && children[0].GetAttributes().size() == 1 && read.GetAttributes().empty();
    return intact ? children[0].GetName() : L"<element lost>";
}

} // namespace

TEST(StorableText, TellsAndStripsWhatWouldNotReadBack)
{
    // The stripped text equals the original exactly in the rows marked storable. Stripping has to
    // judge what it has kept so far: in "<!<!---->" the > goes, the first dash stays, and each of
    // the other three would complete "<!--" again, which leaves "<!<!-". An element name is judged
    // as if < stood before it, so "!--x" loses a dash, and "/?xml" loses its slash and then the l.
    struct {
        std::wstring text;
        StoredAs storedAs;
        bool storable;
        std::wstring stripped;
    } cases[] = {
        {L"Anna-Lena O'Neil | 100% <3 =)", StoredAs::AttributeValue, true, L"Anna-Lena O'Neil | 100% <3 =)"},
        {L"say \"hi\"", StoredAs::AttributeValue, false, L"say hi"},
        {L"a>b", StoredAs::AttributeValue, false, L"ab"},
        {L"a<!--b-->", StoredAs::AttributeValue, false, L"a<!-b--"},
        {L"<?xml", StoredAs::AttributeValue, false, L"<?xm"},
        {L"<!<!---->", StoredAs::AttributeValue, false, L"<!<!-"},
        {L"a \"quoted\" > text |", StoredAs::TextValue, true, L"a \"quoted\" > text |"},
        {L"a||b", StoredAs::TextValue, true, L"a||b"},
        {L"a|\"b", StoredAs::TextValue, false, L"a|b"},
        {L"a|\"\"b", StoredAs::TextValue, false, L"a|b"},
        {L"<!-- x", StoredAs::TextValue, false, L"<!- x"},
        {L"x <?xml y", StoredAs::TextValue, false, L"x <?xm y"},
        // UTF-16 would join a lone high and a lone low surrogate into one character.
        {L"a\xD800\xDC00" L"b", StoredAs::TextValue, false, L"a\xD800" L"b"},
        {L"\xDC00\xD800 \U0001F600", StoredAs::AttributeValue, true, L"\xDC00\xD800 \U0001F600"},
        {L"A B", StoredAs::AttributeName, true, L"A B"},
        {L" A=B> ", StoredAs::AttributeName, false, L"AB"},
        {L"A\"B", StoredAs::AttributeName, true, L"A\"B"},
        {L"A B\t%\"<", StoredAs::ElementName, true, L"A B\t%\"<"},
        {L"%&A=B>", StoredAs::ElementName, false, L"%AB"},
        {L"//A/\t/\t", StoredAs::ElementName, false, L"A\t\t"},
        {L"/?xml", StoredAs::ElementName, false, L"?xm"},
        {L"!--x", StoredAs::ElementName, false, L"!-x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text) + " as kind " + std::to_string(static_cast<int>(c.storedAs)));
        EXPECT_EQ(Engine::XML::IsStorableText(c.text, c.storedAs), c.storable);
        // Ties the predicate to the file format in both directions: storable texts come back
        // equal, and the others must not.
        EXPECT_EQ(ReadBack(c.text, c.storedAs) == c.text, c.storable);
        const std::wstring stripped = Engine::XML::MakeStorableText(c.text, c.storedAs);
        EXPECT_EQ(stripped, c.stripped);
        EXPECT_TRUE(Engine::XML::IsStorableText(stripped, c.storedAs));
        EXPECT_EQ(ReadBack(stripped, c.storedAs), stripped);
    }
}
