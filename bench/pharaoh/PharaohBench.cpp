// The pharaoh level on the bundled field "Boards\pharao_field.brd" (84 tiles, 144 places) with
// its hand, next-stone and pile boards, dealt from the bundled tile set
// "Tiles\Classic\classic.set" (42 kinds; CPU textures, none loaded):
//   - the pharaoh's move: re-layout, place scores, candidates, stone choice, refills and the
//     player's next turn (budget 1 ms); each round on a level built anew;
//   - the move search while the player may lay out: pairs of field and hand tiles and the
//     lay-out moves (budget 300 us).
// Each figure is the median of its rounds. The level's log lines are off while it runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"
#include "support/CpuRenderer.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kMoveRounds = 60;
constexpr int kSearchRounds = 2000;
constexpr double kMoveBudgetUs = 1000.0;
constexpr double kSearchBudgetUs = 300.0;

using Clock = std::chrono::steady_clock;

} // namespace

int main()
{
    TestSupport::TextureFiles files;
    for (const char* name : {"field", "player", "pharao", "next", "pile"}) {
        const CoreTest::Bytes board = BenchSupport::ReadContent(std::string("Boards/pharao_") + name + ".brd");
        if (board.empty()) {
            std::fprintf(stderr, "pharaoh: the bundled board \"%s\" was not found\n", name);
            return 1;
        }
        files.Write(L"pharao_" + std::wstring(name, name + std::char_traits<char>::length(name)) + L".brd", board);
    }
    const CoreTest::Bytes set = BenchSupport::ReadContent("Tiles/Classic/classic.set");
    if (set.empty()) {
        std::fprintf(stderr, "pharaoh: the bundled tile set was not found\n");
        return 1;
    }
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::OFF;
    files.Write(L"classic.set", set);
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"classic.set\"/></L>");
    options->LoadSteinSets(list);

    Mahjongg::LevelDescription description;
    description.levelFile = L"pharao_field.brd";
    description.additionalFiles = {L"pharao_player.brd", L"pharao_pharao.brd", L"pharao_next.brd", L"pharao_pile.brd"};
    description.pharaoStoneCount = -1;
    description.pharaoInitScore = 1000;

    std::unique_ptr<Mahjongg::PharaoLevel> level;
    std::vector<double> moveTimes;
    bool laid = true;
    for (int i = 0; i < kMoveRounds; ++i) {
        level.reset();
        level = std::make_unique<Mahjongg::PharaoLevel>(description, nullptr, nullptr, options,
                                                        Mahjongg::PharaoLevel::AreaWindows{}, &renderer);
        bool show = false;
        level->SkipAnimations(show);
        const std::size_t before = level->GetArea(Mahjongg::PharaoLevel::FIELD).size();
        const auto start = Clock::now();
        level->PharaoMove();
        moveTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        laid = laid && level->GetArea(Mahjongg::PharaoLevel::FIELD).size() == before + 1;
    }

    level.reset();
    level = std::make_unique<Mahjongg::PharaoLevel>(description, nullptr, nullptr, options,
                                                    Mahjongg::PharaoLevel::AreaWindows{}, &renderer);
    bool show = false;
    level->SkipAnimations(show);
    std::vector<double> searchTimes;
    for (int i = 0; i < kSearchRounds; ++i) {
        level->SetState(Mahjongg::LevelState::PLAYING);
        const auto start = Clock::now();
        level->checkZüge();
        searchTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::size_t layOuts = 0;
    for (const auto& move : level->GetMoves())
        layOuts += move.second == nullptr ? 1 : 0;

    std::printf("pharaoh: %zu field tiles, %zu field places, %zu stones, %d moves (%zu lay-outs)\n",
                level->GetArea(Mahjongg::PharaoLevel::FIELD).size(),
                level->GetPlaces(Mahjongg::PharaoLevel::FIELD).size(), level->GetAllTiles().size(),
                level->GetMoveCount(), layOuts);
    bool ok = laid && layOuts > 0 && level->GetPlaces(Mahjongg::PharaoLevel::FIELD).size() == 144;
    const auto report = [](const char* what, const std::vector<double>& times, double budget) {
        return BenchSupport::ReportBudget("pharaoh", what, BenchSupport::Median(times), budget);
    };
    ok = report("the pharaoh's move", moveTimes, kMoveBudgetUs) && ok;
    ok = report("move search with lay-out moves", searchTimes, kSearchBudgetUs) && ok;
    return ok ? 0 : 1;
}
