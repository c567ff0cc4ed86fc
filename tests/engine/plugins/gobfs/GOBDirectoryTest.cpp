/*
 * Checks how the directory of an archive is read in two layouts: a chain, where one record leads
 * to the next, and a table of fixed-size records after an 8-byte header. Archives are built in
 * memory, wrapped in a reader that reports reads past the end, and handed to ReadGOBDirectory.
 * Intact archives must give names, offsets and sizes that lead back to the stored bytes. Damaged
 * copies must give the entries before the damage and a text that names the problem.
 */
#include "engine/plugins/gobfs/GOBDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "ArchiveBuilder.h"

using namespace GOBFSTest;

namespace {

class MemoryArchive final : public GOBFS::ArchiveReader {
public:
    explicit MemoryArchive(Bytes bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t Length() const override { return m_bytes.size(); }

    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override
    {
        // A reader that trusted the directory would read out of range here.
        EXPECT_LE(offset + bytes.size(), m_bytes.size());
        // EXPECT_LE only records a failure and carries on, so the range is tested again to keep
        // copy_n inside the buffer.
        if (offset + bytes.size() > m_bytes.size())
            return false;
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
        return true;
    }

private:
    Bytes m_bytes;
};

GOBFS::GOBDirectory Read(Bytes bytes)
{
    MemoryArchive archive(std::move(bytes));
    return GOBFS::ReadGOBDirectory(archive);
}

const std::vector<ArchiveEntry> kTwoEntries = {
    {"Data\\Foo.txt", ToBytes("foo contents"), false},
    {"Sounds\\Click.WAV", ToBytes("pretend this is deflated"), true},
};

// A damage done to a copy of a good archive; how many entries the directory keeps then, and the
// problem it names.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> damage;
    // Where the problem names an entry, its zero-based number equals this count: with one entry
    // kept, the text speaks of entry 1.
    std::size_t entriesKept;
    const wchar_t* problem;
};

// Reading stops at the first bad record: the entries before it are kept whole.
void ExpectReadingStopsAtTheDamage(const Bytes& good, std::initializer_list<Damage> damages)
{
    for (const Damage& c : damages) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each damage keeps the cases independent of one another.
        Bytes archive = good;
        c.damage(archive);
        const GOBFS::GOBDirectory directory = Read(archive);
        EXPECT_EQ(directory.entries.size(), c.entriesKept);
        EXPECT_EQ(directory.problem, c.problem);
        if (!directory.entries.empty()) {
            EXPECT_EQ(directory.entries[0].name, "data\\foo.txt");
        }
    }
}

} // namespace

