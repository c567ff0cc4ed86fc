#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Pixel formats shared by display modes, textures and render targets. UNKNOWN stands for no
// chosen format, DEFAULT for the first one the adapter offers.
struct TextureFormat : EnumNames<TextureFormat> {
    ENGINE_ENUM_MEMBERS(ARGB32_D, ARGB8_U, BGRA8_U, XRGB8_U, R5G6B5_U, X1RGB5_U, R16_F, R32_D, RG16_F, D24S8_U,
                        ARGB4_U, A8RG3B2_U, AL8_U, A8_U, UNKNOWN, DEFAULT);
};

} // namespace Engine
