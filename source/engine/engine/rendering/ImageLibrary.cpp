#include "engine/engine/rendering/ImageLibrary.h"

namespace Engine {

ImageLibrary& ImageLibrary::Instance()
{
    static ImageLibrary library;
    return library;
}

ImageLibrary::~ImageLibrary() = default;

EncodedImage ImageLibrary::EncodeImage(std::span<const std::uint8_t>, const ImageDescription&,
                                       ImageFileFormat::Enumeration format, bool)
{
    EncodedImage image;
    image.format = format == ImageFileFormat::AUTOMATIC ? ImageFileFormat::PNG : format;
    return image;
}

} // namespace Engine
