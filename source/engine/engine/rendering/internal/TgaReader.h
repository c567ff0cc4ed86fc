#pragma once
// TGA files, read by the image library itself rather than by the codec library: TGA has no
// signature, so every field of its header is checked against the format before a pixel is read.
// Types 1, 2 and 3 (colour-mapped, true-colour, grey) and their run-length variants 9, 10 and
// 11; true-colour pixels of 15, 16, 24 or 32 bits, 8-bit indices into a colour map of 15, 16,
// 24 or 32-bit entries, 8-bit grey; either row order and either column order. Alpha comes from
// 32-bit pixels and 32-bit colour-map entries only; the attribute bit of 16-bit pixels is not
// read (FreeImage, which read TGA files before, did not read it either).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Engine::Tga {

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bits per stored pixel: the colour-map index, grey value or true-colour pixel.
    std::uint32_t pixelBits = 0;
    // Bits per colour-map entry; 0 for images without a colour map.
    std::uint32_t mapEntryBits = 0;
    std::uint32_t mapFirst = 0;
    std::uint32_t mapLength = 0;
    // Where the colour map, then the pixel data, start in the file.
    std::size_t mapOffset = 0;
    std::size_t dataOffset = 0;
    bool colourMapped = false;
    bool grey = false;
    bool runLength = false;
    bool topFirst = false;
    bool rightToLeft = false;
};

// The header, or nothing when a field breaks the format's rules (image type, colour-map type,
// entry and pixel sizes for the type, an empty image) or the file is too short for the colour
// map and the pixels the header declares (for run-length data: the fewest bytes that can hold
// them).
std::optional<Header> ReadHeader(std::span<const std::uint8_t> file);

// Decodes the pixels into rows of width x 4 bytes B, G, R, A (the byte order of the format's own
// 24- and 32-bit pixels), the bottom row first and `pitch` bytes apart. False when run-length
// data ends before the image does.
bool DecodePixels(std::span<const std::uint8_t> file, const Header& header, std::uint8_t* bits, std::size_t pitch);

} // namespace Engine::Tga
