#pragma once

#include <string>

namespace Engine {

// What a creation path of a 2D texture gives back.
struct TextureCreateResult {
    // The texture exists now: created, or recorded while suspended.
    bool ok = false;
    // The description asks for a one-frame animation of the texture under animationName.
    bool createDefaultAnimation = false;
    // From a node or a parent: the description's default animation name, else the texture's
    // name; from a file: the file name; from code: empty.
    std::wstring animationName;
};

} // namespace Engine
