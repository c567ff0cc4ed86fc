/*
 * Reads files out of a file system held in memory and checks how a file's handle, byte range,
 * contents and compression state change together. GetFile fills a FilePtr, after which ReadIn,
 * Compress or Uncompress bring the contents into its buffer. A file that has lost its handle can
 * still be read, because it remembers its file system and opens itself again. The last test works
 * on the buffer itself and checks when appended zeros fit behind the bytes and when the bytes have
 * to move.
 */
#include "engine/engine/resources/FilePtr.h"

#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/engine/resources/ZlibStream.h"
#include "support/LogLines.h"

using namespace CoreTest;

namespace {

// Gives an empty result for a missing buffer as well as for an empty one. Tests that need the
// difference ask GetBuffer themselves.
Bytes Contents(const Engine::FilePtr& file)
{
    if (!file.GetBuffer())
        return {};
    const auto bytes = file.GetBuffer()->GetBytes();
    return Bytes(bytes.begin(), bytes.end());
}

// value() throws if deflating fails, so broken test data ends the test instead of being compared.
Bytes Deflated(const Bytes& bytes)
{
    return Engine::ZlibStream::Deflate(bytes).value();
}

// Contains zero bytes and bytes above 0x7F, so handling the contents as a plain C string would
// show up in the comparisons.
const Bytes kBomText = {0xFF, 0xFE, 'H', 0, 'i', 0};

} // namespace

TEST(FilePtr, ReadsItsRangeOfTheHandle)
{
    auto fileSystem = MemoryFileSystem::Make(0, {{L"digits.txt", ToBytes("0123456789")}});
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"digits.txt"));
    // Narrows the open file to the bytes from 2 up to, but not including, 6, which gives the four
    // bytes "2345". The file's own handle is passed back in so that it stays open.
    file.Set(L"digits.txt", L"", 2, 6, true, L"digits.txt", fileSystem, file.GetHandle());

    EXPECT_TRUE(file.ReadIn(false));
    EXPECT_EQ(Contents(file), ToBytes("2345"));
    // A handle that was open before the read stays open afterwards; only one opened for the read
    // itself is closed again.
    EXPECT_NE(file.GetHandle(), nullptr);
}

TEST(FilePtr, ShortOrInvalidReadsFail)
{
    // The range 4 to 20 asks for 16 bytes where the file has 6 left. That is a failure, not a
    // shorter result. The other two ranges are impossible in themselves and get a different
    // message.
    struct {
        const char* what;
        std::int64_t start;
        std::int64_t end;
        const wchar_t* message;
    } cases[] = {
        {"range beyond the end of the file", 4, 20, L"Engine::FilePtr::ReadIn digits.txt could not be read completely!"},
        {"range ending before it starts", 6, 2, L"Engine::FilePtr::ReadIn digits.txt has no valid byte range!"},
        {"negative start", -1, 3, L"Engine::FilePtr::ReadIn digits.txt has no valid byte range!"},
    };
    auto fileSystem = MemoryFileSystem::Make(0, {{L"digits.txt", ToBytes("0123456789")}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::FilePtr file;
        ASSERT_TRUE(fileSystem->GetFile(file, L"digits.txt"));
        file.Set(L"digits.txt", L"", c.start, c.end, true, L"digits.txt", fileSystem, file.GetHandle());
        // Starts after GetFile, so the list holds only what the read reports.
        Engine::LogCapture capture;
        EXPECT_FALSE(file.ReadIn(true));
        // A failed read leaves no partly filled buffer behind.
        EXPECT_EQ(file.GetBuffer(), nullptr);
        EXPECT_EQ(TestSupport::LogMessages(capture), std::vector<std::wstring>{c.message});
    }
}

TEST(FilePtr, EveryReadOfTheHandleIsLocked)
{
    auto fileSystem = MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("alpha")}});
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"a.txt"));
    LogTest::SettingsGuard settings;
    // Raises the debug level so that the lock messages reach the capture.
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = Engine::LogLevel::L4;
    Engine::LogCapture capture;
    ASSERT_TRUE(file.ReadIn(false));
    // The ID is taken from the handle at run time. Exactly one pair is expected: the whole read
    // happens under a single lock.
    const std::wstring id = std::to_wstring(file.GetHandle()->GetID());
    EXPECT_EQ(TestSupport::LogMessages(capture), (std::vector<std::wstring>{L"Engine::LockedFilePtr::Lock ID:" + id,
                                                                             L"Engine::LockedFilePtr::Unlock ID:" + id}));
}

