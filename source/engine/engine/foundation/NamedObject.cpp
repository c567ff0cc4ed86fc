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

NamedObject::NamedObject(const XML::Node& node)
    : Object(node)
{
    EnsureName();
}

} // namespace Engine
