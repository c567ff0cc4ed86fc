#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {

class RenderTarget;
class RenderTargetManager;
class RenderTargetManagerState;
class Texture2D;

// A render-to-texture pass ("R2T"): Begin binds up to four colour targets and a depth/stencil
// target and remembers the binding in force; End puts that binding back. Passes nest: a pass
// begun inside another restores the outer pass's binding at its End.
//
// Its five targets come from the manager at construction and go back to it at destruction.
// With "USE_ORG_RENDER_TARGET" or "USE_ORG_DEPTH_STENCIL" the pass draws into the window's
// own targets, those of the manager's renderer, instead.
class RenderToTexture : public NamedObject {
public:
    static constexpr std::uint32_t kColorTargetCount = 4;

    // Made by RenderTargetManager::CreateRenderToTexture with the manager's own shared pointer.
    explicit RenderToTexture(const std::shared_ptr<RenderTargetManager>& manager);
    // Does not end an active pass.
    ~RenderToTexture() override;

    // The name, then: "RENDER_TARGET" children (each a target's node; "SLOT" picks the colour
    // slot, 4 or more ignores the child), the first "DEPTH_STENCIL" child, and the switches
    // "USES_DEPTH_STENCIL", "USE_ORG_DEPTH_STENCIL", "USE_ORG_RENDER_TARGET". False while
    // active, or as soon as a target fails to load.
    bool Load(const XML::Node& node) override;

    // With "USE_ORG_RENDER_TARGET" the window's render target for every slot.
    std::weak_ptr<RenderTarget> GetRenderTargetAt(std::uint32_t slot) const;
    // With "USE_ORG_DEPTH_STENCIL" the window's depth/stencil target.
    std::weak_ptr<RenderTarget> GetDepthStencil() const;
    std::weak_ptr<Texture2D> GetTextureAt(std::uint32_t slot) const;
    std::weak_ptr<Texture2D> GetDepthStencilTexture() const;

    // False while active and for a slot of 4 or more.
    bool CreateRenderTarget(const std::uint32_t& slot, const bool& shaderResource,
                            const TextureFormat::Enumeration& format, const cml::vector2i& size,
                            const bool& suspendable);
    // While active only with format UNKNOWN.
    bool CreateDepthStencil(const TextureFormat::Enumeration& format, const cml::vector2i& size,
                            const bool& suspendable);
    // Colour slot 0 and, unless depthFormat is UNKNOWN, the depth/stencil target; neither
    // suspendable. False while active.
    bool Create(const bool& shaderResource, const TextureFormat::Enumeration& colorFormat,
                const cml::vector2i& size, const TextureFormat::Enumeration& depthFormat);
    // Resets every target and returns to "not created".
    void ReleaseTargets();

    bool Begin();
    bool End();

    bool IsCreated() const { return m_created; }
    bool IsActive() const { return m_active; }
    bool UsesDepthStencil() const { return m_usesDepthStencil; }
    bool UsesWindowRenderTarget() const { return m_useWindowRenderTarget; }
    bool UsesWindowDepthStencil() const { return m_useWindowDepthStencil; }

    // After Begin bound the targets.
    SigSlot::signal1<RenderToTexture&> onBegin;
    // At End, while the pass's targets are still bound.
    SigSlot::signal1<RenderToTexture&> onBeforeEnd;
    // At End, once the previous binding is back.
    SigSlot::signal1<RenderToTexture&> onEnd;

private:
    std::weak_ptr<RenderTarget> m_depthStencil;
    std::array<std::weak_ptr<RenderTarget>, kColorTargetCount> m_colorTargets;
    bool m_created = false;
    bool m_usesDepthStencil = false;
    std::weak_ptr<RenderTargetManager> m_manager;
    // The binding Begin replaced; empty outside a pass.
    std::shared_ptr<RenderTargetManagerState> m_savedState;
    bool m_useWindowRenderTarget = false;
    bool m_useWindowDepthStencil = false;
    bool m_active = false;
};

} // namespace Engine