TEST(FilePtr, ReopensThroughItsFileSystemAndClosesAgain)
{
    auto fileSystem = MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("alpha")}});
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"a.txt"));
    // Drops the handle but keeps the name, the range and the file system, which is what the next
    // read needs to open the file again.
    file.ReleaseHandle();

    EXPECT_TRUE(file.ReadIn(false));
    EXPECT_EQ(Contents(file), ToBytes("alpha"));
    EXPECT_EQ(file.GetHandle(), nullptr);
    // One call came from the test and one from the read that reopened the file.
    EXPECT_EQ(fileSystem->getFileCalls, 2);

    // Gone from its file system: a file system alone is no contents.
    fileSystem->files.clear();
    // The first read's contents are dropped, so the next read cannot be answered from them.
    file.ReleaseBuffer();
    // IsSet says that the file belongs to a file system, not that it can still be read.
    EXPECT_TRUE(file.IsSet());
    EXPECT_FALSE(file.ReadIn(false));
}

TEST(FilePtr, NeverOpenedFileHasNothingToRead)
{
    Engine::FilePtr file;
    EXPECT_FALSE(file.IsSet());
    EXPECT_FALSE(file.ReadIn(true));
    // The state is known only once there are contents to look at.
    EXPECT_EQ(file.GetCompressionState(), Engine::FileCompression::UNKNOWN);
}

TEST(FilePtr, InflatesDeflatedContentsOnRequest)
{
    auto fileSystem = MemoryFileSystem::Make(0, {{L"packed.txt", Deflated(kBomText)}});
    for (const bool inflate : {false, true}) {
        SCOPED_TRACE(inflate);
        Engine::FilePtr file;
        ASSERT_TRUE(fileSystem->GetFile(file, L"packed.txt"));
        EXPECT_TRUE(file.ReadIn(inflate));
        if (inflate) {
            EXPECT_EQ(Contents(file), kBomText);
            EXPECT_EQ(file.GetCompressionState(), Engine::FileCompression::UNCOMPRESSED);
            // The range now counts the inflated bytes, 0 to 6 for this text.
            EXPECT_EQ(file.GetStart(), 0);
            EXPECT_EQ(file.GetEnd(), static_cast<std::int64_t>(kBomText.size()));
            // The handle holds the deflated bytes, which the new range no longer describes.
            EXPECT_EQ(file.GetHandle(), nullptr);
        } else {
            // Without the request the stored bytes are passed on unchanged, but they are still
            // recognised as compressed.
            EXPECT_EQ(Contents(file), Deflated(kBomText));
            EXPECT_EQ(file.GetCompressionState(), Engine::FileCompression::COMPRESSED);
        }
    }
}

TEST(FilePtr, CompressionChangesOnlyContentsInTheExpectedState)
{
    // Begins with the two bytes of a zlib header but holds no valid stream. It counts as
    // compressed, so Compress refuses it, and inflating fails, so Uncompress refuses it too. The
    // same two bytes on their own count as plain contents and can be compressed.
    const Bytes fakeStream = {0x78, 0x9C, 'n', 'o', 't', ' ', 'd', 'e', 'f', 'l', 'a', 't', 'e'};
    struct {
        const char* what;
        Bytes stored;
        bool compressWorks;
        bool uncompressWorks;
    } cases[] = {
        {"plain text", kBomText, true, false},
        {"deflated text", Deflated(kBomText), false, true},
        {"only looks deflated", fakeStream, false, false},
        {"two bytes", {0x78, 0x9C}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fileSystem = MemoryFileSystem::Make(0, {{L"f.bin", c.stored}});
        Engine::FilePtr compressed;
        ASSERT_TRUE(fileSystem->GetFile(compressed, L"f.bin"));
        // Called without a read before it: Compress fetches the contents itself. When it refuses,
        // the stored bytes are in the buffer unchanged.
        EXPECT_EQ(compressed.Compress(), c.compressWorks);
        if (c.compressWorks)
            EXPECT_EQ(Engine::ZlibStream::Inflate(Contents(compressed)), c.stored);
        else
            EXPECT_EQ(Contents(compressed), c.stored);

        // Each operation gets a file of its own, since a successful one changes the contents and
        // the state.
        Engine::FilePtr uncompressed;
        ASSERT_TRUE(fileSystem->GetFile(uncompressed, L"f.bin"));
        EXPECT_EQ(uncompressed.Uncompress(), c.uncompressWorks);
        if (c.uncompressWorks)
            EXPECT_EQ(Contents(uncompressed), kBomText);
        else
            EXPECT_EQ(Contents(uncompressed), c.stored);

        // A read with inflate keeps what does not inflate as it is.
        Engine::FilePtr read;
        ASSERT_TRUE(fileSystem->GetFile(read, L"f.bin"));
        EXPECT_TRUE(read.ReadIn(true));
        EXPECT_EQ(Contents(read), c.uncompressWorks ? kBomText : c.stored);
    }
}

TEST(FilePtr, ResetForgetsEverything)
{
    auto fileSystem = MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("alpha")}});
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"a.txt"));
    ASSERT_TRUE(file.ReadIn(false));
    file.Reset();
    EXPECT_FALSE(file.IsSet());
    EXPECT_EQ(file.GetFileName(), L"");
    EXPECT_EQ(file.GetOpenName(), L"");
    EXPECT_EQ(file.GetEnd(), 0);
}

