#include "engine/engine/rendering/TextureManager.h"

#include <string>

#include "engine/engine/foundation/Node.h"

namespace Engine {
namespace {

void ReadFlag(std::atomic<bool>& setting, const XML::Node& node, const std::wstring& key)
{
    bool value = false;
    if (node.GetAttribute(value, key))
        setting.store(value);
}

} // namespace

TextureManager::Settings& TextureManager::GetSettings()
{
    static Settings settings;
    return settings;
}

void TextureManager::LoadTextureParams(const XML::Node& node)
{
    Settings& settings = GetSettings();
    ReadFlag(settings.modifyInternalTimerOnResume, node, L"MODIFY_INTERNAL_TIMER_ON_RESUME");
    ReadFlag(settings.useOmpThreads, node, L"USE_OMP_THREADS");
    ReadFlag(settings.suspendOnCreate, node, L"SUSPEND_ON_TEX_CREATE");
    ReadFlag(settings.suspendOnLoad, node, L"SUSPEND_ON_TEX_LOAD");
    ReadFlag(settings.defaultAutoSuspend, node, L"DEFAULT_AUTO_SUSPEND");
    std::uint32_t time = 0;
    if (node.GetAttribute(time, L"DEFAULT_AUTO_SUSPEND_TIME"))
        settings.defaultAutoSuspendTime.store(time);
}

} // namespace Engine
