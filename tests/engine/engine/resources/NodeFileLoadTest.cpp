#include "engine/engine/resources/NodeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/ZlibStream.h"

using namespace CoreTest;
using Engine::XML::Node;
using Engine::XML::NodeFile;

namespace {

std::wstring Layout(const Node& node)
{
    std::wstring text;
    NodeFile::Serialize(node, text, 0, false);
    return text;
}

// UTF-16 units of a text made of characters below U+0100, low byte first.
Bytes Utf16LE(std::wstring_view text)
{
    Bytes bytes;
    for (const wchar_t character : text) {
        bytes.push_back(static_cast<std::uint8_t>(character));
        bytes.push_back(0);
    }
    return bytes;
}

Bytes Utf16File(std::wstring_view text)
{
    Bytes bytes{0xFF, 0xFE};
    const Bytes units = Utf16LE(text);
    bytes.insert(bytes.end(), units.begin(), units.end());
    return bytes;
}

// Node files in a memory file system searched before every other, and every log line of the
// node files at full detail.
class NodeFileLoad : public testing::Test {
protected:
    NodeFileLoad()
    {
        for (int severity = 0; severity < 4; ++severity)
            Engine::Log::ReportingLevel(severity) = Engine::LogLevel::L4;
        for (int severity = 0; severity < 4; ++severity)
            Engine::Log::ConsoleLevel(severity) = Engine::LogLevel::OFF;
        Engine::FileSystems::Instance().Add(files);
    }
    ~NodeFileLoad() override { Engine::FileSystems::Instance().Remove(files); }

    // The lines of the capture that hold the text.
    std::vector<std::wstring> LinesWith(std::wstring_view text) const
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : capture.Lines()) {
            if (line.find(text) != std::wstring::npos)
                lines.push_back(line);
        }
        return lines;
    }

    LogTest::SettingsGuard settings;
    Engine::LogCapture capture;
    std::shared_ptr<MemoryFileSystem> files = MemoryFileSystem::Make(-1000);
};

} // namespace

TEST_F(NodeFileLoad, SavesAndReadsBackTheSameBytes)
{
    Node root(L"ROOT");
    root.AddAttribute(Engine::XML::Attribute(L"N", 1));
    root.AddChild(Node(L"A B")).GetProperties().emplace_back(L"t");
    const Bytes expected = Utf16File(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
                                     L"<ROOT N=\"1\">\n\t<A%&B> \"|t|\" </A%&B>\n</ROOT>");

    ASSERT_TRUE(NodeFile::Save(root, L"saved.xml"));
    EXPECT_EQ(files->files[L"saved.xml"], expected);

    Node read;
    ASSERT_TRUE(NodeFile::Load(read, L"saved.xml"));
    ASSERT_TRUE(NodeFile::Save(read, L"again.xml", 0, true, files));
    EXPECT_EQ(files->files[L"again.xml"], expected);
}

TEST_F(NodeFileLoad, SavesCompressedFiles)
{
    Node root(L"ROOT");
    root.AddChild(Node(L"A"));
    ASSERT_TRUE(NodeFile::Save(root, L"packed.xml", 1));
    EXPECT_EQ(Engine::ZlibStream::Inflate(files->files[L"packed.xml"]), NodeFile::ToBytes(root, false));

    Node read;
    ASSERT_TRUE(NodeFile::Load(read, L"packed.xml"));
    EXPECT_EQ(Layout(read), Layout(root));
}

TEST_F(NodeFileLoad, SaveWithoutAWritableFileSystemFails)
{
    auto readOnly = MemoryFileSystem::Make(0, {}, true);
    Engine::FileSystems::Instance().Remove(files);
    EXPECT_FALSE(NodeFile::Save(Node(L"A"), L"nowhere.xml", 0, true, readOnly));
    EXPECT_TRUE(readOnly->files.empty());
    Engine::FileSystems::Instance().Add(files);
}

