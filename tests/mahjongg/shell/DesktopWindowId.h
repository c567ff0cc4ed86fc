#pragma once
// The SDL window behind a started engine's desktop window, which tests push their events into.

#include <cstdint>
#include <cstdlib>

#include <SDL.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"

namespace EngineProcess {

// The window's SDL id; a child whose engine has no open desktop window ends with 4.
inline std::uint32_t WindowId(Engine::MyEngine& engine)
{
    auto* desktop = dynamic_cast<WinDesktop::WinDesktopWindow*>(engine.GetDisplay()->GetWindow());
    if (desktop == nullptr || desktop->GetNativeWindow() == nullptr)
        std::_Exit(4);
    return SDL_GetWindowID(static_cast<SDL_Window*>(desktop->GetNativeWindow()->GetNativeWindow()));
}

} // namespace EngineProcess
