#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// A frame animation of textures, held by an animation manager under its name.
class Animation2D : public NamedObject {
public:
    Animation2D() = default;
    explicit Animation2D(const std::wstring& name);
};

} // namespace Engine
