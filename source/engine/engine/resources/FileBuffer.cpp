#include "engine/engine/resources/FileBuffer.h"

namespace Engine {

FileBuffer::FileBuffer(std::uint32_t size) : m_bytes(size), m_data(m_bytes.data()), m_size(size)
{
}

FileBuffer::FileBuffer(const std::uint8_t* bytes, std::uint32_t size)
    : m_bytes(bytes, bytes + size)
    , m_data(m_bytes.data())
    , m_size(size)
{
}

FileBuffer::FileBuffer(std::vector<std::uint8_t>&& bytes)
    : m_bytes(std::move(bytes))
    , m_data(m_bytes.data())
    , m_size(static_cast<std::uint32_t>(m_bytes.size()))
{
}

FileBuffer::FileBuffer(Unfilled, std::uint32_t size)
    : m_unfilled(std::make_unique_for_overwrite<std::uint8_t[]>(size))
    , m_data(m_unfilled.get())
    , m_size(size)
{
}

FileBuffer::FileBuffer(const FileBuffer& other) : Object(other)
{
    Assign(other.m_data, other.m_size);
}

FileBuffer& FileBuffer::operator=(const FileBuffer& other)
{
    // The object part keeps its id; only the bytes are copied.
    if (this != &other)
        Assign(other.m_data, other.m_size);
    return *this;
}

std::shared_ptr<FileBuffer> FileBuffer::MakeUnfilled(std::uint32_t size)
{
    return std::shared_ptr<FileBuffer>(new FileBuffer(Unfilled{}, size));
}

void FileBuffer::Assign(const std::uint8_t* bytes, std::uint32_t size)
{
    m_bytes.assign(bytes, bytes + size);
    m_unfilled.reset();
    m_data = m_bytes.data();
    m_size = size;
}

} // namespace Engine
