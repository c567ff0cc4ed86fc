/*
 * Checks the conversion between four-channel float colours and the raw bytes of Direct3D 9 pixel
 * formats, and between floats and 16-bit half floats. A table drives the main test: a colour is
 * written, its bytes are compared, and the same bytes are read back into a second colour. Further
 * tests cover refused formats, NaN and out-of-range input, and the rounding of halves. The tests
 * share no state, so they can run in any order.
 */
#include "engine/plugins/d3d9/D3DPixelFormats.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/GfxTypes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the values end to end in the machine's own byte order, which lets the table state
// multi-byte pixels as words. On a little-endian machine the single word 0xF7F0 becomes the bytes
// F0 F7.
template <class T>
Bytes BytesOf(std::initializer_list<T> values)
{
    Bytes bytes(values.size() * sizeof(T));
    std::size_t offset = 0;
    for (const T value : values) {
        std::memcpy(bytes.data() + offset, &value, sizeof(T));
        offset += sizeof(T);
    }
    return bytes;
}

// One table row. The length of stored is also the expected pixel size, and read differs from
// written wherever the format drops a channel, lacks precision or clamps.
struct ConversionCase {
    const char* name;
    D3D9::D3DFormat format;
    cml::vector4f written;
    Bytes stored;
    cml::vector4f read;
};

