#pragma once

#include <string>

namespace Engine {

// What a texture creation reports: whether the texture exists now (made, or recorded while
// suspended), and the default animation the caller is asked to add for it.
struct TextureCreateResult {
    bool ok = false;
    bool createDefaultAnimation = false;
    std::wstring animationName;
};

} // namespace Engine
