/*
 * Drives the shared ImageLibrary through its three jobs: reading an image header, decoding a file
 * to four bytes per pixel in R, G, B, A order, and encoding such pixels. Input files come from the
 * ImageFiles builders, from literal bytes or from the library's own encoder, so the expected
 * pixels are known exactly. The fixture's Encode and Decode wrap the bytes in a FileBuffer, pass
 * it on and check that the library has taken it. Further tests cover malformed and oversized
 * input, the TGA header reader on its own, and the moment the codec library is loaded, which needs
 * a separate process.
 */
#include "engine/engine/rendering/ImageLibrary.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "engine/engine/rendering/internal/TgaReader.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/resources/FileBuffer.h"

namespace {

using Engine::DecodedImage;
using Engine::EncodedImage;
using Engine::FileBuffer;
using Engine::ImageFileFormat;
using Engine::ImageLibrary;
using Engine::TextureFilter;
using Engine::TextureFormat;
using ImageFiles::Bytes;

// Bytes(bytes) makes a temporary copy for the buffer, so the caller's vector stays usable for
// later comparisons.
std::shared_ptr<FileBuffer> Buffer(const Bytes& bytes)
{
    return std::make_shared<FileBuffer>(Bytes(bytes));
}

// Copies the content into a vector, so that results can be compared with == and printed by gtest
// when they differ.
Bytes BytesOf(const FileBuffer& buffer)
{
    return Bytes(buffer.GetBytes().begin(), buffer.GetBytes().end());
}

// Every pixel different: red counts columns, green rows, blue and alpha vary with both.
Bytes Gradient(int width, int height)
{
    Bytes pixels;
    // The cast on the first factor makes the whole product std::size_t, so large sizes do not
    // overflow int.
    pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel (1, 2) becomes 1, 2, 13, 252. The casts keep the low eight bits, so the
            // pattern repeats after 256 columns or rows, which matters only for images larger than
            // that.
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x * 7 + y * 3),
                                         static_cast<std::uint8_t>(255 - x - y)});
        }
    }
    return pixels;
}

// Gives the tests one way to pass bytes in and get a result back, with the hand-over of the buffer
// checked on each call.
class ImageLibraryTest : public testing::Test {
protected:
    EncodedImage Encode(const Bytes& pixels, int width, int height, ImageFileFormat::Enumeration format)
    {
        std::shared_ptr<FileBuffer> buffer = Buffer(pixels);
        // EncodeImage takes the pointer by reference and leaves it null. The check below holds for
        // refused input as well, since tests for unsupported formats and short buffers also come
        // through here.
        EncodedImage image = library.EncodeImage(buffer, {width, height}, format, false);
        EXPECT_EQ(buffer, nullptr);
        return image;
    }

    // A target of 0 x 0 asks for the image's own size, so most tests leave the defaults alone.
    DecodedImage Decode(const Bytes& file, cml::vector2i target = {0, 0}, bool flip = false)
    {
        std::shared_ptr<FileBuffer> buffer = Buffer(file);
        DecodedImage image = library.DecodeImage(buffer, target, TextureFilter::BOX, flip);
        EXPECT_EQ(buffer, nullptr);
        return image;
    }

    // One instance serves all tests in the process, so its codec library may already be loaded by
    // an earlier test.
    ImageLibrary& library = ImageLibrary::Instance();
};

