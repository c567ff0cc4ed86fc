// The classic level on the bundled board "Boards\terraces.brd" (144 tiles), dealt from the
// bundled tile set "Tiles\Classic\classic.set" (42 kinds; CPU textures, none loaded):
//   - the move search: the free test of every tile and every matching pair of free tiles,
//     without the refresh and the log (budget 10 us);
//   - the whole state update: refresh, neighbours, end tests, move search (budget 300 us);
//   - building the level: board read, neighbours, deal, state, entry flight, snapshot 0
//     (budget 10 ms).
// Each figure is the median of its rounds. The level's log lines are off while it runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/MoveSearch.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinSet.h"
#include "support/CpuRenderer.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kSearchRounds = 20000;
constexpr int kStateRounds = 2000;
constexpr int kBuildRounds = 100;
constexpr double kSearchBudgetUs = 10.0;
constexpr double kStateBudgetUs = 300.0;
constexpr double kBuildBudgetMs = 10.0;


} // namespace

int main()
{
    const CoreTest::Bytes board = BenchSupport::ReadContent("Boards/terraces.brd");
    const CoreTest::Bytes set = BenchSupport::ReadContent("Tiles/Classic/classic.set");
    if (board.empty() || set.empty()) {
        std::fprintf(stderr, "movesearch: the bundled board or tile set was not found\n");
        return 1;
    }
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::OFF;

    TestSupport::TextureFiles files;
    files.Write(L"board.brd", board);
    files.Write(L"classic.set", set);
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"classic.set\"/></L>");
    options->LoadSteinSets(list);
    const std::shared_ptr<Mahjongg::SteinSet> tileSet = options->GetActualSteinSet();

    Mahjongg::LevelDescription description;
    description.levelFile = L"board.brd";
    std::unique_ptr<Mahjongg::Level> level;
    const double buildUs = BenchSupport::MedianUs(kBuildRounds, [&] {
        level.reset();
        level = std::make_unique<Mahjongg::Level>(description, nullptr, nullptr, options, nullptr, &renderer);
    });
    bool extra = false;
    level->SkipAnimations(extra);
    level->Refresh();

    std::vector<Mahjongg::MoveCandidate> candidates;
    std::vector<Mahjongg::MovePair> moves;
    const double searchUs = BenchSupport::MedianUs(kSearchRounds, [&] {
        moves.clear();
        Mahjongg::FindMoves(level->GetTiles(), *tileSet, candidates, moves);
    });
    const double stateUs = BenchSupport::MedianUs(kStateRounds, [&] {
        level->SetState(Mahjongg::LevelState::PLAYING);
        level->UpdateState();
    });

    std::printf("movesearch: %zu tiles, %zu free, %zu moves, %zu kinds\n", level->GetTiles().size(),
                candidates.size(), moves.size(), tileSet->GetTyps().size());
    bool ok = level->GetTiles().size() == 144 && !moves.empty();
    ok = BenchSupport::ReportBudget("movesearch", "free test and matching pairs", searchUs, kSearchBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("movesearch", "state update", stateUs, kStateBudgetUs, "us") && ok;
    ok = BenchSupport::ReportBudget("movesearch", "building the level", buildUs / 1000.0, kBuildBudgetMs, "ms") && ok;
    return ok ? 0 : 1;
}
