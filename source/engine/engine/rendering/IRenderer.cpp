#include "engine/engine/rendering/IRenderer.h"

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {

IRenderer::IRenderer(const std::wstring& name)
    : NamedObject(name)
{
}

IRenderer::~IRenderer() = default;

void IRenderer::Update(float) {}

std::vector<DisplayMode> IRenderer::GetDisplayModes() const
{
    return {};
}

TextureManager* IRenderer::GetTextureManager() const
{
    if (!m_textureManager)
        throw error(L"No Texturemanager assigned");
    return m_textureManager.get();
}

ISprite* IRenderer::GetSprite() const
{
    if (!m_sprite)
        throw error(L"No Sprite assigned");
    return m_sprite.get();
}

RenderTargetManager* IRenderer::GetRenderTargetManager() const
{
    if (!m_renderTargetManager)
        throw error(L"No RenderTargetManager assigned");
    return m_renderTargetManager.get();
}

std::weak_ptr<RenderTarget> IRenderer::GetWindowRenderTarget() const
{
    return {};
}

std::weak_ptr<RenderTarget> IRenderer::GetWindowDepthStencil() const
{
    return {};
}

std::weak_ptr<Texture2D> IRenderer::GetWindowRenderTargetTexture() const
{
    return {};
}

} // namespace Engine