TEST(ImageLibraryLoading, TheCodecLibraryLoadsOnFirstUseNotAtStart)
{
    // A fresh process: the test binary runs again with only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already in the process, so
    // asking does not load it.
    const auto mapped = [] { return dlopen("libfreeimage.so.3", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
    // The exit code tells what went wrong: 1 means loaded before the first use, 2 still not loaded
    // after a round trip, 3 a failed or wrong decode. Only 0 passes.
    EXPECT_EXIT(
        {
            ImageLibrary& library = ImageLibrary::Instance();
            if (mapped())
                std::exit(1);
            std::shared_ptr<FileBuffer> pixels = Buffer(Gradient(2, 2));
            std::shared_ptr<FileBuffer> file = library.EncodeImage(pixels, {2, 2}, ImageFileFormat::PNG, false).file;
            const DecodedImage image = library.DecodeImage(file, {0, 0}, TextureFilter::BOX, false);
            std::exit(!mapped() ? 2 : image.ok && BytesOf(*image.pixels) == Gradient(2, 2) ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ImageLibraryTest, PngKeepsEveryByteAndTheRowOrder)
{
    const Bytes pixels = Gradient(5, 3);
    const EncodedImage png = Encode(pixels, 5, 3, ImageFileFormat::AUTOMATIC);
    ASSERT_TRUE(png.ok);
    // AUTOMATIC is resolved to a real format, and the result reports which one was chosen.
    EXPECT_EQ(png.format, ImageFileFormat::PNG);
    ASSERT_GT(png.file->GetSize(), 0u);

    Engine::Texture2DInfo info;
    EXPECT_TRUE(library.ReadImageInfo(*png.file, info));
    EXPECT_EQ(info.imageWidth, 5);
    EXPECT_EQ(info.imageHeight, 3);
    // The format describes the file's channels, not the byte order of the decoded pixels, which
    // stays R, G, B, A.
    EXPECT_EQ(info.actualFormat, TextureFormat::ARGB8_U);

    const DecodedImage decoded = Decode(BytesOf(*png.file));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.format, TextureFormat::ARGB8_U);
    EXPECT_EQ(BytesOf(*decoded.pixels), pixels);

    const DecodedImage flipped = Decode(BytesOf(*png.file), {0, 0}, true);
    ASSERT_TRUE(flipped.ok);
    // A row is 5 * 4 = 20 bytes, so the third and last row starts at byte 40. After the flip it
    // must come first.
    EXPECT_EQ(Bytes(flipped.pixels->GetBytes().begin(), flipped.pixels->GetBytes().begin() + 20),
              Bytes(pixels.begin() + 40, pixels.end()));
}

TEST_F(ImageLibraryTest, LosslessFormatsRoundTrip)
{
    const Bytes pixels = Gradient(4, 4);
    // The gradient varies alpha too, so comparing all bytes also shows that each of these formats
    // keeps it.
    for (const auto format : {ImageFileFormat::BMP, ImageFileFormat::TGA, ImageFileFormat::TIFF, ImageFileFormat::WEBP}) {
        SCOPED_TRACE(format);
        const EncodedImage image = Encode(pixels, 4, 4, format);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.format, format);
        const DecodedImage decoded = Decode(BytesOf(*image.file));
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(BytesOf(*decoded.pixels), pixels);
    }
}

TEST_F(ImageLibraryTest, JpgIsWrittenWithoutAlpha)
{
    // A uniform picture loses next to nothing in JPEG compression, which makes a tolerance of 1
    // enough further down.
    Bytes grey(8 * 8 * 4, 0x80);
    // Alpha starts as 0x10, so the 255 expected after decoding cannot be a value that was carried
    // through the file.
    for (std::size_t alpha = 3; alpha < grey.size(); alpha += 4)
        grey[alpha] = 0x10;
    const EncodedImage jpg = Encode(grey, 8, 8, ImageFileFormat::JPG);
    ASSERT_TRUE(jpg.ok);
    EXPECT_EQ(jpg.format, ImageFileFormat::JPG);
    Engine::Texture2DInfo info;
    EXPECT_TRUE(library.ReadImageInfo(*jpg.file, info));
    EXPECT_EQ(info.actualFormat, TextureFormat::XRGB8_U);

    const DecodedImage decoded = Decode(BytesOf(*jpg.file));
    ASSERT_TRUE(decoded.ok);
    for (std::size_t i = 0; i < decoded.pixels->GetSize(); ++i)
        EXPECT_NEAR(decoded.pixels->GetData()[i], i % 4 == 3 ? 255 : 0x80, 1) << "byte " << i;
}

TEST_F(ImageLibraryTest, DdsCannotBeWrittenAndSaysSo)
{
    const EncodedImage dds = Encode(Gradient(2, 2), 2, 2, ImageFileFormat::DDS);
    EXPECT_FALSE(dds.ok);
    // A refused request still names the format that was asked for.
    EXPECT_EQ(dds.format, ImageFileFormat::DDS);
}

TEST_F(ImageLibraryTest, EncodingRefusesMissingOrShortPixels)
{
    std::shared_ptr<FileBuffer> none;
    // Calls the library directly, because the fixture's Encode creates a buffer each time and
    // could not pass null.
    EXPECT_FALSE(library.EncodeImage(none, {2, 2}, ImageFileFormat::PNG, false).ok);
    // 2 x 2 pixels need 16 bytes and the buffer has 15.
    const EncodedImage shortBuffer = Encode(Bytes(2 * 2 * 4 - 1), 2, 2, ImageFileFormat::PNG);
    EXPECT_FALSE(shortBuffer.ok);
    // An empty buffer holds exactly the zero bytes that a 0 x 0 image needs, and the request is
    // refused all the same.
    EXPECT_FALSE(Encode(Bytes(), 0, 0, ImageFileFormat::PNG).ok);
}

TEST_F(ImageLibraryTest, A24BitBmpDecodesOpaque)
{
    const Bytes rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Three pixels take 9 bytes, padded to 12, so the decoder has to skip three bytes after each
    // row. The builder stores the rows bottom-up, while the expected pixels start with the top
    // row.
    const Bytes bmp = ImageFiles::Bmp24(3, 2, rgb);
    Engine::Texture2DInfo info;
    EXPECT_TRUE(library.ReadImageInfo(FileBuffer(Bytes(bmp)), info));
    EXPECT_EQ(info.actualFormat, TextureFormat::XRGB8_U);
    EXPECT_EQ(info.imageWidth, 3);

    const DecodedImage decoded = Decode(bmp);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(BytesOf(*decoded.pixels), (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255,
                                               40, 50, 60, 255, 70, 80, 90, 255}));
}

TEST_F(ImageLibraryTest, TgaFilesOfEveryKindDecodeToTheirColours)
{
    using ImageFiles::Tga;
    // Bytes in file order, each pixel stored as B, G, R. With the bottom row first, the image's
    // top row starts with the third pixel: 7, 8, 9 becomes 9, 8, 7.
    const Bytes bottomThenTop{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct {
        const char* what;
        // Initialised by position: image type, width, height, pixel bits, descriptor, map type,
        // first map index, map length, map entry bits, identification length. Fields left out keep
        // the defaults of ImageFiles::Tga.
        Tga header;
        // What follows the header. In run-length data the top bit of a packet byte marks a run and
        // the low seven bits hold the count less one: 0x83 repeats one pixel four times, and 0x01
        // introduces two raw pixels. Together they fill the 3 x 2 image.
        Bytes rest;
        // Top row first, four bytes per pixel. In the 16-bit case 0x10, 0x02 reads as 0x0210,
        // which is 16 in both green and blue, and 16 * 255 / 31 rounded down is 131.
        Bytes rgba;
        TextureFormat::Enumeration format;
    } cases[] = {
        {"24 bits, bottom row first", {2, 2, 2, 24}, bottomThenTop,
         {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}, TextureFormat::XRGB8_U},
        {"24 bits, top row first, right to left", {2, 2, 2, 24, 0x30}, bottomThenTop,
         {6, 5, 4, 255, 3, 2, 1, 255, 12, 11, 10, 255, 9, 8, 7, 255}, TextureFormat::XRGB8_U},
        {"32 bits", {2, 2, 1, 32, 8}, {10, 20, 30, 40, 50, 60, 70, 80}, {30, 20, 10, 40, 70, 60, 50, 80},
         TextureFormat::ARGB8_U},
        // Five bits a channel stretched to eight; the attribute bit is not alpha.
        {"16 bits", {2, 3, 1, 16, 1}, {0x00, 0x7C, 0x1F, 0x80, 0x10, 0x02}, {255, 0, 0, 255, 0, 0, 255, 255, 0, 131, 131, 255},
         TextureFormat::R5G6B5_U},
        {"grey", {3, 2, 1, 8}, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}, TextureFormat::UNKNOWN},
        // Index 2 lies outside the two-entry map.
        {"colour map of 32-bit entries", {1, 3, 1, 8, 0, 1, 0, 2, 32}, {1, 2, 3, 40, 4, 5, 6, 50, 1, 0, 2},
         {6, 5, 4, 50, 3, 2, 1, 40, 0, 0, 0, 255}, TextureFormat::UNKNOWN},
        {"colour map of 16-bit entries", {1, 2, 1, 8, 0, 1, 0, 2, 16}, {0x00, 0x7C, 0x1F, 0x00, 1, 0},
         {0, 0, 255, 255, 255, 0, 0, 255}, TextureFormat::UNKNOWN},
        {"true colour skips its colour map and identification", {2, 1, 1, 24, 0, 1, 0, 2, 24, 3},
         {'i', 'd', '!', 9, 9, 9, 8, 8, 8, 1, 2, 3}, {3, 2, 1, 255}, TextureFormat::XRGB8_U},
        // A run of four, then one raw pixel; the run goes on into the second row.
        {"run-length true colour", {10, 3, 2, 24}, {0x83, 1, 2, 3, 0x01, 7, 8, 9, 4, 5, 6},
         {3, 2, 1, 255, 9, 8, 7, 255, 6, 5, 4, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255}, TextureFormat::XRGB8_U},
        {"run-length colour map", {9, 3, 1, 8, 0, 1, 0, 2, 24}, {1, 2, 3, 4, 5, 6, 0x81, 1, 0x00, 0},
         {6, 5, 4, 255, 6, 5, 4, 255, 3, 2, 1, 255}, TextureFormat::UNKNOWN},
        // A packet longer than the image is cut at its end.
        {"run-length grey", {11, 2, 1, 8}, {0xFF, 77}, {77, 77, 77, 255, 77, 77, 77, 255}, TextureFormat::UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.header.Encode(c.rest);
        Engine::Texture2DInfo info;
        ASSERT_TRUE(library.ReadImageInfo(FileBuffer(Bytes(file)), info));
        EXPECT_EQ(info.imageWidth, c.header.width);
        EXPECT_EQ(info.imageHeight, c.header.height);
        // UNKNOWN does not mean refused: the grey and colour-mapped cases report it and still
        // decode.
        EXPECT_EQ(info.actualFormat, c.format);
        const DecodedImage decoded = Decode(file);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, c.header.width);
        EXPECT_EQ(BytesOf(*decoded.pixels), c.rgba);
    }
}

TEST(TgaHeader, FieldsAgainstTheFormatAndTheFileLength)
{
    using ImageFiles::Tga;
    // The valid starting point, 4 x 2 pixels of three bytes. The invalid cases below change a
    // field or two, or shorten the data.
    const Tga trueColour{2, 4, 2, 24};
    // Two map entries of 24 bits, followed by eight one-byte indices.
    const Tga mapped{1, 4, 2, 8, 0, 1, 0, 2, 24};
    // Takes the header by value, so each case changes its own copy and the two base headers stay
    // valid.
    const auto with = [](Tga header, auto change) {
        change(header);
        return header;
    };
    const Bytes pixels24(4 * 2 * 3);
    const Bytes mapAndIndices(2 * 3 + 4 * 2);
    struct {
        const char* what;
        Tga header;
        // Where a case changes the pixel size, the data is still long enough for it. 16-bit
        // indices get 6 + 16 bytes, for instance, so the refusal must come from the field and not
        // from the length.
        Bytes rest;
        bool valid;
    } cases[] = {
        {"true colour", trueColour, pixels24, true},
        {"colour-mapped", mapped, mapAndIndices, true},
        {"no image data", with(trueColour, [](Tga& h) { h.imageType = 0; }), pixels24, false},
        {"image type 4", with(trueColour, [](Tga& h) { h.imageType = 4; }), pixels24, false},
        {"image type 12", with(trueColour, [](Tga& h) { h.imageType = 12; }), pixels24, false},
        {"colour-map type 2", with(trueColour, [](Tga& h) { h.mapType = 2; }), pixels24, false},
        {"colour-mapped without a map", with(mapped, [](Tga& h) { h.mapType = 0; }), mapAndIndices, false},
        {"empty colour map", with(mapped, [](Tga& h) { h.mapLength = 0; }), mapAndIndices, false},
        {"12-bit map entries", with(mapped, [](Tga& h) { h.mapEntryBits = 12; }), mapAndIndices, false},
        {"16-bit indices", with(mapped, [](Tga& h) { h.pixelBits = 16; }), Bytes(6 + 16), false},
        {"8-bit true colour", with(trueColour, [](Tga& h) { h.pixelBits = 8; }), pixels24, false},
        {"16-bit grey", with(trueColour, [](Tga& h) { h.imageType = 3, h.pixelBits = 16; }), pixels24, false},
        {"no width", with(trueColour, [](Tga& h) { h.width = 0; }), pixels24, false},
        {"no height", with(trueColour, [](Tga& h) { h.height = 0; }), pixels24, false},
        {"one pixel byte short", trueColour, Bytes(pixels24.size() - 1), false},
        {"colour map past the end", with(mapped, [](Tga& h) { h.mapLength = 200; }), mapAndIndices, false},
        // 256 run-length pixels need at least two packets of 1 + 3 bytes.
        {"run-length data too short", with(trueColour, [](Tga& h) { h.imageType = 10, h.width = 128; }),
         Bytes{0xFF, 1, 2, 3, 0xFF, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.header.Encode(c.rest);
        EXPECT_EQ(Engine::Tga::ReadHeader(file).has_value(), c.valid);
    }
    // One byte less than the 18-byte header.
    EXPECT_FALSE(Engine::Tga::ReadHeader(Bytes(17)).has_value());
}

// Formats the codec reads but the game does not, and files that once crashed the codec.
TEST_F(ImageLibraryTest, OnlyTheWrittenFormatsAreReadAndBrokenTgaFilesAreRefused)
{
    // The text holds no zero byte, so building a std::string from the literal keeps all of it,
    // including the four binary bytes of the single pixel.
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x40\x20\x81";
    struct {
        const char* what;
        Bytes file;
        // Whether ReadImageInfo should succeed; decoding must fail in each case. The last entry
        // passes the header check because seven bytes exceed the least that six run-length pixels
        // could need, one packet of four. Only unpacking shows that the second packet lacks a
        // byte.
        bool header;
    } cases[] = {
        {"GIF",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
          2, 2, 0x44, 1, 0, 0x3B},
         false},
        {"Radiance HDR", Bytes(hdr.begin(), hdr.end()), false},
        // The codec took these two bytes for a 320 x 200 KOALA picture of uninitialised memory.
        {"KOALA", {0x00, 0x60}, false},
        // An identification field of 128 bytes in an 18-byte file: the codec's reader freed the
        // bitmap it then returned.
        {"TGA shorter than its identification field",
         {0x80, 0, 0x0A, 0, 0, 0, 0, 0, 0xFD, 0, 0, 9, 0x26, 0, 0x25, 0, 0x18, 0}, false},
        // The header is sound; the codec read the missing pixels from beyond the file.
        {"TGA whose run-length data ends early", ImageFiles::Tga{10, 3, 2, 24}.Encode({0x84, 1, 2, 3, 0x00, 1, 2}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Texture2DInfo info;
        EXPECT_EQ(library.ReadImageInfo(FileBuffer(Bytes(c.file)), info), c.header);
        EXPECT_FALSE(Decode(c.file).ok);
    }
}

TEST_F(ImageLibraryTest, ASmallDdsIsReadWhole)
{
    // Stored as B, G, R, A: an opaque red pixel, then a blue one with alpha 128. The second checks
    // that alpha is taken from the file.
    const Bytes dds = ImageFiles::Dds32(2, 1, {0, 0, 255, 255, 255, 0, 0, 128});
    Engine::Texture2DInfo info;
    EXPECT_TRUE(library.ReadImageInfo(FileBuffer(Bytes(dds)), info));
    EXPECT_EQ(info.imageWidth, 2);
    EXPECT_EQ(info.imageHeight, 1);
    const DecodedImage decoded = Decode(dds);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(BytesOf(*decoded.pixels), (Bytes{255, 0, 0, 255, 0, 0, 255, 128}));
}

TEST_F(ImageLibraryTest, ScalesOnlyWhenTheTargetIsSmallerOnAnAxis)
{
    const EncodedImage png = Encode(Gradient(1000, 500), 1000, 500, ImageFileFormat::PNG);
    ASSERT_TRUE(png.ok);
    // A zero target keeps the size of that axis, and a target larger on both axes changes nothing.
    // Once one axis is smaller, both targets are used as given: 800 x 600 narrows the width and
    // raises the height from 500 to 600. Proportions are not preserved.
    struct {
        cml::vector2i target;
        int width;
        int height;
    } cases[] = {
        {{256, 256}, 256, 256}, {{2000, 2000}, 1000, 500}, {{0, 0}, 1000, 500},
        {{800, 600}, 800, 600}, {{0, 250}, 1000, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target[0] << " x " << c.target[1]);
        const DecodedImage decoded = Decode(BytesOf(*png.file), c.target);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_EQ(decoded.pixels->GetSize(), static_cast<std::uint32_t>(c.width * c.height * 4));
    }
}

TEST_F(ImageLibraryTest, OddBitDepthsDecodeToTheirColours)
{
    // Two transparency entries for three colours: the third colour has none and decodes as opaque.
    ImageFiles::Png palette{3, 1, 8, 3, {{0, 1, 2}}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128}};
    // Two indices per byte, high half first: 0x01, 0x20 gives 0, 1, 2, and the last half byte is
    // padding.
    ImageFiles::Png fourBitPalette{3, 1, 4, 3, {{0x01, 0x20}}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {}};
    ImageFiles::Png grey16{3, 1, 16, 0, {{0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF}}, {}, {}};
    ImageFiles::Png grey8{2, 1, 8, 0, {{0x00, 0x7F}}, {}, {}};
    ImageFiles::Png greyAlpha{2, 1, 8, 4, {{0x40, 0x80, 0xC0, 0xFF}}, {}, {}};
    // PNG stores 16-bit channels high byte first, and the decoded value is that high byte: 0x1234
    // becomes 0x12.
    ImageFiles::Png rgb48{1, 1, 16, 2, {{0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF}}, {}, {}};
    ImageFiles::Png rgba64{1, 1, 16, 6, {{0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF, 0x40, 0x00}}, {}, {}};
    struct {
        const char* what;
        // Refers to the local images above, which therefore have to outlive the array.
        const ImageFiles::Png& png;
        Bytes rgba;
    } cases[] = {
        {"8-bit palette with transparency", palette, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255}},
        {"4-bit palette", fourBitPalette, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}},
        {"16-bit grey", grey16, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"8-bit grey", grey8, {0, 0, 0, 255, 127, 127, 127, 255}},
        {"grey and alpha", greyAlpha, {64, 64, 64, 128, 192, 192, 192, 255}},
        {"48-bit RGB", rgb48, {0x12, 0x80, 0xFF, 255}},
        {"64-bit RGBA", rgba64, {0x12, 0x80, 0xFF, 0x40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedImage decoded = Decode(c.png.Encode());
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, static_cast<std::int32_t>(c.png.width));
        EXPECT_EQ(BytesOf(*decoded.pixels), c.rgba);
    }
}

TEST_F(ImageLibraryTest, BytesNoCodecKnowsFailBothReaders)
{
    const Bytes noise{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 1, 2, 3};
    Engine::Texture2DInfo info;
    EXPECT_FALSE(library.ReadImageInfo(FileBuffer(Bytes(noise)), info));
    // A failed read leaves the width at its unset mark, so a caller does not see a half-filled
    // result.
    EXPECT_EQ(info.imageWidth, Engine::Texture2DInfo::kUnset);
    EXPECT_FALSE(Decode(noise).ok);
    // Null is passed directly, since the fixture's Decode wraps whatever it is given in a buffer.
    std::shared_ptr<FileBuffer> none;
    EXPECT_FALSE(library.DecodeImage(none, {0, 0}, TextureFilter::NONE, false).ok);
    EXPECT_FALSE(Decode(Bytes()).ok);
}

TEST_F(ImageLibraryTest, ImagesClaimingAbsurdSizesAreRefusedBeforeDecoding)
{
    // One real row of 100000 * 4 bytes behind a header that claims 100000 rows. Decoded in full it
    // would take 40 GB, while the file itself stays small because the row compresses well.
    ImageFiles::Png huge{100000, 100000, 8, 6, {Bytes(400000, 0x7F)}, {}, {}, true};
    const Bytes png = huge.Encode();
    Engine::Texture2DInfo info;
    // Reading the header is still allowed, because it needs no pixel memory. The limit applies on
    // decoding.
    EXPECT_TRUE(library.ReadImageInfo(FileBuffer(Bytes(png)), info));
    EXPECT_EQ(info.imageWidth, 100000);
    EXPECT_FALSE(Decode(png).ok);

    // The codec reads a DDS whole, even for its header.
    const Bytes dds = ImageFiles::Dds32(512, 15000000, Bytes(64, 0x55));
    // The claimed 512 x 15000000 pixels of four bytes come to about 30 GB, with 64 bytes present.
    // Here the header request has to be refused as well, unlike for the PNG above.
    EXPECT_FALSE(library.ReadImageInfo(FileBuffer(Bytes(dds)), info));
    EXPECT_FALSE(Decode(dds).ok);

    // A few bytes of GIF that would make the codec allocate 4 GB.
    const Bytes gif{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0x2C, 0, 0, 0, 0,
                    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    EXPECT_FALSE(Decode(gif).ok);

    const EncodedImage small = Encode(Gradient(4, 4), 4, 4, ImageFileFormat::PNG);
    ASSERT_TRUE(small.ok);
    // The size limit covers the target too. The width of 1 is below the image's 4, which would
    // turn scaling on and stretch the height to one more than kMaxSide.
    EXPECT_FALSE(Decode(BytesOf(*small.file), {1, ImageLibrary::kMaxSide + 1}).ok);
}

} // namespace
