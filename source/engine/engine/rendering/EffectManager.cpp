#include "engine/engine/rendering/EffectManager.h"

#include <utility>

#include "engine/engine/foundation/LoopSetting.h"

namespace Engine {
namespace {

LoopSetting<std::wstring>& RootFolder()
{
    static LoopSetting<std::wstring> folder(LoopChanges::Render());
    return folder;
}

} // namespace

const std::wstring& EffectManager::EffectRootFolder()
{
    return RootFolder().Get();
}

void EffectManager::SetEffectRootFolder(std::wstring folder)
{
    RootFolder().Set(std::move(folder));
}

} // namespace Engine
