#pragma once
// The directory of a game archive, read and checked against the archive's length.
//
// All numbers are unsigned 32-bit little-endian; offsets count from the archive's first byte.
// Header: a magic of four bytes and an entry count. The magic "2GOB" selects a chain of
// records {name start, data start, data size, compressed}, each followed by the next at data
// start + data size. 'G', 'O', 'B' and any fourth byte select a table of records {data offset,
// data size, name of 260 bytes ending with a zero byte}, whose entries are never compressed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GOBFS {

struct GOBEntry {
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t compressed = 0;
    std::string name; // 8-bit, A to Z lowered
};

// Random access to the bytes of one archive.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    virtual std::uint64_t Length() const = 0;
    // Fills `bytes` from `offset`; false when that many bytes could not be read.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
};

struct GOBDirectory {
    std::vector<GOBEntry> entries; // the good records, in archive order
    // Empty when the directory was read to its end (or the file is no archive); otherwise why
    // reading stopped. The entries before the bad record are kept.
    std::wstring problem;
};

// Reads the directory. A file with another magic yields no entries and no problem.
GOBDirectory ReadGOBDirectory(ArchiveReader& archive);

} // namespace GOBFS
