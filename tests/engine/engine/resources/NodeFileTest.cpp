/*
 * Exercises reading and writing node trees as text and as file bytes, from layout and token
 * handling to encodings, compression, conditions and the nesting limit. Trees come from Element or
 * from a parsed text and are compared through their layout text or their saved bytes, so the
 * tables pair an input with the text its tree must be laid out as. Round trips save a tree, read
 * it back and save it again, since equal second output is the property a saved file must keep. The
 * condition tests share a fake environment whose variables decide which elements pass, so a
 * variable must have its value before the step that evaluates it.
 */
#include "engine/engine/resources/NodeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/ZlibStream.h"
#include "support/MakeNode.h"

namespace {

using Engine::XML::Attribute;
using Engine::XML::Node;
using Engine::XML::NodeFile;
using Engine::XML::Property;
using Bytes = std::vector<std::uint8_t>;

using TestSupport::Layout;

// Takes its lists by value so that attributes and children can be moved into the node. Texts and
// children go into separate lists, so a tree built here keeps the order within each list but
// cannot say that a text stood between two children.
Node Element(const wchar_t* name, std::vector<Attribute> attributes = {}, std::vector<std::wstring> texts = {},
             std::vector<Node> children = {})
{
    Node node(name);
    for (auto& attribute : attributes)
        node.AddAttribute(std::move(attribute));
    for (auto& text : texts)
        node.GetProperties().emplace_back(text);
    for (auto& child : children)
        node.AddChild(std::move(child));
    return node;
}

using TestSupport::FlagCondition;

// Copies the chars as they stand, without any code page: a char written as \xC4 becomes the byte
// 0xC4 even where char is signed. The encoding tests depend on this to place exact bytes in a
// file.
Bytes Narrow(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// UTF-16 units of a text made of characters below U+0100, low byte first.
Bytes Utf16LE(std::wstring_view text)
{
    Bytes bytes;
    for (const wchar_t character : text) {
        // The cast keeps the low eight bits and the high byte is fixed at 0, so U+00C4 gives C4
        // 00. U+20AC would come out as AC 00, which is why tests with such characters spell out
        // their bytes.
        bytes.push_back(static_cast<std::uint8_t>(character));
        bytes.push_back(0);
    }
    return bytes;
}

// The first list is taken by value, extended and returned, so calls can be nested on temporaries
// without touching a caller's list.
Bytes Concat(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

// Pins the layout rules. An element with nothing but attributes closes itself, one without
// attributes or content keeps both tags with a blank between them, and a blank in a name becomes
// %&. Children stand one tab deeper on lines of their own, while text values come before them at
// the indent of the element that owns them.
TEST(NodeFile, LaysOutElements)
{
    struct {
        const char* what;
        Node node;
        std::wstring text;
    } cases[] = {
        {"nothing in it", Element(L"A"), L"<A> </A>"},
        {"only attributes", Element(L"A", {Attribute(L"x", 1), Attribute(L"y", L"two words")}),
         L"<A x=\"1\" y=\"two words\"/>"},
        {"only text values", Element(L"A", {Attribute(L"x", 1)}, {L"a", L"b|c"}), L"<A x=\"1\"> \"|a|\" \"|b|c|\" </A>"},
        {"blank in the name", Element(L"A B"), L"<A%&B> </A%&B>"},
        {"empty name", Element(L"", {Attribute(L"x", 1)}), L"< x=\"1\"/>"},
        {"children",
         Element(L"R", {}, {}, {Element(L"A"), Element(L"B", {Attribute(L"x", 1)}, {}, {Element(L"C", {}, {L"t"})})}),
         L"<R>\n\t<A> </A>\n\t<B x=\"1\">\n\t\t<C> \"|t|\" </C>\n\t</B>\n</R>"},
        {"text values and children at the root", Element(L"R", {}, {L"a", L"b"}, {Element(L"A")}),
         L"<R>\n\"|a|\" \"|b|\"\n\t<A> </A>\n</R>"},
        {"text values and children deeper",
         Element(L"R", {}, {}, {Element(L"A", {}, {L"a", L"b"}, {Element(L"B", {Attribute(L"x", 1)})})}),
         L"<R>\n\t<A>\n\t\"|a|\" \"|b|\"\n\t\t<B x=\"1\"/>\n\t</A>\n</R>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Layout(c.node), c.text);

        std::wstring indented;
        // The third argument is the starting depth, so 2 must put two tabs before the root's
        // opening tag. The layout checked above starts without any.
        NodeFile::Serialize(c.node, indented, 2, false);
        EXPECT_TRUE(indented.starts_with(L"\t\t<")) << Engine::ToNarrowString(indented);
    }
}

// The values are picked for characters that also serve as markers: bars inside a text, a line
// break, something that looks like a tag, and a blank in a name. Comparing texts instead of nodes
// leaves value types out of it: 2.5f need only be written the same way again.
TEST(NodeFile, ReadsBackWhatItWrites)
{
    const Node tree = Element(L"ROOT", {Attribute(L"NAME", L"x y"), Attribute(L"N", 2.5f)}, {L"a||b", L"line\nbreak <tag>"},
                              {Element(L"A B", {}, {L"|"}), Element(L"EMPTY"),
                               Element(L"C", {Attribute(L"K", L"")}, {}, {Element(L"D", {}, {L""})})});
    const std::wstring text = NodeFile::ToText(tree);
    Node read;
    ASSERT_TRUE(NodeFile::Deserialize(read, text));
    EXPECT_EQ(read.GetName(), L"ROOT");
    // Equal text alone would not show that the name was decoded, because a reader that kept A%&B
    // and a writer that passed it through would agree too.
    EXPECT_EQ(read.GetChildNodes().at(0).GetName(), L"A B");
    EXPECT_EQ(NodeFile::ToText(read), text);
}

// Shows how forgiving the reader is. A closing tag counts only if it names the innermost open
// element; when R holds an open A, the closing tag of R is skipped, the following B becomes a
// child of A, and the end of the text closes both. The read still succeeds. It fails here only
// when the first token is not a tag.
TEST(NodeFile, ReadsTrees)
{
    struct {
        const char* what;
        std::wstring text;
        bool read;
        std::wstring layout;
    } cases[] = {
        {"self-closing with attributes", L"<A x=\"1\" y=\"2\"/>", true, L"<A x=\"1\" y=\"2\"/>"},
        {"self-closing without", L"<A/>", true, L"<A> </A>"},
        {"self-closing with a blank", L"<A />", true, L"<A> </A>"},
        {"attributes only", L"<x=\"1\"/>", true, L"< x=\"1\"/>"},
        {"name with %&", L"<A%&B>\"|t|\"</A%&B>", true, L"<A%&B> \"|t|\" </A%&B>"},
        {"headers, comments, outside text",
         L"<?xml version=\"1.0\"?>\n<!-- c --><A>lost<!--<B/>-->\"|t|\" lost \"x\"|u|\"</A>", true,
         L"<A> \"|t|\" \"|u|\" </A>"},
        {"a quote swallows the tag's '<'", L"<A>\"<B/></A>", true, L"<A> </A>"},
        {"children in order", L"<R><A/>\"|t|\"<B x=\"1\"></B><C/></R>", true,
         L"<R>\n\"|t|\"\n\t<A> </A>\n\t<B x=\"1\"/>\n\t<C> </C>\n</R>"},
        {"closing tag of no element", L"<R></X><A/></R>", true, L"<R>\n\t<A> </A>\n</R>"},
        {"self-closing before its own closing tag", L"<R><A/></A>\"|t|\"</R>", true,
         L"<R>\n\"|t|\"\n\t<A> </A>\n</R>"},
        {"unclosed element takes the rest", L"<R><A></R><B/>", true, L"<R>\n\t<A>\n\t\t<B> </B>\n\t</A>\n</R>"},
        {"tokens after the root", L"<R></R><B/>", true, L"<R> </R>"},
        {"closing tag with blanks", L"<R>\"|t|\"</R  >", true, L"<R> \"|t|\" </R>"},
        // Only a tag closes an element; a text value spelling its closing tag is kept as text.
        {"text value that reads like the closing tag", L"<R><A>\"|/A|\"</A>\"|t|\"</R>", true,
         L"<R>\n\"|t|\"\n\t<A> \"|/A|\" </A>\n</R>"},
        {"a '>' in a value ends the tag", L"<R x=\"a>b\"/>", true, L"<R> </R>"},
        {"unclosed header", L"<R><?xml <A/></R>", true, L"<R> </R>"},
        {"first token not a tag", L"\"|t|\"<A/>", false, L"<> </>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The node starts with a name and an attribute so that leftovers would show in the layout.
        // Even the failing row expects them gone: once there is a token, the node is cleared
        // before the read gives up.
        Node node(L"OLD");
        node.AddAttribute(Attribute(L"OLD", 1));
        EXPECT_EQ(NodeFile::Deserialize(node, c.text), c.read);
        EXPECT_EQ(Layout(node), c.layout);
    }
}

// Headers and comments are removed before tokens are cut and plain text yields none, so these
// inputs leave nothing to read. Unlike a text that starts with the wrong token, they must leave
// the node's old content untouched.
TEST(NodeFile, TextWithoutTokensLeavesTheNode)
{
    for (const wchar_t* text : {L"", L"<!-- only --><?xml a?>", L"plain text"}) {
        SCOPED_TRACE(Engine::ToNarrowString(text));
        Node node(L"OLD");
        EXPECT_FALSE(NodeFile::Deserialize(node, text));
        EXPECT_EQ(node.GetName(), L"OLD");
    }
}

// Feeds 100000 opening tags without a closing one. The reader must stop at its limit instead of
// going as deep as the input asks, keep what it has, log the element's name and still report
// success.
TEST(NodeFile, StopsAtElementsNestedTooDeeply)
{
    std::wstring text;
    for (int level = 0; level < 100000; ++level)
        text += L"<A>";
    Node node;
    Engine::LogCapture capture;
    EXPECT_TRUE(NodeFile::Deserialize(node, text));

    std::size_t depth = 0;
    // The root is itself the first A, so depth counts the levels below it. Passing true also finds
    // children whose condition fails, and the loop ends when the deepest element has no A inside.
    for (const Node* level = &node; (level = level->GetChild(L"A", true)) != nullptr;)
        ++depth;
    EXPECT_EQ(depth, NodeFile::kMaxNestingDepth);
    const std::vector<std::wstring> lines = capture.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.find(L"Engine::XML::Node::load Node: A nested too deeply, rest of the file skipped")
            != std::wstring::npos;
    }));
}

// With the third argument true only the first header is read, and its attributes end up on a node
// laid out as Txml. The header is found wherever it stands, after an element or even inside a
// comment, so comments are not removed first in this mode.
TEST(NodeFile, ReadsTheHeaderAlone)
{
    struct {
        std::wstring text;
        bool read;
        std::wstring layout;
    } cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?><A/>", true, L"<Txml version=\"1.0\" encoding=\"utf-8\"/>"},
        {L"<A/>\n<?xml encoding=\"ibm850\" ?>", true, L"<Txml encoding=\"ibm850\"/>"},
        {L"<!-- <?xml a=\"1\"?> -->", true, L"<Txml a=\"1\"/>"},
        {L"<A/>", false, L""},
        // Without its end the header runs over the whole text, whose elements are no part of it.
        {L"<?xml a=\"1\"><B b=\"2\">\"|t|\"<C/></B>", true, L"<Txml a=\"1\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        Node header;
        EXPECT_EQ(NodeFile::Deserialize(header, c.text, true), c.read);
        // A text without a header only has to return false; the layout in its row is not looked
        // at.
        if (c.read) {
            EXPECT_EQ(Layout(header), c.layout);
        }
    }
}

// Names are matched with their exact case: utf-8 and Windows-1252 are known, UTF-8 and
// windows-1252 are not. An unknown name gives no code page rather than an error, and the reader
// then treats the bytes as if the header had named none.
TEST(NodeFile, CodePagesOfHeaderEncodings)
{
    struct {
        const wchar_t* encoding;
        std::optional<std::uint32_t> codePage;
    } cases[] = {
        {L"ibm850", 850},      {L"iso-8859-1", 28591}, {L"utf-8", 65001}, {L"Windows-1252", 1252},
        {L"UTF-8", {}},        {L"windows-1252", {}},  {L"utf-16", {}},   {L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.encoding));
        EXPECT_EQ(NodeFile::CodePageOfEncoding(c.encoding), c.codePage);
    }
}

