#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// File formats the image library writes; AUTOMATIC lets it choose (PNG).
struct ImageFileFormat : EnumNames<ImageFileFormat> {
    ENGINE_ENUM_MEMBERS(AUTOMATIC = 0, PNG = 1, BMP = 2, JPG = 3, DDS = 4, WEBP = 5, TGA = 6, TIFF = 7);
};

} // namespace Engine
