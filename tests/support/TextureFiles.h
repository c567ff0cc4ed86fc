#pragma once
// Image files for texture tests: a memory file system in the process-wide registry holding PNGs
// made on the spot by the image library; it leaves the registry when it goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"

namespace TestSupport {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

class TextureFiles {
public:
    using Pixels = std::function<Rgba(int x, int y)>;

    TextureFiles()
        : m_files(CoreTest::MemoryFileSystem::Make(1000))
    {
        Engine::FileSystems::Instance().Add(m_files);
    }
    ~TextureFiles() { Engine::FileSystems::Instance().Remove(m_files); }
    TextureFiles(const TextureFiles&) = delete;
    TextureFiles& operator=(const TextureFiles&) = delete;

    // Pixel (x, y) has red x and green y unless told otherwise, so a region is known by its pixels.
    static Rgba Coordinates(int x, int y) { return {std::uint8_t(x), std::uint8_t(y), 0, 255}; }

    static CoreTest::Bytes Png(int width, int height, const Pixels& pixels = Coordinates)
    {
        auto raw = std::make_shared<Engine::FileBuffer>(static_cast<std::uint32_t>(width * height * 4));
        std::uint8_t* out = raw->GetData();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgba pixel = pixels(x, y);
                *out++ = pixel.r;
                *out++ = pixel.g;
                *out++ = pixel.b;
                *out++ = pixel.a;
            }
        }
        const Engine::EncodedImage encoded = Engine::ImageLibrary::Instance().EncodeImage(
            raw, cml::vector2i(width, height), Engine::ImageFileFormat::PNG, false);
        const auto bytes = encoded.file->GetBytes();
        return CoreTest::Bytes(bytes.begin(), bytes.end());
    }

    void WritePng(const std::wstring& name, int width, int height, const Pixels& pixels = Coordinates)
    {
        m_files->files[name] = Png(width, height, pixels);
    }
    void Write(const std::wstring& name, CoreTest::Bytes bytes) { m_files->files[name] = std::move(bytes); }
    void Remove(const std::wstring& name) { m_files->files.erase(name); }

    CoreTest::MemoryFileSystem& Files() { return *m_files; }

private:
    std::shared_ptr<CoreTest::MemoryFileSystem> m_files;
};

} // namespace TestSupport
