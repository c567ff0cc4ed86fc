#include "engine/engine/rendering/ImageLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include <FreeImage.h>

#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/internal/TgaReader.h"
#include "engine/engine/resources/FileBuffer.h"
#include "platform/kernel/DebugOutput.h"

namespace Engine {
namespace {

// FreeImage, and the two dozen codec libraries it brings, load on the first image read or
// written rather than with the program: starting up and drawing the first frame need none of
// them. Inside this namespace these pointers stand in for the library's functions of the same
// names; they are set once, before any operation uses them (CodecsLoaded).
#define VERDALUNE_FREEIMAGE_FUNCTIONS(X)                                                                             \
    X(FreeImage_Initialise)                                                                                          \
    X(FreeImage_DeInitialise)                                                                                        \
    X(FreeImage_OpenMemory)                                                                                          \
    X(FreeImage_CloseMemory)                                                                                         \
    X(FreeImage_SeekMemory)                                                                                          \
    X(FreeImage_AcquireMemory)                                                                                       \
    X(FreeImage_GetFileTypeFromMemory)                                                                               \
    X(FreeImage_LoadFromMemory)                                                                                      \
    X(FreeImage_SaveToMemory)                                                                                        \
    X(FreeImage_FIFSupportsReading)                                                                                  \
    X(FreeImage_FIFSupportsNoPixels)                                                                                 \
    X(FreeImage_Unload)                                                                                              \
    X(FreeImage_AllocateT)                                                                                           \
    X(FreeImage_HasPixels)                                                                                           \
    X(FreeImage_GetImageType)                                                                                        \
    X(FreeImage_GetColorType)                                                                                        \
    X(FreeImage_GetBPP)                                                                                              \
    X(FreeImage_GetWidth)                                                                                            \
    X(FreeImage_GetHeight)                                                                                           \
    X(FreeImage_GetLine)                                                                                             \
    X(FreeImage_GetPitch)                                                                                            \
    X(FreeImage_GetBits)                                                                                             \
    X(FreeImage_ConvertTo8Bits)                                                                                      \
    X(FreeImage_ConvertTo32Bits)                                                                                     \
    X(FreeImage_ConvertToStandardType)                                                                               \
    X(FreeImage_ToneMapping)                                                                                         \
    X(FreeImage_Rescale)                                                                                             \
    X(FreeImage_FlipVertical)

#define VERDALUNE_FREEIMAGE_POINTER(name) decltype(&::name) name = nullptr;
VERDALUNE_FREEIMAGE_FUNCTIONS(VERDALUNE_FREEIMAGE_POINTER)
#undef VERDALUNE_FREEIMAGE_POINTER

constexpr const char* kFreeImageLibrary = "libfreeimage.so.3";

// The library, its functions and its plug-ins, once for the process; the plug-ins are released
// at exit (the library itself stays mapped).
class Codecs {
public:
    Codecs()
    {
        void* library = dlopen(kFreeImageLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            Platform::OutputDebugString(L"Engine::ImageLibrary no image codecs: " +
                                        std::wstring(reason, reason + (reason != nullptr ? std::strlen(reason) : 0)) +
                                        L"\n");
            return;
        }
        bool complete = true;
#define VERDALUNE_FREEIMAGE_RESOLVE(name)                                                                            \
    name = reinterpret_cast<decltype(name)>(dlsym(library, #name));                                                  \
    complete = complete && name != nullptr;
        VERDALUNE_FREEIMAGE_FUNCTIONS(VERDALUNE_FREEIMAGE_RESOLVE)
#undef VERDALUNE_FREEIMAGE_RESOLVE
        if (!complete) {
            Platform::OutputDebugString(L"Engine::ImageLibrary no image codecs: the library lacks functions\n");
            return;
        }
        FreeImage_Initialise(FALSE);
        m_available = true;
    }
    ~Codecs()
    {
        if (m_available)
            FreeImage_DeInitialise();
    }
    Codecs(const Codecs&) = delete;
    Codecs& operator=(const Codecs&) = delete;

    bool IsAvailable() const { return m_available; }

private:
    bool m_available = false;
};

// Loads the codecs on the first call from any thread; false (every later call too) when they
// cannot be loaded, and then nothing is read or written.
bool CodecsLoaded()
{
    static const Codecs codecs;
    return codecs.IsAvailable();
}

// The thread that loads the codecs ahead of their first use, joined at exit.
class AheadLoader {
public:
    AheadLoader() = default;
    AheadLoader(const AheadLoader&) = delete;
    AheadLoader& operator=(const AheadLoader&) = delete;
    ~AheadLoader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    void Start()
    {
        std::call_once(m_started, [this] {
            try {
                m_thread = std::thread([] { CodecsLoaded(); });
            } catch (const std::system_error&) {
                // No thread to spare: the first image read loads them.
            }
        });
    }

private:
    std::once_flag m_started;
    std::thread m_thread;
};

// A read-only memory stream over bytes the caller keeps alive.
class MemoryReader {
public:
    explicit MemoryReader(const FileBuffer& bytes)
        : m_stream(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.GetData()), bytes.GetSize()))
    {
    }
    ~MemoryReader() { FreeImage_CloseMemory(m_stream); }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    FREE_IMAGE_FORMAT GetFormat() const { return FreeImage_GetFileTypeFromMemory(m_stream, 0); }
    // Null when no plug-in reads it. The stream is rewound first, so it may be loaded twice.
    FIBITMAP* Load(FREE_IMAGE_FORMAT format, int flags) const
    {
        FreeImage_SeekMemory(m_stream, 0, SEEK_SET);
        return FreeImage_LoadFromMemory(format, m_stream, flags);
    }

private:
    FIMEMORY* m_stream;
};

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

bool IsWithinLimits(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= ImageLibrary::kMaxSide && height <= ImageLibrary::kMaxSide &&
           width * height <= ImageLibrary::kMaxPixels;
}

bool IsWithinLimits(FIBITMAP* bitmap)
{
    return IsWithinLimits(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap));
}

std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The size a DDS file declares; false when the header is cut short.
bool PeekDdsSize(const FileBuffer& bytes, std::int64_t& width, std::int64_t& height)
{
    if (bytes.GetSize() < 20)
        return false;
    height = ReadLittleEndian(bytes.GetData() + 12, 4);
    width = ReadLittleEndian(bytes.GetData() + 16, 4);
    return true;
}

// For formats whose codec cannot read the header alone (of the accepted ones, DDS): whether the
// size the file declares is within the limits. The codec would allocate whatever size a few
// bytes claim.
bool DeclaredSizeWithinLimits(FREE_IMAGE_FORMAT format, const FileBuffer& bytes)
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    return format == FIF_DDS && PeekDdsSize(bytes, width, height) && IsWithinLimits(width, height);
}

