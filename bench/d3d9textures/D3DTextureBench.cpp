// CreateFromNode of a 1024 x 1024 RGBA PNG into a device texture (file read, header, decode,
// conversion into the device format and upload) against the codec's own FreeImage_LoadFromMemory
// of the same bytes. Budget: at most 1.5 times the codec's time (medians of alternating runs).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <FreeImage.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3DTexture2D.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kSide = 1024;
constexpr int kRuns = 15;
constexpr double kBudgetRatio = 1.5;

// Smooth gradients with a little noise, so the PNG compresses like a real texture.
TestSupport::Rgba Pixel(int x, int y)
{
    std::uint32_t noise = static_cast<std::uint32_t>((x * 73856093) ^ (y * 19349663));
    noise = noise * 1664525u + 1013904223u;
    const int jitter = static_cast<int>(noise >> 29);
    return {std::uint8_t((x / 4 + jitter) & 0xFF), std::uint8_t((y / 4 + jitter) & 0xFF),
            std::uint8_t(((x + y) / 8) & 0xFF), std::uint8_t(x < kSide / 2 ? 255 : (y & 0xFF))};
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    D3D9Test::OffscreenDevice device;
    if (!device.started) {
        std::printf("d3d9 texture: no device\n");
        return 1;
    }
    TestSupport::TextureFiles files;
    const CoreTest::Bytes png = TestSupport::TextureFiles::Png(kSide, kSide, Pixel);
    files.Write(L"big.png", png);
    Engine::XML::Node node(L"TEXTUR2D");
    node.AddAttribute(Engine::XML::Attribute(L"NAME", L"Big"));
    node.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", L"big.png"));
    Engine::TextureManager* manager = device.renderer->GetTextureManager();

    std::vector<double> codec;
    std::vector<double> create;
    for (int run = 0; run < kRuns + 1; ++run) {
        CoreTest::Bytes codecBytes = png;
        auto start = std::chrono::steady_clock::now();
        FIMEMORY* stream = FreeImage_OpenMemory(codecBytes.data(), static_cast<DWORD>(codecBytes.size()));
        FIBITMAP* bitmap = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(stream, 0), stream, 0);
        FreeImage_CloseMemory(stream);
        FreeImage_Unload(bitmap);
        const double codecMs = MsSince(start);

        const auto texture = std::dynamic_pointer_cast<D3D9::D3DTexture2D>(manager->NewTexture2D());
        start = std::chrono::steady_clock::now();
        const bool ok = texture->CreateFromNode(node, Engine::TextureLoadParams()).ok;
        const double createMs = MsSince(start);
        if (!ok || texture->GetNativeTexture() == nullptr || texture->GetUsedSize()[0] != kSide) {
            std::printf("d3d9 texture: the PNG did not become a texture\n");
            return 1;
        }
        // The first run of each warms caches, the allocator and the driver.
        if (run > 0) {
            codec.push_back(codecMs);
            create.push_back(createMs);
        }
    }

    const double codecMedian = BenchSupport::Median(codec);
    const double createMedian = BenchSupport::Median(create);
    const double ratio = createMedian / codecMedian;
    std::printf("d3d9 texture: %d x %d RGBA PNG (%zu bytes): CreateFromNode %.2f ms, FreeImage_LoadFromMemory %.2f ms, "
                "ratio %.2f (budget %.1f)\n",
                kSide, kSide, png.size(), createMedian, codecMedian, ratio, kBudgetRatio);
    return ratio <= kBudgetRatio ? 0 : 1;
}
