// The compiled-effect cache on the machine's GL (llvmpipe when headless): a set of sprite-sized
// effects compiled with a fresh shader cache and an empty effect cache, against the same effects
// loaded from the ".fx9c" files that run wrote (<= 1/3 of the compile).
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DEffect.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "platform/kernel/PathConversion.h"
#include "support/SpriteEffectText.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEffects = 8;

// Eight texture slots chosen per vertex, as the game's sprite shaders are; VARIANT makes each
// effect's code its own, so no compile is served by another's.
std::string SpriteEffect()
{
    std::string text = R"(
@param float4 g_ScreenSize
@param int g_DrawColorOnly
@param float4 g_ExtraColor
)";
    text += BenchSupport::kSlotsAndVertexStart;
    text += "    color = COLOR0 * float(VARIANT + 1);\n";
    text += BenchSupport::kSlotPick;
    text += R"(    tinted.rgb = mix(tinted.rgb, g_ExtraColor.rgb, g_ExtraColor.a * float(VARIANT) / 8.0);
    result = tinted;
}
)";
    return text;
}

// Creates every effect from its text; the milliseconds it took, or a negative value on failure.
double CreateAll(D3D9::D3DEffectManager& manager, const std::vector<std::wstring>& sources)
{
    const Clock::time_point start = Clock::now();
    for (const std::wstring& source : sources) {
        const std::shared_ptr<Engine::Effect> effect = manager.NewEffect();
        if (!effect->CreateFromString(source, false))
            return -1.0;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    // A fresh shader cache, so the compile is measured cold as on a first start.
    char shaderCache[] = "/tmp/verdalune-shader-cache-XXXXXX";
    char saveFolder[] = "/tmp/verdalune-fxcache-XXXXXX";
    if (mkdtemp(shaderCache) == nullptr || mkdtemp(saveFolder) == nullptr) {
        std::fprintf(stderr, "d3d9_effect_cache_bench: no temporary folder\n");
        return 1;
    }
    setenv("MESA_SHADER_CACHE_DIR", shaderCache, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
    info.FOLDER_FILE = Platform::PosixToWindowsPath(saveFolder) + L"\\";
    Engine::FileSystems::Instance().Add(std::make_shared<WinFS::WinFileSystem>(info));

    int status = 1;
    {
        Engine::Display display;
        display.GetBaseParams().actualMode.SetWindowSize(640, 480);
        std::shared_ptr<D3D9::D3D9Renderer> renderer;
        if (!D3D9Test::StartWindowed(display, renderer)) {
            std::fprintf(stderr, "d3d9_effect_cache_bench: no device\n");
        } else {
            const std::wstring effect = Engine::ToWideString(SpriteEffect());
            std::vector<std::wstring> sources;
            for (int i = 0; i < kEffects; ++i)
                sources.push_back(L"#define VARIANT " + std::to_wstring(i) + L"\n" + effect);
            D3D9::D3DEffectManager& manager = *renderer->GetEffectManager();
            const double cold = CreateAll(manager, sources);
            const double warm = CreateAll(manager, sources);
            if (cold < 0 || warm < 0) {
                std::fprintf(stderr, "d3d9_effect_cache_bench: an effect failed\n");
            } else {
                const bool ok = warm * 3.0 <= cold;
                std::printf("%-44s %10.3f %-6s\n", "effects compiled, cold shader cache", cold, "ms");
                std::printf("%-44s %10.3f %-6s (<= 1/3 of the compile: %.3f) %s\n", "effects from the .fx9c cache", warm,
                            "ms", cold / 3.0, ok ? "ok" : "SLOW");
                status = ok ? 0 : 1;
            }
            display.UninstallRenderer(renderer);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(shaderCache, ignored);
    std::filesystem::remove_all(saveFolder, ignored);
    return status;
}
