#pragma once
// Small image files written byte by byte, so the tests know exactly what the decoder is given.

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace ImageFiles {

using Bytes = std::vector<std::uint8_t>;

inline void PutBigEndian(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void PutLittleEndian(Bytes& out, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

struct Png {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 8;
    // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    std::uint8_t colorType = 6;
    // Rows as the file stores them, without the filter byte.
    std::vector<Bytes> rows;
    Bytes palette;
    Bytes transparency;
    // Writes only the first of the given rows: a header that claims what it likes.
    bool truncated = false;

    Bytes Encode() const
    {
        Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes header;
        PutBigEndian(header, width);
        PutBigEndian(header, height);
        header.insert(header.end(), {bitDepth, colorType, 0, 0, 0});
        PutChunk(out, "IHDR", header);
        if (!palette.empty())
            PutChunk(out, "PLTE", palette);
        if (!transparency.empty())
            PutChunk(out, "tRNS", transparency);
        {
            Bytes raw;
            for (const Bytes& row : rows) {
                raw.push_back(0);
                raw.insert(raw.end(), row.begin(), row.end());
                if (truncated)
                    break;
            }
            uLongf length = compressBound(static_cast<uLong>(raw.size()));
            Bytes packed(length);
            compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()));
            packed.resize(length);
            PutChunk(out, "IDAT", packed);
        }
        PutChunk(out, "IEND", {});
        return out;
    }
};

// A 24-bit BMP: rows bottom-up, each pixel B, G, R, rows padded to four bytes.
inline Bytes Bmp24(std::uint32_t width, std::uint32_t height, const Bytes& rgbRowsTopFirst)
{
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    Bytes out{'B', 'M'};
    PutLittleEndian(out, 54 + stride * height, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLittleEndian(out, 0, 4);
    for (std::uint32_t row = height; row-- > 0;) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* rgb = &rgbRowsTopFirst[(row * width + x) * 3];
            out.insert(out.end(), {rgb[2], rgb[1], rgb[0]});
        }
        out.resize(out.size() + (stride - width * 3), 0);
    }
    return out;
}

// An uncompressed 32-bit DDS: the header, then rows top first, each pixel B, G, R, A. The
// pixels may be fewer than the size claims.
inline Bytes Dds32(std::uint32_t width, std::uint32_t height, const Bytes& bgra)
{
    Bytes out{'D', 'D', 'S', ' '};
    for (const std::uint32_t value : {124u, 0x100Fu, height, width, width * 4, 0u, 0u})
        PutLittleEndian(out, value, 4);
    out.resize(out.size() + 44, 0);
    for (const std::uint32_t value :
         {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u, 0u, 0u})
        PutLittleEndian(out, value, 4);
    out.insert(out.end(), bgra.begin(), bgra.end());
    return out;
}

// A TGA file: the 18-byte header with these fields, then the identification field, colour map
// and pixel data as given.
struct Tga {
    std::uint8_t imageType = 2;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t pixelBits = 24;
    std::uint8_t descriptor = 0;
    std::uint8_t mapType = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint8_t idLength = 0;

    Bytes Encode(const Bytes& rest) const
    {
        Bytes out{idLength, mapType, imageType};
        PutLittleEndian(out, mapFirst, 2);
        PutLittleEndian(out, mapLength, 2);
        out.push_back(mapEntryBits);
        PutLittleEndian(out, 0, 4); // origin
        PutLittleEndian(out, width, 2);
        PutLittleEndian(out, height, 2);
        out.push_back(pixelBits);
        out.push_back(descriptor);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
};

} // namespace ImageFiles
