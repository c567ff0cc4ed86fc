// The tile drawer on the machine's GL (llvmpipe when headless), 1024 x 768: the bundled board
// "Boards\terraces.brd" (144 tiles) in the bundled tile set with the bundled slice settings
// ("Tiles\tilesets.lst", high slice quality), kinds assigned in turn, fitted into the window by
// the board camera:
//   frames     clear, every tile moved (the view shifts by a fraction of a pixel, so every face
//              is laid out again), the board drawn, present; frames per second (>= 60 with 4
//              llvmpipe threads, >= 30 with 2; the budget follows LP_NUM_THREADS), every frame
//              drawn; once with the hidden parts of the tile bodies cut away, as the game draws,
//              and once with every face whole, for comparison
//   pictures   the board kept as band pictures: frames at rest (every band drawn from its
//              picture), frames with the selection moving to another tile each frame, and
//              frames with two tiles flying off as a removed pair does; frames per second
//              (the same budget), and the bands drawn piece by piece a frame
//   rebuild    faces collected, sorted and laid out as quads, CPU time (<= 2 ms)
//   cached     the unchanged board drawn from the cached quads with the sprite flush, CPU time
//              (<= 1.5 ms)
// CPU times are the calling thread's, medians of their rounds.
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS=4 (and 2). With --moving only the frames
// where every tile moves are drawn, with the hidden parts cut (for a profiler), and reported.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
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

constexpr std::int32_t kWidth = 1024;
constexpr std::int32_t kHeight = 768;
constexpr int kWarmUp = 20;
constexpr int kFrames = 200;
constexpr int kRebuildRounds = 200;
constexpr int kCachedRounds = 300;
constexpr double kRebuildBudgetMs = 2.0;
constexpr double kCachedBudgetMs = 1.5;

// 60 frames per second on 4 rasteriser threads or more, 30 on fewer.
double MinFramesPerSecond()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads != nullptr && std::atoi(threads) < 4 ? 30.0 : 60.0;
}

// Frames per second, and the CPU time of every thread of the process (the rasteriser's
// included) a frame: the figure a busy machine disturbs least.
struct Rate {
    double perSecond = 0.0;
    double cpuMs = 0.0;
};

