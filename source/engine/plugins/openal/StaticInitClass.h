#pragma once

#include <memory>

namespace Engine {
class MyEngine;
}
namespace OpenAL {
class OALSound;
}

namespace OpenAL {

// Makes the OpenAL sound back-end, not yet started, and installs it in the sound manager.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    explicit StaticInitClass(Engine::MyEngine& engine);
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<OALSound> m_sound;
};

} // namespace OpenAL
