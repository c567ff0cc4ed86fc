#include "engine/engine/rendering/RenderTarget.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

RenderTarget::RenderTarget(IRenderer* renderer, RenderTargetManager* manager)
    : NamedObject(L"RT")
    , m_renderer(renderer)
    , m_manager(manager)
{
}

RenderTarget::~RenderTarget() = default;

bool RenderTarget::Load(const XML::Node& node)
{
    Object::Load(node);
    return LoadRenderTarget(node);
}

bool RenderTarget::LoadRenderTarget(const XML::Node& node)
{
    Texture2DInfo info;
    info.Load(node);
    bool depthStencil = false;
    bool suspendable = false;
    node.GetAttribute(depthStencil, L"DEPTH_STENCIL");
    node.GetAttribute(suspendable, L"SUSPEND_ABLE");
    return depthStencil ? CreateDepthStencilFromInfo(info, suspendable) : CreateFromInfo(info, suspendable);
}

Texture2DInfo RenderTarget::GetTextureInfo() const
{
    if (const std::shared_ptr<Texture2D> texture = m_texture.lock())
        return static_cast<const Texture2D&>(*texture).GetTextureInfo();
    return {};
}

std::shared_ptr<RenderTarget> RenderTarget::GetSharedThis() const
{
    if (!HasComponent<SharedThisPtrComponent<RenderTarget>>())
        return nullptr;
    const auto* self = GetComponent<SharedThisPtrComponent<RenderTarget>>();
    return self ? self->Lock() : nullptr;
}

void RenderTarget::Reset()
{
    if (m_slot != kUnbound && m_manager)
        m_manager->unBind(GetSharedThis());
    m_valid = false;
    Release();
}

} // namespace Engine