// The formats an image file may have: those the library writes (ImageFileFormat). The codec
// library recognises two dozen more, among them one it "decodes" from a two-byte signature into
// uninitialised memory (KOALA) and one whose decoder overwrote the heap on fuzzed files (GIF);
// the game has no use for them.
bool IsAcceptedFormat(FREE_IMAGE_FORMAT format)
{
    switch (format) {
    case FIF_PNG:
    case FIF_BMP:
    case FIF_JPEG:
    case FIF_DDS:
    case FIF_WEBP:
    case FIF_TARGA:
    case FIF_TIFF:
        return true;
    default:
        return false;
    }
}

FREE_IMAGE_FORMAT ReadableFormat(const MemoryReader& reader)
{
    const FREE_IMAGE_FORMAT format = reader.GetFormat();
    return IsAcceptedFormat(format) && FreeImage_FIFSupportsReading(format) ? format : FIF_UNKNOWN;
}

std::span<const std::uint8_t> BytesOf(const FileBuffer& bytes)
{
    return {bytes.GetData(), bytes.GetSize()};
}

// TGA files are decoded here rather than by the codec, whose TGA reader trusts the header: it
// returned a bitmap it had already freed for a file with a short identification field, and
// decoded cut run-length data from memory beyond the file. Only a checked header within the
// limits gets a bitmap.
Bitmap LoadTga(const FileBuffer& bytes)
{
    const std::optional<Tga::Header> header = Tga::ReadHeader(BytesOf(bytes));
    if (!header || !IsWithinLimits(header->width, header->height))
        return nullptr;
    Bitmap bitmap(FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(header->width), static_cast<int>(header->height), 32,
                                      FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap ||
        !Tga::DecodePixels(BytesOf(bytes), *header, FreeImage_GetBits(bitmap.get()), FreeImage_GetPitch(bitmap.get())))
        return nullptr;
    return bitmap;
}

