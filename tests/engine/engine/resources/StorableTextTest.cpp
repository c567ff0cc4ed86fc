#include "engine/engine/resources/StorableText.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using Engine::XML::StoredAs;

// What a value reads back as after a save, stored as it is.
std::wstring ReadBack(const std::wstring& value, StoredAs storedAs)
{
    Engine::XML::Node root(L"R");
    if (storedAs == StoredAs::AttributeValue)
        root.AddAttribute(Engine::XML::Attribute(L"V", value));
    else
        root.GetProperties().emplace_back(value);
    root.AddChild(Engine::XML::Node(L"AFTER"));

    Engine::XML::Node read;
    Engine::XML::NodeFile::Deserialize(read, Engine::XML::NodeFile::ToText(root));
    if (read.GetChild(L"AFTER") == nullptr)
        return L"<lost what followed>";
    if (storedAs == StoredAs::AttributeValue) {
        const auto* attribute = read.FindAttribute(L"V");
        return attribute != nullptr ? attribute->GetText() : L"<no attribute>";
    }
    return read.GetProperties().size() == 1 ? read.GetProperties()[0].GetText() : L"<no text value>";
}

} // namespace

TEST(StorableText, TellsAndStripsWhatWouldNotReadBack)
{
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text) + (c.storedAs == StoredAs::TextValue ? " as text" : " as attribute"));
        EXPECT_EQ(Engine::XML::IsStorableText(c.text, c.storedAs), c.storable);
        EXPECT_EQ(ReadBack(c.text, c.storedAs) == c.text, c.storable);
        const std::wstring stripped = Engine::XML::MakeStorableText(c.text, c.storedAs);
        EXPECT_EQ(stripped, c.stripped);
        EXPECT_TRUE(Engine::XML::IsStorableText(stripped, c.storedAs));
        EXPECT_EQ(ReadBack(stripped, c.storedAs), stripped);
    }
}
