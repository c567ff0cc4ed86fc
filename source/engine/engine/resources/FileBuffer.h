#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/engine/foundation/Object.h"

namespace Engine {

// Bytes of a file, shared by pointer between a file and whoever reads it.
class FileBuffer : public Object {
public:
    explicit FileBuffer(std::uint32_t size);
    FileBuffer(const std::uint8_t* bytes, std::uint32_t size);
    // Takes the bytes over; at most 4 GB - 1 of them, the size being 32-bit.
    explicit FileBuffer(std::vector<std::uint8_t>&& bytes);
    FileBuffer(const FileBuffer& other) = default;
    FileBuffer& operator=(const FileBuffer& other);

    std::uint8_t* GetData() { return m_bytes.data(); }
    const std::uint8_t* GetData() const { return m_bytes.data(); }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::span<const std::uint8_t> GetBytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Engine
