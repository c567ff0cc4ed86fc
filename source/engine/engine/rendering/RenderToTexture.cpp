/*
 * Takes a pass from created to active and back: the creating methods or Load fill the targets,
 * Begin saves the manager's binding and binds its own, and End restores what was saved. m_created
 * gates Begin, while m_active makes Begin and most changes to the targets refuse until End
 * succeeds or ReleaseTargets clears it. The manager and the targets are held weakly, so they are
 * locked at each use and may be gone by then. Both window switches act inside the getters, which
 * Begin and the texture lookups go through.
 */
#include "engine/engine/rendering/RenderToTexture.h"

#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/GraphicsDebugEvent.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetBinding.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

RenderToTexture::RenderToTexture(const std::shared_ptr<RenderTargetManager>& manager)
    : NamedObject(L"R2T")
    , m_manager(manager)
{
    // Without a manager all the targets stay empty, and Begin returns false whatever was created.
    if (!manager)
        return;
    for (std::weak_ptr<RenderTarget>& target : m_colorTargets)
        target = manager->CreateRenderTarget();
    m_depthStencil = manager->CreateRenderTarget();
}

RenderToTexture::~RenderToTexture()
{
    // The manager may have been destroyed first; then there is nothing to hand the targets back
    // to.
    const std::shared_ptr<RenderTargetManager> manager = m_manager.lock();
    if (!manager)
        return;
    for (const std::weak_ptr<RenderTarget>& target : m_colorTargets)
        manager->DestroyRenderTarget(target);
    manager->DestroyRenderTarget(m_depthStencil);
}

std::weak_ptr<RenderTarget> RenderToTexture::GetRenderTargetAt(std::uint32_t slot) const
{
    // The slot is not checked on this path: slot 7 gives the window's target too, whereas the
    // pass's own targets end at slot 3.
    if (m_useWindowRenderTarget) {
        const std::shared_ptr<RenderTargetManager> manager = m_manager.lock();
        if (!manager || !manager->GetRenderer())
            return {};
        return manager->GetRenderer()->GetWindowRenderTarget();
    }
    return slot < kColorTargetCount ? m_colorTargets[slot] : std::weak_ptr<RenderTarget>();
}

std::weak_ptr<RenderTarget> RenderToTexture::GetDepthStencil() const
{
    if (m_useWindowDepthStencil) {
        const std::shared_ptr<RenderTargetManager> manager = m_manager.lock();
        if (!manager || !manager->GetRenderer())
            return {};
        return manager->GetRenderer()->GetWindowDepthStencil();
    }
    return m_depthStencil;
}

std::weak_ptr<Texture2D> RenderToTexture::GetTextureAt(std::uint32_t slot) const
{
    // Going through GetRenderTargetAt makes the window switch count here as well; an expired
    // target gives an empty texture pointer.
    const std::shared_ptr<RenderTarget> target = GetRenderTargetAt(slot).lock();
    return target ? target->GetTexture() : std::weak_ptr<Texture2D>();
}

std::weak_ptr<Texture2D> RenderToTexture::GetDepthStencilTexture() const
{
    const std::shared_ptr<RenderTarget> target = GetDepthStencil().lock();
    return target ? target->GetTexture() : std::weak_ptr<Texture2D>();
}

bool RenderToTexture::CreateRenderTarget(const std::uint32_t& slot, const bool& shaderResource,
                                         const TextureFormat::Enumeration& format, const cml::vector2i& size,
                                         const bool& suspendable)
{
    if (m_active || slot >= kColorTargetCount)
        return false;
    if (const std::shared_ptr<RenderTarget> target = m_colorTargets[slot].lock()) {
        // A failure returns before m_created is touched, so a pass that was created earlier still
        // counts as created.
        if (!target->Create(shaderResource, format, size, suspendable))
            return false;
    }
    m_created = true;
    return true;
}

bool RenderToTexture::CreateDepthStencil(const TextureFormat::Enumeration& format, const cml::vector2i& size,
                                         const bool& suspendable)
{
    // UNKNOWN is let through during a pass; any other format has to wait for End.
    if (m_active && format != TextureFormat::UNKNOWN)
        return false;
    if (const std::shared_ptr<RenderTarget> target = m_depthStencil.lock()) {
        if (!target->CreateDepthStencil(format, size, suspendable))
            return false;
        m_usesDepthStencil = true;
    }
    m_created = true;
    return true;
}

bool RenderToTexture::Create(const bool& shaderResource, const TextureFormat::Enumeration& colorFormat,
                             const cml::vector2i& size, const TextureFormat::Enumeration& depthFormat)
{
    if (m_active)
        return false;
    // Clears slots 1 to 3 and the window switches left from an earlier setup, which Begin would
    // otherwise still use. It also clears m_created, so a failure below leaves the pass not
    // created.
    ReleaseTargets();
    const bool notSuspendable = false;
    if (const std::shared_ptr<RenderTarget> target = m_colorTargets[0].lock()) {
        if (!target->Create(shaderResource, colorFormat, size, notSuspendable))
            return false;
    }
    // With UNKNOWN m_usesDepthStencil stays false, and Begin then requests no depth/stencil
    // target.
    if (const std::shared_ptr<RenderTarget> target = m_depthStencil.lock();
        target && depthFormat != TextureFormat::UNKNOWN) {
        if (!target->CreateDepthStencil(depthFormat, size, notSuspendable))
            return false;
        m_usesDepthStencil = true;
    }
    m_created = true;
    return true;
}

