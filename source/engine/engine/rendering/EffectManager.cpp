#include "engine/engine/rendering/EffectManager.h"

namespace Engine {
namespace {

std::wstring& RootFolder()
{
    static std::wstring folder;
    return folder;
}

} // namespace

const std::wstring& EffectManager::GetRootFolder()
{
    return RootFolder();
}

void EffectManager::SetRootFolder(const std::wstring& folder)
{
    RootFolder() = folder;
}

} // namespace Engine
