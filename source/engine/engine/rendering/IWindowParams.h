#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// A window back-end's own settings block inside the "DISPLAY" section: a child named after the
// block, read and written through the object's Load and Save.
class IWindowParams : public NamedObject {
public:
    explicit IWindowParams(const std::wstring& name)
        : NamedObject(name)
    {
    }
};

} // namespace Engine
