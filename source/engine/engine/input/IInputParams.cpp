#include "engine/engine/input/IInputParams.h"

namespace Engine {

IInputParams::IInputParams(const std::wstring& name)
    : NamedObject(name)
{
}

IInputParams::~IInputParams() = default;

} // namespace Engine