// A TGA header as the codec describes one: its size, and a format for 16-, 24- and 32-bit
// true-colour images as ReadImageInfo gives it for the codec's bitmaps.
bool ReadTgaInfo(const FileBuffer& bytes, Texture2DInfo& info)
{
    const std::optional<Tga::Header> header = Tga::ReadHeader(BytesOf(bytes));
    if (!header)
        return false;
    info.imageWidth = static_cast<std::int32_t>(header->width);
    info.imageHeight = static_cast<std::int32_t>(header->height);
    if (!header->colourMapped && !header->grey) {
        if (header->pixelBits == 32)
            info.actualFormat = TextureFormat::ARGB8_U;
        else if (header->pixelBits == 24)
            info.actualFormat = TextureFormat::XRGB8_U;
        else
            info.actualFormat = TextureFormat::R5G6B5_U;
    }
    return true;
}

// The header of the image, or where the codec cannot read it alone the whole image, then only
// when its declared size is within the limits.
Bitmap LoadHeader(const FileBuffer& bytes, const MemoryReader& reader, FREE_IMAGE_FORMAT format)
{
    if (FreeImage_FIFSupportsNoPixels(format))
        return Bitmap(reader.Load(format, FIF_LOAD_NOPIXELS));
    if (!DeclaredSizeWithinLimits(format, bytes))
        return nullptr;
    return Bitmap(reader.Load(format, 0));
}

// An oversized image is refused before the codec allocates a pixel buffer for it.
Bitmap LoadBounded(const FileBuffer& bytes, const MemoryReader& reader)
{
    const FREE_IMAGE_FORMAT format = ReadableFormat(reader);
    if (format == FIF_UNKNOWN)
        return nullptr;
    if (format == FIF_TARGA)
        return LoadTga(bytes);
    if (FreeImage_FIFSupportsNoPixels(format)) {
        const Bitmap header(reader.Load(format, FIF_LOAD_NOPIXELS));
        if (!header || !IsWithinLimits(header.get()))
            return nullptr;
    } else if (!DeclaredSizeWithinLimits(format, bytes)) {
        return nullptr;
    }
    Bitmap bitmap(reader.Load(format, 0));
    if (!bitmap || !FreeImage_HasPixels(bitmap.get()) || !IsWithinLimits(bitmap.get()))
        return nullptr;
    return bitmap;
}

// The pixel loop reads three or four bytes B, G, R(, A) per pixel: every other kind of bitmap
// (palettised, grey, 16 bits, 48 or 64 bits, floating point) is converted to 32 bits first.
// Null when it cannot be.
Bitmap ToStandardBitmap(Bitmap bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.get());
    const unsigned bitsPerPixel = FreeImage_GetBPP(bitmap.get());
    if (type == FIT_BITMAP && (bitsPerPixel == 24 || bitsPerPixel == 32) &&
        FreeImage_GetColorType(bitmap.get()) != FIC_CMYK)
        return bitmap;
    if (Bitmap converted{FreeImage_ConvertTo32Bits(bitmap.get())})
        return converted;
    // Single-channel and high-range types: first down to 8 bits per channel, keeping the values
    // (16-bit grey keeps its high byte) rather than stretching them over the image's range.
    Bitmap standard;
    if (type == FIT_UINT16)
        standard.reset(FreeImage_ConvertTo8Bits(bitmap.get()));
    else if (type == FIT_RGBF || type == FIT_RGBAF)
        standard.reset(FreeImage_ToneMapping(bitmap.get(), FITMO_DRAGO03, 0, 0));
    else
        standard.reset(FreeImage_ConvertToStandardType(bitmap.get(), TRUE));
    if (!standard)
        return nullptr;
    return Bitmap(FreeImage_ConvertTo32Bits(standard.get()));
}

FREE_IMAGE_FILTER ToFreeImageFilter(TextureFilter::Enumeration filter)
{
    switch (filter) {
    case TextureFilter::NONE:
    case TextureFilter::POINT:
    case TextureFilter::LINEAR:
        return FILTER_BILINEAR;
    case TextureFilter::TRIANGLE:
        return FILTER_BSPLINE;
    case TextureFilter::CATMULL:
        return FILTER_CATMULLROM;
    case TextureFilter::BOX:
    default:
        return FILTER_BOX;
    }
}

