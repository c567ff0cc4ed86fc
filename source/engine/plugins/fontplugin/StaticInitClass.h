#pragma once

#include <memory>

namespace Engine {
class MyEngine;
}
namespace Font {
class FreetypeFontFactory;
}

namespace Font {

// Adds the FreeType font factory to the font manager.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    explicit StaticInitClass(Engine::MyEngine& engine);
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<FreetypeFontFactory> m_factory;
};

} // namespace Font
