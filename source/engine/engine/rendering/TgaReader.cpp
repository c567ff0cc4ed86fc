/*
 * Parses a TGA header and unpacks its pixels to four-byte BGRA. ReadHeader rejects unsupported
 * field combinations and files too short for what they declare, and works out where the colour map
 * and pixels begin. DecodePixels relies on those checks, so it must get the same file bytes and
 * the header that ReadHeader returned for them. It walks plain or run-length data in file order
 * and hands each pixel to a PixelWriter, which converts it and tracks its place in the output.
 */
#include "engine/engine/rendering/internal/TgaReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Engine::Tga {
namespace {

constexpr std::size_t kHeaderBytes = 18;
// A run-length packet: one count byte, then one pixel (a run) or up to this many (raw).
constexpr std::uint64_t kMaxPacketPixels = 128;

std::uint32_t ReadWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

bool IsColourSize(std::uint32_t bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Rounds up to whole bytes, so 15-bit pixels take 2 bytes just as 16-bit ones do.
std::size_t BytesFor(std::uint32_t bits)
{
    return (bits + 7) / 8;
}

using Bgra = std::array<std::uint8_t, 4>;

// Masks to the low five bits, so callers can shift a word without clearing the higher fields. 31
// becomes 255 and 16 becomes 131.
std::uint8_t FiveToEight(std::uint32_t value)
{
    return static_cast<std::uint8_t>((value & 0x1F) * 255 / 31);
}

// A true-colour pixel or colour-map entry of the given size, stored B, G, R(, A) or as a
// little-endian word x RRRRR GGGGG BBBBB.
Bgra ColourOf(const std::uint8_t* bytes, std::uint32_t bits)
{
    switch (bits) {
    case 32:
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    case 24:
        return {bytes[0], bytes[1], bytes[2], 255};
    // Reached for 15 and 16 bits, since ReadHeader lets no other colour size through.
    default: {
        const std::uint32_t word = ReadWord(bytes);
        return {FiveToEight(word), FiveToEight(word >> 5), FiveToEight(word >> 10), 255};
    }
    }
}

// Turns stored pixels into BGRA and puts them where the file's row and column order say, one
// after another as the file holds them.
class PixelWriter {
public:
    // Keeps a reference to the header, which must outlive the writer. The output needs room for
    // height rows, each pitch bytes apart.
    PixelWriter(std::span<const std::uint8_t> file, const Header& header, std::uint8_t* bits, std::size_t pitch)
        : m_header(header)
        , m_bits(bits)
        , m_pitch(pitch)
    {
        if (header.colourMapped) {
            // Indices outside the map give opaque black.
            m_palette.fill(Bgra{0, 0, 0, 255});
            const std::size_t entryBytes = BytesFor(header.mapEntryBits);
            // The first stored entry belongs to index mapFirst, not 0: with mapFirst 16, it fills
            // m_palette[16]. Entries that would land past index 255 are dropped, as an 8-bit index
            // cannot reach them.
            for (std::uint32_t entry = 0; entry < header.mapLength && header.mapFirst + entry < m_palette.size(); ++entry)
                m_palette[header.mapFirst + entry] =
                    ColourOf(file.data() + header.mapOffset + entry * entryBytes, header.mapEntryBits);
        }
    }

    Bgra Convert(const std::uint8_t* stored) const
    {
        if (m_header.colourMapped)
            return m_palette[stored[0]];
        if (m_header.grey)
            return {stored[0], stored[0], stored[0], 255};
        return ColourOf(stored, m_header.pixelBits);
    }

    // The next pixel in file order, `count` times.
    void Put(const Bgra& pixel, std::uint64_t count)
    {
        // Nothing here checks for the end of the image, so callers must not put more than width *
        // height pixels in total.
        for (; count > 0; --count) {
            // Output rows run bottom first, so a file that starts at the top is flipped: with
            // height 4, its first row goes to output row 3.
            const std::uint32_t row = m_header.topFirst ? m_header.height - 1 - m_row : m_row;
            const std::uint32_t column = m_header.rightToLeft ? m_header.width - 1 - m_column : m_column;
            std::memcpy(m_bits + row * m_pitch + std::size_t(column) * 4, pixel.data(), 4);
            if (++m_column == m_header.width) {
                m_column = 0;
                ++m_row;
            }
        }
    }

private:
    const Header& m_header;
    std::uint8_t* m_bits;
    std::size_t m_pitch;
    std::array<Bgra, 256> m_palette{};
    // Position in file order, before any flipping.
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
};

} // namespace

std::optional<Header> ReadHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeaderBytes)
        return std::nullopt;
    const std::uint8_t* bytes = file.data();
    const std::uint32_t idLength = bytes[0];
    const std::uint32_t mapType = bytes[1];
    const std::uint32_t imageType = bytes[2];

    Header header;
    // Bit 8 marks the run-length variants and the rest names the kind: type 10 is run-length plus
    // 2, true colour.
    header.runLength = (imageType & 8) != 0;
    header.colourMapped = (imageType & ~8u) == 1;
    header.grey = (imageType & ~8u) == 3;
    const bool trueColour = (imageType & ~8u) == 2;
    if (imageType > 11 || !(header.colourMapped || header.grey || trueColour) || mapType > 1)
        return std::nullopt;

    // A colour map is required by colour-mapped images and skipped by the others; without one
    // its fields mean nothing.
    if (mapType == 1) {
        header.mapFirst = ReadWord(bytes + 3);
        header.mapLength = ReadWord(bytes + 5);
        header.mapEntryBits = bytes[7];
        if (!IsColourSize(header.mapEntryBits))
            return std::nullopt;
    }
    header.width = ReadWord(bytes + 12);
    header.height = ReadWord(bytes + 14);
    header.pixelBits = bytes[16];
    header.rightToLeft = (bytes[17] & 0x10) != 0;
    header.topFirst = (bytes[17] & 0x20) != 0;

    // Requiring 8 bits keeps each index within one byte, which Convert uses to look up the
    // 256-entry palette without a range check.
    if (header.colourMapped && (mapType != 1 || header.mapLength == 0 || header.pixelBits != 8))
        return std::nullopt;
    if (header.grey && header.pixelBits != 8)
        return std::nullopt;
    if (trueColour && !IsColourSize(header.pixelBits))
        return std::nullopt;
    if (header.width == 0 || header.height == 0)
        return std::nullopt;

    header.mapOffset = kHeaderBytes + idLength;
    // A colour map is stepped over even when the image does not use it. Without one, length and
    // entry size are both 0 and the pixels follow the ID field directly.
    header.dataOffset = header.mapOffset + std::size_t(header.mapLength) * BytesFor(header.mapEntryBits);
    const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    const std::uint64_t pixelBytes = BytesFor(header.pixelBits);
    // Run-length data is smallest when every packet is a full run. 300 pixels of 24 bits need at
    // least 3 packets of 1 + 3 bytes, so 12 bytes.
    const std::uint64_t leastData = header.runLength
                                        ? (pixels + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + pixelBytes)
                                        : pixels * pixelBytes;
    // The offset is tested first because the unsigned subtraction would wrap if it lay beyond the
    // file's end.
    if (header.dataOffset > file.size() || leastData > file.size() - header.dataOffset)
        return std::nullopt;
    return header;
}

