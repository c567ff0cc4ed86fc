#include "engine/plugins/d3d9/StaticInitClass.h"

#include <memory>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"

namespace D3D9 {

StaticInitClass::StaticInitClass(Engine::MyEngine& engine)
    : m_engine(engine)
{
    Engine::Display& display = *engine.GetDisplay();
    m_renderer = std::make_shared<D3D9Renderer>(&engine, display.GetBaseParams());
    display.InstallRenderer(m_renderer);
}

StaticInitClass::~StaticInitClass()
{
    // A manager the engine has already dropped took the back-end with it.
    try {
        m_engine.GetDisplay()->UninstallRenderer(m_renderer);
    } catch (const Engine::error&) {
    }
}

} // namespace D3D9
