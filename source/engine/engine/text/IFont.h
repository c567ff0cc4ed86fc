#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// A font that text layouts draw with, held by the font manager under its name.
class IFont : public NamedObject {
public:
    IFont() = default;
    explicit IFont(const std::wstring& name)
        : NamedObject(name)
    {
    }
};

} // namespace Engine
