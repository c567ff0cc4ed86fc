/*
 * Gives callers D3D9-style access to a GL texture's mip levels through a CPU copy of each. A lock
 * reads device-drawn texels back from GL first, marks the level locked and hands out a pointer
 * into its copy; the matching unlock uploads the remembered rectangle unless the lock was
 * read-only. Both run the recorded commands before they touch GL, so earlier draws see the texels
 * they were recorded with. Surfaces are thin views that forward to their texture and share its
 * reference count. Where both are needed, the device lock is taken before the texture's own lock.
 */
#include "platform/gfx/GfxTexture.h"

#include <cstring>
#include <string>

#include <epoxy/gl.h>

#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/GfxFormats.h"

namespace Platform {

using GfxInternal::ContextScope;
using GfxInternal::TextureData;

namespace {

// A bytewise compare is enough because GfxGuid has no padding: 4 + 2 + 2 + 8 bytes make 16.
bool SameGuid(const GfxGuid& a, const GfxGuid& b)
{
    return std::memcmp(&a, &b, sizeof(GfxGuid)) == 0;
}

} // namespace

GfxTexture::GfxTexture(std::unique_ptr<TextureData> data)
    : m_data(std::move(data))
{
    // One surface per level is made up front and lives as long as the texture, so repeated
    // GetSurfaceLevel calls return the same pointer.
    m_data->surfaces.resize(m_data->levels.size(), nullptr);
    for (std::uint32_t i = 0; i < m_data->levels.size(); ++i)
        m_data->surfaces[i] = new GfxSurface(*this, i);
}

GfxTexture::~GfxTexture()
{
    // Deleted directly, since a surface's Release would forward to the texture that is being
    // destroyed.
    for (GfxSurface* surface : m_data->surfaces)
        delete surface;
    m_data->core->GiveBackTexture(*m_data);
}

std::uint32_t GfxTexture::GetLevelCount() const
{
    return static_cast<std::uint32_t>(m_data->levels.size());
}

GfxResult GfxTexture::GetLevelDesc(std::uint32_t level, GfxSurfaceDesc* description) const
{
    if (level >= m_data->levels.size() || description == nullptr)
        return D3DERR_INVALIDCALL;
    description->Format = m_data->format->format;
    description->Type = D3DRTYPE_SURFACE;
    description->Usage = m_data->usage;
    description->Pool = m_data->pool;
    description->MultiSampleType = 0;
    description->MultiSampleQuality = 0;
    description->Width = m_data->levels[level].width;
    description->Height = m_data->levels[level].height;
    return D3D_OK;
}

GfxResult GfxTexture::GetSurfaceLevel(std::uint32_t level, GfxSurface** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= m_data->surfaces.size())
        return D3DERR_INVALIDCALL;
    // The reference goes on the texture; releasing the surface later drops it again. Failed calls
    // return before this and leave the count alone.
    AddRef();
    *surface = m_data->surfaces[level];
    return D3D_OK;
}

