/*
 * Checks how Engine::File finds, reads, decodes and writes a file, and how FileBuffer copies its
 * bytes. Tests that need files usually put them in a MemoryFileSystem, register it in the
 * process-wide FileSystems registry and open them by name, so data runs from the map through a C
 * file handle into the buffer of the FilePtr and from there into text. Writes run the other way
 * and are checked in the map. A file system has to be registered before the file is opened, and
 * the fixture takes it out again after the test.
 */
#include "engine/engine/resources/File.h"

#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/ZlibStream.h"
#include "platform/kernel/DebugOutput.h"

using namespace CoreTest;

namespace {

// A null buffer gives empty bytes, so a test that expects {} accepts both no buffer and a buffer
// of size zero.
Bytes BytesOf(const std::shared_ptr<Engine::FileBuffer>& buffer)
{
    if (!buffer)
        return {};
    return Bytes(buffer->GetBytes().begin(), buffer->GetBytes().end());
}

// Attributes are added in the order given, which lets a test put a name of lower rank first and
// show that rank, not position, decides.
Engine::XML::Node NodeWith(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
{
    Engine::XML::Node node(L"FILE");
    for (const auto& [key, value] : attributes)
        node.AddAttribute(Engine::XML::Attribute(key, std::wstring(value)));
    return node;
}

// The little-endian mark FF FE, then 'H' and 'i' with the low byte first: six bytes for the text
// "Hi".
const Bytes kUtf16Text = {0xFF, 0xFE, 'H', 0, 'i', 0};

// Files of the tests live in file systems of the process-wide registry, removed afterwards.
class FileTest : public ::testing::Test {
protected:
    // The returned pointer is the same object the registry holds, so a test can look into its
    // files map after a write.
    std::shared_ptr<MemoryFileSystem> AddFileSystem(std::int32_t priority, std::map<std::wstring, Bytes> files,
                                                    bool readOnly = false)
    {
        auto fileSystem = MemoryFileSystem::Make(priority, std::move(files), readOnly);
        Engine::FileSystems::Instance().Add(fileSystem);
        m_added.push_back(fileSystem);
        return fileSystem;
    }

    // GoogleTest runs this after a failed ASSERT too. Without it the next test in this process
    // would still find these files by name.
    void TearDown() override
    {
        for (const auto& fileSystem : m_added)
            Engine::FileSystems::Instance().Remove(fileSystem);
    }

private:
    std::vector<std::shared_ptr<MemoryFileSystem>> m_added;
};

} // namespace

// Without a mark the code page decides: byte 0xC4 is U+00C4 under 0, while 850 needs 0x8E for the
// same letter. The surrogate pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
// expected as a single wchar_t, so the test relies on a wchar_t of 32 bits. An odd last byte is
// dropped.
TEST(DecodeText, ByByteOrderMark)
{
    struct {
        const char* what;
        Bytes bytes;
        std::uint32_t codePage;
        std::wstring text;
    } cases[] = {
        {"UTF-16 little-endian", {0xFF, 0xFE, 'A', 0, 0xC4, 0}, 0, L"A\u00C4"},
        {"UTF-16 big-endian", {0xFE, 0xFF, 0, 'A', 0, 0xC4}, 0, L"A\u00C4"},
        {"UTF-16 surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, 0, std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"UTF-16 with an odd last byte", {0xFF, 0xFE, 'A', 0, 'B'}, 0, L"A"},
        {"UTF-16 mark only", {0xFF, 0xFE}, 0, L""},
        {"UTF-8", {0xEF, 0xBB, 0xBF, 0xC3, 0x84, 'r'}, 0, L"\u00C4r"},
        {"ANSI", {0xC4, 'r', 0x80}, 0, L"\u00C4r\u20AC"},
        {"code page 850", {0x8E, 'r'}, 850, L"\u00C4r"},
        {"empty", {}, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts filled, so the cases that expect an empty text prove that DecodeText overwrites
        // what was there.
        std::wstring text = L"old";
        EXPECT_TRUE(Engine::DecodeText(std::make_shared<Engine::FileBuffer>(Bytes(c.bytes)), text, c.codePage));
        EXPECT_EQ(text, c.text);
    }
    std::wstring text;
    EXPECT_FALSE(Engine::DecodeText(nullptr, text, 0));
}

// An empty text still writes the two bytes of the mark, and a character above U+FFFF becomes two
// UTF-16 units, so six bytes with the mark.
TEST(File, SetTextWritesUtf16WithAByteOrderMark)
{
    struct {
        std::wstring text;
        Bytes bytes;
    } cases[] = {
        {L"", {0xFF, 0xFE}},
        {L"Hi", kUtf16Text},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        Engine::File file;
        // The file was never opened: SetText alone gives it a buffer, which GetBuffer and GetText
        // then use without any file system.
        file.SetText(c.text);
        EXPECT_EQ(BytesOf(file.GetBuffer()), c.bytes);
        EXPECT_EQ(file.GetText(), c.text);
    }
}

// Mode 0 opens without reading, mode 1 reads and inflates at once. GetText returns "Hi" in both,
// so the read that mode 0 puts off inflates the data as well.
TEST_F(FileTest, OpenInflatesInModeOne)
{
    const Bytes packed = Engine::ZlibStream::Deflate(kUtf16Text).value();
    AddFileSystem(0, {{L"packed.txt", packed}});
    struct {
        int mode;
        Bytes dataAfterOpen;
    } cases[] = {{0, {}}, {1, kUtf16Text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Engine::File file;
        ASSERT_TRUE(file.Open(L"packed.txt", c.mode));
        EXPECT_EQ(file.GetFileName(), L"packed.txt");
        // Has to come before GetText, which reads the data in and would hide the difference
        // between the modes.
        EXPECT_EQ(BytesOf(file.GetFilePtr().GetBuffer()), c.dataAfterOpen);
        EXPECT_EQ(file.GetText(), L"Hi");
    }
    // A failed Open leaves the file name empty instead of keeping the name that was asked for.
    Engine::File file;
    EXPECT_FALSE(file.Open(L"missing.txt", 0));
    EXPECT_EQ(file.GetFileName(), L"");
}

// The rank is FILE_NAME, FILENAME, NAME, FILE, whatever the order in the node. The object takes
// its name from the attribute even if the open fails, while the file name is set only by a
// successful open.
TEST_F(FileTest, LoadOpensTheFirstNameAttribute)
{
    AddFileSystem(0, {{L"a.txt", kUtf16Text}, {L"b.txt", kUtf16Text}, {L"c.txt", kUtf16Text}});
    struct {
        const char* what;
        Engine::XML::Node node;
        bool opened;
        const wchar_t* fileName;
        const wchar_t* objectName;
    } cases[] = {
        {"FILE_NAME first", NodeWith({{L"FILE", L"c.txt"}, {L"NAME", L"b.txt"}, {L"FILE_NAME", L"a.txt"}}), true,
         L"a.txt", L"a.txt"},
        {"FILENAME before NAME", NodeWith({{L"NAME", L"b.txt"}, {L"FILENAME", L"c.txt"}}), true, L"c.txt", L"c.txt"},
        {"NAME before FILE", NodeWith({{L"FILE", L"c.txt"}, {L"NAME", L"b.txt"}}), true, L"b.txt", L"b.txt"},
        {"FILE alone", NodeWith({{L"FILE", L"c.txt"}}), true, L"c.txt", L"c.txt"},
        {"a file found nowhere still names the object", NodeWith({{L"FILE", L"none.txt"}}), false, L"", L"none.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::File file;
        EXPECT_EQ(file.Load(c.node), c.opened);
        EXPECT_EQ(file.GetFileName(), c.fileName);
        EXPECT_EQ(file.GetName(), c.objectName);
        EXPECT_EQ(file.GetFilePtr().IsSet(), c.opened);
    }

    // With no name attribute Load fails and leaves the name the object had from its construction.
    Engine::File unnamed;
    const std::wstring idName = unnamed.GetName();
    EXPECT_FALSE(unnamed.Load(NodeWith({{L"COMPRESS", L"COMPRESSED"}})));
    EXPECT_EQ(unnamed.GetName(), idName);
    EXPECT_FALSE(unnamed.GetFilePtr().IsSet());
}

// The constructor loads from the node, and COMPRESS="COMPRESSED" makes it read and inflate
// straight away, so the buffer is filled before any text is asked for.
TEST_F(FileTest, LoadInflatesWhatTheNodeCallsCompressed)
{
    AddFileSystem(0, {{L"packed.txt", Engine::ZlibStream::Deflate(kUtf16Text).value()}});
    Engine::File file(NodeWith({{L"FILE_NAME", L"packed.txt"}, {L"COMPRESS", L"COMPRESSED"}}));
    EXPECT_EQ(BytesOf(file.GetFilePtr().GetBuffer()), kUtf16Text);

    // Save describes the data as the object holds it now. It was inflated on loading, so COMPRESS
    // comes out as UNCOMPRESSED although the stored file is still packed.
    Engine::XML::Node saved(L"FILE");
    file.Save(saved);
    std::wstring value;
    EXPECT_TRUE(saved.GetAttribute(value, L"NAME"));
    EXPECT_EQ(value, L"packed.txt");
    EXPECT_TRUE(saved.GetAttribute(value, L"FILE_NAME"));
    EXPECT_EQ(value, L"packed.txt");
    EXPECT_TRUE(saved.GetAttribute(value, L"COMPRESS"));
    EXPECT_EQ(value, L"UNCOMPRESSED");

    // A file without data has no compression state to report, so the attribute is left out.
    Engine::File empty;
    Engine::XML::Node emptySaved(L"FILE");
    empty.Save(emptySaved);
    EXPECT_EQ(emptySaved.FindAttribute(L"COMPRESS"), nullptr);
}

TEST_F(FileTest, LoadFromFolderTriesTheNameInTheFolder)
{
    // A registry of its own, passed to LoadFromFolder. The process-wide one is not touched and
    // TearDown has nothing to remove.
    Engine::FileSystems registry;
    registry.Add(MemoryFileSystem::Make(0, {{L"Fonts\\big.fnt", kUtf16Text}, {L"small.fnt", kUtf16Text}}));
    // "big.fnt" exists only as Fonts\big.fnt and "small.fnt" only without the folder, so both
    // forms of the name have to be tried. The object keeps the bare name in each case.
    struct {
        const wchar_t* name;
        bool opened;
        const wchar_t* fileName;
    } cases[] = {
        {L"big.fnt", true, L"Fonts\\big.fnt"},
        {L"small.fnt", true, L"small.fnt"},
        {L"none.fnt", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        Engine::File file;
        EXPECT_EQ(file.LoadFromFolder(NodeWith({{L"FILE", c.name}}), registry, L"Fonts"), c.opened);
        EXPECT_EQ(file.GetFileName(), c.fileName);
        EXPECT_EQ(file.GetName(), c.name);
    }
}

// The source sits in a read-only file system, so SaveAs has to pass it over and store the copy in
// the writable one.
TEST_F(FileTest, SaveAsCompressedThenOpenInflatedGivesTheDataBack)
{
    const auto readOnly = AddFileSystem(0, {{L"profile.prf", kUtf16Text}}, true);
    const auto writable = AddFileSystem(5, {});
    Engine::File file;
    ASSERT_TRUE(file.Open(L"profile.prf", 0));

    EXPECT_TRUE(file.SaveAs(L"Save\\copy.prf", 1));
    ASSERT_TRUE(writable->files.contains(L"Save\\copy.prf"));
    EXPECT_EQ(Engine::ZlibStream::Inflate(writable->files[L"Save\\copy.prf"]), kUtf16Text);
    // The file keeps its names, but its own data took the compressed form.
    EXPECT_EQ(file.GetFileName(), L"profile.prf");
    EXPECT_EQ(file.GetFilePtr().GetCompressionState(), Engine::FileCompression::COMPRESSED);

    // A second object reads the copy, since the first now holds packed data.
    Engine::File copy;
    ASSERT_TRUE(copy.Open(L"Save\\copy.prf", 1));
    EXPECT_EQ(BytesOf(copy.GetFilePtr().GetBuffer()), kUtf16Text);
}

TEST_F(FileTest, WritingNeedsDataAndAWritableFileSystem)
{
    AddFileSystem(0, {{L"a.txt", kUtf16Text}}, true);
    // Nothing was opened or set, so there is no data and both ways of writing fail.
    Engine::File unopened;
    EXPECT_FALSE(unopened.SaveAs(L"x.txt", 0));
    EXPECT_FALSE(unopened.Write(0));

    // Now there is data, but the test has registered only a read-only file system.
    Engine::File file;
    ASSERT_TRUE(file.Open(L"a.txt", 0));
    EXPECT_FALSE(file.SaveAs(L"x.txt", 0));
    EXPECT_FALSE(file.Write(0));

    const auto writable = AddFileSystem(9, {});
    // Not registered, yet SaveAs writes to it because it is passed in, and the registered writable
    // one stays untouched.
    const auto given = MemoryFileSystem::Make(100);
    EXPECT_TRUE(file.SaveAs(L"x.txt", 0, given));
    EXPECT_TRUE(given->files.contains(L"x.txt"));
    EXPECT_FALSE(writable->files.contains(L"x.txt"));
    // Write stores under the file's own name. The file came from the read-only file system, so the
    // data lands in the writable one added later.
    EXPECT_TRUE(file.Write(-1));
    EXPECT_EQ(writable->files[L"a.txt"], kUtf16Text);
}

TEST_F(FileTest, BufferAccess)
{
    AddFileSystem(0, {{L"a.txt", kUtf16Text}});
    Engine::File file;
    ASSERT_TRUE(file.Open(L"a.txt", 0));
    // TakeBuffer reads the file in first, as mode 0 left it unread, then hands the buffer over and
    // leaves the file with neither buffer nor handle.
    const std::shared_ptr<Engine::FileBuffer> taken = file.TakeBuffer();
    EXPECT_EQ(BytesOf(taken), kUtf16Text);
    EXPECT_EQ(file.GetFilePtr().GetBuffer(), nullptr);
    EXPECT_EQ(file.GetFilePtr().GetHandle(), nullptr);
    // A later read opens the file again.
    EXPECT_EQ(file.GetText(), L"Hi");
    EXPECT_TRUE(file.ReleaseHandle());
    EXPECT_TRUE(file.Reopen());

    // On a file that was never opened GetBuffer throws and sends the same message to the debug
    // output, while ReadText, TakeBuffer and Reopen report failure by their return value.
    Engine::File never;
    Platform::DebugOutputCapture capture;
    try {
        never.GetBuffer();
        ADD_FAILURE() << "no error thrown";
    } catch (const Engine::error& e) {
        EXPECT_EQ(e.message, L" m_fileptr->ReadIn() Error");
    }
    EXPECT_NE(capture.Text().find(L" m_fileptr->ReadIn() Error"), std::wstring::npos);
    std::wstring text;
    EXPECT_FALSE(never.ReadText(text));
    EXPECT_EQ(never.TakeBuffer(), nullptr);
    EXPECT_FALSE(never.Reopen());
}

// MakeUnfilled sets the size but no contents, so the test writes all three bytes before it reads
// any.
TEST(FileBufferTest, CopiesOfAnUnfilledBufferOwnTheirBytes)
{
    const std::shared_ptr<Engine::FileBuffer> read = Engine::FileBuffer::MakeUnfilled(3);
    ASSERT_EQ(read->GetSize(), 3u);
    const Bytes written{7, 8, 9};
    std::copy(written.begin(), written.end(), read->GetData());
    Engine::FileBuffer copy(*read);
    Engine::FileBuffer assigned(Bytes{1});
    assigned = *read;
    // Changing the source after both copies were made shows that they share no storage: they keep
    // 7, 8, 9 while the source becomes 0, 8, 9.
    read->GetData()[0] = 0;
    EXPECT_EQ(Bytes(copy.GetBytes().begin(), copy.GetBytes().end()), written);
    EXPECT_EQ(Bytes(assigned.GetBytes().begin(), assigned.GetBytes().end()), written);
    EXPECT_EQ(BytesOf(read), (Bytes{0, 8, 9}));
}
