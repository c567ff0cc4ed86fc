#include "engine/engine/rendering/EffectManager.h"

#include <utility>

namespace Engine {

std::wstring& EffectManager::RootFolder()
{
    static std::wstring folder;
    return folder;
}

const std::wstring& EffectManager::EffectRootFolder()
{
    return RootFolder();
}

void EffectManager::SetEffectRootFolder(std::wstring folder)
{
    RootFolder() = std::move(folder);
}

} // namespace Engine
