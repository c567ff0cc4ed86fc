/*
 * Lets callers write vertex data into a CPU copy and turns each writing unlock into an upload
 * command recorded among the frame's draws. Lock and Unlock must alternate, and one range can be
 * locked at a time. Before bytes change, uploads that still read them are detached and cached
 * hashes of them dropped. The vertex declaration is a fixed copy of its elements.
 */
#include "platform/gfx/GfxVertexBuffer.h"

#include <algorithm>
#include <optional>

#include <epoxy/gl.h>

#include "platform/gfx/internal/DeviceCore.h"

namespace Platform {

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
    return m_data->length;
}

GfxResult GfxVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const std::uint32_t total = m_data->length;
    // Comparing with total - offset avoids the overflow offset + size could have: of 100 bytes,
    // offset 60 with size 50 fails because 50 > 40.
    if (offset > total || (size != 0 && size > total - offset))
        return D3DERR_INVALIDCALL;
    const std::uint32_t length = size == 0 ? total - offset : size;
    const bool writes = (flags & D3DLOCK_READONLY) == 0;
    // Writing into the CPU copy: recorded uploads that read the range there keep what they read.
    // Draws read the copy under the device lock too.
    std::optional<GfxInternal::DeviceLock> deviceLock;
    // The first lock needs the device lock even to read, because it creates the CPU copy.
    if (writes || m_data->cpu.empty())
        deviceLock.emplace(*m_data->core);
    std::lock_guard guard(m_data->lock);
    if (m_data->locked)
        return D3DERR_INVALIDCALL;
    if (m_data->cpu.empty())
        m_data->cpu.resize(total);
    if (writes)
        Written(offset, length);
    m_data->locked = true;
    m_data->lockOffset = offset;
    m_data->lockSize = length;
    m_data->lockFlags = flags;
    *data = m_data->cpu.data() + offset;
    return D3D_OK;
}

GfxResult GfxVertexBuffer::Unlock()
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
    {
        std::lock_guard guard(m_data->lock);
        if (!m_data->locked)
            return D3DERR_INVALIDCALL;
        m_data->locked = false;
        offset = m_data->lockOffset;
        size = m_data->lockSize;
        flags = m_data->lockFlags;
    }
    // An empty range, such as size 0 at the very end, locks and unlocks without recording
    // anything.
    if (m_data->glBuffer == 0 || size == 0 || (flags & D3DLOCK_READONLY) != 0)
        return D3D_OK;
    GfxInternal::DeviceLock deviceLock(*m_data->core);
    // The device lock was free since Lock, so what was noted about the range meanwhile is dropped
    // again.
    Written(offset, size);
    GfxInternal::FrameCommand upload(GfxInternal::FrameCommand::Kind::Write);
    upload.buffer = GfxInternal::Held<GfxVertexBuffer>(this);
    upload.offset = offset;
    upload.size = size;
    upload.lockFlags = flags;
    m_data->core->Submit(std::move(upload));
    return D3D_OK;
}

void GfxVertexBuffer::Written(std::uint32_t offset, std::uint32_t size)
{
    m_data->core->DetachRecordedUploads(*m_data, offset, size);
    // Ranges that merely touch do not overlap: a hash of bytes 0 to 63 survives a write starting
    // at 64.
    std::erase_if(m_data->rangeHashes, [&](const GfxInternal::VertexBufferData::RangeHash& known) {
        return known.offset < offset + size && offset < known.offset + known.size;
    });
}

GfxVertexDeclaration::GfxVertexDeclaration(const GfxVertexElement* elements, std::uint32_t count)
    : m_elements(std::make_unique<GfxVertexElement[]>(count))
    , m_count(count)
{
    // Copies exactly count elements and does not look for an end marker, so the caller's array may
    // go away afterwards.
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
