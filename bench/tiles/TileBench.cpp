// A full board of 144 tiles (a set with 12 body slices per tile, CPU textures):
//   - the level's frame step while every tile's chain runs (budget 30 us) and while every
//     tile is at rest (budget 3 us);
//   - the faces of all tiles, 12 slices each, into a reused list (budget 0.5 ms);
//   - an undo snapshot of every tile (budget 50 us), on memory an earlier game freed; the
//     first game's, whose snapshots touch fresh pages, is printed without a budget.
// Each figure is the median of its rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinFace.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kTiles = 144;
constexpr int kRounds = 2000;
constexpr int kFaceRounds = 300;
constexpr int kSnapshotRounds = 50;
constexpr double kRunningBudgetUs = 30.0;
constexpr double kIdleBudgetUs = 3.0;
constexpr double kFacesBudgetMs = 0.5;
constexpr double kSnapshotBudgetUs = 50.0;

constexpr const char* kSet = R"(<SET NAME="BENCH" TEXTUR_SHADOW="shadow" TEXTUR_MARK="mark" TEXTUR_HOVER="hover"
     TEXTUR_TIP="tip" TEXTUR_NEUTRAL="neutral">
  <TYP NAME="K" TEXTUR_NORMAL="face" TEXTUR_PRECAP_NORMAL="precap"/>
  <TEXTUREN_NORMAL>
    <TIEFENTEXTUR END_AT="0.5" TEXTUR_SLICE="low"/>
    <TIEFENTEXTUR END_AT="1" TEXTUR_SLICE="high"/>
  </TEXTUREN_NORMAL>
</SET>)";

using Clock = std::chrono::steady_clock;
using Tiles = std::vector<std::shared_ptr<Mahjongg::Stein>>;

} // namespace

int main()
{
    TestSupport::TextureFiles files;
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    auto textures = std::static_pointer_cast<TestSupport::CpuTextureManager>(options->GetTextureManager().lock());
    for (const wchar_t* name : {L"shadow", L"mark", L"hover", L"tip", L"neutral", L"face", L"precap", L"low", L"high"}) {
        auto texture = std::make_shared<TestSupport::CpuTexture2D>();
        texture->SetName(name);
        texture->Create(1, 1, {});
        textures->RegisterTexture(texture);
    }
    files.Write(L"bench.set", CoreTest::ToBytes(kSet));
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(
        list, L"<L MAX_SLICES=\"12\" MIN_SLICES=\"12\" SCALEMULTEBENE=\"0.02\"><STEINSET_FILE FILE_NAME=\"bench.set\"/></L>");
    options->LoadSteinSets(list);
    if (!options->HasActualSteinSet()) {
        std::fprintf(stderr, "tiles: no tile set\n");
        return 1;
    }

    // Four layers of 36, each tile on a grid of 6 x 6.
    Tiles tiles;
    for (int i = 0; i < kTiles; ++i) {
        auto tile = std::make_shared<Mahjongg::Stein>(static_cast<float>(i % 6), static_cast<float>(i / 6 % 6), i / 36,
                                                      Mahjongg::SteinTyp::NORMAL, static_cast<std::uint32_t>(i),
                                                      nullptr, options);
        tile->SetTypName(L"K");
        tiles.push_back(tile);
    }

    // Long travels, stepped by a microsecond a frame: every chain runs throughout.
    for (const auto& tile : tiles)
        tile->AnimateMoveTo({20.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f}, 100.0f, 0.0f, 10.0f, true);
    Mahjongg::StepTiles(tiles, 1e-6f);
    const double running = BenchSupport::MedianUs(kRounds, [&tiles] { Mahjongg::StepTiles(tiles, 1e-6f); });

    for (const auto& tile : tiles)
        tile->AnimateSettle();
    for (int i = 0; i < 100 && Mahjongg::StepTiles(tiles, 0.05f); ++i) {
    }
    const double idle = BenchSupport::MedianUs(kRounds, [&tiles] { Mahjongg::StepTiles(tiles, 0.016f); });

    Mahjongg::TileView view;
    view.scale = {1.2f, 1.2f};
    view.depthOffset = {-6.0f, -8.0f};
    const cml::vector4f white{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Mahjongg::SteinFace> faces;
    std::size_t faceCount = 0;
    const double facesUs = BenchSupport::MedianUs(kFaceRounds, [&] {
        faces.clear();
        for (const auto& tile : tiles)
            tile->Draw(view, white, faces, nullptr);
        faceCount = faces.size();
    });

    // A game's undo lists reuse what earlier games freed: one game's worth is taken and dropped
    // first, so the figure is not the system's first touch of fresh pages.
    // That first game is reported too, without a budget.
    std::vector<double> freshTimes;
    for (int round = 0; round < kSnapshotRounds; ++round) {
        const auto start = Clock::now();
        for (const auto& tile : tiles)
            tile->TakeSnapshot(true, true);
        freshTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double fresh = BenchSupport::Median(std::move(freshTimes));
    for (const auto& tile : tiles)
        tile->DiscardFrom(0);
    std::vector<double> snapshotTimes;
    for (int round = 0; round < kSnapshotRounds; ++round) {
        const auto start = Clock::now();
        for (const auto& tile : tiles)
            tile->TakeSnapshot(true, true);
        snapshotTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double snapshot = BenchSupport::Median(std::move(snapshotTimes));

    std::printf("tiles: %zu faces for %d tiles\n", faceCount, kTiles);
    std::printf("tiles: snapshot of 144 tiles on fresh memory (the first game) %.2f us\n", fresh);
    bool ok = BenchSupport::ReportBudget("tiles", "frame step, 144 running chains", running, kRunningBudgetUs, "us");
    ok = BenchSupport::ReportBudget("tiles", "frame step, 144 tiles at rest", idle, kIdleBudgetUs, "us") && ok;
    ok = BenchSupport::ReportBudget("tiles", "faces of 144 tiles, 12 slices each", facesUs / 1000.0,
                                    kFacesBudgetMs, "ms") && ok;
    ok = BenchSupport::ReportBudget("tiles", "snapshot of 144 tiles", snapshot, kSnapshotBudgetUs, "us") && ok;
    return ok ? 0 : 1;
}
