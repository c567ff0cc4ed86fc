#include "engine/plugins/gobfs/GOBDirectory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace GOBFS {

namespace {

constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kChainRecordSize = 16;
constexpr std::uint64_t kTableNameSize = 260;
constexpr std::uint64_t kTableRecordSize = 8 + kTableNameSize;
// Windows' longest path; anything longer is no name the engine could ask for.
constexpr std::uint64_t kMaxNameLength = 32767;

enum class Layout { None, Table, Chain };

std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
         | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

Layout LayoutOf(const std::uint8_t* magic)
{
    if (std::memcmp(magic, "2GOB", 4) == 0)
        return Layout::Chain;
    if (std::memcmp(magic, "GOB", 3) == 0)
        return Layout::Table;
    return Layout::None;
}

std::string LoweredName(const std::uint8_t* bytes, std::size_t length)
{
    std::string name(reinterpret_cast<const char*>(bytes), length);
    name.erase(std::min(name.find('\0'), name.size()));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

std::wstring RecordProblem(std::size_t index, const wchar_t* what)
{
    return L"entry " + std::to_wstring(index) + L": " + what;
}

bool DataFits(std::uint64_t offset, std::uint64_t size, std::uint64_t length)
{
    return offset <= length && size <= length - offset;
}

void ReadChain(ArchiveReader& archive, std::uint32_t count, GOBDirectory& directory)
{
    const std::uint64_t length = archive.Length();
    std::uint64_t position = kHeaderSize;
    std::vector<std::uint8_t> name;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::array<std::uint8_t, kChainRecordSize> record{};
        if (!DataFits(position, kChainRecordSize, length) || !archive.ReadAt(position, record)) {
            directory.problem = RecordProblem(index, L"the record lies outside the archive");
            return;
        }
        const std::uint32_t nameStart = ReadU32(&record[0]);
        const std::uint32_t dataStart = ReadU32(&record[4]);
        const std::uint32_t dataSize = ReadU32(&record[8]);
        const std::uint32_t compressed = ReadU32(&record[12]);
        if (nameStart > dataStart) {
            directory.problem = RecordProblem(index, L"the name starts after the data");
            return;
        }
        if (dataStart - nameStart > kMaxNameLength) {
            directory.problem = RecordProblem(index, L"the name is too long");
            return;
        }
        if (!DataFits(dataStart, dataSize, length)) {
            directory.problem = RecordProblem(index, L"the data lies outside the archive");
            return;
        }
        name.resize(dataStart - nameStart);
        if (!archive.ReadAt(nameStart, name)) {
            directory.problem = RecordProblem(index, L"the name cannot be read");
            return;
        }
        directory.entries.push_back({dataStart, dataSize, compressed, LoweredName(name.data(), name.size())});

        // The chain must move forward, or a hostile archive could send it round in circles.
        const std::uint64_t next = std::uint64_t{dataStart} + dataSize;
        if (index + 1 < count && next < position + kChainRecordSize) {
            directory.problem = RecordProblem(index + 1, L"the record does not follow the one before");
            return;
        }
        position = next;
    }
}

void ReadTable(ArchiveReader& archive, std::uint32_t count, GOBDirectory& directory)
{
    const std::uint64_t length = archive.Length();
    std::array<std::uint8_t, kTableRecordSize> record{};
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint64_t position = kHeaderSize + index * kTableRecordSize;
        if (!DataFits(position, kTableRecordSize, length) || !archive.ReadAt(position, record)) {
            directory.problem = RecordProblem(index, L"the record lies outside the archive");
            return;
        }
        const std::uint32_t dataOffset = ReadU32(&record[0]);
        const std::uint32_t dataSize = ReadU32(&record[4]);
        const std::uint8_t* nameBytes = &record[8];
        if (std::find(nameBytes, nameBytes + kTableNameSize, 0) == nameBytes + kTableNameSize) {
            directory.problem = RecordProblem(index, L"the name has no terminating zero");
            return;
        }
        if (!DataFits(dataOffset, dataSize, length)) {
            directory.problem = RecordProblem(index, L"the data lies outside the archive");
            return;
        }
        directory.entries.push_back({dataOffset, dataSize, 0, LoweredName(nameBytes, kTableNameSize)});
    }
}

} // namespace

GOBDirectory ReadGOBDirectory(ArchiveReader& archive)
{
    GOBDirectory directory;
    const std::uint64_t length = archive.Length();
    std::array<std::uint8_t, kHeaderSize> header{};
    if (length < 4 || !archive.ReadAt(0, std::span(header).first(4)))
        return directory;
    const Layout layout = LayoutOf(header.data());
    if (layout == Layout::None)
        return directory;
    if (length < kHeaderSize || !archive.ReadAt(0, header)) {
        directory.problem = L"the header is cut short";
        return directory;
    }

    const std::uint32_t count = ReadU32(&header[4]);
    // Reserve only what the archive could hold, not what the count claims.
    const std::uint64_t recordSize = layout == Layout::Chain ? kChainRecordSize : kTableRecordSize;
    directory.entries.reserve(std::min<std::uint64_t>(count, (length - kHeaderSize) / recordSize));
    if (layout == Layout::Chain)
        ReadChain(archive, count, directory);
    else
        ReadTable(archive, count, directory);
    return directory;
}

} // namespace GOBFS
