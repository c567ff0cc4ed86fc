#pragma once

#include <memory>

namespace Engine {
class MyEngine;
}
namespace Input {
class WinKeyInput;
class WinMouseInput;
}

namespace Input {

// Makes the key and the mouse plug-in and adds them to the input manager; the manager's Init
// starts them on the display's window, which is installed before them.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    explicit StaticInitClass(Engine::MyEngine& engine);
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<WinKeyInput> m_keyInput;
    std::shared_ptr<WinMouseInput> m_mouseInput;
};

} // namespace Input
