/*
 * Checks how NodeFile turns files into node trees and back, follows XML_INCLUDE elements and
 * reports what it met. Each test fills the fixture's memory file system, loads or saves by name
 * through the process-wide registry, and then compares the tree layout, the stored bytes, the
 * captured log lines or the number of files opened. The later tests hold the limits of a read:
 * include count, nesting depth, included bytes, inflated size and file size. Going over an include
 * limit drops the include but keeps the load, while a main file over a size limit fails.
 */
#include "engine/engine/resources/NodeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/ZlibStream.h"
#include "support/Utf16Bytes.h"
#include "support/DeflatedZeros.h"
#include "support/MakeNode.h"

using namespace CoreTest;
using Engine::XML::Node;
using Engine::XML::NodeFile;

namespace {

using TestSupport::Layout;

using TestSupport::Utf16File;
using TestSupport::Utf16LEBytes;

// Node files in a memory file system searched before every other, and every log line of the
// node files at full detail.
class NodeFileLoad : public testing::Test {
protected:
    // Members are built before this body runs, so the settings guard exists before the levels
    // change and, being declared first, is destroyed last. The loops set every one of the
    // severities 0 to 3 to full reporting, since the tests count lines down to level 4, and keep
    // them off the console.
    NodeFileLoad()
    {
        for (int severity = 0; severity < 4; ++severity)
            Engine::Log::ReportingLevel(severity) = Engine::LogLevel::L4;
        for (int severity = 0; severity < 4; ++severity)
            Engine::Log::ConsoleLevel(severity) = Engine::LogLevel::OFF;
        Engine::FileSystems::Instance().Add(files);
    }
    // The registry outlives the test, so files left in it would be found by the tests that follow.
    ~NodeFileLoad() override { Engine::FileSystems::Instance().Remove(files); }

    // The lines of the capture that hold the text.
    std::vector<std::wstring> LinesWith(std::wstring_view text) const
    {
        // A line counts once however often it holds the text, and the order of logging is kept.
        // Tests use the size of the result to show that a message came exactly once.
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

// Pins the written form byte for byte: a blank in an element name becomes %&, a property is
// written as "|t|", and children are indented by tabs.
TEST_F(NodeFileLoad, SavesAndReadsBackTheSameBytes)
{
    Node root(L"ROOT");
    root.AddAttribute(Engine::XML::Attribute(L"N", 1));
    root.AddChild(Node(L"A B")).GetProperties().emplace_back(L"t");
    const Bytes expected = Utf16File(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
                                     L"<ROOT N=\"1\">\n\t<A%&B> \"|t|\" </A%&B>\n</ROOT>");

    ASSERT_TRUE(NodeFile::Save(root, L"saved.xml"));
    EXPECT_EQ(files->files[L"saved.xml"], expected);

    // Saving what was read has to give the same bytes again, so anything lost or changed on the
    // way in would show here.
    Node read;
    ASSERT_TRUE(NodeFile::Load(read, L"saved.xml"));
    ASSERT_TRUE(NodeFile::Save(read, L"again.xml", 0, true, files));
    EXPECT_EQ(files->files[L"again.xml"], expected);
}

TEST_F(NodeFileLoad, SavesCompressedFiles)
{
    Node root(L"ROOT");
    root.AddChild(Node(L"A"));
    // The 1 asks for compression. The stored bytes inflate to what ToBytes gives for the same
    // tree, and the Load below is told nothing of the compression and still reads the file.
    ASSERT_TRUE(NodeFile::Save(root, L"packed.xml", 1));
    EXPECT_EQ(Engine::ZlibStream::Inflate(files->files[L"packed.xml"]), NodeFile::ToBytes(root, false));

    Node read;
    ASSERT_TRUE(NodeFile::Load(read, L"packed.xml"));
    EXPECT_EQ(Layout(read), Layout(root));
}

TEST_F(NodeFileLoad, SaveWithoutAWritableFileSystemFails)
{
    auto readOnly = MemoryFileSystem::Make(0, {}, true);
    // The fixture's file system is writable and registered, so it has to go first, or the save
    // could end there instead of failing.
    Engine::FileSystems::Instance().Remove(files);
    EXPECT_FALSE(NodeFile::Save(Node(L"A"), L"nowhere.xml", 0, true, readOnly));
    EXPECT_TRUE(readOnly->files.empty());
    // Put back so that the destructor removes a file system that is registered.
    Engine::FileSystems::Instance().Add(files);
}

// A file that is found but holds only a comment counts as not loaded, which the log tells apart
// from a file that is not found. The "Try loading" line appears in each case, even for the missing
// file.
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
        // Drops the lines of the previous case, so the counts below belong to this load alone.
        capture.Clear();
        Node node;
        EXPECT_EQ(NodeFile::Load(node, c.name), c.loaded);
        EXPECT_EQ(LinesWith(std::wstring(L"Engine::XML::Node::Load Try loading ") + c.name).size(), 1u);
        EXPECT_EQ(LinesWith(c.message).size(), 1u);
    }
}

// Two unclosed elements give one line each, hence the same text twice in the table. In the last
// text the tokens are <R>, "|t|", <A/> and </R>, so 4, and R holds one child, one property and no
// attribute, logged as 1 1 0.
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
        // The result is not checked, because some of the texts are broken on purpose and only the
        // log matters here.
        NodeFile::Deserialize(node, c.text);
        const auto lines = LinesWith(c.message);
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(capture.Lines());
        EXPECT_TRUE(lines[0].starts_with(L"XML ")) << testing::PrintToString(lines[0]);
        EXPECT_NE(lines[0].find(L" " + std::wstring(c.level) + L" "), std::wstring::npos);
    }
}