TEST(FileBuffer, ZerosAppendedKeepTheBytesAndAFileReadInTakesThemWithoutACopy)
{
    // A file of a megabyte or more is viewed rather than read; its bytes differ page to page.
    Bytes album((1u << 20) + 5);
    // Dividing by 4096 shifts the pattern by one per page: byte 0 is 0, byte 4096 is 1. A view
    // that repeated or swapped neighbouring pages would not compare equal.
    for (std::size_t i = 0; i < album.size(); ++i)
        album[i] = static_cast<std::uint8_t>(i / 4096 + i);
    auto fileSystem = MemoryFileSystem::Make(0, {{L"song.mp3", ToBytes("frames")}, {L"album.mp3", album}});
    // The file ends with this function while its buffer is returned, so the contents, viewed ones
    // included, have to stay valid without it.
    const auto readIn = [&](const wchar_t* name) -> std::shared_ptr<Engine::FileBuffer> {
        Engine::FilePtr file;
        if (!fileSystem->GetFile(file, name) || !file.ReadIn(false))
            return nullptr;
        return file.GetBuffer();
    };
    const std::shared_ptr<Engine::FileBuffer> read = readIn(L"song.mp3");
    const std::shared_ptr<Engine::FileBuffer> viewed = readIn(L"album.mp3");
    ASSERT_TRUE(read && viewed);
    EXPECT_EQ(Bytes(viewed->GetBytes().begin(), viewed->GetBytes().end()), album);
    Engine::FileBuffer taken(ToBytes("frames"));
    // The order of the rows matters. The first row of each pair uses up the spare room, so in the
    // second a single zero no longer fits and the bytes move. Bytes taken over from a vector have
    // no spare room at all.
    struct {
        const char* what;
        Engine::FileBuffer& buffer;
        std::uint32_t zeros;
        bool inPlace;
    } cases[] = {
        {"read from a file, within its spare room", *read, Engine::FileBuffer::kSpareBytes, true},
        {"read from a file, past its spare room", *read, 1, false},
        {"a large file, within its spare room", *viewed, Engine::FileBuffer::kSpareBytes, true},
        {"a large file, past its spare room", *viewed, 1, false},
        {"bytes taken over", taken, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::span<const std::uint8_t> before = c.buffer.GetBytes();
        // Copied before appending, because moving the bytes would leave the earlier span pointing
        // at freed memory.
        Bytes expected(before.begin(), before.end());
        expected.resize(expected.size() + c.zeros, 0);
        const std::uint8_t* const data = c.buffer.GetData();
        ASSERT_TRUE(c.buffer.AppendZeros(c.zeros));
        const auto after = c.buffer.GetBytes();
        EXPECT_EQ(Bytes(after.begin(), after.end()), expected);
        // Only the addresses are compared: the same address means that the zeros were written
        // behind the existing bytes.
        EXPECT_EQ(c.buffer.GetData() == data, c.inPlace);
    }
}
