// The tile drawer on the machine's GL (llvmpipe when headless), 1280 x 720: the bundled board
// "Boards\terraces.brd" (144 tiles) in the bundled tile set, kinds assigned in turn, 12 body
// slices a tile, fitted into the window by the board camera:
//   frames     clear, the board drawn, present; frames per second (>= 60), every frame drawn
//   rebuild    faces collected, sorted and laid out as quads, CPU time (<= 2 ms)
//   cached     the unchanged board drawn from the cached quads with the sprite flush, CPU time
//              (<= 1.5 ms)
// CPU times are the calling thread's, medians of their rounds.
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count (8 for the budget).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderCounters.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DrawerWindows.h"
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/SteinSet.h"
#include "platform/gfx/GfxDevice.h"
#include "support/ContentFolder.h"
#include "support/Measure.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 720;
constexpr int kWarmUp = 20;
constexpr int kFrames = 200;
constexpr int kRebuildRounds = 200;
constexpr int kCachedRounds = 300;
constexpr double kMinFramesPerSecond = 60.0;
constexpr double kRebuildBudgetMs = 2.0;
constexpr double kCachedBudgetMs = 1.5;

// The bundled set with exactly 12 slices a tile, whatever the tile's visible depth.
constexpr const wchar_t* kSetList = L"<TILESETS SCALEMULTEBENE=\"0.02\" MAX_SHIFT=\"8 8\" SLICE_EVERY_N_PIXEL=\"1 1\" "
                                    L"MAX_SLICES=\"12 12\" MIN_SLICES=\"12 12\">"
                                    L"<STEINSET_FILE FILE_NAME=\"Tiles\\Classic\\classic.set\"/></TILESETS>";