// The fixture logs at full detail, so a rename message at any level would be captured and fail the
// test.
TEST_F(NodeFileLoad, ReadingAnnouncesNoRenames)
{
    Node node;
    ASSERT_TRUE(NodeFile::Deserialize(node, L"<R><A><B/></A></R>"));
    EXPECT_TRUE(LinesWith(L"renamed").empty()) << testing::PrintToString(capture.Lines());
}

// The include stands between A and B, yet PART lands after B: included roots are added once the
// file's own children are in place. The include elements disappear, an include inside an included
// file is followed too, and a missing file adds nothing without failing the load.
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

// leaf.xml is finished for a.xml before b.xml asks for it, so this is no cycle. The check may
// cover only files still being read, not every file read before.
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

// Loading one.xml reads two.xml, which asks for one.xml while that is still open, so the inner
// include is skipped and TWO stays empty. The load succeeds and logs a single error that names the
// repeated file.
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

// C and D carry the same condition on a variable that is 0. C stays in both cases under a root
// with XML_REMOVE_READABLE="0", but the root of part.xml has no such attribute, so D goes when
// conditions apply. D surviving with false shows that the setting reaches the included file.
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
        // PART is the last child because included roots are appended, so pop_back removes its
        // name, and the names of its own children take its place.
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

    // The entry already names its file system.
    Node fromEntry;
    ASSERT_TRUE(NodeFile::Load(fromEntry, Engine::FileSystems::FileEntry{L"plain.xml", files}));
    EXPECT_EQ(fromEntry.GetName(), L"PLAIN");

    // The description uses the attributes a File loads from, so the name and the compression come
    // from the node.
    Node description(L"FILE");
    description.AddAttribute(Engine::XML::Attribute(L"FILENAME", std::wstring(L"packed.xml")));
    description.AddAttribute(Engine::XML::Attribute(L"COMPRESS", std::wstring(L"COMPRESSED")));
    Node described;
    ASSERT_TRUE(NodeFile::LoadDescribed(described, description));
    EXPECT_EQ(described.GetName(), L"PACKED");
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::Load packed.xml loaded!").size(), 1u);

    // A description without a file name has nothing to open.
    Node missing;
    EXPECT_FALSE(NodeFile::LoadDescribed(missing, Node(L"FILE")));
}

// Neither file has a byte order mark. The utf-8 header sets code page 65001, so C3 84 reads as
// U+00C4, while the file without a header stays at 0 and gets the same letter from the single byte
// C4.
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

// An include is followed where it stands as a child, not where it is the root of an included file.
// Following it here would ask for self.xml again while it is being read.
TEST_F(NodeFileLoad, AnIncludedRootNamedLikeAnIncludeIsKeptNotFollowed)
{
    files->files = {
        {L"main.xml", Utf16File(L"<R><XML_INCLUDE FILE_NAME=\"self.xml\"/></R>")},
        {L"self.xml", Utf16File(L"<XML_INCLUDE FILE_NAME=\"self.xml\"/>")},
    };
    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"main.xml"));
    ASSERT_EQ(node.GetChildNodes().size(), 1u);
    const Node& included = node.GetChildNodes()[0];
    EXPECT_EQ(included.GetName(), L"XML_INCLUDE");
    EXPECT_EQ(included.GetAttributes().size(), 1u);
    EXPECT_EQ(files->getFileCalls, 2) << "main.xml and self.xml, once each";
}

