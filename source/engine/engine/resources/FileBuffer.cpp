#include "engine/engine/resources/FileBuffer.h"

namespace Engine {

FileBuffer::FileBuffer(std::uint32_t size) : m_bytes(size)
{
}

FileBuffer::FileBuffer(const std::uint8_t* bytes, std::uint32_t size) : m_bytes(bytes, bytes + size)
{
}

FileBuffer::FileBuffer(std::vector<std::uint8_t>&& bytes) : m_bytes(std::move(bytes))
{
}

FileBuffer& FileBuffer::operator=(const FileBuffer& other)
{
    // The object part keeps its id; only the bytes are copied.
    m_bytes = other.m_bytes;
    return *this;
}

} // namespace Engine
