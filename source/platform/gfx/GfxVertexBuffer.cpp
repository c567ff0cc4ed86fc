#include "platform/gfx/GfxVertexBuffer.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/gfx/internal/DeviceCore.h"

namespace Platform {

using GfxInternal::ContextScope;
using GfxInternal::VertexBufferData;

GfxVertexBuffer::GfxVertexBuffer(std::unique_ptr<VertexBufferData> data)
    : m_data(std::move(data))
{
}

GfxVertexBuffer::~GfxVertexBuffer()
{
    m_data->core->DeleteBuffer(m_data->glBuffer);
}

std::uint32_t GfxVertexBuffer::GetSize() const
{
    return static_cast<std::uint32_t>(m_data->cpu.size());
}

GfxResult GfxVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const auto total = static_cast<std::uint32_t>(m_data->cpu.size());
    if (offset > total || (size != 0 && size > total - offset))
        return D3DERR_INVALIDCALL;
    std::lock_guard guard(m_data->lock);
    if (m_data->locked)
        return D3DERR_INVALIDCALL;
    const std::uint32_t length = size == 0 ? total - offset : size;
    // A write-only buffer locked with DISCARD or NOOVERWRITE is written straight into GL's
    // storage: nobody reads it back, so the CPU copy and a second pass over the bytes are saved.
    // Discard: the old contents are invalidated, so a driver may hand out fresh storage while
    // queued draws keep the old one (re-specifying the store with glBufferData instead made
    // software drivers allocate and zero the whole buffer at every wrap of a ring).
    // No-overwrite: the caller promised not to touch what queued draws read, so no waiting.
    void* mapped = nullptr;
    if (m_data->glBuffer != 0 && length != 0 && (m_data->usage & D3DUSAGE_WRITEONLY) != 0 &&
        (flags & D3DLOCK_READONLY) == 0 && (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0) {
        ContextScope scope(*m_data->core);
        glBindBuffer(GL_ARRAY_BUFFER, m_data->glBuffer);
        const GLbitfield access = (flags & D3DLOCK_DISCARD) != 0 ? GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT
                                                                 : GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        mapped = glMapBufferRange(GL_ARRAY_BUFFER, offset, length, access);
    }
    m_data->locked = true;
    m_data->mapped = mapped != nullptr;
    m_data->lockOffset = offset;
    m_data->lockSize = length;
    m_data->lockFlags = flags;
    *data = mapped != nullptr ? mapped : m_data->cpu.data() + offset;
    return D3D_OK;
}

GfxResult GfxVertexBuffer::Unlock()
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
    bool mapped = false;
    {
        std::lock_guard guard(m_data->lock);
        if (!m_data->locked)
            return D3DERR_INVALIDCALL;
        m_data->locked = false;
        mapped = m_data->mapped;
        m_data->mapped = false;
        offset = m_data->lockOffset;
        size = m_data->lockSize;
        flags = m_data->lockFlags;
    }
    if (mapped) {
        ContextScope scope(*m_data->core);
        glBindBuffer(GL_ARRAY_BUFFER, m_data->glBuffer);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        return D3D_OK;
    }
    if (m_data->glBuffer == 0 || size == 0 || (flags & D3DLOCK_READONLY) != 0)
        return D3D_OK;
    ContextScope scope(*m_data->core);
    glBindBuffer(GL_ARRAY_BUFFER, m_data->glBuffer);
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0) {
        const GLbitfield access = (flags & D3DLOCK_DISCARD) != 0
                                      ? GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT
                                      : GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, size, access);
        if (target != nullptr) {
            std::copy_n(m_data->cpu.data() + offset, size, static_cast<std::uint8_t*>(target));
            glUnmapBuffer(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, offset, size, m_data->cpu.data() + offset);
        }
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, m_data->cpu.data() + offset);
    }
    return D3D_OK;
}

GfxVertexDeclaration::GfxVertexDeclaration(const GfxVertexElement* elements, std::uint32_t count)
    : m_elements(std::make_unique<GfxVertexElement[]>(count))
    , m_count(count)
{
    std::copy_n(elements, count, m_elements.get());
}

GfxVertexDeclaration::~GfxVertexDeclaration() = default;

const GfxVertexElement* GfxVertexDeclaration::GetElements(std::uint32_t* count) const
{
    if (count != nullptr)
        *count = m_count;
    return m_elements.get();
}

} // namespace Platform
