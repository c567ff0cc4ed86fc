#pragma once

#include <string>

#include "engine/engine/foundation/Object.h"

namespace Engine {

// An object that always has a name component: the given name, or its id in decimal.
class NamedObject : public Object {
public:
    NamedObject();
    explicit NamedObject(const std::wstring& name);
};

} // namespace Engine
