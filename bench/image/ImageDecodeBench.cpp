// DecodeImage of a 1024 x 1024 RGBA PNG against the codec's own FreeImage_LoadFromMemory of the
// same bytes: the library adds a header check and one sequential conversion pass. Budget: at most
// 1.5 times the codec's time (medians of alternating runs).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <FreeImage.h>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"
#include "support/Measure.h"

namespace {

constexpr int kSide = 1024;
constexpr int kRuns = 15;
constexpr double kBudgetRatio = 1.5;

// Smooth gradients with a little noise, so the PNG compresses like a real texture.
std::vector<std::uint8_t> TexturePixels()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide * 4);
    // The fixed start value makes every run of the benchmark build the same pixels, so the PNG to
    // decode does not vary with the noise.
    std::uint32_t noise = 12345;
    std::size_t at = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The shift by
            // 29 keeps the top three bits, a jitter of 0 to 7; the low bits of such a generator
            // repeat after short periods.
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 29);
            // At x = 1023 with jitter 7 the sum is 255 + 7 = 262, and the mask wraps it to 6
            // instead of clamping at 255.
            pixels[at++] = static_cast<std::uint8_t>((x / 4 + jitter) & 0xFF);
            pixels[at++] = static_cast<std::uint8_t>((y / 4 + jitter) & 0xFF);
            pixels[at++] = static_cast<std::uint8_t>(((x + y) / 8) & 0xFF);
            // The left half is opaque. On the right, alpha follows the row and starts over every
            // 256 rows, so row 300 gets 44.
            pixels[at++] = static_cast<std::uint8_t>(x < kSide / 2 ? 255 : (y & 0xFF));
        }
    }
    return pixels;
}

} // namespace

int main()
{
    Engine::ImageLibrary& library = Engine::ImageLibrary::Instance();
    auto pixels = std::make_shared<Engine::FileBuffer>(TexturePixels());
    const Engine::EncodedImage png = library.EncodeImage(pixels, {kSide, kSide}, Engine::ImageFileFormat::PNG, false);
    if (!png.ok) {
        std::printf("image decode: the PNG could not be written\n");
        return 1;
    }
    const std::vector<std::uint8_t> file(png.file->GetBytes().begin(), png.file->GetBytes().end());

    std::vector<double> codec;
    std::vector<double> decode;
    // One run more than is kept: 16 passes give 15 samples. Codec and library take turns within a
    // pass, so a slow spell of the machine tends to hit both.
    for (int run = 0; run < kRuns + 1; ++run) {
        // Copied before the clock starts. FreeImage reads from this buffer in place, so it has to
        // outlive the stream.
        std::vector<std::uint8_t> codecBytes = file;
        auto start = std::chrono::steady_clock::now();
        FIMEMORY* stream = FreeImage_OpenMemory(codecBytes.data(), static_cast<DWORD>(codecBytes.size()));
        FIBITMAP* bitmap = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(stream, 0), stream, 0);
        FreeImage_CloseMemory(stream);
        FreeImage_Unload(bitmap);
        const double codecMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        // The buffer is filled outside the timed span, which covers the DecodeImage call alone.
        auto bytes = std::make_shared<Engine::FileBuffer>(file.data(), static_cast<std::uint32_t>(file.size()));
        start = std::chrono::steady_clock::now();
        const Engine::DecodedImage image = library.DecodeImage(bytes, {0, 0}, Engine::TextureFilter::NONE, false);
        const double decodeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A failed decode could return early and pass for a fast one, so it ends the benchmark
        // instead of becoming a sample.
        if (!image.ok || image.width != kSide) {
            std::printf("image decode: the PNG did not decode\n");
            return 1;
        }
        // The first run of each warms caches and the allocator.
        if (run > 0) {
            codec.push_back(codecMs);
            decode.push_back(decodeMs);
        }
    }

    const double codecMedian = BenchSupport::Median(codec);
    const double decodeMedian = BenchSupport::Median(decode);
    // With a codec median of 20 ms, DecodeImage may take up to 30 ms.
    const double ratio = decodeMedian / codecMedian;
    std::printf("image decode: %d x %d RGBA PNG (%zu bytes): DecodeImage %.2f ms, FreeImage_LoadFromMemory %.2f ms, "
                "ratio %.2f (budget %.1f)\n",
                kSide, kSide, file.size(), decodeMedian, codecMedian, ratio, kBudgetRatio);
    return ratio <= kBudgetRatio ? 0 : 1;
}
