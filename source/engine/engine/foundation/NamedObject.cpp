#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

NamedObject::NamedObject()
{
    EnsureName();
}

NamedObject::NamedObject(const std::wstring& name)
    : Object(name)
{
}

} // namespace Engine
