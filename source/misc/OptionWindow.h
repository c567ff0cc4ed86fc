#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"

namespace Misc {

// The window of that name in the engine's default GUI system when it is a W; empty when it is
// missing, of another kind, or there is no GUI system: the option then works without it.
template <class W>
std::shared_ptr<W> FindOptionWindow(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    try {
        return std::dynamic_pointer_cast<W>(Engine::MyEngine::Instance().GetGUISystem()->FindWindow(name));
    } catch (const Engine::error&) {
        return nullptr;
    }
}

} // namespace Misc
