/*
 * Keeps a run of bytes in whichever storage it arrived in, a vector, an unfilled array or a file
 * view, and reaches it through one pointer and size. Copies go through Assign, so a copy ends up
 * in a vector of its own. AppendZeros grows in place while there is spare room and otherwise moves
 * the bytes into the vector. Whatever changes the storage must also renew m_data.
 */
#include "engine/engine/resources/FileBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/kernel/FileView.h"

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

// The pointer and the size are taken from m_bytes after the move, which relies on the class
// declaring m_bytes before them.
FileBuffer::FileBuffer(std::vector<std::uint8_t>&& bytes)
    : m_bytes(std::move(bytes))
    , m_data(m_bytes.data())
    , m_size(static_cast<std::uint32_t>(m_bytes.size()))
{
}

FileBuffer::FileBuffer(Unfilled, std::uint32_t size)
    : m_unfilled(std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t{size} + kSpareBytes))
    , m_data(m_unfilled.get())
    , m_size(size)
    , m_spareCapacity(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{size} + kSpareBytes, UINT32_MAX)))
{
}

FileBuffer::FileBuffer(std::unique_ptr<Platform::FileView> view)
    : m_view(std::move(view))
    , m_data(m_view->GetData())
    , m_size(static_cast<std::uint32_t>(m_view->GetSize()))
    , m_spareCapacity(static_cast<std::uint32_t>(std::min<std::uint64_t>(m_view->GetCapacity(), UINT32_MAX)))
{
}

FileBuffer::~FileBuffer() = default;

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

std::shared_ptr<FileBuffer> FileBuffer::MakeFromView(std::unique_ptr<Platform::FileView> view)
{
    if (!view || view->GetSize() >= UINT32_MAX)
        return nullptr;
    return std::shared_ptr<FileBuffer>(new FileBuffer(std::move(view)));
}

bool FileBuffer::AppendZeros(std::uint32_t count)
{
    if (count > UINT32_MAX - m_size)
        return false;
    const std::uint32_t size = m_size + count;
    // The capacity counts from the first byte: 100 unfilled bytes give 116, so 10 zeros and then 6
    // more fit in place, and one further zero moves everything to the vector.
    if ((m_unfilled || m_view) && size <= m_spareCapacity) {
        std::memset(m_data + m_size, 0, count);
    } else {
        // Copied before the resets, since m_data still points into the storage they free.
        if (m_unfilled || m_view)
            m_bytes.assign(m_data, m_data + m_size);
        m_unfilled.reset();
        m_view.reset();
        m_spareCapacity = 0;
        m_bytes.resize(size, 0);
        m_data = m_bytes.data();
    }
    m_size = size;
    return true;
}

void FileBuffer::Assign(const std::uint8_t* bytes, std::uint32_t size)
{
    m_bytes.assign(bytes, bytes + size);
    m_unfilled.reset();
    m_view.reset();
    m_spareCapacity = 0;
    m_data = m_bytes.data();
    m_size = size;
}

} // namespace Engine
