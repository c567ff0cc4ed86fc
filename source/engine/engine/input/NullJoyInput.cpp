#include "engine/engine/input/NullJoyInput.h"

namespace Engine {

NullJoyInput::NullJoyInput()
    : IJoyInput(L"NullJoyInput")
{
}

} // namespace Engine
