#pragma once
// How each texture format lives in GL: the internal format, the upload format and type that
// read the D3D9 byte layout as it is, and the swizzle that makes sampling answer as D3D9 does.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace Platform::GfxInternal {

struct FormatInfo {
    GfxFormat format = D3DFMT_UNKNOWN;
    std::uint32_t bytesPerPixel = 0;
    std::uint32_t internalFormat = 0;
    std::uint32_t uploadFormat = 0;
    std::uint32_t uploadType = 0;
    // GL_TEXTURE_SWIZZLE_RGBA; all zeros leave the default (no format reads alpha as zero).
    std::int32_t swizzle[4] = {0, 0, 0, 0};
    bool renderTarget = false;
    bool depthStencil = false;
    bool hasStencil = false;
    bool vertexTexture = false;
    // The upload needs a conversion to 8-bit RGBA (no GL type reads the layout).
    bool convertToRgba8 = false;
    // The format has no alpha: read-backs answer 0xFF in its X byte.
    bool forceOpaque = false;
};

// Null for a format this layer does not offer.
const FormatInfo* FindFormat(GfxFormat format);

// Converts width pixels of an A8R3G3B2 row into 8-bit RGBA.
void ConvertA8R3G3B2Row(const std::uint8_t* source, std::uint8_t* rgba, std::uint32_t width);

} // namespace Platform::GfxInternal
