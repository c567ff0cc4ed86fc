#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/engine/rendering/ImageFileFormat.h"

namespace Engine {

class FileBuffer;

// Width and height in pixels of an image held as 8-bit RGBA, rows top to bottom.
struct ImageDescription {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// An encoded image file: empty bytes when encoding failed, and the format actually written.
struct EncodedImage {
    std::shared_ptr<FileBuffer> bytes;
    ImageFileFormat::Enumeration format = ImageFileFormat::PNG;
};

// Turns pixels into image files.
//
// No codec is linked in yet: EncodeImage gives no bytes for any input, so callers take their
// failure path and never report a file that was not written.
class ImageLibrary {
public:
    // Made on first use.
    static ImageLibrary& Instance();

    ImageLibrary() = default;
    virtual ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // rgba: width * height * 4 bytes. AUTOMATIC asks for PNG. flipVertical writes the rows
    // bottom to top.
    virtual EncodedImage EncodeImage(std::span<const std::uint8_t> rgba, const ImageDescription& description,
                                     ImageFileFormat::Enumeration format, bool flipVertical);
};

} // namespace Engine
