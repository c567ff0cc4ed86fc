// The bundled catalogs on a real device (the software renderer when there is no GPU):
//   - the three background pictures and their thumbnails decoded and uploaded from the
//     catalog's texture list (median of the runs; budget 35 ms);
//   - both catalogs loaded as the game loads them, with every texture they list decoded (the
//     backgrounds, and the tile sets their lists name), and bound to a profile that selects an
//     item of each (budget 90 ms).

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "misc/ProfilManager.h"
#include "support/ContentFolder.h"
#include "support/Measure.h"

namespace {

// The first run (image codec and driver start-up) is not counted.
constexpr int kDecodeRuns = 9;
// This one is held against a median, while the catalogs budget below is held against a single
// timed pass.
constexpr double kDecodeBudgetMs = 35.0;
constexpr double kCatalogsBudgetMs = 90.0;

using Clock = std::chrono::steady_clock;

// Gives fractional milliseconds, so readings below one millisecond are not rounded to zero.
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    // A reference, not a copy: the windowed 320 x 240 mode must be set through it before the
    // window and the renderer are constructed from the same params.
    Engine::DisplayBaseParams& params = display.GetBaseParams();
    params.actualMode.fullscreen = false;
    params.actualMode.SetWindowSize(320, 240);
    const auto window = std::make_shared<D3D9Test::NoNativeWindow>(params);
    const auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, params);
    display.InstallWindow(window);
    display.InstallRenderer(renderer);
    // The window and the renderer are installed before Init is called. A renderer left without a
    // device ends the run here, since everything below uploads textures.
    if (!display.Init() || renderer->GetDevice() == nullptr) {
        std::fprintf(stderr, "catalogs: no device\n");
        return 1;
    }
    // A named local, so that it lives until main returns and covers every relative path loaded
    // below.
    const TestSupport::ContentFolder content(0);
    Engine::TextureManager::SuspendOnTexLoad = false;

    Engine::XML::Node list;
    if (!Engine::XML::NodeFile::Load(list, L"Backgrounds\\backgrounds.tex")) {
        std::fprintf(stderr, "catalogs: no background list (run scripts/build first)\n");
        return 1;
    }
    std::vector<double> decodes;
    std::size_t pictures = 0;
    // The <= gives ten passes. Pass 0 is run but not recorded, which leaves nine samples, so the
    // median is the fifth when sorted.
    for (int run = 0; run <= kDecodeRuns; ++run) {
        // Each run gets a new texture manager, created before the clock starts, so that no run
        // finds the textures of the one before. It is handed back with ReleaseTextureManager at
        // the end of the run, outside the timing.
        const std::shared_ptr<Engine::TextureManager> textures = renderer->CreateTextureManager().lock();
        Engine::AnimationManager animations;
        const auto start = Clock::now();
        textures->Load(list, &animations, Engine::TextureLoadParams());
        if (run > 0)
            decodes.push_back(MsSince(start));
        // Reset on each run, so the count checked at the end is that of the last run alone.
        pictures = 0;
        for (const auto& texture : textures->GetAllTexture2D()) {
            const std::shared_ptr<Engine::Texture2D> live = texture.lock();
            // An expired texture, or one whose used rectangle has no right edge above 0, does not
            // count. Three pictures and their three thumbnails make the 6 expected below.
            pictures += live && live->GetUsedRect().R > 0 ? 1 : 0;
        }
        renderer->ReleaseTextureManager(textures);
    }
    const double decodeMs = BenchSupport::Median(decodes);

    auto players = std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(5, L"");
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    // Must be set before backgrounds.Init, which gets the profile through players; the check below
    // expects WOOD to be the selected background.
    anna->SetVariable(L"BACKGROUND", L"WOOD");
    players->AddProfil(true, anna);
    const auto options = std::make_shared<Mahjongg::MahjonggPropertys>(*renderer);
    Mahjongg::BackgroundManager backgrounds;
    Mahjongg::StonesManager stones(options);
    // Timed once only. The span covers reading and parsing both catalog files as well as the two
    // Init calls.
    const auto start = Clock::now();
    Engine::XML::Node backgroundsNode;
    Engine::XML::NodeFile::Load(backgroundsNode, L"backgrounds.bg");
    backgrounds.Init(&backgroundsNode, players);
    Engine::XML::Node stonesNode;
    Engine::XML::NodeFile::Load(stonesNode, L"Stones.stn");
    stones.Init(&stonesNode, players);
    const double catalogsMs = MsSince(start);
    // Each GetSelected is tested before it is dereferenced, so a catalog without a selection
    // prints WRONG RESULT instead of crashing.
    const bool loaded = pictures == 6 && backgrounds.GetSelected() && backgrounds.GetSelected()->GetName() == L"WOOD" &&
                        backgrounds.GetSelected()->GetAnimation() && stones.GetSelected() &&
                        options->HasActualSteinSet();

    std::printf("catalogs: %zu background pictures decoded and uploaded: %.2f ms (budget %.0f ms)\n", pictures, decodeMs,
                kDecodeBudgetMs);
    std::printf("catalogs: both catalogs loaded with their textures and bound to a player: %.2f ms (budget %.0f ms)%s\n",
                catalogsMs, kCatalogsBudgetMs, loaded ? "" : " WRONG RESULT");
    // The tile set textures are given up explicitly while the renderer they were made with is
    // still alive.
    options->ReleaseTextureManager();
    // A wrong result fails the run even when both times are within budget.
    return loaded && decodeMs <= kDecodeBudgetMs && catalogsMs <= kCatalogsBudgetMs ? 0 : 1;
}