TEST(GOBDirectory, ReadsBothLayoutsCompletely)
{
    struct {
        const char* what;
        Bytes archive;
        std::uint32_t compressedFlagOfSecond;
    } cases[] = {
        {"chain", BuildChainArchive(kTwoEntries), 1},
        {"table", BuildTableArchive(kTwoEntries), 0},
        {"table with another fourth byte", BuildTableArchive(kTwoEntries, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GOBFS::GOBDirectory directory = Read(c.archive);
        EXPECT_EQ(directory.problem, L"");
        ASSERT_EQ(directory.entries.size(), 2u);
        EXPECT_EQ(directory.entries[0].name, "data\\foo.txt");
        EXPECT_EQ(directory.entries[1].name, "sounds\\click.wav");
        EXPECT_EQ(directory.entries[0].compressed, 0u);
        EXPECT_EQ(directory.entries[1].compressed, c.compressedFlagOfSecond);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& entry = directory.entries[i];
            // The offset counts from the start of the archive. Bytes are compared as stored, so
            // the directory reader does not unpack an entry marked as compressed.
            const Bytes data(c.archive.begin() + entry.dataOffset,
                             c.archive.begin() + entry.dataOffset + entry.dataSize);
            EXPECT_EQ(data, kTwoEntries[i].data);
        }
    }
}

TEST(GOBDirectory, OtherFilesHaveNoEntries)
{
    // A file that does not begin like an archive has no entries and no problem either. The empty
    // and the 3-byte file count the same way, whereas a header cut short after a good beginning is
    // reported.
    const Bytes files[] = {{}, {'2', 'G', 'O'}, ToBytes("PK\x03\x04 not an archive"), ToBytes("gob1lower")};
    for (const auto& file : files) {
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        const GOBFS::GOBDirectory directory = Read(file);
        EXPECT_TRUE(directory.entries.empty());
        EXPECT_EQ(directory.problem, L"");
    }
}

TEST(GOBDirectory, ChainStopsAtTheFirstBadRecord)
{
    std::vector<std::size_t> records;
    const Bytes good = BuildChainArchive(kTwoEntries, &records);
    const std::size_t second = records[1];
    const auto length = static_cast<std::uint32_t>(good.size());

    // A chain record holds the name start at +0, the data start at +4 and the data size at +8; the
    // name fills the space between the two starts. Cutting at second + 10 therefore splits the
    // size field. A size of 0xFFFFFFFF needs a sum wider than 32 bits: with data starting at 80 it
    // would wrap to 79 and seem to fit.
    ExpectReadingStopsAtTheDamage(good, {
        {"header cut short", [](Bytes& b) { b.resize(6); }, 0, L"the header is cut short"},
        {"count beyond the records", [](Bytes& b) { PutU32(b, 4, 0xFFFFFFFF); }, 2,
         L"entry 2: the record lies outside the archive"},
        {"record cut short", [&](Bytes& b) { b.resize(second + 10); }, 1,
         L"entry 1: the record lies outside the archive"},
        {"name start after data start", [&](Bytes& b) { PutU32(b, second, length); }, 1,
         L"entry 1: the name starts after the data"},
        {"name start beyond the archive", [&](Bytes& b) { PutU32(b, second, 0xFFFFFFF0); }, 1,
         L"entry 1: the name starts after the data"},
        {"data start beyond the archive", [&](Bytes& b) { PutU32(b, second + 4, length + 1); }, 1,
         L"entry 1: the data lies outside the archive"},
        {"name too long", [&](Bytes& b) { PutU32(b, second, 0); PutU32(b, second + 4, 40000); }, 1,
         L"entry 1: the name is too long"},
        {"data size beyond the archive", [&](Bytes& b) { PutU32(b, second + 8, length); }, 1,
         L"entry 1: the data lies outside the archive"},
        {"data size wraps around", [&](Bytes& b) { PutU32(b, second + 8, 0xFFFFFFFF); }, 1,
         L"entry 1: the data lies outside the archive"},
        {"chain points back at itself", [&](Bytes& b) {
             // The count must promise a third record, or reading would end after two entries
             // without a problem. With an empty name and no data at second, the next record would
             // begin at second again, so entry 1 is kept and the step to entry 2 is refused.
             PutU32(b, 4, 3);
             PutU32(b, second + 4, static_cast<std::uint32_t>(second));
             PutU32(b, second + 8, 0);
             PutU32(b, second, static_cast<std::uint32_t>(second));
         }, 2, L"entry 2: the record does not follow the one before"},
    });
}

TEST(GOBDirectory, TableStopsAtTheFirstBadRecord)
{
    const Bytes good = BuildTableArchive(kTwoEntries);
    const std::size_t second = 8 + kTableRecordSize;
    const auto length = static_cast<std::uint32_t>(good.size());

    // A table record holds the data offset at +0, the data size at +4 and the name from +8.
    // Cutting at second + 100 leaves record 0 whole but removes the data behind the table, so
    // entry 0 fails and not entry 1.
    ExpectReadingStopsAtTheDamage(good, {
        {"count beyond the table", [](Bytes& b) { PutU32(b, 4, 0x7FFFFFFF); }, 2,
         L"entry 2: the record lies outside the archive"},
        {"archive cut inside the table", [&](Bytes& b) { b.resize(second + 100); }, 0,
         L"entry 0: the data lies outside the archive"},
        {"data offset beyond the archive", [&](Bytes& b) { PutU32(b, second, length + 1); }, 1,
         L"entry 1: the data lies outside the archive"},
        {"data size beyond the archive", [&](Bytes& b) { PutU32(b, second + 4, length); }, 1,
         L"entry 1: the data lies outside the archive"},
        {"name without a zero byte", [&](Bytes& b) { std::fill_n(b.begin() + second + 8, 260, 'x'); }, 1,
         L"entry 1: the name has no terminating zero"},
    });
}
