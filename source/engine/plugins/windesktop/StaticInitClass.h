#pragma once

#include <memory>

namespace Engine {
class MyEngine;
}
namespace WinDesktop {
class WinDesktopWindow;
}

namespace WinDesktop {

// Makes the desktop window and installs it in the engine's display. The window shows its
// title with the text macros expanded and stops the engine when it is closed.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    explicit StaticInitClass(Engine::MyEngine& engine);
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<WinDesktopWindow> m_window;
};

} // namespace WinDesktop
