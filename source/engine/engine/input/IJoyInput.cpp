#include "engine/engine/input/IJoyInput.h"

namespace Engine {

IJoyInput::IJoyInput(const std::wstring& name, InputBaseParams* params)
    : IInput(name, params)
{
}

IJoyInput::~IJoyInput() = default;

} // namespace Engine