TEST(NodeFile, SavesUtf16LEBytes)
{
    Node root(L"\u00C4\U0001F600");
    root.GetProperties().emplace_back(L"x");
    // The file begins with the mark FF FE and a header line ending in a line break. U+1F600 lies
    // above U+FFFF and takes two units: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and
    // DE00, stored low byte first as 3D D8 00 DE.
    const Bytes expected = Concat(
        Concat({0xFF, 0xFE}, Utf16LE(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n")),
        {'<', 0, 0xC4, 0, 0x3D, 0xD8, 0x00, 0xDE, '>', 0, ' ', 0, '"', 0, '|', 0, 'x', 0, '|', 0, '"', 0, ' ', 0,
         '<', 0, '/', 0, 0xC4, 0, 0x3D, 0xD8, 0x00, 0xDE, '>', 0});
    const Bytes bytes = NodeFile::ToBytes(root, false);
    EXPECT_EQ(bytes, expected);

    Node read;
    ASSERT_TRUE(NodeFile::FromBytes(read, bytes));
    EXPECT_EQ(NodeFile::ToBytes(read, false), expected);
}

TEST(NodeFile, CompressedFilesInflateToTheSameBytes)
{
    Node root(L"R");
    // Two hundred nearly equal children give the compressor enough repetition for the size check
    // below; a tiny tree could grow instead, because the stream adds its own header and checksum.
    for (int i = 0; i < 200; ++i)
        root.AddChild(Element(L"ITEM", {Attribute(L"ID", i)}, {L"some repeated text"}));
    const Bytes plain = NodeFile::ToBytes(root, false);
    const Bytes compressed = NodeFile::ToBytes(root, true);

    ASSERT_TRUE(Engine::ZlibStream::HasZlibHeader(compressed));
    EXPECT_LT(compressed.size(), plain.size());
    EXPECT_EQ(Engine::ZlibStream::Inflate(compressed), plain);
    Node read;
    // FromBytes is not told that the bytes are compressed; it has to find out from the zlib
    // header.
    ASSERT_TRUE(NodeFile::FromBytes(read, compressed));
    EXPECT_EQ(NodeFile::ToBytes(read, false), plain);
}

// Pins which source decides the encoding. A byte order mark wins over the header, a known header
// encoding comes next, and otherwise the ANSI code page is used. The bytes C3 84 show the
// difference: under utf-8 they are one character, U+00C4, but under the unknown name UTF-8 they
// stay two, U+00C3 and U+201E. Byte 0x80 separates iso-8859-1, which gives U+0080, from
// Windows-1252, which gives U+20AC. The rows without a usable encoding expect an ANSI code page
// that maps these bytes as 1252 does.
TEST(NodeFile, ReadsEveryEncoding)
{
    const std::string body = "<A>\"|\xC4|\"</A>";
    struct {
        const char* what;
        Bytes bytes;
        std::wstring text;
    } cases[] = {
        {"UTF-16LE, header notwithstanding",
         Concat({0xFF, 0xFE}, Utf16LE(L"<?xml encoding=\"utf-8\"?><A>\"|\u00C4|\"</A>")), L"\u00C4"},
        {"UTF-16BE", {0xFE, 0xFF, 0, '<', 0, 'A', 0, '>', 0, '"', 0, '|', 0x20, 0xAC, 0, '|', 0, '"'}, L"\u20AC"},
        {"UTF-8 with mark", Narrow("\xEF\xBB\xBF<A>\"|\xC3\x84|\"</A>"), L"\u00C4"},
        {"ANSI code page", Narrow(body), L"\u00C4"},
        {"header utf-8", Narrow("<?xml encoding=\"utf-8\"?><A>\"|\xC3\x84|\"</A>"), L"\u00C4"},
        {"header UTF-8 changes nothing", Narrow("<?xml encoding=\"UTF-8\"?><A>\"|\xC3\x84|\"</A>"), L"\u00C3\u201E"},
        {"header ibm850", Narrow("<?xml encoding=\"ibm850\"?><A>\"|\x8E|\"</A>"), L"\u00C4"},
        {"header iso-8859-1", Narrow("<?xml encoding=\"iso-8859-1\"?><A>\"|\x80|\"</A>"), L"\u0080"},
        {"header Windows-1252", Narrow("<?xml encoding=\"Windows-1252\"?><A>\"|\x80|\"</A>"), L"\u20AC"},
        {"header utf-16 without mark", Narrow("<?xml encoding=\"utf-16\"?><A>\"|\x80|\"</A>"), L"\u20AC"},
        {"compressed", *Engine::ZlibStream::Deflate(Narrow(body)), L"\u00C4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node node;
        ASSERT_TRUE(NodeFile::FromBytes(node, c.bytes));
        // Must stop the test on failure, since the next line indexes the first text value.
        ASSERT_EQ(node.GetProperties().size(), 1u);
        EXPECT_EQ(node.GetProperties()[0].GetText(), c.text);
    }
}

TEST(NodeFile, BytesThatOnlyLookCompressedAreReadAsTheyAre)
{
    // The characters x and ? are the bytes 78 3F. As one number that is 30783, or 31 times 993,
    // and divisibility by 31 is the check a zlib header has to pass. What follows is no deflate
    // data, so the reader must fall back to the bytes themselves, where the two characters are
    // plain text outside a tag.
    const Bytes bytes = Narrow("x?<A/>");
    ASSERT_TRUE(Engine::ZlibStream::HasZlibHeader(bytes));
    Node node;
    ASSERT_TRUE(NodeFile::FromBytes(node, bytes));
    EXPECT_EQ(node.GetName(), L"A");
}

// Gives each test a fresh environment in which a condition on ON passes and one on OFF fails.
// Tests may add or change variables later, as conditions look them up when they are evaluated.
class NodeFileConditions : public testing::Test {
protected:
    NodeFileConditions() { environment.variables = {{L"ON", L"1"}, {L"OFF", L"0"}}; }

    // Needs no access to the fixture: the reader finds the environment without being handed it. A
    // failed read is recorded here and the layout is returned all the same.
    static std::wstring Read(const std::wstring& text, bool applyConditions)
    {
        Node node;
        EXPECT_TRUE(NodeFile::Deserialize(node, text, false, applyConditions));
        return Layout(node);
    }

    Fake::Environment environment;
};

// An XML_READABLE element becomes the condition of its parent instead of a child. The layout
// therefore writes it with all its attributes filled in and after the real children, so C precedes
// it in B although the input has it first. The XML_REMOVE_READABLE attribute overrides the
// caller's flag in both directions and does not appear in the layout.
TEST_F(NodeFileConditions, ReadsConditionsAndDropsChildrenWhoseConditionFails)
{
    const std::wstring text = L"<R%1><A><XML_READABLE KEY=\"ON\"/></A><B><XML_READABLE KEY=\"OFF\"/><C/></B><D/></R>";
    const std::wstring a = L"\t<A>\n\t\t<XML_READABLE DEFAULT=\"1\" INVERT=\"0\" INVERT_SUBS=\"0\" AND_SUBS=\"1\" KEY=\"ON\" "
                           L"VALUE=\"\"/>\n\t</A>\n";
    const std::wstring b = L"\t<B>\n\t\t<C> </C>\n\t\t<XML_READABLE DEFAULT=\"1\" INVERT=\"0\" INVERT_SUBS=\"0\" "
                           L"AND_SUBS=\"1\" KEY=\"OFF\" VALUE=\"\"/>\n\t</B>\n";
    const std::wstring d = L"\t<D> </D>\n";
    struct {
        const char* what;
        const wchar_t* removeReadable;
        bool applyConditions;
        std::wstring layout;
    } cases[] = {
        {"applied", L"", true, L"<R>\n" + a + d + L"</R>"},
        {"not applied", L"", false, L"<R>\n" + a + b + d + L"</R>"},
        {"switched off in the file", L" XML_REMOVE_READABLE=\"0\"", true, L"<R>\n" + a + b + d + L"</R>"},
        {"switched on in the file", L" XML_REMOVE_READABLE=\"1\"", false, L"<R>\n" + a + d + L"</R>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The placeholder sits directly after the name R, so the replacement brings its own
        // leading blank to separate the attribute from the name.
        EXPECT_EQ(Read(Engine::ReplaceAll(text, L"%1", c.removeReadable), c.applyConditions), c.layout);
    }
}

// The switch on the root has to hold two levels down. A's only child B has a failing condition and
// would be dropped if the setting ended with the root's own children. Passing true to
// CountChildren counts B despite that condition.
TEST_F(NodeFileConditions, SwitchReachesGrandchildren)
{
    const std::wstring text = L"<R XML_REMOVE_READABLE=\"0\"><A><B><XML_READABLE KEY=\"OFF\"/></B></A></R>";
    Node node;
    ASSERT_TRUE(NodeFile::Deserialize(node, text));
    ASSERT_NE(node.GetChild(L"A"), nullptr);
    EXPECT_EQ(node.GetChild(L"A")->CountChildren(L"B", true), 1u);
}

TEST_F(NodeFileConditions, WriterLeavesOutChildrenWhoseConditionFails)
{
    Node root(L"R");
    root.AddChild(Node(L"A")).SetCondition(FlagCondition(L"ON"));
    root.AddChild(Node(L"B")).SetCondition(FlagCondition(L"OFF"));
    std::wstring applied;
    // With the last argument true the writer skips B, whose condition fails, but must not remove
    // it from the tree; the counts below check that.
    NodeFile::Serialize(root, applied, 0, true);
    EXPECT_EQ(applied, L"<R>\n\t<A>\n\t\t<XML_READABLE DEFAULT=\"1\" INVERT=\"0\" INVERT_SUBS=\"0\" AND_SUBS=\"1\" "
                       L"KEY=\"ON\" VALUE=\"\"/>\n\t</A>\n</R>");
    EXPECT_EQ(root.CountChildren(L"", true), 2u) << "writing leaves the tree as it was";
    EXPECT_EQ(root.GetChild(L"A")->CountChildren(L"", true), 0u);

    Node read;
    // Conditions are off for both the write and the read, because with either one applied B would
    // be missing and its condition could not be compared. The first false on the read asks for the
    // elements rather than the header.
    ASSERT_TRUE(NodeFile::Deserialize(read, NodeFile::ToText(root, false), false, false));
    EXPECT_EQ(NodeFile::ToText(read, false), NodeFile::ToText(root, false));
    // Passing true is what finds B here, as its condition has come back and still fails.
    ASSERT_NE(read.GetChild(L"B", true), nullptr);
    EXPECT_FALSE(read.GetChild(L"B", true)->IsReadable());
}

// With AND_SUBS at 0 one passing sub-condition is enough. OFF fails, but V equals x, so A is
// readable; once V is y neither passes. No new read lies between the two checks, so the condition
// is evaluated on each call and not stored as a result.
TEST_F(NodeFileConditions, SubConditionsRoundTrip)
{
    const std::wstring text = L"<R><A><XML_READABLE AND_SUBS=\"0\"><READABLE KEY=\"OFF\"/><READABLE KEY=\"V\" "
                              L"VALUE=\"x\"/></XML_READABLE></A></R>";
    // Set before the read so that A's condition already holds if conditions are applied while
    // reading.
    environment.variables[L"V"] = L"x";
    Node node;
    ASSERT_TRUE(NodeFile::Deserialize(node, text));
    const Node* a = node.GetChild(L"A");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetCondition(), nullptr);
    EXPECT_EQ(a->GetCondition()->subConditions.size(), 2u);
    EXPECT_TRUE(a->IsReadable());
    environment.variables[L"V"] = L"y";
    EXPECT_FALSE(a->IsReadable());

    Node read;
    // V is y by now and A's condition fails, so applying conditions on either side would drop the
    // very element under test.
    ASSERT_TRUE(NodeFile::Deserialize(read, NodeFile::ToText(node, false), false, false));
    EXPECT_EQ(NodeFile::ToText(read, false), NodeFile::ToText(node, false));
}

namespace {

// Reads the text, saves the tree and reads the saved file again: the second save must give the
// bytes of the first.
void ExpectSavedFileReadsBackAsItself(std::wstring_view text)
{
    Node first;
    // Random texts often hold nothing readable. There is then no tree to save, and the check
    // passes without a comparison.
    if (!NodeFile::Deserialize(first, text, false, false))
        return;
    // Saved uncompressed and without applying conditions, so that an element with a failing
    // condition is part of the comparison too.
    const Bytes saved = NodeFile::ToBytes(first, false, false);
    Node second;
    // A failed assertion leaves only this helper, so the caller's loop goes on unless it checks
    // for failures itself.
    ASSERT_TRUE(NodeFile::FromBytes(second, saved, false));
    // The first save may drop or change what the format cannot express, so the trees need not be
    // equal. From then on nothing may change: a file must not drift each time it is loaded and
    // saved.
    const Bytes again = NodeFile::ToBytes(second, false, false);
    EXPECT_EQ(again, saved) << "saved:\n" << Engine::ToNarrowString(NodeFile::ToText(first, false))
                            << "\nagain:\n" << Engine::ToNarrowString(NodeFile::ToText(second, false));
}

} // namespace

// Each text yields a tree that cannot be written out literally, because a value, a name or a text
// would be read differently the second time. An element named with a trailing slash, for instance,
// would turn into a self-closing tag.
TEST(NodeFile, WhatTheWriterSavesReadsBackAsItself)
{
    const std::wstring cases[] = {
        // The reader takes an unquoted value, so a value can hold a double quote.
        L"<R A=x\" \" B=\"2\"/>",
        L"<R><C A=x\"\" > B=\"2\"/></R>",
        // Lone surrogates that a removed comment brought together.
        L"<R V=\"a\xD800<!---->\xDC00" L"b\">\"|\xD800<!---->\xDC00|\"</R>",
        // Names that would read back as something else.
        L"<R><A/ x=\"1\"/><B/\t ></B/\t ><?x<!---->ml/></R>",
        L"<R><%%& x=\"1\"/><XML_INCLUDE%& x=\"1\"/></R>",
        L"<R><\"A\" A\"=\"1\"/></R>",
        L"<R>\"|a|||\"\"|\"|\"\"||\"</R>",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(text));
        ExpectSavedFileReadsBackAsItself(text);
    }
}

TEST(NodeFile, ValuesAreSavedAsTheyReadBack)
{
    Node first;
    ASSERT_TRUE(NodeFile::Deserialize(first, L"<R A=x\" \" B=\"2\" V=\"a\xD800<!---->\xDC00" L"b\"/>"));
    // The value of A starts right after the equals sign, without a quote, and runs to the last
    // quote before B. The inner quote and the blank thus belong to it.
    EXPECT_EQ(first.FindAttribute(L"A")->GetText(), L"x\" ");
    EXPECT_EQ(first.FindAttribute(L"V")->GetText(), L"a\xD800\xDC00" L"b");
    Node second;
    ASSERT_TRUE(NodeFile::FromBytes(second, NodeFile::ToBytes(first, false)));
    // Values are written between double quotes, where an inner one would end the value early. It
    // is left out on saving, and the x followed by a quote and a blank returns as x and a blank.
    EXPECT_EQ(Layout(second), L"<R A=\"x \" B=\"2\" V=\"a\xD800" L"b\"/>");
}

TEST(NodeFile, ElementsTheReaderCannotGiveBackAreNotWritten)
{
    // A nameless root included into a tree; the reserved names would act on the reader.
    Node root(L"R");
    root.AddChild(Element(L"", {Attribute(L"A", 1)}));
    root.AddChild(Element(L"XML_INCLUDE", {Attribute(L"FILE_NAME", std::wstring(L"x.xml"))}));
    root.AddChild(Element(L"XML_READABLE", {Attribute(L"KEY", std::wstring(L"K"))}));
    root.AddChild(Element(L"KEPT"));
    root.AddAttribute(Attribute(L"XML_REMOVE_READABLE", std::wstring(L"1")));
    // Of four children only KEPT is written, and the switch attribute on R is left out as well: in
    // a file it would decide for the next reader whether conditions are applied.
    EXPECT_EQ(Layout(root), L"<R>\n\t<KEPT> </KEPT>\n</R>");
    EXPECT_EQ(Layout(Element(L"")), L"<> </>") << "a nameless root reads back";
}

TEST(NodeFile, TheWriterStopsNestingWhereTheReaderDoes)
{
    Node root(L"N");
    // AddChild returns the child it added, so level moves down one step each time. Every node gets
    // a single child, so no list holding an earlier node grows while level points into it.
    Node* level = &root;
    for (std::size_t i = 0; i < NodeFile::kMaxNestingDepth + 10; ++i)
        level = &level->AddChild(Node(L"N"));
    const Bytes saved = NodeFile::ToBytes(root, false);
    Node read;
    ASSERT_TRUE(NodeFile::FromBytes(read, saved));
    std::size_t depth = 0;
    for (const Node* at = &read; !at->GetChildNodes().empty(); at = &at->GetChildNodes()[0])
        ++depth;
    // The tree was ten levels deeper than the limit. The depth alone could also come from the
    // reader cutting a longer file, so the byte comparison after it shows that the writer had
    // stopped at the same level.
    EXPECT_EQ(depth, NodeFile::kMaxNestingDepth);
    EXPECT_EQ(NodeFile::ToBytes(read, false), saved);
}

// Texts made of the pieces that mean something to the reader.
TEST(NodeFile, SavedFilesOfHostileTextsReadBackAsThemselves)
{
    // Holds whole markers as well as the single characters they consist of, so a marker can also
    // come together from pieces. The surrogate halves are listed apart and may end up alone, in
    // order or reversed.
    const std::wstring_view pieces[] = {
        L"<", L">", L"/", L"=", L"\"", L"|", L" ", L"\t", L"\n", L"%", L"&", L"%&", L"?", L"!", L"-", L"x", L"A",
        L"<?xml", L"<!--", L"-->", L"?>", L"\"|", L"|\"", L"=\"", L"XML_INCLUDE", L"XML_READABLE", L"READABLE",
        L"XML_REMOVE_READABLE", L"KEY", L"\xD800", L"\xDC00", L"\U0001F600", L"\u00C4",
    };
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(12345);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int i = 0; i < 20000; ++i) {
        std::wstring text;
        for (int n = length(random); n > 0; --n)
            text.append(pieces[piece(random)]);
        // The trace prints the text with a failure, which is what tells one of 20000 random inputs
        // from another.
        SCOPED_TRACE(Engine::ToNarrowString(text));
        ExpectSavedFileReadsBackAsItself(text);
        // Stops at the first text that fails, since thousands of further reports would bury it.
        if (HasFailure())
            break;
    }
}
