#pragma once
// Builds game archives byte by byte for the tests, in either directory layout.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GOBFSTest {

using Bytes = std::vector<std::uint8_t>;

inline void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void AppendU32(Bytes& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, value);
}

struct ArchiveEntry {
    std::string name;
    Bytes data;
    bool compressed = false;
};

// "2GOB": each record directly before its name, the name (with a zero byte) before the data.
// Returns the archive and, through recordOffsets, where each record starts.
inline Bytes BuildChainArchive(const std::vector<ArchiveEntry>& entries,
                               std::vector<std::size_t>* recordOffsets = nullptr)
{
    Bytes bytes = {'2', 'G', 'O', 'B'};
    AppendU32(bytes, static_cast<std::uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        const std::size_t record = bytes.size();
        if (recordOffsets)
            recordOffsets->push_back(record);
        const std::size_t nameStart = record + 16;
        const std::size_t dataStart = nameStart + entry.name.size() + 1;
        AppendU32(bytes, static_cast<std::uint32_t>(nameStart));
        AppendU32(bytes, static_cast<std::uint32_t>(dataStart));
        AppendU32(bytes, static_cast<std::uint32_t>(entry.data.size()));
        AppendU32(bytes, entry.compressed ? 1 : 0);
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    }
    return bytes;
}

constexpr std::size_t kTableRecordSize = 268;

// 'G', 'O', 'B', fourth: a table of 268-byte records, then the data in entry order.
inline Bytes BuildTableArchive(const std::vector<ArchiveEntry>& entries, std::uint8_t fourth = '1')
{
    Bytes bytes = {'G', 'O', 'B', fourth};
    AppendU32(bytes, static_cast<std::uint32_t>(entries.size()));
    std::size_t dataOffset = 8 + entries.size() * kTableRecordSize;
    for (const auto& entry : entries) {
        AppendU32(bytes, static_cast<std::uint32_t>(dataOffset));
        AppendU32(bytes, static_cast<std::uint32_t>(entry.data.size()));
        std::uint8_t name[260] = {};
        std::memcpy(name, entry.name.data(), std::min<std::size_t>(entry.name.size(), sizeof name));
        bytes.insert(bytes.end(), name, name + sizeof name);
        dataOffset += entry.data.size();
    }
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    return bytes;
}

inline Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace GOBFSTest
