#include "engine/plugins/d3d9/D3D9Renderer.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/d3d9/D3D9GraphicsDebugProfiler.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"D3D9Renderer", L"RENDERER");

} // namespace

D3D9Renderer::D3D9Renderer(Engine::MyEngine* engine, Engine::DisplayBaseParams& params)
    : IRenderer(L"D3D9Renderer")
    , m_engine(engine)
    , m_params(params)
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

bool D3D9Renderer::Init(Engine::IWindow& window, const Engine::DisplayMode& mode)
{
    m_initialised.store(true);
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "D3D9::D3D9Renderer::Init" << " " << window.GetName() << " "
                                                          << mode.width << "x" << mode.height;
    return true;
}

} // namespace D3D9
