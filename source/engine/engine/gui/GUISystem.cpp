#include "engine/engine/gui/GUISystem.h"

namespace Engine {

GUISystem::GUISystem() = default;
GUISystem::~GUISystem() = default;

std::wstring GUISystem::GetCachingStatusText() const
{
    // No frame is cached: the windows are drawn afresh every frame.
    return L"GUI Caching off!";
}

} // namespace Engine
