// Image files: the header read, then decoded at the file's size and scaled down, the way texture
// creation reads them. Whatever a file claims, a decoded image has the pixels its size says and
// stays within the library's limits.
#include <memory>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/resources/FileBuffer.h"
#include "fuzz/FuzzTarget.h"

namespace {

void CheckDecoded(const Engine::DecodedImage& image)
{
    if (!image.ok)
        return;
    Fuzz::Check(image.width > 0 && image.height > 0 && image.width <= Engine::ImageLibrary::kMaxSide &&
                    image.height <= Engine::ImageLibrary::kMaxSide,
                "a decoded image has a size within the limits");
    Fuzz::Check(image.pixels && image.pixels->GetSize() == static_cast<std::uint32_t>(image.width) *
                                                               static_cast<std::uint32_t>(image.height) * 4,
                "a decoded image has four bytes per pixel");
}

void Run(Fuzz::Bytes input)
{
    Engine::ImageLibrary& library = Engine::ImageLibrary::Instance();
    const auto size = static_cast<std::uint32_t>(input.size());
    Engine::Texture2DInfo info;
    const bool hasHeader = library.ReadImageInfo(Engine::FileBuffer(input.data(), size), info);

    auto bytes = std::make_shared<Engine::FileBuffer>(input.data(), size);
    const Engine::DecodedImage image = library.DecodeImage(bytes, {0, 0}, Engine::TextureFilter::NONE, false);
    Fuzz::Check(bytes == nullptr, "decoding releases the file's bytes");
    CheckDecoded(image);
    if (!image.ok || !hasHeader)
        return;

    // Scaled on one axis, with the filter a size-limited texture loads with, and flipped.
    bytes = std::make_shared<Engine::FileBuffer>(input.data(), size);
    const Engine::DecodedImage scaled =
        library.DecodeImage(bytes, {image.width / 2, 0}, Engine::TextureFilter::TRIANGLE, true);
    CheckDecoded(scaled);
}

const Fuzz::Registration kTarget{"image", Run};

} // namespace