TEST(D3DPixelFormats, EachFormatStoresTheColourAsItsBytesAndReadsThemBack)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Sixteen-bit channels truncate: 0.25 x 65535 = 16383.75 is stored as 16383. V16U16 subtracts
    // 0.5 first, so 0.75 and 0.25 become 16383 and -16383, both cut towards zero. A8L8 takes its
    // luminance from red alone, which is why the 0.9 in green and blue leaves no trace. Formats
    // with a single channel such as L16 and R32F spread it over all four channels on reading,
    // alpha included.
    const ConversionCase cases[] = {
        // Bytes 2, 1, 0 = R, G, B; truncated.
        {"R8G8B8", Platform::D3DFMT_R8G8B8, {1.0f, 0.5f, 0.0f, 0.2f}, {0, 127, 255}, {1.0f, 127 / 255.0f, 0.0f, 1.0f}},
        // Rounded: 0.6 x 255 + 0.5 gives 153.
        {"A8R8G8B8", Platform::D3DFMT_A8R8G8B8, {0.6f, 0.6f, 0.6f, 1.0f}, {153, 153, 153, 255},
         {0.6f, 0.6f, 0.6f, 1.0f}},
        {"A8R8G8B8 clamped", Platform::D3DFMT_A8R8G8B8, {1.5f, -0.25f, 0.5f, 2.0f}, {128, 0, 255, 255},
         {1.0f, 0.0f, 128 / 255.0f, 1.0f}},
        // Alpha is written, and read as 1.
        {"X8R8G8B8", Platform::D3DFMT_X8R8G8B8, {0.2f, 0.4f, 0.6f, 0.0f}, {153, 102, 51, 0},
         {0.2f, 0.4f, 0.6f, 1.0f}},
        // R 18, G 37, B 18, truncated.
        {"R5G6B5", Platform::D3DFMT_R5G6B5, {0.6f, 0.6f, 0.6f, 1.0f}, BytesOf<std::uint16_t>({(18 << 11) | (37 << 5) | 18}),
         {18 / 31.0f, 37 / 63.0f, 18 / 31.0f, 1.0f}},
        {"X1R5G5B5", Platform::D3DFMT_X1R5G5B5, {1.0f, 0.5f, 0.25f, 0.0f}, BytesOf<std::uint16_t>({(31 << 10) | (15 << 5) | 7}),
         {1.0f, 15 / 31.0f, 7 / 31.0f, 1.0f}},
        {"A4R4G4B4", Platform::D3DFMT_A4R4G4B4, {0.5f, 1.0f, 0.0f, 1.0f}, BytesOf<std::uint16_t>({0xF7F0}),
         {7 / 15.0f, 1.0f, 0.0f, 1.0f}},
        {"X4R4G4B4", Platform::D3DFMT_X4R4G4B4, {0.5f, 1.0f, 0.0f, 0.0f}, BytesOf<std::uint16_t>({0x07F0}),
         {7 / 15.0f, 1.0f, 0.0f, 1.0f}},
        {"A8", Platform::D3DFMT_A8, {1.0f, 1.0f, 1.0f, 0.5f}, {127}, {127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 127 / 255.0f}},
        {"A8R3G3B2", Platform::D3DFMT_A8R3G3B2, {1.0f, 0.5f, 1.0f, 0.5f},
         BytesOf<std::uint16_t>({(127 << 8) | (7 << 5) | (3 << 2) | 3}), {1.0f, 3 / 7.0f, 1.0f, 127 / 255.0f}},
        {"G16R16", Platform::D3DFMT_G16R16, {0.5f, 1.0f, 0.7f, 0.1f}, BytesOf<std::uint16_t>({32767, 65535}),
         {32767 / 65535.0f, 1.0f, 0.0f, 1.0f}},
        {"A16B16G16R16", Platform::D3DFMT_A16B16G16R16, {0.0f, 0.25f, 0.5f, 1.0f},
         BytesOf<std::uint16_t>({0, 16383, 32767, 65535}), {0.0f, 16383 / 65535.0f, 32767 / 65535.0f, 1.0f}},
        {"A8L8", Platform::D3DFMT_A8L8, {0.5f, 0.9f, 0.9f, 1.0f}, {127, 255},
         {127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1.0f}},
        // Signed words around 0.5, not clamped to 0..1.
        {"V16U16", Platform::D3DFMT_V16U16, {0.75f, 0.25f, 0.0f, 0.0f}, BytesOf<std::int16_t>({16383, -16383}),
         {16383 / 65535.0f + 0.5f, -16383 / 65535.0f + 0.5f, 0.0f, 1.0f}},
        {"L16", Platform::D3DFMT_L16, {0.25f, 0.0f, 0.0f, 0.0f}, BytesOf<std::uint16_t>({16383}),
         {16383 / 65535.0f, 16383 / 65535.0f, 16383 / 65535.0f, 16383 / 65535.0f}},
        {"R16F", Platform::D3DFMT_R16F, {1.5f, 0.0f, 0.0f, 0.0f}, BytesOf<std::uint16_t>({0x3E00}), {1.5f, 1.5f, 1.5f, 1.5f}},
        {"G16R16F", Platform::D3DFMT_G16R16F, {-2.0f, 65504.0f, 9.0f, 9.0f}, BytesOf<std::uint16_t>({0xC000, 0x7BFF}),
         {-2.0f, 65504.0f, 0.0f, 1.0f}},
        // Too large gives infinity; a subnormal half stays.
        {"A16B16G16R16F", Platform::D3DFMT_A16B16G16R16F, {1.0e6f, std::ldexp(1.0f, -24), 0.5f, 0.0f},
         BytesOf<std::uint16_t>({0x7C00, 0x0001, 0x3800, 0x0000}), {inf, std::ldexp(1.0f, -24), 0.5f, 0.0f}},
        {"R32F", Platform::D3DFMT_R32F, {0.1f, 7.0f, 7.0f, 7.0f}, BytesOf<float>({0.1f}), {0.1f, 0.1f, 0.1f, 0.1f}},
        {"A32B32G32R32F", Platform::D3DFMT_A32B32G32R32F, {-1.0f, 2.0f, 0.25f, 3.0f},
         BytesOf<float>({-1.0f, 2.0f, 0.25f, 3.0f}), {-1.0f, 2.0f, 0.25f, 3.0f}},
    };
    for (const ConversionCase& c : cases) {
        // The rows share the same assertions, so the name is what tells a reader which format
        // failed.
        SCOPED_TRACE(c.name);
        // This must hold before anything is written, because the buffer below is sized from the
        // expected bytes and a larger real pixel would overrun it.
        ASSERT_EQ(D3D9::PixelBytes(c.format), c.stored.size());
        // One extra byte with a known pattern sits behind the pixel and reveals a write that is
        // too long by checking that it is still 0xCD.
        Bytes pixel(c.stored.size() + 1, 0xCD);
        ASSERT_TRUE(D3D9::WriteD3DPixel(c.format, pixel.data(), c.written));
        EXPECT_EQ(Bytes(pixel.begin(), pixel.end() - 1), c.stored);
        EXPECT_EQ(pixel.back(), 0xCD) << "wrote past the pixel";
        // No row expects -9, so a channel that the read leaves untouched shows up as a mismatch.
        cml::vector4f read(-9.0f, -9.0f, -9.0f, -9.0f);
        ASSERT_TRUE(D3D9::ReadD3DPixel(c.format, pixel.data(), read));
        for (int channel = 0; channel < 4; ++channel) {
            // Infinity minus infinity is NaN, so a tolerance on the difference is no use here and
            // the values are compared for equality.
            if (std::isinf(c.read[channel]))
                EXPECT_EQ(read[channel], c.read[channel]) << "channel " << channel;
            else
                EXPECT_NEAR(read[channel], c.read[channel], 1e-6f) << "channel " << channel;
        }
    }
}

