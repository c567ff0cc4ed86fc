#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {

class GfxSurface;
namespace GfxInternal {
struct DeviceCore;
struct TextureData;
}

// A 2D texture with its mip levels. Every level keeps a CPU copy in the D3D9 byte layout
// (A8R8G8B8 is bytes B, G, R, A; rows top first) that LockRect hands out; UnlockRect uploads
// the locked rectangle. System-memory textures have only the CPU copy. Render-target and
// depth/stencil textures are drawn into by the device; their CPU copy is read back on lock.
class GfxTexture final : public GfxResource {
public:
    std::uint32_t GetLevelCount() const;
    GfxResult GetLevelDesc(std::uint32_t level, GfxSurfaceDesc* description) const;
    // The level's surface, with one reference more on this texture.
    GfxResult GetSurfaceLevel(std::uint32_t level, GfxSurface** surface);
    // Locks a rectangle (null: the whole level). The pitch is the level's full row pitch and
    // the bits point at the rectangle's first texel. READONLY never uploads; DISCARD is a hint
    // only: texels outside the rectangle keep their values.
    GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags);
    GfxResult UnlockRect(std::uint32_t level);
    // A WKPDID_D3DDebugObjectName text becomes the GL object label; other data is ignored.
    GfxResult SetPrivateData(const GfxGuid& guid, const void* data, std::uint32_t size, std::uint32_t flags);
    GfxResult SetSurfacePrivateData(std::uint32_t level, const GfxGuid& guid, const void* data, std::uint32_t size);

    GfxInternal::TextureData& Data() { return *m_data; }

private:
    friend struct GfxInternal::DeviceCore;
    explicit GfxTexture(std::unique_ptr<GfxInternal::TextureData> data);
    ~GfxTexture() override;

    std::unique_ptr<GfxInternal::TextureData> m_data;
};

// One level of a texture, or the device's back buffer or depth/stencil surface (which are
// levels of textures of their own). Its references are its texture's.
class GfxSurface final : public GfxResource {
public:
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    GfxResult GetDesc(GfxSurfaceDesc* description) const;
    GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, std::uint32_t flags);
    GfxResult UnlockRect();
    GfxResult SetPrivateData(const GfxGuid& guid, const void* data, std::uint32_t size, std::uint32_t flags);

    GfxTexture& GetTexture() const { return m_texture; }
    std::uint32_t GetLevel() const { return m_level; }

private:
    friend class GfxTexture;
    GfxSurface(GfxTexture& texture, std::uint32_t level)
        : m_texture(texture)
        , m_level(level)
    {
    }
    ~GfxSurface() override = default;

    GfxTexture& m_texture;
    std::uint32_t m_level;
};

} // namespace Platform
