#include "engine/engine/rendering/IWindowParams.h"

namespace Engine {

IWindowParams::IWindowParams(const std::wstring& name)
    : NamedObject(name)
{
}

IWindowParams::~IWindowParams() = default;

} // namespace Engine