int Fail(const char* why)
{
    std::fprintf(stderr, "tiledrawer_bench: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool onlyMoving = argc > 1 && std::strcmp(argv[1], "--moving") == 0;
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
    if (!Engine::XML::NodeFile::Load(list, L"Tiles\\tilesets.lst"))
        return Fail("Tiles\\tilesets.lst not found");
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
    const Mahjongg::TileView fitted = drawer->GetView();
    int moves = 0;
    const auto move = [&] {
        float now = 0.0f;
        const float shift = (++moves % 2 == 0) ? 0.25f : -0.25f;
        drawer->SetViewOffset(fitted.offset + cml::vector2f(shift, shift), now);
    };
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
    const auto movingFrames = [&] {
        for (int k = 0; k < kWarmUp; ++k) {
            move();
            frame(nullptr);
        }
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        for (int k = 0; k < kFrames; ++k) {
            move();
            frame(nullptr);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return Rate{kFrames / seconds,
                    1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kFrames};
    };
    if (onlyMoving) {
        const double mainStart = BenchSupport::ThreadCpuMs();
        const Rate rate = movingFrames();
        const double mainMs = (BenchSupport::ThreadCpuMs() - mainStart) / (kWarmUp + kFrames);
        std::printf("%-56s %10zu\n", "pieces drawn a frame, hidden parts cut", drawer->GetPieces().size());
        std::printf("%-56s %10.3f %-6s\n", "frames, every tile moved, hidden parts cut", rate.perSecond, "fps");
        std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame", rate.cpuMs, "ms");
        std::printf("%-56s %10.3f %-6s\n", "  CPU of the drawing thread a frame", mainMs, "ms");
        drawer.reset();
        options->ReleaseTextureManager();
        return 0;
    }
    drawer->SetCutHidden(false);
    const Rate whole = movingFrames();
    const std::size_t wholePieces = drawer->GetPieces().size();
    drawer->SetCutHidden(true);
    const Rate cut = movingFrames();

    // As the tiles fly in at a level's start: every tile turned, lifted and off its place, a
    // little further on its way every frame.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        Mahjongg::Stein::Chain& chain = tiles[i]->GetChain();
        const Mahjongg::PosRotEbene to = tiles[i]->GetFinalPose();
        Mahjongg::PosRotEbene from = to;
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(tiles.size());
        from.x += 25.0f * std::cos(angle);
        from.y += 25.0f * std::sin(angle);
        from.ebene += 10.0f;
        from.rotation = 360.0f;
        chain.ClearKeys();
        chain.AddKey(from, 1.0f, true);
        chain.AddKey(to, 1.0f, true);
    }
    const auto dealFrames = [&] {
        for (int k = 0; k < kWarmUp; ++k) {
            for (const auto& tile : tiles)
                tile->GetChain().SetTime(0.5f + 0.4f * static_cast<float>(k) / kWarmUp);
            drawer->SetDirty();
            frame(nullptr);
        }
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        for (int k = 0; k < kFrames; ++k) {
            for (const auto& tile : tiles)
                tile->GetChain().SetTime(0.5f + 0.4f * static_cast<float>(k) / kFrames);
            drawer->SetDirty();
            frame(nullptr);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return Rate{kFrames / seconds,
                    1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kFrames};
    };
    drawer->SetCutHidden(false);
    const Rate dealWhole = dealFrames();
    drawer->SetCutHidden(true);
    const Rate dealCut = dealFrames();
    for (const auto& tile : tiles)
        tile->GetChain().SetTime(1.0f);

    // The band pictures: frames with the given change before each, and the bands drawn piece
    // by piece a frame.
    struct PictureRate {
        Rate rate;
        double liveBands = 0.0;
    };
    const auto pictureFrames = [&](const std::function<void(int)>& change) {
        for (int k = 0; k < kWarmUp; ++k) {
            change(k);
            drawer->SetDirty();
            frame(nullptr);
        }
        std::size_t live = 0;
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        for (int k = 0; k < kFrames; ++k) {
            change(kWarmUp + k);
            drawer->SetDirty();
            frame(nullptr);
            live += drawer->GetBandReport().live;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return PictureRate{
            Rate{kFrames / seconds, 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kFrames},
            static_cast<double>(live) / kFrames};
    };
    {
        float still = 0.0f;
        drawer->SetViewOffset(fitted.offset, still);
    }
    const PictureRate atRest = pictureFrames([](int) {});
    const PictureRate selecting = pictureFrames([&](int k) {
        tiles[static_cast<std::size_t>(k) % tiles.size()]->SetSelected(false);
        tiles[static_cast<std::size_t>(k + 1) % tiles.size()]->SetSelected(true);
    });
    for (const auto& tile : tiles)
        tile->SetSelected(false);
    // Two tiles of the top layer lifted, turned and faded a little further every frame.
    std::vector<Mahjongg::Stein*> byLayer;
    for (const auto& tile : tiles)
        byLayer.push_back(tile.get());
    std::sort(byLayer.begin(), byLayer.end(), [](const Mahjongg::Stein* a, const Mahjongg::Stein* b) {
        return a->GetFinalPose().ebene > b->GetFinalPose().ebene;
    });
    for (Mahjongg::Stein* tile : {byLayer[0], byLayer[1]}) {
        Mahjongg::Stein::Chain& chain = tile->GetChain();
        const Mahjongg::PosRotEbene from = tile->GetFinalPose();
        Mahjongg::PosRotEbene to = from;
        to.rotation = 90.0f;
        to.ebene += 2.0f;
        to.alpha = 0.2f;
        chain.ClearKeys();
        chain.AddKey(from, 1.0f, true);
        chain.AddKey(to, 1.0f, true);
    }
    const PictureRate flying = pictureFrames([&](int k) {
        for (Mahjongg::Stein* tile : {byLayer[0], byLayer[1]})
            tile->GetChain().SetTime(static_cast<float>(k % 100) / 100.0f);
    });
    for (Mahjongg::Stein* tile : {byLayer[0], byLayer[1]})
        tile->GetChain().SetTime(0.0f);
    drawer->SetBandPictures(false);
    const double framesPerSecond = cut.perSecond;
    Engine::RenderCounters::Reset();
    frame(nullptr);
    const std::int32_t drawCalls = Engine::RenderCounters::drawCalls.load();
    float now = 0.0f;
    drawer->SetViewOffset(fitted.offset, now);
    // Laid out as a frame drawn piece by piece is (the last frame drew without band pictures).
    drawer->Rebuild();
    // The pixels the drawn quads cover (no overlay shows), in whole windows: what the rasteriser
    // blends a frame.
    double area = 0.0;
    std::size_t drawn = 0;
    {
        const std::vector<Mahjongg::SteinFace> records = drawer->GetRecords();
        for (const Mahjongg::SteinDrawer::Piece& piece : drawer->GetPieces()) {
            const std::int32_t kind = records[piece.record].kind;
            if (kind == Mahjongg::SteinFace::MARK || kind == Mahjongg::SteinFace::HOVER || kind == Mahjongg::SteinFace::TIP)
                continue;
            const Engine::QUAD<float> quad = piece.quad.GetQuad();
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
    const double minFramesPerSecond = MinFramesPerSecond();
    const bool framesOk = framesPerSecond >= minFramesPerSecond;
    const bool rebuildOk = rebuild <= kRebuildBudgetMs;
    const bool cachedOk = cached <= kCachedBudgetMs;
    std::printf("%-56s %10zu\n", "pieces drawn a frame, faces whole (overlays included)", wholePieces);
    std::printf("%-56s %10zu\n", "pieces drawn a frame, hidden parts cut", drawn);
    std::printf("%-56s %10d\n", "draw calls a frame", drawCalls);
    std::printf("%-56s %10.2f\n", "pixels the quads cover, in windows", area / (static_cast<double>(kWidth) * kHeight));
    std::printf("%-56s %10.3f %-6s\n", "frames, every tile moved, faces whole", whole.perSecond, "fps");
    std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame, faces whole", whole.cpuMs, "ms");
    std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame, hidden parts cut", cut.cpuMs, "ms");
    BenchSupport::ReportLimit(56, "frames: clear, every tile moved, drawn, present", framesPerSecond, "fps",
                              minFramesPerSecond < 60.0 ? ">= 30" : ">= 60", framesOk);
    std::printf("%-56s %10.3f %-6s\n", "frames without the board", emptyPerSecond, "fps");
    std::printf("%-56s %10.3f %-6s\n", "deal-in frames, every tile turned, faces whole", dealWhole.perSecond, "fps");
    std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame", dealWhole.cpuMs, "ms");
    std::printf("%-56s %10.3f %-6s\n", "deal-in frames, every tile turned, hidden parts cut", dealCut.perSecond, "fps");
    std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame", dealCut.cpuMs, "ms");
    const char* budget = minFramesPerSecond < 60.0 ? ">= 30" : ">= 60";
    const auto reportPictures = [&](const char* what, const PictureRate& rate) {
        const bool ok = rate.rate.perSecond >= minFramesPerSecond;
        BenchSupport::ReportLimit(56, what, rate.rate.perSecond, "fps", budget, ok);
        std::printf("%-56s %10.3f %-6s\n", "  CPU of all threads a frame", rate.rate.cpuMs, "ms");
        std::printf("%-56s %10.2f\n", "  bands drawn piece by piece a frame", rate.liveBands);
        return ok;
    };
    // Each one reported, whatever the one before it found.
    const bool restOk = reportPictures("pictures: frames at rest", atRest);
    const bool selectingOk = reportPictures("pictures: the selection moving each frame", selecting);
    const bool flyingOk = reportPictures("pictures: two tiles flying off", flying);
    const bool picturesOk = restOk && selectingOk && flyingOk;
    BenchSupport::ReportLimit(56, "rebuild: faces, sort, quads, CPU", rebuild, "ms", "<= 2", rebuildOk);
    BenchSupport::ReportLimit(56, "cached: the unchanged board drawn and flushed, CPU", cached, "ms", "<= 1.5",
                              cachedOk);

    drawer.reset();
    options->ReleaseTextureManager();
    const bool ok = tiles.size() == 144 && quads > 0 && framesOk && picturesOk && rebuildOk && cachedOk;
    return ok ? 0 : 1;
}
