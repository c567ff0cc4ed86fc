#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"
#include "engine/plugins/d3d9/D3D9Formats.h"

namespace D3D9 {

// One pixel of a device format to and from an (R, G, B, A) colour. Integer channels are clamped
// to 0..1 and truncated (A8R8G8B8 and X8R8G8B8 round); V16U16 stores signed words around 0.5.

// Bytes of one pixel; 0 for a format without a conversion.
std::uint32_t PixelBytes(D3DFormat format);
// False, colour untouched, for a format without a conversion.
bool ReadD3DPixel(D3DFormat format, const std::uint8_t* pixel, cml::vector4f& color);
bool WriteD3DPixel(D3DFormat format, std::uint8_t* pixel, const cml::vector4f& color);

// IEEE 754 half precision, rounded to nearest even; too large gives infinity, subnormals stay.
std::uint16_t FloatToHalf(float value);
float HalfToFloat(std::uint16_t half);

} // namespace D3D9