bool DecodePixels(std::span<const std::uint8_t> file, const Header& header, std::uint8_t* bits, std::size_t pitch)
{
    PixelWriter writer(file, header, bits, pitch);
    const std::size_t pixelBytes = BytesFor(header.pixelBits);
    const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    const std::uint8_t* data = file.data() + header.dataOffset;
    const std::size_t size = file.size() - header.dataOffset;
    // Needs no bounds checks, since ReadHeader has already required pixels * pixelBytes bytes
    // after dataOffset.
    if (!header.runLength) {
        for (std::uint64_t i = 0; i < pixels; ++i, data += pixelBytes)
            writer.Put(writer.Convert(data), 1);
        return true;
    }
    // Packets may run on from one row into the next; one that runs past the image's end is cut.
    std::size_t at = 0;
    for (std::uint64_t done = 0; done < pixels;) {
        if (at >= size)
            return false;
        const std::uint8_t packet = data[at++];
        // The low seven bits hold the count less one, so 0x83 is a run of 4 pixels and 0x03
        // announces 4 raw ones. Limiting the count to what is left keeps Put inside the image.
        const std::uint64_t count = std::min<std::uint64_t>((packet & 0x7F) + 1u, pixels - done);
        if ((packet & 0x80) != 0) {
            // On failure, the pixels written so far stay in the output.
            if (size - at < pixelBytes)
                return false;
            writer.Put(writer.Convert(data + at), count);
            at += pixelBytes;
        } else {
            // Tested against the limited count, so a raw packet cut at the image's end needs only
            // the bytes actually used.
            if ((size - at) / pixelBytes < count)
                return false;
            for (std::uint64_t i = 0; i < count; ++i, at += pixelBytes)
                writer.Put(writer.Convert(data + at), 1);
        }
        done += count;
    }
    return true;
}

} // namespace Engine::Tga
