#include "engine/engine/input/InputControllerManager.h"

namespace Engine {

InputControllerManager::InputControllerManager() = default;

InputControllerManager::~InputControllerManager() = default;

bool InputControllerManager::Init()
{
    return true;
}

void InputControllerManager::Update(const float&) {}

} // namespace Engine
