// The splash screen on the machine's GL (llvmpipe when headless), on the bundled content:
//   make    building it from "splash.spl": its GUI system, animation and texture managers and its
//           GUI file with the pictures; what the game's start pays for it (median of 9)
//   render  one frame at 1024 x 768 (messages, the GUI's update, clear, the GUI drawn, present),
//           drawn in full each time (the device told to redraw); median of 300 (<= 4 ms); and
//           the same frame of a splash without windows
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "misc/SplashScreen.h"
#include "platform/gfx/GfxDevice.h"
#include "support/Measure.h"

namespace {

constexpr int kMakes = 9;
constexpr int kFrames = 300;
constexpr double kRenderBudgetMs = 4.0;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main()
{
    char folder[] = "/tmp/verdalune-splash-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(VERDALUNE_CONTENT_DIR) != 0)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);

    Engine::DisableSpriteModes();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    if (!engine.Init(params))
        return 2;
    auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
    Platform::GfxDevice* device = renderer != nullptr ? renderer->GetDevice() : nullptr;
    if (device == nullptr)
        return 2;

    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::Load(node, L"splash.spl"))
        return 2;
    std::vector<double> makes;
    for (int i = 0; i < kMakes; ++i) {
        const double before = Now();
        Misc::SplashScreen splash(node, true);
        makes.push_back(Now() - before);
    }

    // Frames drawn in full, after a few to warm up.
    const auto render = [device](const Engine::XML::Node& from) {
        Misc::SplashScreen splash(from, true);
        splash.SetProgress(0.6f, false);
        for (int i = 0; i < 30; ++i) {
            device->RequestRedraw();
            splash.Render();
        }
        std::vector<double> frames;
        for (int i = 0; i < kFrames; ++i) {
            device->RequestRedraw();
            const double before = Now();
            splash.Render();
            frames.push_back(Now() - before);
        }
        return BenchSupport::Median(frames);
    };
    const double frame = render(node);
    // What the frame costs without a window: messages, clear and present.
    const double bare = render(Engine::XML::Node());
    engine.Release();
    std::filesystem::remove_all(folder);

    const bool ok = frame <= kRenderBudgetMs;
    std::printf("make from splash.spl   %8.2f ms (median of %d)\n", BenchSupport::Median(makes), kMakes);
    std::printf("render, 1024 x 768     %8.3f ms (median of %d)  budget %.0f ms  %s\n", frame, kFrames,
                kRenderBudgetMs, ok ? "ok" : "MISSED");
    std::printf("  of it messages, clear and present without windows %8.3f ms\n", bare);
    return ok ? 0 : 1;
}
