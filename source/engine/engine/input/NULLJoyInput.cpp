#include "engine/engine/input/NULLJoyInput.h"

namespace Engine {

NULLJoyInput::NULLJoyInput(InputBaseParams* params)
    : IJoyInput(L"NULLJoyInput", params)
{
}

NULLJoyInput::~NULLJoyInput() = default;

} // namespace Engine