// Refusal has three signs that must agree: a pixel size of 0, false from both conversions, and a
// colour that keeps its old value.
TEST(D3DPixelFormats, FormatsWithoutAConversionAreRefused)
{
    for (const D3D9::D3DFormat format : {Platform::D3DFMT_D24S8, Platform::D3DFMT_A1R5G5B5, Platform::D3DFMT_UNKNOWN}) {
        // Sixteen bytes match the largest pixel in the table above, A32B32G32R32F, so a format
        // converted by mistake would still stay inside the array.
        std::uint8_t pixel[16] = {};
        cml::vector4f color(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_EQ(D3D9::PixelBytes(format), 0u);
        EXPECT_FALSE(D3D9::ReadD3DPixel(format, pixel, color));
        EXPECT_FALSE(D3D9::WriteD3DPixel(format, pixel, color));
        EXPECT_EQ(color, cml::vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so the limits have to
// be applied before the cast. NaN is expected to become 0 in the unsigned channels.
TEST(D3DPixelFormats, NotANumberAndOutOfRangeValuesStayWithinTheIntegerChannels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint8_t bytes[4] = {};
    ASSERT_TRUE(D3D9::WriteD3DPixel(Platform::D3DFMT_A8R8G8B8, bytes, {nan, nan, nan, nan}));
    // Looks at the four channels at once; zero reads the same in either byte order.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(bytes), 0u);
    // After the 0.5 offset and the scale by 65535 these are about 294907 and -360442, far outside
    // a signed word, so they must stop at 32767 and -32768 instead of wrapping.
    ASSERT_TRUE(D3D9::WriteD3DPixel(Platform::D3DFMT_V16U16, bytes, {5.0f, -5.0f, 0.0f, 0.0f}));
    std::int16_t words[2];
    std::memcpy(words, bytes, sizeof(words));
    EXPECT_EQ(words[0], 32767);
    EXPECT_EQ(words[1], -32768);
}

// Each half is exactly representable as a float, so the round trip has to return the identical
// bits, including those of negative zero, the subnormals and both infinities.
TEST(D3DPixelFormats, EveryHalfFloatSurvivesTheWayThroughAFloat)
{
    // The counter is wider than the half: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (std::uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
        const auto half = static_cast<std::uint16_t>(bits);
        const float value = D3D9::HalfToFloat(half);
        if (std::isnan(value)) {
            // NaN has many bit patterns, so only its being NaN is required to survive, not its
            // payload.
            EXPECT_TRUE(std::isnan(D3D9::HalfToFloat(D3D9::FloatToHalf(value)))) << bits;
            continue;
        }
        ASSERT_EQ(D3D9::FloatToHalf(value), half) << "half 0x" << std::hex << bits;
    }
}

// Ties go to the half whose last bit is 0. Just above 1 the halves are 2^-10 apart, so 1 + 2^-11
// is a tie between 0x3C00 and 0x3C01 and goes down, while 1 + 3 x 2^-11 lies between 0x3C01 and
// 0x3C02 and goes up.
TEST(D3DPixelFormats, FloatsBetweenHalvesRoundToTheNearestEvenOne)
{
    // ldexp gives exact powers of two, so the ties are real ones and not decimal approximations
    // that fall to one side.
    struct {
        float value;
        // Kept as bits because a comparison of float values would treat 0x8000 and 0x0000 as equal
        // and miss a lost sign.
        std::uint16_t half;
    } cases[] = {
        {65519.0f, 0x7BFF},                            // below the halfway point to 65536
        {65520.0f, 0x7C00},                            // halfway, rounds up to infinity
        {1.0f + std::ldexp(1.0f, -11), 0x3C00},        // halfway between 1 and the next: even 1
        {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},    // halfway above an odd one: up
        {std::ldexp(1.0f, -25), 0x0000},               // half the smallest subnormal: even 0
        {std::ldexp(3.0f, -25), 0x0002},               // 1.5 subnormal steps: even 2
        {-std::ldexp(1.0f, -30), 0x8000},              // below every subnormal: signed zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(D3D9::FloatToHalf(c.value), c.half) << c.value;
}

} // namespace
