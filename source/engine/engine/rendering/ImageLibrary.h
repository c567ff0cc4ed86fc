#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/rendering/ImageFileFormat.h"
#include "engine/engine/rendering/TextureFilter.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {

class FileBuffer;
class Texture2DInfo;

// Pixels as DecodeImage gives them and EncodeImage takes them: width x height x 4 bytes, rows
// top first without gaps, each pixel the bytes R, G, B, A.
struct DecodedImage {
    std::shared_ptr<FileBuffer> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    TextureFormat::Enumeration format = TextureFormat::ARGB8_U;
    // When false the other fields carry nothing.
    bool ok = false;
};

struct EncodedImage {
    // The image file's bytes; never empty when ok.
    std::shared_ptr<FileBuffer> file;
    // PNG for AUTOMATIC and for values that name no format, else the one asked.
    ImageFileFormat::Enumeration format = ImageFileFormat::PNG;
    bool ok = false;
};

// The program's only access to image files, on byte buffers in memory. Stateless apart from the
// image codec library, which loads on the first image read or written (not with the program) and
// stops at process exit; without it every operation fails. Safe on any thread.
//
// Image files are outside data: only the formats the library writes (PNG, BMP, JPG, DDS, WEBP,
// TGA, TIFF) are read, any other counts as unknown; decoding refuses images (and target sizes)
// beyond kMaxSide pixels on a side or kMaxPixels pixels in all before their pixels are read.
class ImageLibrary {
public:
    static constexpr std::int32_t kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 25;

    static ImageLibrary& Instance();

    // Starts loading the codec library on a thread of its own, so that the first image read
    // finds it loaded; once started, later calls do nothing. The thread is joined at exit.
    void LoadCodecsAhead();

    virtual ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // The header only (whole DDS images, whose codec cannot read less, and only within the
    // limits): the info's image width and height and, for 16-, 24- and 32-bit RGB(A)
    // images, its actual format. False for bytes no codec recognises.
    virtual bool ReadImageInfo(const FileBuffer& bytes, Texture2DInfo& info);
    // Decodes the file into RGBA pixels; the caller's pointer to the bytes is always released.
    // An image larger than the target on either axis (a target of 0 or less keeps that axis) is
    // scaled to the target with the filter; it is never scaled up alone. Images of any bit
    // depth arrive as 8 bits per channel; without an alpha channel alpha is 255.
    virtual DecodedImage DecodeImage(std::shared_ptr<FileBuffer>& bytes, const cml::vector2i& targetSize,
                                     TextureFilter::Enumeration filter, bool flipVertical);
    // Encodes width x height RGBA pixels; the caller's pointer to them is always released.
    // JPG drops the alpha. Not ok without pixels, for a buffer smaller than the size says, or
    // when the codec cannot write the format (DDS) or writes nothing.
    virtual EncodedImage EncodeImage(std::shared_ptr<FileBuffer>& pixels, const cml::vector2i& size,
                                     ImageFileFormat::Enumeration format, bool flipVertical);

protected:
    ImageLibrary() = default;
};

} // namespace Engine
