#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Engine {
namespace XML {
class Node;
}

// What is done to the transparent pixels of a freshly loaded image: give them one colour, and
// give them the average colour of their opaque neighbours, so that filtering at sprite edges
// does not darken them.
struct TextureAlphaTreatment {
    // "ALPHARANDCOLOR".
    bool edgeColor = false;
    bool transparentColorSet = false;
    // "ALPHA0COLOR", in the file as 0xAARRGGBB in hexadecimal.
    cml::vector4f transparentColor{0.0f, 0.0f, 0.0f, 0.0f};

    void Save(XML::Node& node) const;
    void Load(const XML::Node& node);
};

} // namespace Engine
