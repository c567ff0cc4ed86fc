#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine/rendering/TextureFormat.h"

namespace D3D9 {

// D3DFORMAT values, as the graphics layer numbers them.
using D3DFormat = std::uint32_t;

// Throws Engine::error "Incompatible DisplayFormat::Enumeration!" for DEFAULT and unknown values.
D3DFormat ToD3DFormat(Engine::TextureFormat::Enumeration format);
// A8R8G8B8 gives ARGB8_U (never BGRA8_U). Throws Engine::error "Incompatible D3DFORMAT!" for a
// format the engine has no name for.
Engine::TextureFormat::Enumeration ToEngineFormat(D3DFormat format);
// False, and format left alone, where ToEngineFormat would throw.
bool TryToEngineFormat(D3DFormat d3dFormat, Engine::TextureFormat::Enumeration& format);
// Element by element, in order; the first failing element throws.
std::vector<D3DFormat> ToD3DFormats(const std::vector<Engine::TextureFormat::Enumeration>& formats);

} // namespace D3D9
