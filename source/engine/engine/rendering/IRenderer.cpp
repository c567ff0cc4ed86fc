#include "engine/engine/rendering/IRenderer.h"

#include <algorithm>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

template <class T>
void EraseSame(std::vector<std::shared_ptr<T>>& list, const std::weak_ptr<T>& item)
{
    const std::shared_ptr<T> locked = item.lock();
    if (locked)
        std::erase(list, locked);
}

} // namespace

IRenderer::IRenderer(MyEngine* engine, const std::wstring& name, DisplayBaseParams* params)
    : NamedObject(name)
    , ConsoleCommandReceiver(false)
    , m_params(params)
    , m_postProcess(std::make_shared<IPostProcessRenderer>(L"EMPTY"))
    , m_engine(engine)
{
    if (m_engine) {
        m_engine->SignalSuspendAll.connect(this, &IRenderer::onSuspendAll, 0x7FFFFFFF);
        m_engine->SignalResumeAll.connect(this, &IRenderer::onResumeAll, 0x7FFFFFFF);
    }
}

IRenderer::~IRenderer()
{
    RendererDestroyedSignal.emit();
    if (m_engine) {
        m_engine->SignalSuspendAll.disconnect(this);
        m_engine->SignalResumeAll.disconnect(this);
    }
    m_renderTargetManager.reset();
    m_textureManager.reset();
    m_postProcess.reset();
    m_sprite.reset();
    m_depthStencilState.reset();
    m_blendState.reset();
    m_defaultBlendState.reset();
    m_rasterizerState.reset();
    m_textureManagers.clear();
    m_depthStencilStates.clear();
    m_blendStates.clear();
    m_rasterizerStates.clear();
}

std::vector<DisplayMode> IRenderer::GetWindowSizes(std::vector<TextureFormat::Enumeration>,
                                                  std::vector<TextureFormat::Enumeration>)
{
    return {};
}

bool IRenderer::GetDesktopSize(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&)
{
    return false;
}

void IRenderer::ReleaseTextureManager(const std::weak_ptr<TextureManager>& manager)
{
    EraseSame(m_textureManagers, manager);
}

void IRenderer::ReleaseDepthStencilState(const std::weak_ptr<DepthStencilState>& state)
{
    EraseSame(m_depthStencilStates, state);
}

void IRenderer::ReleaseBlendState(const std::weak_ptr<BlendState>& state)
{
    EraseSame(m_blendStates, state);
}

void IRenderer::ReleaseRasterizerState(const std::weak_ptr<RasterizerState>& state)
{
    EraseSame(m_rasterizerStates, state);
}

bool IRenderer::SetMode(DisplayModeFullscreen& mode, IWindow* window)
{
    if (!IsInitialised())
        return false;
    // A reset device holds its own defaults.
    m_defaultDepthStencilBound = false;
    if (!setModeImpl(mode, window))
        return false;
    if (m_blendState)
        m_blendState->Apply();
    else if (m_defaultBlendState)
        m_defaultBlendState->Apply();
    else
        ApplyDefaultBlendState();
    if (m_rasterizerState)
        m_rasterizerState->Apply();
    else
        ApplyDefaultRasterizerState();
    if (m_depthStencilState) {
        const std::int32_t stencilRef = m_depthStencilState->lastStencilRef;
        m_depthStencilState->Apply(stencilRef);
    } else {
        ApplyDefaultDepthStencilState();
        m_defaultDepthStencilBound = true;
    }
    return true;
}

void IRenderer::SetDepthStencilState(const std::int32_t& stencilRef, const std::shared_ptr<DepthStencilState>& state)
{
    if (!state) {
        ResetDepthStencilState();
        return;
    }
    m_defaultDepthStencilBound = false;
    m_depthStencilState = state;
    state->Apply(stencilRef);
}

void IRenderer::ResetDepthStencilState()
{
    if (m_defaultDepthStencilBound)
        return;
    m_depthStencilState.reset();
    ApplyDefaultDepthStencilState();
    m_defaultDepthStencilBound = true;
}

void IRenderer::SetBlendState(const std::shared_ptr<BlendState>& state)
{
    if (!state) {
        ResetBlendState();
        return;
    }
    m_blendState = state;
    state->Apply();
}

void IRenderer::ResetBlendState()
{
    m_blendState.reset();
    if (m_defaultBlendState) {
        m_blendState = m_defaultBlendState;
        m_blendState->Apply();
    } else {
        ApplyDefaultBlendState();
    }
}

void IRenderer::SetDefaultBlendState(const std::shared_ptr<BlendState>& state)
{
    const bool boundWasDefault = m_blendState == m_defaultBlendState;
    m_defaultBlendState = state;
    if (boundWasDefault)
        ResetBlendState();
}

void IRenderer::SetRasterizerState(const std::shared_ptr<RasterizerState>& state)
{
    if (!state) {
        ResetRasterizerState();
        return;
    }
    m_rasterizerState = state;
    state->Apply();
}

void IRenderer::ResetRasterizerState()
{
    m_rasterizerState.reset();
    ApplyDefaultRasterizerState();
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

int IRenderer::onSuspendAll()
{
    suspendAllImpl();
    SuspendAllSignal.emit();
    return 0;
}

int IRenderer::onResumeAll()
{
    resumeAllImpl();
    ResumeAllSignal.emit();
    return 0;
}

void IRenderer::suspendAllImpl() {}

void IRenderer::resumeAllImpl() {}

} // namespace Engine