TEST_F(NodeFileLoad, LogsEachOutcome)
{
    files->files = {{L"good.xml", Utf16File(L"<A/>")}, {L"empty.xml", Utf16File(L"<!-- nothing -->")}};
    struct {
        const wchar_t* name;
        bool loaded;
        const wchar_t* message;
    } cases[] = {
        {L"good.xml", true, L"Engine::XML::Node::Load good.xml loaded!"},
        {L"empty.xml", false, L"Engine::XML::Node::Load empty.xml not loaded!"},
        {L"missing.xml", false, L"Engine::XML::Node::Load missing.xml not found!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        capture.Clear();
        Node node;
        EXPECT_EQ(NodeFile::Load(node, c.name), c.loaded);
        EXPECT_EQ(LinesWith(std::wstring(L"Engine::XML::Node::Load Try loading ") + c.name).size(), 1u);
        EXPECT_EQ(LinesWith(c.message).size(), 1u);
    }
}

TEST_F(NodeFileLoad, LogsWhatReadingMet)
{
    struct {
        const wchar_t* text;
        const wchar_t* level;
        const wchar_t* message;
    } cases[] = {
        {L"<!-- nothing -->", L"ERR 3", L"Engine::XML::Node::Deserialize no Tokens found!"},
        {L"<R><A>", L"ERR 3", L"Engine::XML::Node::load Node: A not closed"},
        {L"<R><A>", L"ERR 3", L"Engine::XML::Node::load Node: R not closed"},
        {L"<R><?xml a?></R>", L"INF 4", L"Engine::XML::Node::Deserialize Header removed: <?xml a?>"},
        {L"<R><!-- a --></R>", L"INF 4", L"Engine::XML::Node::Deserialize Comment removed: <!-- a -->"},
        {L"<R>\"|t|\"<A/></R>", L"DBG 3", L"Engine::XML::Node::Deserialize Tokens found: 4"},
        {L"<R>\"|t|\"<A/></R>", L"DBG 4", L"Engine::XML::Node::load Node: R Items found N,P,A: 1 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        capture.Clear();
        Node node;
        NodeFile::Deserialize(node, c.text);
        const auto lines = LinesWith(c.message);
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(capture.Lines());
        EXPECT_TRUE(lines[0].starts_with(L"XML ")) << testing::PrintToString(lines[0]);
        EXPECT_NE(lines[0].find(L" " + std::wstring(c.level) + L" "), std::wstring::npos);
    }
}

TEST_F(NodeFileLoad, ReadingAnnouncesNoRenames)
{
    Node node;
    ASSERT_TRUE(NodeFile::Deserialize(node, L"<R><A><B/></A></R>"));
    EXPECT_TRUE(LinesWith(L"renamed").empty()) << testing::PrintToString(capture.Lines());
}

TEST_F(NodeFileLoad, AnIncludedRootBecomesTheLastChild)
{
    files->files = {
        {L"main.xml", Utf16File(L"<R><A/><XML_INCLUDE FILE_NAME=\"part.xml\"/><B/><XML_INCLUDE FILE=\"missing.xml\"/></R>")},
        {L"part.xml", Utf16File(L"<PART x=\"1\"><XML_INCLUDE NAME=\"leaf.xml\"/></PART>")},
        {L"leaf.xml", Utf16File(L"<LEAF/>")},
    };
    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"main.xml"));
    EXPECT_EQ(Layout(node),
              L"<R>\n\t<A> </A>\n\t<B> </B>\n\t<PART x=\"1\">\n\t\t<LEAF> </LEAF>\n\t</PART>\n</R>");
}

TEST_F(NodeFileLoad, AFileIncludedTwiceSideBySideIsReadTwice)
{
    files->files = {
        {L"main.xml", Utf16File(L"<R><XML_INCLUDE FILE_NAME=\"a.xml\"/><XML_INCLUDE FILE_NAME=\"b.xml\"/></R>")},
        {L"a.xml", Utf16File(L"<A><XML_INCLUDE FILE_NAME=\"leaf.xml\"/></A>")},
        {L"b.xml", Utf16File(L"<B><XML_INCLUDE FILE_NAME=\"leaf.xml\"/></B>")},
        {L"leaf.xml", Utf16File(L"<LEAF/>")},
    };
    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"main.xml"));
    EXPECT_EQ(Layout(node), L"<R>\n\t<A>\n\t\t<LEAF> </LEAF>\n\t</A>\n\t<B>\n\t\t<LEAF> </LEAF>\n\t</B>\n</R>");
    EXPECT_TRUE(LinesWith(L"being read already").empty());
}

