#include "engine/engine/animation/AnimationManager.h"

namespace Engine {

AnimationManager::AnimationManager() = default;
AnimationManager::~AnimationManager() = default;

} // namespace Engine
