#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// Makes fonts from font files; registered with the font manager under its name.
class IFontFactory : public NamedObject {
public:
    explicit IFontFactory(const std::wstring& name)
        : NamedObject(name)
    {
    }
};

} // namespace Engine
