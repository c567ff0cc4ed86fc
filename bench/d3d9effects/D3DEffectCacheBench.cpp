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

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEffects = 8;

// Eight texture slots chosen per vertex, as the game's sprite shaders are; VARIANT makes each
// effect's code its own, so no compile is served by another's.
const char* const kSpriteEffect = R"(
@param float4 g_ScreenSize
@param int g_DrawColorOnly
@param float4 g_ExtraColor
@param texture g_Textur0 filter=linear address=clamp
@param texture g_Textur1 filter=linear address=clamp
@param texture g_Textur2 filter=linear address=clamp
@param texture g_Textur3 filter=linear address=clamp
@param texture g_Textur4 filter=linear address=clamp
@param texture g_Textur5 filter=linear address=clamp
@param texture g_Textur6 filter=linear address=clamp
@param texture g_Textur7 filter=linear address=clamp
@technique Render2D_DX9 TEX_COUNT=8
@pass P0 vertex=vsSprite fragment=psSprite ALPHABLENDENABLE=1 SRCBLEND=5 DESTBLEND=6
@vertex vsSprite
out vec4 color;
out vec2 uv;
flat out int slot;
void main()
{
    vec2 position = POSITION.xy * g_ScreenSize.zw * 2.0 - 1.0;
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
    color = COLOR0 * float(VARIANT + 1);
    uv = TEXCOORD0.xy;
    slot = int(TEXCOORD3.x + 0.5);
}
@fragment psSprite
in vec4 color;
in vec2 uv;
flat in int slot;
out vec4 result;
vec4 Sample(int index, vec2 at)
{
    if (index == 0) return texture(g_Textur0, at);
    if (index == 1) return texture(g_Textur1, at);
    if (index == 2) return texture(g_Textur2, at);
    if (index == 3) return texture(g_Textur3, at);
    if (index == 4) return texture(g_Textur4, at);
    if (index == 5) return texture(g_Textur5, at);
    if (index == 6) return texture(g_Textur6, at);
    return texture(g_Textur7, at);
}
void main()
{
    vec4 texel = g_DrawColorOnly != 0 ? vec4(1.0) : Sample(slot, uv);
    vec4 tinted = texel * color;
    tinted.rgb = mix(tinted.rgb, g_ExtraColor.rgb, g_ExtraColor.a * float(VARIANT) / 8.0);
    result = tinted;
}
)";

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
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        params.actualMode.fullscreen = false;
        params.actualMode.SetWindowSize(640, 480);
        const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
        display.InstallWindow(std::make_shared<D3D9Test::NoNativeWindow>(params));
        display.InstallRenderer(renderer);
        if (!display.Init() || renderer->GetDevice() == nullptr) {
            std::fprintf(stderr, "d3d9_effect_cache_bench: no device\n");
        } else {
            std::vector<std::wstring> sources;
            for (int i = 0; i < kEffects; ++i)
                sources.push_back(L"#define VARIANT " + std::to_wstring(i) + L"\n" + Engine::ToWideString(kSpriteEffect));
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
