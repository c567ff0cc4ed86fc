#include "engine/engine/animation/AnimationManager.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"Animationmanager", L"ANIMATION");

} // namespace

AnimationManager::AnimationManager() = default;
AnimationManager::~AnimationManager() = default;

bool AnimationManager::AddDefaultAnimationFromTexture(const std::wstring& name, const std::weak_ptr<Texture2D>& texture)
{
    const bool added = Add(std::make_shared<Animation2D>(name, texture, this));
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get() << L"Engine::AnimationManager::AddDefaultAnimationFromTexture"
                                                         << L" " << name;
    return added;
}

} // namespace Engine