// Each file includes all eight: without a limit every chain of distinct files would be read,
// 109600 reads.
TEST_F(NodeFileLoad, IncludesThatMultiplyStopAtTheLimitOfTheRead)
{
    // The same eight includes go into each file and into main.xml, so the number of reads grows
    // with each level although a file cannot include itself again.
    std::wstring includes;
    for (int i = 1; i <= 8; ++i)
        includes += L"<XML_INCLUDE FILE_NAME=\"n" + std::to_wstring(i) + L".xml\"/>";
    for (int i = 1; i <= 8; ++i)
        files->files[L"n" + std::to_wstring(i) + L".xml"] = Utf16File(L"<N>" + includes + L"</N>");
    files->files[L"main.xml"] = Utf16File(L"<R>" + includes + L"</R>");

    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"main.xml"));
    // One open for main.xml plus one for each include allowed. Refused includes open nothing.
    EXPECT_EQ(static_cast<std::size_t>(files->getFileCalls), 1 + NodeFile::kMaxIncludes);
    // Only the first refusal is logged. One line for each of the many skipped includes would flood
    // the log.
    const auto refused = LinesWith(L" not included: ");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(L" ERR 0 "), std::wstring::npos);
    EXPECT_NE(refused[0].find(L".xml not included: more than 4096 includes in one read, further includes skipped!"),
              std::wstring::npos);
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::Load main.xml loaded!").size(), 1u);
    ASSERT_FALSE(node.GetChildNodes().empty()) << "what was read is kept";
    EXPECT_EQ(node.GetChildNodes()[0].GetName(), L"N");
}

// Files f0 to f36 each include the next. f0 is the file asked for, f1 to f32 are nested 1 to 32
// deep, and f33 is refused, so the files after it are never reached.
TEST_F(NodeFileLoad, AChainOfIncludesStopsAtTheDepthLimit)
{
    const std::size_t chain = NodeFile::kMaxIncludeDepth + 5;
    for (std::size_t i = 0; i < chain; ++i) {
        files->files[L"f" + std::to_wstring(i) + L".xml"] =
            Utf16File(L"<F><XML_INCLUDE FILE_NAME=\"f" + std::to_wstring(i + 1) + L".xml\"/></F>");
    }
    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"f0.xml"));
    std::size_t depth = 0;
    // Goes down through the first child until a node has none. That is the node of f32, whose
    // include was refused, so 32 steps are counted.
    for (const Node* level = &node; !level->GetChildNodes().empty(); level = &level->GetChildNodes()[0])
        ++depth;
    EXPECT_EQ(depth, NodeFile::kMaxIncludeDepth);
    const auto lines = LinesWith(L" not included: ");
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(capture.Lines());
    EXPECT_NE(lines[0].find(L"Engine::XML::Node::load f" + std::to_wstring(NodeFile::kMaxIncludeDepth + 1)
                            + L".xml not included: includes nested more than 32 deep, further includes skipped!"),
              std::wstring::npos)
        << testing::PrintToString(lines[0]);
}

TEST_F(NodeFileLoad, BytesReadThroughIncludesAreBounded)
{
    // 8 MiB as UTF-16: the mark, a root and blanks.
    const std::size_t size = 8 * 1024 * 1024;
    // The mark and the four characters of <B/> take 10 bytes, so the blanks start at offset 10.
    // Each puts 0x20 in the low byte and keeps the zero from resize in the high one.
    Bytes big = Utf16File(L"<B/>");
    big.resize(size, 0);
    for (std::size_t i = 10; i < size; i += 2)
        big[i] = ' ';
    // 33554432 / 8388608 = 4 files fit exactly. The bytes of main.xml cannot be part of the sum,
    // or the fourth would no longer fit.
    const std::size_t fit = NodeFile::kMaxIncludedBytes / size;
    std::wstring includes;
    for (std::size_t i = 0; i < fit + 3; ++i)
        includes += L"<XML_INCLUDE FILE_NAME=\"big.xml\"/>";
    files->files = {{L"main.xml", Utf16File(L"<R>" + includes + L"</R>")}, {L"big.xml", std::move(big)}};

    Node node;
    ASSERT_TRUE(NodeFile::Load(node, L"main.xml"));
    EXPECT_EQ(node.CountChildren(L"B", true), fit);
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::LoadFromFile big.xml not included: more than 33554432 bytes read "
                        L"through includes, further includes skipped!")
                  .size(),
              1u);
    // Opens are main.xml, the four that fit, and a fifth whose size takes the sum over the limit.
    // The sixth and seventh are skipped unopened.
    EXPECT_EQ(static_cast<std::size_t>(files->getFileCalls), 1 + fit + 1) << "nothing opened once the limit is met";
}

