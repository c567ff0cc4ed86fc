#include "engine/engine/input/NULLKeyInput.h"

namespace Engine {

NULLKeyInput::NULLKeyInput(InputBaseParams* params)
    : IKeyInput(L"NULLKeyInput", params)
{
}

NULLKeyInput::~NULLKeyInput() = default;

} // namespace Engine
