#pragma once

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {
class GfxSurface;
}

namespace D3D9 {

class D3D9Renderer;

// A render target on the device: it asks the renderer's texture manager for a texture, creates
// it with render-target or depth/stencil parameters and keeps level 0 of it as the surface the
// manager binds. The surface follows device loss and reset and the target's own suspension.
//
// Sizes of 0 or less and the formats UNKNOWN and DEFAULT stand for the display mode's; a
// depth/stencil target passes UNKNOWN on and takes DEFAULT as the display's depth/stencil format.
class D3DRenderTarget final : public Engine::RenderTarget, public SigSlot::has_slots {
public:
    D3DRenderTarget(D3D9Renderer* renderer, Engine::RenderTargetManager* manager);
    // Gives the texture back to the texture manager.
    ~D3DRenderTarget() override;

    // Both valid colour targets of one format and size.
    bool IsCompatible(const Engine::RenderTarget& other) const override;
    // A device copy of the whole other target; false, without a device call, unless compatible.
    bool CopyFrom(const Engine::RenderTarget& other) override;
    bool CreateFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable) override;
    bool Create(const bool& shaderResource, const Engine::TextureFormat::Enumeration& format,
                const cml::vector2i& size, const bool& suspendable) override;
    bool CreateDepthStencil(const Engine::TextureFormat::Enumeration& format, const cml::vector2i& size,
                            const bool& suspendable) override;
    bool CreateDepthStencilFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable) override;
    // Drops the surface and the device signals; the texture stays.
    void Release() override;
    // Suspends the texture without the surface; false without a texture.
    bool Suspend() override;
    // Resumes the texture and takes its level 0 again; true when a surface is held.
    bool Resume() override;
    // Adopts an existing texture, unbound, without a surface or device signals: such a target
    // serves as a source or destination of CopyFrom. False while bound or for no texture.
    bool UseTexture(const std::shared_ptr<Engine::Texture2D>& texture, bool depthStencil);

    // Level 0 of the texture's device texture with one reference for the caller (resuming the
    // texture), or null.
    static Platform::GfxSurface* LevelZero(Engine::Texture2D& texture);

    // Null while lost, suspended, released or never created.
    Platform::GfxSurface* GetSurface() const { return m_surface; }
    const Platform::GfxViewport& GetViewport() const { return m_viewport; }

    // Device-signal slots; 0 lets the emission go on.
    int onDeviceLost();
    int onDeviceReset();

private:
    enum class Kind { Color, DepthStencil };
    // Steps shared by the creations up to the new texture; null when the creation stops early.
    std::shared_ptr<Engine::Texture2D> BeginCreation(Kind kind, Engine::TextureFormat::Enumeration format,
                                                     bool suspendable);
    // Creates the texture with the info; on success takes the surface and the device signals.
    bool FinishCreation(Kind kind, Engine::Texture2D& texture, const Engine::Texture2DInfo& info);
    void SetViewportSize(std::int32_t width, std::int32_t height);
    // Releases any surface held and takes level 0 of the texture's device texture.
    void TakeSurface(Engine::Texture2D& texture);
    void ReleaseSurface();
    // Hands a texture this target made back to the texture manager; an adopted one stays.
    void DropOwnTexture();

    D3D9Renderer* m_d3dRenderer;
    // One reference, owned.
    Platform::GfxSurface* m_surface = nullptr;
    Platform::GfxViewport m_viewport;
    // The texture came from this target's creation, not from UseTexture.
    bool m_ownsTexture = false;
};

} // namespace D3D9
