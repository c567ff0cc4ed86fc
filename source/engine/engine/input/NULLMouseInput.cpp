#include "engine/engine/input/NULLMouseInput.h"

#include "engine/engine/input/InputBaseParams.h"

namespace Engine {

namespace {
constexpr std::uint32_t kDefaultDoubleClickTime = 250;
}

NULLMouseInput::NULLMouseInput(InputBaseParams* params)
    : IMouseInput(L"NULLMouseInput", params)
{
}

NULLMouseInput::~NULLMouseInput() = default;

std::uint32_t NULLMouseInput::GetDoubleClickTime()
{
    const InputBaseParams* params = GetParams();
    if (params == nullptr || params->useSystemDoubleClickTime)
        return kDefaultDoubleClickTime;
    return params->doubleClickTime;
}

} // namespace Engine