TEST_F(NodeFileLoad, AnIncludeCycleIsSkippedAndLogged)
{
    files->files = {
        {L"self.xml", Utf16File(L"<SELF><A/><XML_INCLUDE FILE_NAME=\"self.xml\"/></SELF>")},
        {L"one.xml", Utf16File(L"<ONE><XML_INCLUDE FILE_NAME=\"two.xml\"/></ONE>")},
        {L"two.xml", Utf16File(L"<TWO><XML_INCLUDE FILE_NAME=\"one.xml\"/></TWO>")},
    };
    struct {
        const wchar_t* name;
        std::wstring layout;
        const wchar_t* repeated;
    } cases[] = {
        {L"self.xml", L"<SELF>\n\t<A> </A>\n</SELF>", L"self.xml"},
        {L"one.xml", L"<ONE>\n\t<TWO> </TWO>\n</ONE>", L"one.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        capture.Clear();
        Node node;
        ASSERT_TRUE(NodeFile::Load(node, c.name));
        EXPECT_EQ(Layout(node), c.layout);
        const auto errors = LinesWith(L" ERR 0");
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(capture.Lines());
        EXPECT_NE(errors[0].find(std::wstring(L"Engine::XML::Node::LoadFromFile ") + c.repeated
                                 + L" is being read already, include skipped!"),
                  std::wstring::npos)
            << testing::PrintToString(errors[0]);
    }
}

TEST_F(NodeFileLoad, IncludesKeepTheConditionSettingTheReadWasGiven)
{
    Fake::Environment environment;
    environment.variables = {{L"OFF", L"0"}};
    files->files = {
        {L"main.xml", Utf16File(L"<R XML_REMOVE_READABLE=\"0\"><XML_INCLUDE FILE_NAME=\"part.xml\"/>"
                                L"<C><XML_READABLE KEY=\"OFF\"/></C></R>")},
        {L"part.xml", Utf16File(L"<PART><D><XML_READABLE KEY=\"OFF\"/></D></PART>")},
    };
    struct {
        bool applyConditions;
        std::vector<std::wstring> parts;
    } cases[] = {
        {true, {L"C"}},
        {false, {L"C", L"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applyConditions);
        Node node;
        ASSERT_TRUE(NodeFile::Load(node, L"main.xml", c.applyConditions));
        std::vector<std::wstring> parts;
        for (const Node* child : node.GetChildren(L"", true))
            parts.push_back(child->GetName());
        if (const Node* part = node.GetChild(L"PART", true)) {
            parts.pop_back();
            for (const Node* child : part->GetChildren(L"", true))
                parts.push_back(child->GetName());
        }
        EXPECT_EQ(parts, c.parts);
    }
}

TEST_F(NodeFileLoad, LoadsThroughEntriesAndFileDescriptions)
{
    files->files = {{L"plain.xml", Utf16File(L"<PLAIN/>")},
                    {L"packed.xml", *Engine::ZlibStream::Deflate(Utf16File(L"<PACKED/>"))}};

    Node fromEntry;
    ASSERT_TRUE(NodeFile::Load(fromEntry, Engine::FileSystems::FileEntry{L"plain.xml", files}));
    EXPECT_EQ(fromEntry.GetName(), L"PLAIN");

    Node description(L"FILE");
    description.AddAttribute(Engine::XML::Attribute(L"FILENAME", std::wstring(L"packed.xml")));
    description.AddAttribute(Engine::XML::Attribute(L"COMPRESS", std::wstring(L"COMPRESSED")));
    Node described;
    ASSERT_TRUE(NodeFile::LoadDescribed(described, description));
    EXPECT_EQ(described.GetName(), L"PACKED");
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::Load packed.xml loaded!").size(), 1u);

    Node missing;
    EXPECT_FALSE(NodeFile::LoadDescribed(missing, Node(L"FILE")));
}

TEST_F(NodeFileLoad, TheHeaderSetsTheFilesCodePage)
{
    files->files = {{L"utf8.xml", ToBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><A>\"|\xC3\x84|\"</A>")},
                    {L"ansi.xml", ToBytes("<A>\"|\xC4|\"</A>")}};
    for (const auto& [name, codePage] : {std::pair{L"utf8.xml", 65001u}, std::pair{L"ansi.xml", 0u}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        Engine::File file;
        ASSERT_TRUE(file.Open(name, 0));
        Node node;
        ASSERT_TRUE(NodeFile::LoadFromFile(node, file));
        EXPECT_EQ(node.GetProperties().at(0).GetText(), L"\u00C4");
        EXPECT_EQ(file.GetCodePage(), codePage);
    }

    Engine::File nothing;
    Node node;
    EXPECT_FALSE(NodeFile::LoadFromFile(node, nothing));
}