TEST_F(NodeFileLoad, ReadingTheHeaderOpensNoIncludedFile)
{
    // Kept in a file system of its own, so its counter shows whether the include was followed,
    // apart from the open of open.xml. The fixture does not know it, so the test has to remove it
    // itself.
    auto counted = MemoryFileSystem::Make(-999, {{L"counted.xml", Utf16File(L"<C/>")}});
    Engine::FileSystems::Instance().Add(counted);
    // Without "?>" the header runs to the end of the text.
    files->files = {{L"open.xml", Utf16File(L"<?xml version=\"1.0\"<R><XML_INCLUDE FILE_NAME=\"counted.xml\"/></R>")}};
    Node node;
    // With the whole text taken as header no element is left, so the load fails, and the include
    // inside that text must not be acted on.
    EXPECT_FALSE(NodeFile::Load(node, L"open.xml"));
    EXPECT_EQ(counted->getFileCalls, 0);
    Engine::FileSystems::Instance().Remove(counted);
}

TEST_F(NodeFileLoad, ACompressedFileThatInflatesBeyondTheLimitIsNotRead)
{
    // Zeros pack very tightly, so a small stored file inflates to one byte more than the 67108864
    // allowed.
    files->files = {{L"bomb.xml", TestSupport::DeflatedZeros(Engine::ZlibStream::kMaxInflatedSize + 1)},
                    {L"main.xml", Utf16File(L"<R><A/><XML_INCLUDE FILE_NAME=\"bomb.xml\"/></R>")}};
    // Shows that the stored size is far below the file size limit, so the refusal has to come from
    // inflating.
    ASSERT_LT(files->files[L"bomb.xml"].size(), 1024u * 1024u);

    Node bomb;
    EXPECT_FALSE(NodeFile::Load(bomb, L"bomb.xml"));
    EXPECT_EQ(LinesWith(L"Engine::FilePtr::Uncompress bomb.xml inflates to more than 67108864 bytes, not read!").size(), 1u);
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::Load bomb.xml not loaded!").size(), 1u);

    // As an include the same file is just left out: main.xml still loads with its own child.
    Node main;
    ASSERT_TRUE(NodeFile::Load(main, L"main.xml"));
    EXPECT_EQ(Layout(main), L"<R>\n\t<A> </A>\n</R>");
}

// In cut.xml ROOT and DISPLAY are open when the text ends, which makes 2; the MODE tag itself is
// unfinished and not counted. The third file closes its own ROOT, so its 2 come from the included
// file through the same report.
TEST_F(NodeFileLoad, TheReportCountsTheElementsAFileCutShortLeftOpen)
{
    files->files = {
        {L"whole.xml", Utf16File(L"<ROOT><DISPLAY><MODE A=\"1\"/></DISPLAY></ROOT>")},
        {L"cut.xml", Utf16File(L"<ROOT><DISPLAY><MODE A=\"1")},
        {L"includes-cut.xml", Utf16File(L"<ROOT><XML_INCLUDE FILE_NAME=\"cut.xml\"/></ROOT>")},
    };
    const struct {
        const wchar_t* name;
        std::size_t unclosed;
    } cases[] = {{L"whole.xml", 0}, {L"cut.xml", 2}, {L"includes-cut.xml", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.name));
        Node node;
        // A new report for each case, so no count is carried over from the file before.
        NodeFile::ReadReport report;
        // The reader keeps what it could read; the caller decides what a cut file is worth.
        EXPECT_TRUE(NodeFile::Load(node, c.name, true, report));
        EXPECT_EQ(report.unclosedElements, c.unclosed);
    }
}

TEST_F(NodeFileLoad, AFileAboveTheBoundIsRefusedBeforeItIsRead)
{
    // One byte over the limit, 33554433 in all. The report marks the file as too large, which a
    // caller can tell apart from a file that was read but held no element.
    files->files = {{L"Init.ini", Bytes(NodeFile::kMaxFileBytes + 1, ' ')},
                    {L"config.cfg", Utf16File(L"<CONFIG/>")}};
    Node node;
    NodeFile::ReadReport report;
    EXPECT_FALSE(NodeFile::Load(node, L"Init.ini", true, report));
    EXPECT_TRUE(report.tooLarge);
    EXPECT_EQ(LinesWith(L"Engine::XML::Node::LoadFromFile Init.ini not read: 33554433 bytes, more than 33554432!").size(),
              1u);

    // A file at the bound reads.
    files->files[L"config.cfg"].resize(NodeFile::kMaxFileBytes, ' ');
    // Exactly 33554432 bytes is still accepted, so the limit is inclusive. A second report is used
    // because the first already has tooLarge set.
    NodeFile::ReadReport whole;
    ASSERT_TRUE(NodeFile::Load(node, L"config.cfg", true, whole));
    EXPECT_FALSE(whole.tooLarge);
    EXPECT_EQ(node.GetName(), L"CONFIG");
}
