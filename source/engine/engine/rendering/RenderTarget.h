#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {

class IRenderer;
class RenderTargetManager;
class Texture2D;

// A surface the renderer can draw into instead of the window: a colour target or a
// depth/stencil target, drawing into a texture the texture manager owns. Targets are made only
// by their manager's CreateRenderTarget, which gives each a SharedThisPtrComponent so that a
// target can hand itself to the manager (to unbind itself, for one).
//
// The back-end makes the device side; every creation refuses while the target is bound.
class RenderTarget : public NamedObject {
public:
    static constexpr std::int32_t kUnbound = -1;
    static constexpr std::int32_t kDepthStencilSlot = 0x40000000;

    // Named "RT".
    RenderTarget(IRenderer* renderer, RenderTargetManager* manager);
    ~RenderTarget() override;

    // The name, then LoadRenderTarget; the result is that of LoadRenderTarget.
    bool Load(const XML::Node& node) override;

    virtual bool IsCompatible(const RenderTarget& other) const = 0;
    // Copies the other target's contents into this one.
    virtual bool CopyFrom(const RenderTarget& other) = 0;
    // Texture parameters from the node ("WIDTH", "HEIGHT", "SIZE", "FORMAT" ...), then
    // "DEPTH_STENCIL" and "SUSPEND_ABLE" (both false when absent) choose the creation.
    virtual bool LoadRenderTarget(const XML::Node& node);
    virtual bool CreateFromInfo(const Texture2DInfo& info, const bool& suspendable) = 0;
    // size is width and height.
    virtual bool Create(const bool& shaderResource, const TextureFormat::Enumeration& format,
                        const cml::vector2i& size, const bool& suspendable) = 0;
    virtual bool CreateDepthStencil(const TextureFormat::Enumeration& format, const cml::vector2i& size,
                                    const bool& suspendable) = 0;
    virtual bool CreateDepthStencilFromInfo(const Texture2DInfo& info, const bool& suspendable) = 0;
    virtual bool IsDepthStencil() const { return m_depthStencil; }
    virtual std::weak_ptr<Texture2D> GetBaseTexture() const { return m_texture; }
    virtual std::weak_ptr<Texture2D> GetTexture() const { return m_texture; }
    // Gives up the device surface; the texture stays.
    virtual void Release() = 0;
    virtual bool Suspend() = 0;
    virtual bool Resume() = 0;

    // The texture's own parameters while it lives, else default ones.
    Texture2DInfo GetTextureInfo() const;
    // Unbinds the target when it is bound, then makes it invalid and releases the surface.
    void Reset();

    // kUnbound, a colour slot, or kDepthStencilSlot.
    std::int32_t GetSlot() const { return m_slot; }
    bool IsValid() const { return m_valid; }
    bool IsSuspendable() const { return m_suspendable; }
    IRenderer* GetRenderer() const { return m_renderer; }
    RenderTargetManager* GetManager() const { return m_manager; }
    // The shared pointer the manager made for this target; empty for a target it did not make.
    std::shared_ptr<RenderTarget> GetSharedThis() const;

protected:
    IRenderer* m_renderer;
    bool m_valid = false;
    // The "SUSPEND_ABLE" choice of the last creation.
    bool m_suspendable = false;
    bool m_depthStencil = false;
    // Owned by the texture manager.
    std::weak_ptr<Texture2D> m_texture;
    RenderTargetManager* m_manager;

private:
    friend class RenderTargetManager; // the binding rules move targets between slots

    std::int32_t m_slot = kUnbound;
};

template <>
struct ReadableTypeName<RenderTarget> {
    static std::wstring Get() { return L"class Engine::RenderTarget"; }
};

} // namespace Engine
