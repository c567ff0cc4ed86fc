#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/rendering/Texture2D.h"
#include "engine/plugins/d3d9/D3D9Formats.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTypes.h"

namespace D3D9 {

class D3D9Renderer;

// How a texture described by an info is made on the device.
struct D3DTextureCreation {
    std::uint32_t pool = 0;
    std::uint32_t usage = 0;
    D3DFormat format = 0;
};

// Render-target and depth/stencil textures go to the default pool; other textures the GPU reads
// or the CPU writes are managed, those only the GPU writes or the CPU reads live in system
// memory. The engine's DYNAMIC usage is never passed on.
D3DTextureCreation ChooseTextureCreation(const Engine::Texture2DInfo& info);

// A 2D texture in a device texture of the renderer's device. Default-pool textures (render
// targets, depth/stencil) give their device texture up when the device is lost and make it again
// after the reset; managed and system-memory ones survive a reset. Locks of default-pool
// textures go through a system-memory copy (filled from a render target first) that is uploaded
// again when the lock wrote.
class D3DTexture2D : public Engine::Texture2D {
public:
    // The renderer (not owned) outlives its textures.
    explicit D3DTexture2D(D3D9Renderer* renderer);
    // The description only: no device textures.
    D3DTexture2D(const D3DTexture2D& other);
    ~D3DTexture2D() override;

    std::shared_ptr<Engine::BaseTexture> CloneTexture() const override;
    // Resumes the texture and marks it used; its device texture, else its parent's (a part that
    // shares the parent's pixels); null when neither has one.
    Platform::GfxTexture* GetNativeTexture() override;
    // Also gives up the device textures.
    void ResetDescription() override;

    D3D9Renderer* GetD3DRenderer() const { return m_renderer; }
    // Slots of the renderer's device signals; return 0 so the signal goes on.
    int onDeviceLost();
    int onDeviceReset();

protected:
    bool createPartFromTextureImpl(const Engine::XML::Node& node) override;
    bool createFromNodeImpl(const Engine::XML::Node& node, const Engine::DecodedImage& image) override;
    bool createFromUserEingabeImpl() override;
    bool createFromFileImpl(const Engine::DecodedImage& image) override;
    void suspendImpl() override;
    bool resumeImpl() override;
    bool lockImpl(const Rect& rect, Engine::LockFlags::Enumeration flags, std::int16_t level) override;
    bool unlockImpl(std::int16_t level) override;
    bool readPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) override;
    bool writePixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) override;
    bool getPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) const override;
    bool getPixelRowImpl(std::uint8_t* rgba, std::uint32_t y, std::uint32_t width) const override;
    // A texture whose pixels were written can no longer be rebuilt from its source.
    bool setPixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) override;

private:
    // Locks the one texel (x, y) as the mapped area, runs access on it and unlocks.
    template <class Access>
    bool WithPixelLocked(std::uint32_t x, std::uint32_t y, std::uint32_t lockFlags, Access access);
    // A device texture for the info's pool, usage and format; an unknown format is made
    // A8R8G8B8 and kept as the actual format.
    Platform::GfxResult CreateDeviceTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels);
    void ReleaseDeviceTextures();
    bool IsDefaultPool() const;
    void SetDebugNames();
    void ConnectDeviceSignals();
    // The decoded image's pixels into the mapped rectangle, within the image only.
    void WriteImage(const Engine::DecodedImage& image);
    D3DFormat ActualD3DFormat() const;

    Platform::GfxTexture* m_texture = nullptr;
    Platform::GfxTexture* m_staging = nullptr;
    Platform::GfxLockedRect m_locked;
    D3D9Renderer* m_renderer;
    // The mapped rectangle's size and the lock's flags, as lockImpl and the one-pixel locks left them.
    std::uint32_t m_mappedWidth = 0;
    std::uint32_t m_mappedHeight = 0;
    Engine::LockFlags::Enumeration m_mappedFlags = Engine::LockFlags::NONE;
};

} // namespace D3D9
