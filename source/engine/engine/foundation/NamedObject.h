#pragma once

#include <string>

#include "engine/engine/foundation/Object.h"

namespace Engine {

// An object that always has a name component: the given name, the node's "NAME", or else its
// id in decimal.
class NamedObject : public Object {
public:
    NamedObject();
    explicit NamedObject(const std::wstring& name);
    explicit NamedObject(const XML::Node& node);
};

} // namespace Engine
