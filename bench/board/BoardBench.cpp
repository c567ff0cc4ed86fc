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
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "support/CpuRenderer.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

// Both limits apply to medians, so a few slow rounds do not fail the run. The read budget is in
// milliseconds while MedianUs gives microseconds, hence the division by 1000 where it is reported.
constexpr int kReadRounds = 300;
constexpr int kNeighbourRounds = 2000;
constexpr double kReadBudgetMs = 2.0;
constexpr double kNeighbourBudgetUs = 150.0;


} // namespace

int main()
{
    // The file is read once into memory, so the timed rounds parse bytes and never touch the disk.
    std::ifstream file(VERDALUNE_CONTENT_DIR "/Boards/terraces.brd", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "board: Boards/terraces.brd not found\n");
        return 1;
    }

    TestSupport::TextureFiles files;
    // The set file has to be written before LoadSteinSets runs, because the list below refers to
    // it by this name.
    files.Write(L"bench.set", CoreTest::ToBytes("<SET NAME=\"BENCH\"><TYP NAME=\"K\"/></SET>"));
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"bench.set\"/></L>");
    options->LoadSteinSets(list);

    Mahjongg::LevelDescription description;
    LevelTest::InertLevel level(description, nullptr, nullptr, options, &renderer);
    Mahjongg::BaseLevel::Tiles tiles;
    std::size_t tileCount = 0;
    const double readUs = BenchSupport::MedianUs(kReadRounds, [&] {
        Engine::XML::Node root;
        Engine::XML::NodeFile::FromBytes(root, bytes);
        // The board of the previous round is dropped inside the timed step. The tiles of the last
        // round stay and feed the neighbour part.
        tiles.clear();
        bool hasGoal = false;
        level.LoadBoard(root, tiles, hasGoal, true);
        tileCount = tiles.size();
    });

    Mahjongg::BaseLevel::TileList tileList;
    for (const auto& tile : tiles) {
        // K is the one kind that bench.set defines, so all tiles share it.
        tile->SetTypName(L"K");
        // tileList holds plain pointers into tiles, so tiles must not be cleared or refilled from
        // here on.
        tileList.push_back(tile.get());
    }
    const float freeDistance = 1.25f;
    const double neighbourUs = BenchSupport::MedianUs(kNeighbourRounds, [&] {
        for (Mahjongg::Stein* tile : tileList)
            tile->ClearNeighbours();
        Mahjongg::BaseLevel::ComputeNeighbours(tileList, freeDistance);
    });
    // The free count is only printed; it does not affect the exit code.
    std::size_t free = 0;
    for (const Mahjongg::Stein* tile : tileList)
        free += tile->IsFree(true) ? 1 : 0;

    std::printf("board: %zu tiles, %zu free\n", tileCount, free);
    bool ok = tileCount == 144;
    // ReportBudget stands left of && so that it still runs and prints its figure when ok is
    // already false.
    ok = BenchSupport::ReportBudget("board", "reading the 144-tile board", readUs / 1000.0, kReadBudgetMs, "ms") && ok;
    ok = BenchSupport::ReportBudget("board", "neighbours of 144 tiles", neighbourUs, kNeighbourBudgetUs, "us") && ok;
    return ok ? 0 : 1;
}
