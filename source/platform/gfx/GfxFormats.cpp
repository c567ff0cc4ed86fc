/*
 * Maps D3D9 pixel formats to the GL storage, upload layout, channel swizzle and capability flags
 * that stand in for them. Small helpers each take a FormatInfo by value and return it changed, so
 * BuildTable can nest them around Make. The finished table is constant, and FindFormat hands out
 * pointers into it. A8R3G3B2 has no direct GL upload here, so its rows go through
 * ConvertA8R3G3B2Row first.
 */
#include "platform/gfx/internal/GfxFormats.h"

#include <array>

#include <epoxy/gl.h>

namespace Platform::GfxInternal {
namespace {

constexpr std::int32_t R = GL_RED;
constexpr std::int32_t G = GL_GREEN;
constexpr std::int32_t B = GL_BLUE;
constexpr std::int32_t Z = GL_ZERO;
constexpr std::int32_t O = GL_ONE;

FormatInfo Make(GfxFormat format, std::uint32_t bytes, GLenum internalFormat, GLenum uploadFormat, GLenum uploadType)
{
    FormatInfo info;
    info.format = format;
    info.bytesPerPixel = bytes;
    info.internalFormat = internalFormat;
    info.uploadFormat = uploadFormat;
    info.uploadType = uploadType;
    return info;
}

// The arguments give, in order, what a sampler sees as red, green, blue and alpha: a stored
// channel or the constant zero or one.
FormatInfo Swizzled(FormatInfo info, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a)
{
    info.swizzle[0] = r;
    info.swizzle[1] = g;
    info.swizzle[2] = b;
    info.swizzle[3] = a;
    return info;
}

FormatInfo Target(FormatInfo info)
{
    info.renderTarget = true;
    return info;
}

// In the table only the floating-point formats carry this flag.
FormatInfo Vertex(FormatInfo info)
{
    info.vertexTexture = true;
    return info;
}

// The X bits of a pixel may hold anything, so alpha reads as one instead of the stored value. The
// call replaces the whole swizzle, so one set earlier on the same entry would be lost.
FormatInfo Opaque(FormatInfo info)
{
    info.forceOpaque = true;
    return Swizzled(info, R, G, B, O);
}

std::array<FormatInfo, 28> BuildTable()
{
    // Packed 16-bit D3D9 formats keep their first-named channel in the high bits; GL's _REV
    // types with BGRA read exactly that.
    FormatInfo d24s8 = Make(D3DFMT_D24S8, 4, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    d24s8.depthStencil = true;
    d24s8.hasStencil = true;
    // D24X8 shares the storage of D24S8, stencil bits included, hence hasStencil is set here too.
    FormatInfo d24x8 = Make(D3DFMT_D24X8, 4, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    d24x8.depthStencil = true;
    d24x8.hasStencil = true;
    FormatInfo d16 = Make(D3DFMT_D16, 2, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    d16.depthStencil = true;
    // The 2 bytes are the D3D9 pixel size; the GL upload takes 4 bytes per pixel after conversion,
    // so the two row sizes must not be mixed up.
    FormatInfo a8r3g3b2 = Make(D3DFMT_A8R3G3B2, 2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    a8r3g3b2.convertToRgba8 = true;
    // The BGRA formats ask for unsized RGBA: the driver then keeps the bytes in the order they
    // are uploaded (Mesa picks B8G8R8A8 rather than R8G8B8A8), so uploads and reads copy
    // straight, and llvmpipe draws sprite rectangles into such targets as rectangles, not as
    // two triangles each.
    return {
        Target(Make(D3DFMT_A8R8G8B8, 4, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE)),
        Target(Opaque(Make(D3DFMT_X8R8G8B8, 4, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE))),
        Target(Make(D3DFMT_A8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE)),
        Target(Opaque(Make(D3DFMT_X8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE))),
        Swizzled(Make(D3DFMT_R8G8B8, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE), R, G, B, O),
        Target(Make(D3DFMT_R5G6B5, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5)),
        Target(Opaque(Make(D3DFMT_X1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV))),
        Target(Make(D3DFMT_A1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV)),
        Target(Make(D3DFMT_A4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV)),
        Opaque(Make(D3DFMT_X4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV)),
        // D3D9 samples A8 as (0, 0, 0, a) and the luminance formats as (l, l, l, a).
        Swizzled(Make(D3DFMT_A8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), Z, Z, Z, R),
        a8r3g3b2,
        Swizzled(Make(D3DFMT_L8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), R, R, R, O),
        Swizzled(Make(D3DFMT_A8L8, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE), R, R, R, G),
        Swizzled(Make(D3DFMT_L16, 2, GL_R16, GL_RED, GL_UNSIGNED_SHORT), R, R, R, O),
        Target(Swizzled(Make(D3DFMT_G16R16, 4, GL_RG16, GL_RG, GL_UNSIGNED_SHORT), R, G, O, O)),
        Target(Make(D3DFMT_A16B16G16R16, 8, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT)),
        Swizzled(Make(D3DFMT_V16U16, 4, GL_RG16_SNORM, GL_RG, GL_SHORT), R, G, O, O),
        Vertex(Target(Swizzled(Make(D3DFMT_R16F, 2, GL_R16F, GL_RED, GL_HALF_FLOAT), R, O, O, O))),
        Vertex(Target(Swizzled(Make(D3DFMT_G16R16F, 4, GL_RG16F, GL_RG, GL_HALF_FLOAT), R, G, O, O))),
        Vertex(Target(Make(D3DFMT_A16B16G16R16F, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT))),
        Vertex(Target(Swizzled(Make(D3DFMT_R32F, 4, GL_R32F, GL_RED, GL_FLOAT), R, O, O, O))),
        Vertex(Target(Swizzled(Make(D3DFMT_G32R32F, 8, GL_RG32F, GL_RG, GL_FLOAT), R, G, O, O))),
        Vertex(Target(Make(D3DFMT_A32B32G32R32F, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT))),
        d24s8,
        d24x8,
        d16,
        Make(D3DFMT_UNKNOWN, 0, 0, 0, 0),
    };
}

// Never modified after static initialisation, so pointers into it stay valid and lookups need no
// lock.
const std::array<FormatInfo, 28> s_formats = BuildTable();

} // namespace

// Returns null for a format that the table does not list.
const FormatInfo* FindFormat(GfxFormat format)
{
    // The table's last entry carries D3DFMT_UNKNOWN with zeroed GL fields; without this test the
    // search would return it as a usable format.
    if (format == D3DFMT_UNKNOWN)
        return nullptr;
    for (const FormatInfo& info : s_formats) {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

// Reads width * 2 bytes and writes width * 4, so the buffers must be that large and must not
// overlap.
void ConvertA8R3G3B2Row(const std::uint8_t* source, std::uint8_t* rgba, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x) {
        // Joins the bytes low first, which needs no alignment of the source row.
        const std::uint32_t value = source[x * 2] | (static_cast<std::uint32_t>(source[x * 2 + 1]) << 8);
        // Scales each field to 0..255, rounding down. For example 0x804D holds red 2, green 3,
        // blue 1 and alpha 0x80, which gives 72, 109, 85 and 128.
        rgba[x * 4 + 0] = static_cast<std::uint8_t>(((value >> 5) & 7) * 255 / 7);
        rgba[x * 4 + 1] = static_cast<std::uint8_t>(((value >> 2) & 7) * 255 / 7);
        rgba[x * 4 + 2] = static_cast<std::uint8_t>((value & 3) * 255 / 3);
        rgba[x * 4 + 3] = static_cast<std::uint8_t>(value >> 8);
    }
}

} // namespace Platform::GfxInternal