struct SaveTarget {
    FREE_IMAGE_FORMAT format;
    int flags;
    ImageFileFormat::Enumeration written;
};

SaveTarget ToSaveTarget(ImageFileFormat::Enumeration format)
{
    switch (format) {
    case ImageFileFormat::BMP:
        return {FIF_BMP, 0, format};
    case ImageFileFormat::JPG:
        return {FIF_JPEG, JPEG_QUALITYSUPERB | JPEG_OPTIMIZE, format};
    case ImageFileFormat::DDS:
        return {FIF_DDS, 0, format};
    case ImageFileFormat::WEBP:
        return {FIF_WEBP, WEBP_LOSSLESS, format};
    case ImageFileFormat::TGA:
        return {FIF_TARGA, 0, format};
    case ImageFileFormat::TIFF:
        return {FIF_TIFF, 0, format};
    default:
        return {FIF_PNG, 0, ImageFileFormat::PNG};
    }
}

// Bytes B, G, R, A of a little-endian word to R, G, B, A: red and blue change places.
inline std::uint32_t SwapRedBlue(std::uint32_t pixel)
{
    return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
}

// One sequential pass over the bitmap, bottom row last in the output.
void ReadRows(FIBITMAP* bitmap, std::uint8_t* out)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned pitch = FreeImage_GetPitch(bitmap);
    const unsigned bytesPerPixel = FreeImage_GetLine(bitmap) / width;
    const BYTE* bits = FreeImage_GetBits(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* source = bits + static_cast<std::size_t>(height - 1 - y) * pitch;
        if (bytesPerPixel == 4) {
            for (unsigned x = 0; x < width; ++x, source += 4, out += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, source, 4);
                pixel = SwapRedBlue(pixel);
                std::memcpy(out, &pixel, 4);
            }
        } else {
            for (unsigned x = 0; x < width; ++x, source += bytesPerPixel, out += 4) {
                out[0] = source[FI_RGBA_RED];
                out[1] = source[FI_RGBA_GREEN];
                out[2] = source[FI_RGBA_BLUE];
                out[3] = 255;
            }
        }
    }
}

void WriteRows(const std::uint8_t* in, FIBITMAP* bitmap, unsigned width, unsigned height, unsigned bytesPerPixel)
{
    const unsigned pitch = FreeImage_GetPitch(bitmap);
    BYTE* bits = FreeImage_GetBits(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* target = bits + static_cast<std::size_t>(height - 1 - y) * pitch;
        if (bytesPerPixel == 4) {
            for (unsigned x = 0; x < width; ++x, in += 4, target += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, in, 4);
                pixel = SwapRedBlue(pixel);
                std::memcpy(target, &pixel, 4);
            }
        } else {
            for (unsigned x = 0; x < width; ++x, in += 4, target += 3) {
                target[FI_RGBA_RED] = in[0];
                target[FI_RGBA_GREEN] = in[1];
                target[FI_RGBA_BLUE] = in[2];
            }
        }
    }
}

static_assert(FI_RGBA_RED == 2 && FI_RGBA_GREEN == 1 && FI_RGBA_BLUE == 0 && FI_RGBA_ALPHA == 3,
              "the pixel loops expect bitmaps in B, G, R, A byte order");

} // namespace

ImageLibrary& ImageLibrary::Instance()
{
    static ImageLibrary library;
    return library;
}

ImageLibrary::~ImageLibrary() = default;

void ImageLibrary::LoadCodecsAhead()
{
    static AheadLoader loader;
    loader.Start();
}

