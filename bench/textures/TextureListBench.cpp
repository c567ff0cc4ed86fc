// A texture list of 100 PNGs of 256 x 256 in a folder on disk, loaded with SuspendOnTexLoad on:
// every texture reads its file and the image header only, and is decoded at its first use.
// Budget: at most 50 ms for the list (median of the runs, each with a new texture manager).
// The same list loaded with the switch off is shown for comparison; that time is mostly the
// tests' CPU texture filling its float colours, not what a device texture costs.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "support/CpuTextureManager.h"
#include "support/TempFolder.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kTextures = 100;
constexpr int kSide = 256;
constexpr int kRuns = 9;
constexpr double kBudgetMs = 50.0;

// Gradients with a little noise, so each PNG compresses like a real texture (about 100 KB).
TestSupport::Rgba Pixel(int x, int y, int seed)
{
    std::uint32_t noise = static_cast<std::uint32_t>((x * 73856093) ^ (y * 19349663) ^ (seed * 83492791));
    noise = noise * 1664525u + 1013904223u;
    const int jitter = static_cast<int>(noise >> 28);
    return {std::uint8_t(x + jitter), std::uint8_t(y + seed), std::uint8_t((x + y) / 2 + jitter), 255};
}

std::wstring FileName(int index)
{
    return L"Textures\\tex_" + std::to_wstring(index) + L".png";
}

Engine::XML::Node MakeList()
{
    Engine::XML::Node list(L"TEXTURES");
    for (int index = 0; index < kTextures; ++index) {
        Engine::XML::Node entry(L"TEXTUR2D");
        entry.AddAttribute(Engine::XML::Attribute(L"NAME", L"Tex" + std::to_wstring(index)));
        entry.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", FileName(index)));
        list.AddChild(std::move(entry));
    }
    return list;
}

// Milliseconds of one list load, median of the runs; every run loads all textures.
double MedianLoadMs(const Engine::XML::Node& list, bool suspendOnLoad, int runs)
{
    Engine::TextureManager::SuspendOnTexLoad = suspendOnLoad;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        TestSupport::CpuTextureManager manager;
        const auto start = std::chrono::steady_clock::now();
        manager.Load(list, nullptr, Engine::TextureLoadParams());
        const auto end = std::chrono::steady_clock::now();
        if (manager.GetAllTexture2D().size() != kTextures) {
            std::fprintf(stderr, "only %zu of %d textures loaded\n", manager.GetAllTexture2D().size(), kTextures);
            return 1e9;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    TestSupport::TempFolder folder;
    if (!folder.IsMade()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::size_t bytes = 0;
    for (int index = 0; index < kTextures; ++index) {
        const auto png = TestSupport::TextureFiles::Png(kSide, kSide, [index](int x, int y) { return Pixel(x, y, index); });
        bytes += png.size();
        folder.Write("Textures/tex_" + std::to_string(index) + ".png", std::string(png.begin(), png.end()));
    }
    Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
    info.FOLDER_FILE = folder.Windows();
    info.PRIORITY = 0;
    info.READONLY = true;
    const auto fileSystem = std::make_shared<WinFS::WinFileSystem>(info);
    Engine::FileSystems::Instance().Add(fileSystem);

    const Engine::XML::Node list = MakeList();
    const double suspended = MedianLoadMs(list, true, kRuns);
    const double decoded = MedianLoadMs(list, false, 1);
    Engine::FileSystems::Instance().Remove(fileSystem);

    std::printf("texture list: %d PNGs of %d x %d (%.1f MB on disk)\n", kTextures, kSide, kSide, bytes / 1e6);
    std::printf("  SuspendOnTexLoad on  (headers only): %.2f ms (budget %.0f ms)\n", suspended, kBudgetMs);
    std::printf("  SuspendOnTexLoad off (decoded into the CPU test texture): %.2f ms\n", decoded);
    if (suspended > kBudgetMs) {
        std::printf("OVER BUDGET\n");
        return 1;
    }
    return 0;
}