int Fail(const char* why)
{
    std::fprintf(stderr, "tiledrawer_bench: %s\n", why);
    return 1;
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::OFF;

    const TestSupport::ContentFolder content(0);
    Engine::EffectManager::SetEffectRootFolder(L"Effects\\");

    Engine::Display display;
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    if (!D3D9Test::StartWindowed(display, renderer))
        return Fail("no device");
    if (!D3D9Test::SetWindowedSize(*renderer, display.GetBaseParams(), kWidth, kHeight))
        return Fail("no 1280 x 720 mode");
    auto* sprite = dynamic_cast<D3D9::D3DSprite*>(renderer->GetSprite());
    if (sprite == nullptr || !sprite->GetCurrentEffect())
        return Fail("the sprite effects did not load");

    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(*renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, kSetList);
    options->LoadSteinSets(list);
    if (!options->HasActualSteinSet())
        return Fail("the bundled tile set did not load (run scripts/build first)");
    const std::shared_ptr<Mahjongg::SteinSet> set = options->GetActualSteinSet();

    Mahjongg::LevelDescription description;
    LevelTest::InertLevel level(description, nullptr, nullptr, options, renderer.get());
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::Load(root, L"Boards\\terraces.brd"))
        return Fail("Boards\\terraces.brd not found");
    Mahjongg::BaseLevel::Tiles tiles;
    bool hasGoal = false;
    level.LoadBoard(root, tiles, hasGoal, true);
    Mahjongg::BaseLevel::TileList tileList;
    const auto& kinds = set->GetTyps();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles[i]->SetTypName(kinds[i % kinds.size()]->GetName());
        tileList.push_back(tiles[i].get());
    }
    Mahjongg::BaseLevel::ComputeNeighbours(tileList, 1.25f);

    const Mahjongg::SteinDrawer::Places places;
    const std::atomic<float> blink{0.0f};
    auto drawer = std::make_shared<Mahjongg::SteinDrawer>(tiles, places, blink, options);
    drawer->SetRenderer(renderer.get());
    const auto window = std::make_shared<LevelTest::PixelWindow>(kWidth, kHeight);
    Mahjongg::CameraGUISlot camera(level, window, options);
    bool fit = true;
    bool draw = true;
    camera.AddDrawer(fit, draw, drawer);
    camera.FitToBoard();
    drawer->Rebuild();
    const std::size_t quads = drawer->GetSpriteQuads().size();

    const std::shared_ptr<Engine::BlendState> blend = renderer->CreateBlendState().lock();
    blend->renderTarget[0].blendEnable = true;
    blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
    blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
    renderer->SetBlendState(blend);
    Engine::ClearRequest clear;
    clear.clearColor = true;
    clear.color[1] = 0.3f;
    clear.color[3] = 1.0f;

    std::vector<double> cachedMs;
    const auto frame = [&](std::vector<double>* cpu) {
        renderer->BeginScene();
        renderer->Clear(clear);
        const double start = BenchSupport::ThreadCpuMs();
        drawer->Draw();
        sprite->Flush();
        if (cpu != nullptr)
            cpu->push_back(BenchSupport::ThreadCpuMs() - start);
        renderer->EndScene();
        renderer->GetDevice()->RequestRedraw();
        renderer->Present();
    };
    for (int k = 0; k < kWarmUp; ++k)
        frame(nullptr);
    const auto framesStart = Clock::now();
    for (int k = 0; k < kFrames; ++k)
        frame(nullptr);
    const double framesPerSecond = kFrames / std::chrono::duration<double>(Clock::now() - framesStart).count();
    Engine::RenderCounters::Reset();
    frame(nullptr);
    const std::int32_t drawCalls = Engine::RenderCounters::drawCalls.load();
    // The pixels the drawn quads cover (no overlay shows), in whole windows: what the rasteriser
    // blends a frame.
    double area = 0.0;
    std::size_t drawn = 0;
    {
        const std::vector<Engine::QUAD<float>> corners = drawer->GetQuads();
        const std::vector<Mahjongg::SteinFace> records = drawer->GetRecords();
        for (const Mahjongg::SteinDrawer::Entry& entry : drawer->GetDrawList()) {
            const std::int32_t kind = records[entry.record].kind;
            if (kind == Mahjongg::SteinFace::MARK || kind == Mahjongg::SteinFace::HOVER || kind == Mahjongg::SteinFace::TIP)
                continue;
            const Engine::QUAD<float>& quad = corners[entry.quad];
            area += static_cast<double>(quad.GetEdgeLength(0)) * quad.GetEdgeLength(1);
            ++drawn;
        }
    }
    // The same frames without the board, for the machine's share of the figure.
    drawer->SetEnabled(false);
    const auto emptyStart = Clock::now();
    for (int k = 0; k < kFrames; ++k)
        frame(nullptr);
    const double emptyPerSecond = kFrames / std::chrono::duration<double>(Clock::now() - emptyStart).count();
    drawer->SetEnabled(true);

    std::vector<double> rebuildMs;
    for (int k = 0; k < kRebuildRounds; ++k) {
        drawer->SetDirty();
        const double start = BenchSupport::ThreadCpuMs();
        drawer->Rebuild();
        rebuildMs.push_back(BenchSupport::ThreadCpuMs() - start);
    }
    for (int k = 0; k < kCachedRounds; ++k)
        frame(&cachedMs);

    const double rebuild = BenchSupport::Median(rebuildMs);
    const double cached = BenchSupport::Median(cachedMs);
    std::printf("tile drawer: %zu tiles, %zu quads at %d x %d, drawn into the window pass\n", tiles.size(), quads,
                kWidth, kHeight);
    const bool framesOk = framesPerSecond >= kMinFramesPerSecond;
    const bool rebuildOk = rebuild <= kRebuildBudgetMs;
    const bool cachedOk = cached <= kCachedBudgetMs;
    std::printf("%-56s %10zu\n", "quads drawn a frame", drawn);
    std::printf("%-56s %10d\n", "draw calls a frame", drawCalls);
    std::printf("%-56s %10.2f\n", "pixels the quads cover, in windows", area / (static_cast<double>(kWidth) * kHeight));
    BenchSupport::ReportLimit(56, "frames: clear, the board drawn, present", framesPerSecond, "fps", ">= 60", framesOk);
    std::printf("%-56s %10.3f %-6s\n", "frames without the board", emptyPerSecond, "fps");
    BenchSupport::ReportLimit(56, "rebuild: faces, sort, quads, CPU", rebuild, "ms", "<= 2", rebuildOk);
    BenchSupport::ReportLimit(56, "cached: the unchanged board drawn and flushed, CPU", cached, "ms", "<= 1.5",
                              cachedOk);

    drawer.reset();
    options->ReleaseTextureManager();
    const bool ok = tiles.size() == 144 && quads > 0 && framesOk && rebuildOk && cachedOk;
    return ok ? 0 : 1;
}