bool ImageLibrary::ReadImageInfo(const FileBuffer& bytes, Texture2DInfo& info)
{
    if (bytes.GetSize() == 0 || !CodecsLoaded())
        return false;
    const MemoryReader reader(bytes);
    const FREE_IMAGE_FORMAT format = ReadableFormat(reader);
    if (format == FIF_UNKNOWN)
        return false;
    if (format == FIF_TARGA)
        return ReadTgaInfo(bytes, info);
    const Bitmap header = LoadHeader(bytes, reader, format);
    if (!header)
        return false;
    info.imageWidth = static_cast<std::int32_t>(FreeImage_GetWidth(header.get()));
    info.imageHeight = static_cast<std::int32_t>(FreeImage_GetHeight(header.get()));
    const FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(header.get());
    const unsigned bitsPerPixel = FreeImage_GetBPP(header.get());
    if (colorType == FIC_RGB && bitsPerPixel == 24)
        info.actualFormat = TextureFormat::XRGB8_U;
    else if (colorType == FIC_RGB && bitsPerPixel == 16)
        info.actualFormat = TextureFormat::R5G6B5_U;
    else if (colorType == FIC_RGBALPHA && bitsPerPixel == 32)
        info.actualFormat = TextureFormat::ARGB8_U;
    else if (colorType == FIC_RGBALPHA && bitsPerPixel == 16)
        info.actualFormat = TextureFormat::ARGB4_U;
    return true;
}

DecodedImage ImageLibrary::DecodeImage(std::shared_ptr<FileBuffer>& bytes, const cml::vector2i& targetSize,
                                       TextureFilter::Enumeration filter, bool flipVertical)
{
    // The file's bytes go as soon as they are decoded, unless the caller shares them.
    std::shared_ptr<FileBuffer> file = std::move(bytes);
    if (!file || file->GetSize() == 0 || !CodecsLoaded())
        return {};
    Bitmap bitmap;
    {
        const MemoryReader reader(*file);
        bitmap = LoadBounded(*file, reader);
    }
    file.reset();
    if (!bitmap)
        return {};
    bitmap = ToStandardBitmap(std::move(bitmap));
    if (!bitmap)
        return {};

    const std::int32_t width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    const std::int32_t height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    if ((targetSize[0] > 0 && targetSize[0] < width) || (targetSize[1] > 0 && targetSize[1] < height)) {
        const std::int32_t targetWidth = targetSize[0] > 0 ? targetSize[0] : width;
        const std::int32_t targetHeight = targetSize[1] > 0 ? targetSize[1] : height;
        if (!IsWithinLimits(targetWidth, targetHeight))
            return {};
        bitmap.reset(FreeImage_Rescale(bitmap.get(), targetWidth, targetHeight, ToFreeImageFilter(filter)));
        if (!bitmap)
            return {};
    }
    if (flipVertical)
        FreeImage_FlipVertical(bitmap.get());

    DecodedImage image;
    image.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    image.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    // Every row is written whole: 24 or 32 bits a pixel after ToStandardBitmap.
    image.pixels = FileBuffer::MakeUnfilled(static_cast<std::uint32_t>(image.width * image.height * 4));
    ReadRows(bitmap.get(), image.pixels->GetData());
    image.ok = true;
    return image;
}

EncodedImage ImageLibrary::EncodeImage(std::shared_ptr<FileBuffer>& pixels, const cml::vector2i& size,
                                       ImageFileFormat::Enumeration format, bool flipVertical)
{
    std::shared_ptr<FileBuffer> input = std::move(pixels);
    const SaveTarget target = ToSaveTarget(format);
    EncodedImage image;
    image.format = target.written;
    const std::int32_t width = size[0];
    const std::int32_t height = size[1];
    if (!input || !IsWithinLimits(width, height) ||
        input->GetSize() < static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 ||
        !CodecsLoaded())
        return image;

    const unsigned bytesPerPixel = target.format == FIF_JPEG ? 3 : 4;
    const Bitmap bitmap(FreeImage_AllocateT(FIT_BITMAP, width, height, static_cast<int>(bytesPerPixel * 8),
                                            FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap)
        return image;
    WriteRows(input->GetData(), bitmap.get(), static_cast<unsigned>(width), static_cast<unsigned>(height),
              bytesPerPixel);
    input.reset();
    if (flipVertical)
        FreeImage_FlipVertical(bitmap.get());

    FIMEMORY* stream = FreeImage_OpenMemory(nullptr, 0);
    if (FreeImage_SaveToMemory(target.format, bitmap.get(), stream, target.flags)) {
        BYTE* data = nullptr;
        DWORD length = 0;
        if (FreeImage_AcquireMemory(stream, &data, &length) && length > 0) {
            image.file = std::make_shared<FileBuffer>(data, length);
            image.ok = true;
        }
    }
    FreeImage_CloseMemory(stream);
    return image;
}

} // namespace Engine