// Unbinds nothing and emits nothing. Called during a pass it drops the saved binding, and a later
// End returns false, so call End first if the previous binding is to come back.
void RenderToTexture::ReleaseTargets()
{
    for (const std::weak_ptr<RenderTarget>& weak : m_colorTargets) {
        if (const std::shared_ptr<RenderTarget> target = weak.lock())
            target->Reset();
    }
    if (const std::shared_ptr<RenderTarget> target = m_depthStencil.lock())
        target->Reset();
    m_created = false;
    m_usesDepthStencil = false;
    m_useWindowRenderTarget = false;
    m_useWindowDepthStencil = false;
    m_active = false;
    m_savedState.reset();
}

bool RenderToTexture::Load(const XML::Node& node)
{
    // The base class reads its part of the node even when the active check then refuses the rest.
    Object::Load(node);
    if (m_active)
        return false;
    ReleaseTargets();
    bool loaded = false;
    for (const XML::Node* child : node.GetChildren(L"RENDER_TARGET")) {
        std::uint32_t slot = 0;
        child->GetAttribute(slot, L"SLOT");
        if (slot >= kColorTargetCount)
            continue;
        if (const std::shared_ptr<RenderTarget> target = m_colorTargets[slot].lock()) {
            target->Load(*child);
            // Validity after loading decides, not what Load returns. Leaving here keeps m_created
            // false, though targets loaded before this one keep their contents.
            if (!target->IsValid())
                return false;
            loaded = true;
        }
    }
    const XML::Node* depthStencilNode = node.GetChild(L"DEPTH_STENCIL");
    if (const std::shared_ptr<RenderTarget> target = m_depthStencil.lock(); target && depthStencilNode) {
        target->Load(*depthStencilNode);
        if (!target->IsValid())
            return false;
        loaded = true;
        m_usesDepthStencil = true;
    }
    // Read after the "DEPTH_STENCIL" child, so the attribute has the last word over the true set
    // there.
    node.GetAttribute(m_usesDepthStencil, L"USES_DEPTH_STENCIL");
    node.GetAttribute(m_useWindowDepthStencil, L"USE_ORG_DEPTH_STENCIL");
    node.GetAttribute(m_useWindowRenderTarget, L"USE_ORG_RENDER_TARGET");
    // The window's render target needs none of the pass's own, so its switch alone is enough; the
    // depth/stencil switch alone is not.
    m_created = loaded || m_useWindowRenderTarget;
    return true;
}

bool RenderToTexture::Begin()
{
    const GraphicsDebugEvent event(L"RenderToTexture::Begin");
    if (!m_created || m_active)
        return false;
    std::vector<RenderTargetBinding> request;
    request.reserve(kColorTargetCount + 1);
    // The window's render target stands for every slot; bound once, in colour slot 0, it is
    // what gets drawn into (named for each slot, every bind would move it on to the next).
    const std::uint32_t colorSlots = m_useWindowRenderTarget ? 1 : kColorTargetCount;
    for (std::uint32_t i = 0; i < colorSlots; ++i) {
        std::shared_ptr<RenderTarget> target = GetRenderTargetAt(i).lock();
        // A skipped slot does not move the others up: with valid targets in 0 and 2, the request
        // names slots 0 and 2.
        if (target && target->IsValid())
            request.push_back({std::move(target), i});
    }
    if (m_usesDepthStencil)
        request.push_back({GetDepthStencil().lock(), 0});
    const std::shared_ptr<RenderTargetManager> manager = m_manager.lock();
    if (!manager)
        return false;
    // Has to come before Bind, which replaces the binding that End is to bring back.
    m_savedState = manager->SaveState();
    const bool bound = manager->Bind(std::move(request), true);
    if (!bound) {
        m_savedState.reset();
        return false;
    }
    // Set before the signal, so a handler sees the pass as active and may even call End.
    m_active = true;
    onBegin.emit(*this);
    return true;
}

bool RenderToTexture::End()
{
    const GraphicsDebugEvent event(L"RenderToTexture::End");
    bool result = false;
    if (m_created && m_active) {
        // m_active is still true here, so a handler cannot recreate the colour targets.
        onBeforeEnd.emit(*this);
        if (const std::shared_ptr<RenderTargetManager> manager = m_manager.lock()) {
            if (m_savedState) {
                result = manager->ResetState(m_savedState);
            } else if (m_useWindowRenderTarget) {
                // The window's target is not unbound by hand; the result stays false and the pass
                // stays active.
                result = false;
            } else {
                // No saved state to go back to (a failed End dropped it): unbind what the pass
                // bound.
                for (std::uint32_t i = 0; i < kColorTargetCount; ++i) {
                    if (const std::shared_ptr<RenderTarget> target = GetRenderTargetAt(i).lock()) {
                        // One successful unbind is enough for true; slots that fail do not turn it
                        // back.
                        if (manager->unBind(target))
                            result = true;
                    }
                }
                // Reached only after a colour target came off; a depth/stencil target that fails
                // to unbind makes the whole End fail.
                if (result && m_usesDepthStencil && !m_useWindowDepthStencil)
                    result = manager->unBind(m_depthStencil.lock()) && result;
            }
        }
    }
    // Dropped even when ResetState failed. m_active then stays true, so the next End emits
    // onBeforeEnd again and takes the branch without a saved state.
    m_savedState.reset();
    if (result) {
        // Cleared before the signal, so an onEnd handler can begin this pass again.
        m_active = false;
        onEnd.emit(*this);
    }
    return result;
}

} // namespace Engine
