#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"

namespace Misc {

// One of the engine's parts (its display, language manager ...) by its getter; null while the
// engine has none: the option then works without it.
template <class Part>
Part* FindEnginePart(Part* (Engine::MyEngine::*getter)() const)
{
    try {
        return (Engine::MyEngine::Instance().*getter)();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

// The window of that name in the engine's default GUI system when it is a W; empty when it is
// missing, of another kind, or there is no GUI system: the option then works without it.
template <class W>
std::shared_ptr<W> FindOptionWindow(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    Engine::GUISystem* system = FindEnginePart(&Engine::MyEngine::GetGUISystem);
    return system != nullptr ? std::dynamic_pointer_cast<W>(system->FindWindow(name)) : nullptr;
}

// Holds the default GUI system's frame lock while it lives (nothing without a GUI system): an
// option that changes its widgets from outside the GUI's own steps (a display mode changed on
// the main thread, a value taken at the update step) does it while no loop updates, draws or
// routes input to them.
class OptionWindowsLock {
public:
    OptionWindowsLock()
    {
        if (Engine::GUISystem* system = FindEnginePart(&Engine::MyEngine::GetGUISystem))
            m_frame.emplace(*system);
    }
    OptionWindowsLock(const OptionWindowsLock&) = delete;
    OptionWindowsLock& operator=(const OptionWindowsLock&) = delete;

private:
    std::optional<Engine::GUISystem::FrameLock> m_frame;
};

} // namespace Misc
