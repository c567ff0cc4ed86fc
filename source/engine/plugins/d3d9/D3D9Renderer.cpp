#include "engine/plugins/d3d9/D3D9Renderer.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3D9TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9GraphicsDebugProfiler.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"D3D9Renderer", L"RENDERER");

class NoDeviceDepthStencilState final : public Engine::DepthStencilState {
public:
    void Apply(const std::int32_t& stencilRef) override { lastStencilRef = stencilRef; }
};

class NoDeviceBlendState final : public Engine::BlendState {
public:
    void Apply() override {}
};

class NoDeviceRasterizerState final : public Engine::RasterizerState {
public:
    void Apply() override {}
};

} // namespace

D3D9Renderer::D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params)
    : IRenderer(engine, L"D3D9Renderer", &params)
    , m_profiler(std::make_unique<D3D9GraphicsDebugProfiler>())
{
    Engine::GraphicsDebugProfiler::Global().profiler.store(m_profiler.get());
}

D3D9Renderer::~D3D9Renderer()
{
    // A renderer made later may have installed its own meanwhile; leave that one alone.
    Engine::GraphicsDebugProfiler* mine = m_profiler.get();
    Engine::GraphicsDebugProfiler::Global().profiler.compare_exchange_strong(mine, nullptr);
}

void D3D9Renderer::CheckDevice(float&) {}

std::vector<Engine::DisplayMode> D3D9Renderer::GetAvailableDisplayModes(
    std::vector<Engine::TextureFormat::Enumeration> formatOrder, std::vector<Engine::TextureFormat::Enumeration>)
{
    std::int32_t width = 1024;
    std::int32_t height = 768;
    if (m_engine != nullptr) {
        try {
            m_engine->GetDisplay()->GetFullDesktopSize(width, height);
        } catch (const Engine::error&) {
            // No display: the fallback size.
        }
    }
    const auto format = formatOrder.empty() ? Engine::TextureFormat::XRGB8_U : formatOrder.front();
    return {Engine::DisplayMode(width, height, format, 60.0)};
}

std::weak_ptr<Engine::TextureManager> D3D9Renderer::CreateTextureManager()
{
    m_textureManagers.push_back(std::make_shared<D3D9TextureManager>(this));
    return m_textureManagers.back();
}

bool D3D9Renderer::Clear(const Engine::ClearRequest&)
{
    return false;
}

bool D3D9Renderer::BeginScene()
{
    return false;
}

bool D3D9Renderer::EndScene()
{
    return false;
}

bool D3D9Renderer::Present()
{
    return false;
}

bool D3D9Renderer::SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration&)
{
    return false;
}

std::weak_ptr<Engine::DepthStencilState> D3D9Renderer::CreateDepthStencilState()
{
    m_depthStencilStates.push_back(std::make_shared<NoDeviceDepthStencilState>());
    return m_depthStencilStates.back();
}

std::weak_ptr<Engine::BlendState> D3D9Renderer::CreateBlendState()
{
    m_blendStates.push_back(std::make_shared<NoDeviceBlendState>());
    return m_blendStates.back();
}

std::weak_ptr<Engine::RasterizerState> D3D9Renderer::CreateRasterizerState()
{
    m_rasterizerStates.push_back(std::make_shared<NoDeviceRasterizerState>());
    return m_rasterizerStates.back();
}

bool D3D9Renderer::initImpl()
{
    // The device needs the window as its focus and device window.
    if (m_engine != nullptr) {
        try {
            if (m_engine->GetDisplay()->GetWindow()->GetHandle() == nullptr) {
                if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                    Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3D9Renderer::initImpl" << " no window";
                return false;
            }
        } catch (const Engine::error&) {
            return false;
        }
    }
    m_initialised = true;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0)) {
        const Engine::DisplayModeFullscreen& mode = m_params->actualMode;
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "D3D9::D3D9Renderer::initImpl" << " " << mode.width << "x"
                                                          << mode.height;
    }
    return true;
}

bool D3D9Renderer::setModeImpl(Engine::DisplayModeFullscreen&, Engine::IWindow* window)
{
    if (window != nullptr)
        window->ApplySettings();
    RenderTargetChangedSignal.emit();
    return true;
}

} // namespace D3D9
