#pragma once

#include <memory>

namespace Engine {
class MyEngine;
}
namespace D3D9 {
class D3D9Renderer;
}

namespace D3D9 {

// Makes the renderer, not yet started, and installs it in the engine's display.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    explicit StaticInitClass(Engine::MyEngine& engine);
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<D3D9Renderer> m_renderer;
};

} // namespace D3D9
