#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/rendering/ImageLibrary.h"

namespace Engine {

// A two-dimensional texture as the renderer, the sprites, the fonts and the GUI share it.
class Texture2D : public NamedObject {
public:
    Texture2D();
    explicit Texture2D(const std::wstring& name);
    ~Texture2D() override;

    // Fills rgba with the texture's 8-bit RGBA pixels and reports its size; false when the
    // pixels cannot be read, which is all a texture without a back-end can answer.
    virtual bool GetPixelData(std::vector<std::uint8_t>& rgba, ImageDescription& description);
};

} // namespace Engine
