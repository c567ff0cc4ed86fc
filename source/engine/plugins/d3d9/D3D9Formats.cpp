#include "engine/plugins/d3d9/D3D9Formats.h"

#include <array>
#include <utility>

#include "engine/engine/foundation/error.h"
#include "platform/gfx/GfxTypes.h"

namespace D3D9 {
namespace {

using Engine::TextureFormat;

// Indexed by the engine value; DEFAULT has no device format.
constexpr std::array<D3DFormat, TextureFormat::DEFAULT> kToD3D = {
    Platform::D3DFMT_A32B32G32R32F, // ARGB32_D
    Platform::D3DFMT_A8R8G8B8,      // ARGB8_U
    Platform::D3DFMT_A8R8G8B8,      // BGRA8_U
    Platform::D3DFMT_X8R8G8B8,      // XRGB8_U
    Platform::D3DFMT_R5G6B5,        // R5G6B5_U
    Platform::D3DFMT_X1R5G5B5,      // X1RGB5_U
    Platform::D3DFMT_R16F,          // R16_F
    Platform::D3DFMT_R32F,          // R32_D
    Platform::D3DFMT_G16R16F,       // RG16_F
    Platform::D3DFMT_D24S8,         // D24S8_U
    Platform::D3DFMT_A4R4G4B4,      // ARGB4_U
    Platform::D3DFMT_A8R3G3B2,      // A8RG3B2_U
    Platform::D3DFMT_A8L8,          // AL8_U
    Platform::D3DFMT_A8,            // A8_U
    Platform::D3DFMT_UNKNOWN,       // UNKNOWN
};

} // namespace

D3DFormat ToD3DFormat(TextureFormat::Enumeration format)
{
    const auto index = static_cast<std::size_t>(format);
    if (index >= kToD3D.size())
        throw Engine::error(L"Incompatible DisplayFormat::Enumeration!");
    return kToD3D[index];
}

bool TryToEngineFormat(D3DFormat d3dFormat, TextureFormat::Enumeration& format)
{
    // The inverse table; the first engine value wins, so A8R8G8B8 names ARGB8_U.
    for (std::size_t index = 0; index < kToD3D.size(); ++index) {
        if (kToD3D[index] == d3dFormat) {
            format = static_cast<TextureFormat::Enumeration>(index);
            return true;
        }
    }
    return false;
}

TextureFormat::Enumeration ToEngineFormat(D3DFormat d3dFormat)
{
    TextureFormat::Enumeration format = TextureFormat::UNKNOWN;
    if (!TryToEngineFormat(d3dFormat, format))
        throw Engine::error(L"Incompatible D3DFORMAT!");
    return format;
}

std::vector<D3DFormat> ToD3DFormats(const std::vector<TextureFormat::Enumeration>& formats)
{
    std::vector<D3DFormat> result;
    result.reserve(formats.size());
    for (const auto format : formats)
        result.push_back(ToD3DFormat(format));
    return result;
}

} // namespace D3D9
