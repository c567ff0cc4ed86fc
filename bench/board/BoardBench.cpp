// The bundled 144-tile board "Boards\terraces.brd" (CPU textures, a tile set of one kind):
//   - reading it: the node file's text parsed and the board reader's tiles and places made
//     (budget 2 ms);
//   - the neighbour lists and deal priorities of its tiles, computed anew (budget 150 us).
// Each figure is the median of its rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "support/CpuRenderer.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kReadRounds = 300;
constexpr int kNeighbourRounds = 2000;
constexpr double kReadBudgetMs = 2.0;
constexpr double kNeighbourBudgetUs = 150.0;

using Clock = std::chrono::steady_clock;

class BoardLevel final : public Mahjongg::BaseLevel {
public:
    using BaseLevel::BaseLevel;
    void SkipAnimations(bool&) override {}
    void UpdateDebugText() override {}
    bool OnClick(const cml::vector2f&) override { return false; }
    void OnHover(const cml::vector2f&) override {}
    void Mix(float&, bool&) override {}
    bool Tipp() override { return false; }
    bool Undo() override { return false; }
    bool Redo() override { return false; }
    void GiveUp() override {}
    void Finish(bool&) override {}
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() override { return nullptr; }
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera() const override { return nullptr; }
    std::vector<std::shared_ptr<Mahjongg::CameraGUISlot>> GetCameras() override { return {}; }
    void UpdateTime(double&) override {}
};

template <class Work>
double MedianUs(int rounds, Work&& work)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool Report(const char* what, double value, double budget, const char* unit)
{
    const bool ok = value <= budget;
    std::printf("board: %s %.2f %s (budget %.1f %s)%s\n", what, value, unit, budget, unit, ok ? "" : " OVER BUDGET");
    return ok;
}

} // namespace

int main()
{
    std::ifstream file(VERDALUNE_CONTENT_DIR "/Boards/terraces.brd", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "board: Boards/terraces.brd not found\n");
        return 1;
    }

    TestSupport::TextureFiles files;
    files.Write(L"bench.set", CoreTest::ToBytes("<SET NAME=\"BENCH\"><TYP NAME=\"K\"/></SET>"));
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"bench.set\"/></L>");
    options->LoadSteinSets(list);

    Mahjongg::LevelDescription description;
    BoardLevel level(description, nullptr, nullptr, options, &renderer);
    Mahjongg::BaseLevel::Tiles tiles;
    std::size_t tileCount = 0;
    const double readUs = MedianUs(kReadRounds, [&] {
        Engine::XML::Node root;
        Engine::XML::NodeFile::FromBytes(root, bytes);
        tiles.clear();
        bool hasGoal = false;
        level.LoadBoard(root, tiles, hasGoal, true);
        tileCount = tiles.size();
    });

    Mahjongg::BaseLevel::TileList tileList;
    for (const auto& tile : tiles) {
        tile->SetTypName(L"K");
        tileList.push_back(tile.get());
    }
    const float freeDistance = 1.25f;
    const double neighbourUs = MedianUs(kNeighbourRounds, [&] {
        for (Mahjongg::Stein* tile : tileList)
            tile->ClearNeighbours();
        Mahjongg::BaseLevel::ComputeNeighbours(tileList, freeDistance);
    });
    std::size_t free = 0;
    for (const Mahjongg::Stein* tile : tileList)
        free += tile->IsFree(true) ? 1 : 0;

    std::printf("board: %zu tiles, %zu free\n", tileCount, free);
    bool ok = tileCount == 144;
    ok = Report("reading the 144-tile board", readUs / 1000.0, kReadBudgetMs, "ms") && ok;
    ok = Report("neighbours of 144 tiles", neighbourUs, kNeighbourBudgetUs, "us") && ok;
    return ok ? 0 : 1;
}
