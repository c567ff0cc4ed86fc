#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

IKeyInput::IKeyInput(const std::wstring& name, InputBaseParams* params)
    : IInput(name, params)
{
}

IKeyInput::~IKeyInput() = default;

} // namespace Engine
