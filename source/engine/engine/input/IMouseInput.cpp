#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

IMouseInput::IMouseInput(const std::wstring& name, InputBaseParams* params)
    : IInput(name, params)
{
}

IMouseInput::~IMouseInput() = default;

void IMouseInput::SetCursorPosition(const int&, const int&) {}

} // namespace Engine
