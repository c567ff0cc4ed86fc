/*
 * Converts single pixels between device memory layouts and float colours. ReadD3DPixel and
 * WriteD3DPixel switch on the format, move raw words with Load and Store, and scale integer fields
 * by their largest value; half-float channels go through FloatToHalf and HalfToFloat. PixelBytes
 * gives the step between pixels. The three switches list the same formats, so a new format has to
 * be added to each of them. Nothing here holds state.
 */
#include "engine/plugins/d3d9/D3DPixelFormats.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gfx/GfxTypes.h"

namespace D3D9 {
namespace {

// Clamped to 0..1 and scaled, truncated; NaN gives 0.
std::uint32_t Unit(float value, float scale)
{
    // The negated test also catches NaN, for which each comparison is false; converting NaN to an
    // integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    // Handles infinity and large values before the cast, which is undefined for results outside
    // the integer's range.
    if (value >= 1.0f)
        return static_cast<std::uint32_t>(scale);
    // Truncation makes 0.5 with scale 255 give 127 (from 127.5), and with scale 31 give 15.
    return static_cast<std::uint32_t>(value * scale);
}

// Like Unit with scale 255, but to the nearest step: 0.5 gives 127.5 + 0.5 = 128 where Unit gives
// 127.
std::uint32_t UnitRounded(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

// (value - 0.5) x 65535 as a signed word, kept within the word's range.
std::int16_t SignedWord(float value)
{
    // 0.5 maps to 0 and 0.0 to -32767 (from -32767.5, truncated toward zero); 1.0 gives 32767.5
    // and is capped below.
    const float scaled = (value - 0.5f) * 65535.0f;
    // Only NaN differs from itself; it has to leave here because both range checks would let it
    // through to the cast.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(scaled);
}

// Copies the bytes instead of casting the pointer, so the pixel need not be aligned for T. The
// index counts elements of T, not bytes, and the word is taken in the host's byte order.
template <class T>
T Load(const std::uint8_t* bytes, std::size_t index)
{
    T value;
    std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
    return value;
}

// T is deduced from the argument unless given, and it decides how many bytes are written. The
// callers therefore cast packed words to 16 bits first; without the cast a 32-bit word would run
// over the next pixel.
template <class T>
void Store(std::uint8_t* bytes, std::size_t index, T value)
{
    std::memcpy(bytes + index * sizeof(T), &value, sizeof(T));
}

} // namespace

std::uint16_t FloatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Moves the sign from bit 31 to bit 15, where the half keeps it.
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity and NaN. Setting 0x200 keeps a NaN a NaN even when the shift drops all of its set
    // mantissa bits; a zero mantissa would read as infinity.
    if (exponent == 0xFFu)
        return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u));
    // Swaps the float's exponent bias of 127 for the half's 15: 1.0 has exponent 127, which
    // becomes 15.
    const std::int32_t halfExponent = static_cast<std::int32_t>(exponent) - 127 + 15;
    // Exponent 31 is reserved for infinity and NaN, so 65536 (2^16, giving 16 + 15 = 31) is
    // already too large.
    if (halfExponent >= 31)
        return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (halfExponent <= 0) {
        // Subnormal (or zero) half: the implicit bit joins the mantissa, shifted into place.
        if (halfExponent < -10)
            return sign;
        // Values under 2^-25 have left as signed zero, being less than half of the smallest
        // subnormal, 2^-24.
        mantissa |= 0x800000u;
        // For 2^-24 the half exponent is -9 and the shift 23, so 0x800000 becomes 1, the smallest
        // subnormal. The largest shift is 24, still within the 32-bit word.
        const std::uint32_t shift = static_cast<std::uint32_t>(14 - halfExponent);
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1u);
        // A tie goes to the even neighbour: exactly 2^-25 stays 0, anything above it becomes 1. A
        // carry out of 0x3FF gives 0x400, which is the smallest normal half, so it needs no
        // special case.
        if (rest > halfway || (rest == halfway && (half & 1u) != 0))
            ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    // The 13 mantissa bits the half cannot hold; 0x1000 is exactly half a step. For 65520 the kept
    // bits are 0x7BFF and the rest is 0x1000, so the tie rounds the odd value up to 0x7C00,
    // infinity.
    const std::uint32_t rest = mantissa & 0x1FFFu;
    // Rounding may carry into the exponent, up to infinity, which is what overflow gives.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0))
        ++half;
    return static_cast<std::uint16_t>(sign | half);
}

float HalfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    // Infinity and NaN keep their kind: the exponent becomes all ones and the mantissa moves up
    // unchanged.
    if (exponent == 0x1Fu)
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    if (exponent == 0) {
        // Must leave before the loop below, which would never find a set bit in a zero mantissa.
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        // Subnormal: normalise into the float's wider exponent range.
        exponent = 127 - 15 + 1;
        // Shifts until the leading one reaches the implicit bit's place. For 0x0001 that takes ten
        // steps, the exponent falls from 113 to 103, and the result is 2^-24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        // The leading one is implied in a normal float, so it is removed; left in, it would add to
        // the exponent.
        mantissa &= 0x3FFu;
        return std::bit_cast<float>(sign | (exponent << 23) | (mantissa << 13));
    }
    // Exact, since each half value fits a float: 0x3C00 has exponent 15, which becomes 127, giving
    // 1.0.
    return std::bit_cast<float>(sign | ((exponent + 127 - 15) << 23) | (mantissa << 13));
}

std::uint32_t PixelBytes(D3DFormat format)
{
    switch (format) {
    case Platform::D3DFMT_A8:
        return 1;
    case Platform::D3DFMT_R5G6B5:
    case Platform::D3DFMT_X1R5G5B5:
    case Platform::D3DFMT_A4R4G4B4:
    case Platform::D3DFMT_X4R4G4B4:
    case Platform::D3DFMT_A8R3G3B2:
    case Platform::D3DFMT_A8L8:
    case Platform::D3DFMT_L16:
    case Platform::D3DFMT_R16F:
        return 2;
    case Platform::D3DFMT_R8G8B8:
        return 3;
    case Platform::D3DFMT_A8R8G8B8:
    case Platform::D3DFMT_X8R8G8B8:
    case Platform::D3DFMT_G16R16:
    case Platform::D3DFMT_V16U16:
    case Platform::D3DFMT_G16R16F:
    case Platform::D3DFMT_R32F:
        return 4;
    case Platform::D3DFMT_A16B16G16R16:
    case Platform::D3DFMT_A16B16G16R16F:
        return 8;
    case Platform::D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

// The pixel must have PixelBytes(format) readable bytes. Integer fields come out at about 0..1,
// while float formats pass through unclamped.
bool ReadD3DPixel(D3DFormat format, const std::uint8_t* p, cml::vector4f& color)
{
    constexpr float k255 = 1.0f / 255.0f;
    switch (format) {
    case Platform::D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red, hence the reversed indices.
        color = cml::vector4f(p[2] * k255, p[1] * k255, p[0] * k255, 1.0f);
        return true;
    case Platform::D3DFMT_A8R8G8B8:
    case Platform::D3DFMT_X8R8G8B8: {
        const std::uint32_t v = Load<std::uint32_t>(p, 0);
        // The top byte of X8R8G8B8 is ignored and the pixel reads as opaque.
        const float alpha = format == Platform::D3DFMT_X8R8G8B8 ? 1.0f : static_cast<float>(v >> 24) * k255;
        color = cml::vector4f(static_cast<float>((v >> 16) & 0xFFu) * k255, static_cast<float>((v >> 8) & 0xFFu) * k255,
                              static_cast<float>(v & 0xFFu) * k255, alpha);
        return true;
    }
    case Platform::D3DFMT_R5G6B5: {
        const std::uint32_t v = Load<std::uint16_t>(p, 0);
        // Each field is divided by its own largest value, so a full field reads exactly 1.0:
        // 0xF800 gives red 31 / 31 and the rest 0.
        color = cml::vector4f(static_cast<float>((v >> 11) & 0x1Fu) / 31.0f, static_cast<float>((v >> 5) & 0x3Fu) / 63.0f,
                              static_cast<float>(v & 0x1Fu) / 31.0f, 1.0f);
        return true;
    }
    case Platform::D3DFMT_X1R5G5B5: {
        const std::uint32_t v = Load<std::uint16_t>(p, 0);
        color = cml::vector4f(static_cast<float>((v >> 10) & 0x1Fu) / 31.0f, static_cast<float>((v >> 5) & 0x1Fu) / 31.0f,
                              static_cast<float>(v & 0x1Fu) / 31.0f, 1.0f);
        return true;
    }
    case Platform::D3DFMT_A4R4G4B4:
    case Platform::D3DFMT_X4R4G4B4: {
        const std::uint32_t v = Load<std::uint16_t>(p, 0);
        const float alpha = format == Platform::D3DFMT_X4R4G4B4 ? 1.0f : static_cast<float>((v >> 12) & 0xFu) / 15.0f;
        color = cml::vector4f(static_cast<float>((v >> 8) & 0xFu) / 15.0f, static_cast<float>((v >> 4) & 0xFu) / 15.0f,
                              static_cast<float>(v & 0xFu) / 15.0f, alpha);
        return true;
    }
    case Platform::D3DFMT_A8: {
        const float a = p[0] * k255;
        // The one stored value fills all four channels; writing takes it back from alpha alone.
        color = cml::vector4f(a, a, a, a);
        return true;
    }
    case Platform::D3DFMT_A8R3G3B2: {
        const std::uint32_t v = Load<std::uint16_t>(p, 0);
        // Alpha is the high byte; the low byte packs red and green in three bits each and blue in
        // two, so blue has only four levels.
        color = cml::vector4f(static_cast<float>((v >> 5) & 0x7u) / 7.0f, static_cast<float>((v >> 2) & 0x7u) / 7.0f,
                              static_cast<float>(v & 0x3u) / 3.0f, static_cast<float>((v >> 8) & 0xFFu) * k255);
        return true;
    }
    case Platform::D3DFMT_G16R16:
        // Channels the two-channel formats lack read as blue 0 and alpha 1.
        color = cml::vector4f(Load<std::uint16_t>(p, 0) / 65535.0f, Load<std::uint16_t>(p, 1) / 65535.0f, 0.0f, 1.0f);
        return true;
    case Platform::D3DFMT_A16B16G16R16:
        color = cml::vector4f(Load<std::uint16_t>(p, 0) / 65535.0f, Load<std::uint16_t>(p, 1) / 65535.0f,
                              Load<std::uint16_t>(p, 2) / 65535.0f, Load<std::uint16_t>(p, 3) / 65535.0f);
        return true;
    case Platform::D3DFMT_A8L8: {
        const float l = p[0] * k255;
        color = cml::vector4f(l, l, l, p[1] * k255);
        return true;
    }
    case Platform::D3DFMT_V16U16:
        // Undoes SignedWord: 0 reads as 0.5, 32767 as just under 1 and -32768 as a hair below 0.
        color = cml::vector4f(Load<std::int16_t>(p, 0) / 65535.0f + 0.5f, Load<std::int16_t>(p, 1) / 65535.0f + 0.5f,
                              0.0f, 1.0f);
        return true;
    case Platform::D3DFMT_L16: {
        const float l = Load<std::uint16_t>(p, 0) / 65535.0f;
        // Luminance goes into alpha too, unlike A8L8, which stores an alpha of its own.
        color = cml::vector4f(l, l, l, l);
        return true;
    }
    case Platform::D3DFMT_R16F: {
        const float r = HalfToFloat(Load<std::uint16_t>(p, 0));
        color = cml::vector4f(r, r, r, r);
        return true;
    }
    case Platform::D3DFMT_G16R16F:
        color = cml::vector4f(HalfToFloat(Load<std::uint16_t>(p, 0)), HalfToFloat(Load<std::uint16_t>(p, 1)), 0.0f, 1.0f);
        return true;
    case Platform::D3DFMT_A16B16G16R16F:
        color = cml::vector4f(HalfToFloat(Load<std::uint16_t>(p, 0)), HalfToFloat(Load<std::uint16_t>(p, 1)),
                              HalfToFloat(Load<std::uint16_t>(p, 2)), HalfToFloat(Load<std::uint16_t>(p, 3)));
        return true;
    case Platform::D3DFMT_R32F: {
        const float r = Load<float>(p, 0);
        color = cml::vector4f(r, r, r, r);
        return true;
    }
    case Platform::D3DFMT_A32B32G32R32F:
        color = cml::vector4f(Load<float>(p, 0), Load<float>(p, 1), Load<float>(p, 2), Load<float>(p, 3));
        return true;
    default:
        return false;
    }
}

// Needs PixelBytes(format) writable bytes, and writes none of them for a format without a
// conversion. Colour channels that a format has no field for are dropped.
bool WriteD3DPixel(D3DFormat format, std::uint8_t* p, const cml::vector4f& c)
{
    switch (format) {
    case Platform::D3DFMT_R8G8B8:
        p[2] = static_cast<std::uint8_t>(Unit(c[0], 255.0f));
        p[1] = static_cast<std::uint8_t>(Unit(c[1], 255.0f));
        p[0] = static_cast<std::uint8_t>(Unit(c[2], 255.0f));
        return true;
    case Platform::D3DFMT_A8R8G8B8:
    case Platform::D3DFMT_X8R8G8B8:
        // Alpha is stored for X8R8G8B8 as well, though reading ignores it. The colour (1, 0.5, 0,
        // 1) becomes 0xFFFF8000.
        Store<std::uint32_t>(p, 0,
                             (UnitRounded(c[3]) << 24) | (UnitRounded(c[0]) << 16) | (UnitRounded(c[1]) << 8) |
                                 UnitRounded(c[2]));
        return true;
    case Platform::D3DFMT_R5G6B5:
        // Unit never exceeds its scale, so no field spills into its neighbour: (1, 0.5, 0) gives
        // 31, 31 and 0, packed as 0xFBE0.
        Store(p, 0, static_cast<std::uint16_t>((Unit(c[0], 31.0f) << 11) | (Unit(c[1], 63.0f) << 5) | Unit(c[2], 31.0f)));
        return true;
    case Platform::D3DFMT_X1R5G5B5:
        Store(p, 0, static_cast<std::uint16_t>((Unit(c[0], 31.0f) << 10) | (Unit(c[1], 31.0f) << 5) | Unit(c[2], 31.0f)));
        return true;
    case Platform::D3DFMT_A4R4G4B4:
    case Platform::D3DFMT_X4R4G4B4:
        Store(p, 0,
              static_cast<std::uint16_t>((Unit(c[3], 15.0f) << 12) | (Unit(c[0], 15.0f) << 8) | (Unit(c[1], 15.0f) << 4) |
                                         Unit(c[2], 15.0f)));
        return true;
    case Platform::D3DFMT_A8:
        p[0] = static_cast<std::uint8_t>(Unit(c[3], 255.0f));
        return true;
    case Platform::D3DFMT_A8R3G3B2:
        Store(p, 0,
              static_cast<std::uint16_t>((Unit(c[3], 255.0f) << 8) | (Unit(c[0], 7.0f) << 5) | (Unit(c[1], 7.0f) << 2) |
                                         Unit(c[2], 3.0f)));
        return true;
    case Platform::D3DFMT_G16R16:
        Store(p, 0, static_cast<std::uint16_t>(Unit(c[0], 65535.0f)));
        Store(p, 1, static_cast<std::uint16_t>(Unit(c[1], 65535.0f)));
        return true;
    case Platform::D3DFMT_A16B16G16R16:
        for (std::size_t i = 0; i < 4; ++i)
            Store(p, i, static_cast<std::uint16_t>(Unit(c[i], 65535.0f)));
        return true;
    case Platform::D3DFMT_A8L8:
        // Luminance is taken from red alone, not mixed from the three colours.
        p[0] = static_cast<std::uint8_t>(Unit(c[0], 255.0f));
        p[1] = static_cast<std::uint8_t>(Unit(c[3], 255.0f));
        return true;
    case Platform::D3DFMT_V16U16:
        Store(p, 0, SignedWord(c[0]));
        Store(p, 1, SignedWord(c[1]));
        return true;
    case Platform::D3DFMT_L16:
        Store(p, 0, static_cast<std::uint16_t>(Unit(c[0], 65535.0f)));
        return true;
    case Platform::D3DFMT_R16F:
        // Not clamped to 0..1: negative values and values above 1 survive as far as a half can
        // hold them.
        Store(p, 0, FloatToHalf(c[0]));
        return true;
    case Platform::D3DFMT_G16R16F:
        Store(p, 0, FloatToHalf(c[0]));
        Store(p, 1, FloatToHalf(c[1]));
        return true;
    case Platform::D3DFMT_A16B16G16R16F:
        for (std::size_t i = 0; i < 4; ++i)
            Store(p, i, FloatToHalf(c[i]));
        return true;
    case Platform::D3DFMT_R32F:
        // Stores the float's own four bytes, with no clamping or rounding.
        Store(p, 0, c[0]);
        return true;
    case Platform::D3DFMT_A32B32G32R32F:
        for (std::size_t i = 0; i < 4; ++i)
            Store(p, i, c[i]);
        return true;
    default:
        return false;
    }
}

} // namespace D3D9