GfxResult GfxTexture::LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags)
{
    if (locked == nullptr || level >= m_data->levels.size())
        return D3DERR_INVALIDCALL;
    GfxInternal::TextureLevel& data = m_data->levels[level];
    GfxRect area{0, 0, static_cast<std::int32_t>(data.width), static_cast<std::int32_t>(data.height)};
    if (rect != nullptr) {
        // Empty and inverted rectangles are refused as well as those that stick out: on a 64x64
        // level, left 64 with right 64 fails, left 63 with right 64 passes.
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    const bool drawn = m_data->IsDrawnByDevice();
    // Device-drawn texels live in GL: read them back first, under the device lock.
    std::unique_ptr<ContextScope> scope;
    if (drawn)
        scope = std::make_unique<ContextScope>(*m_data->core);
    // What is recorded may draw into it.
    if (drawn)
        m_data->core->RunRecorded();
    std::lock_guard guard(m_data->lock);
    if (data.locked)
        return D3DERR_INVALIDCALL;
    if (drawn) {
        data.cpu.resize(static_cast<std::size_t>(data.width) * data.height * m_data->format->bytesPerPixel);
        // A failed read-back refuses a read-only lock; a writing lock goes on with what the CPU
        // copy holds.
        if (!m_data->core->ReadLevel(*m_data, level, data.cpu.data()) && (flags & D3DLOCK_READONLY) != 0)
            return D3DERR_INVALIDCALL;
    }
    data.locked = true;
    data.lockFlags = flags;
    data.lockRect = area;
    const std::uint32_t pitch = m_data->Pitch(level);
    locked->Pitch = static_cast<std::int32_t>(pitch);
    // With a pitch of 256 and 4-byte texels, a rectangle at left 3, top 2 starts 2 * 256 + 3 * 4 =
    // 524 bytes in.
    locked->pBits = data.cpu.data() + static_cast<std::size_t>(area.top) * pitch +
                    static_cast<std::size_t>(area.left) * m_data->format->bytesPerPixel;
    return D3D_OK;
}

GfxResult GfxTexture::UnlockRect(std::uint32_t level)
{
    if (level >= m_data->levels.size())
        return D3DERR_INVALIDCALL;
    GfxInternal::TextureLevel& data = m_data->levels[level];
    bool upload = false;
    GfxRect area;
    {
        // This scope ends before the device lock is taken below; holding the texture's lock across
        // that would reverse LockRect's order and could deadlock.
        std::lock_guard guard(m_data->lock);
        if (!data.locked)
            return D3DERR_INVALIDCALL;
        data.locked = false;
        upload = (data.lockFlags & D3DLOCK_READONLY) == 0 && m_data->HasGlTexture();
        area = data.lockRect;
    }
    if (upload) {
        ContextScope scope(*m_data->core);
        // What is recorded reads the texels from before the upload.
        m_data->core->RunRecorded();
        std::lock_guard guard(m_data->lock);
        // Depth/stencil writes stay in the CPU copy, and the version does not move.
        if (m_data->format->depthStencil)
            return D3D_OK;
        m_data->core->UploadLevel(*m_data, level, area);
        // Frame keys include the version, so a frame that uses the new texels differs from the
        // last one.
        ++m_data->version;
    }
    return D3D_OK;
}

GfxResult GfxTexture::SetPrivateData(const GfxGuid& guid, const void* data, std::uint32_t size, std::uint32_t)
{
    if (data == nullptr && size != 0)
        return D3DERR_INVALIDCALL;
    // The length is passed along because the text need not end in a null character.
    if (SameGuid(guid, WKPDID_D3DDebugObjectName))
        m_data->core->Label(GL_TEXTURE, m_data->glTexture, std::string(static_cast<const char*>(data), size));
    return D3D_OK;
}

GfxResult GfxTexture::SetSurfacePrivateData(std::uint32_t level, const GfxGuid&, const void* data, std::uint32_t size)
{
    // A GL texture has one label; the levels' names add nothing to it.
    if (level >= m_data->levels.size() || (data == nullptr && size != 0))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

std::uint32_t GfxSurface::AddRef()
{
    return m_texture.AddRef();
}

std::uint32_t GfxSurface::Release()
{
    return m_texture.Release();
}

GfxResult GfxSurface::GetDesc(GfxSurfaceDesc* description) const
{
    return m_texture.GetLevelDesc(m_level, description);
}

GfxResult GfxSurface::LockRect(GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags)
{
    return m_texture.LockRect(m_level, locked, rect, flags);
}

GfxResult GfxSurface::UnlockRect()
{
    return m_texture.UnlockRect(m_level);
}

GfxResult GfxSurface::SetPrivateData(const GfxGuid& guid, const void* data, std::uint32_t size, std::uint32_t)
{
    return m_texture.SetSurfacePrivateData(m_level, guid, data, size);
}

} // namespace Platform
