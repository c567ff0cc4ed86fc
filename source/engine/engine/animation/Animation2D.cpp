#include "engine/engine/animation/Animation2D.h"

namespace Engine {

Animation2D::Animation2D(const std::wstring& name)
    : NamedObject(name)
{
}

} // namespace Engine
