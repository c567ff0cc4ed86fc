// The dragon level on the bundled board "Boards\terraces.brd" (144 tiles, so 144 partners),
// dealt from the bundled tile set "Tiles\Classic\classic.set" (42 kinds; CPU textures, none
// loaded), with segment windows copied from a prefab (a path, a picture of six goals, a fade):
//   - a frame step of a dragon of 30 segments: the crawl, each segment placed with its
//     picture and its path blend, the segments' cameras fitted and their drawers advanced
//     (budget 300 us);
//   - adding a segment: the pair's choice and the segment's making and insertion (budget
//     100 us), and the whole call with the state update and the pictures (budget 400 us);
//   - the level's refresh: neighbours, the dragon tiles blocked and freed (budget 300 us).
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
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/DragonScreen.h"
#include "mahjongg/level/DragonTiles.h"
#include "mahjongg/level/DrawerWindows.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "support/CpuRenderer.h"
#include "support/Measure.h"
#include "support/TextureFiles.h"

namespace {

constexpr int kFrameRounds = 3000;
constexpr int kAddRounds = 600;
constexpr int kRefreshRounds = 2000;
constexpr double kFrameBudgetUs = 300.0;
constexpr double kInsertBudgetUs = 100.0;
constexpr double kAddBudgetUs = 400.0;
constexpr double kRefreshBudgetUs = 300.0;
constexpr std::size_t kSegments = 30;
// Thirty segments of this length fit on the path.
constexpr float kSegmentLength = 0.03f;


} // namespace

int main()
{
    TestSupport::TextureFiles files;
    const CoreTest::Bytes board = BenchSupport::ReadContent("Boards/terraces.brd");
    const CoreTest::Bytes set = BenchSupport::ReadContent("Tiles/Classic/classic.set");
    if (board.empty() || set.empty()) {
        std::fprintf(stderr, "dragon: the bundled board or tile set was not found\n");
        return 1;
    }
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::OFF;
    files.Write(L"terraces.brd", board);
    files.Write(L"classic.set", set);
    TestSupport::CpuRenderer renderer;
    auto options = std::make_shared<Mahjongg::MahjonggPropertys>(renderer);
    Engine::XML::Node list;
    Engine::XML::NodeFile::Deserialize(list, L"<L><STEINSET_FILE FILE_NAME=\"classic.set\"/></L>");
    options->LoadSteinSets(list);

    Engine::GUISystem system;
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1024.0f, 768.0f)));
    Engine::XML::Node screen;
    Engine::XML::NodeFile::Deserialize(screen, DragonTest::DragonScreen(L"0.08", L"0.92", false));
    system.Load(screen);
    const std::shared_ptr<Engine::GUIWindow> levelWindow = system.GetWindows().at(0);
    const auto boardSeam = std::make_shared<LevelTest::GUIWindowSeam>(levelWindow);
    const Mahjongg::DragonLevel::WindowSeam segmentSeam = [](const std::shared_ptr<Engine::GUIWindow>& window) {
        return std::make_shared<LevelTest::GUIWindowSeam>(window);
    };

    Mahjongg::LevelDescription description;
    description.levelFile = L"terraces.brd";
    description.type = Mahjongg::LevelType::DRAGON;
    description.dragonTileSize = kSegmentLength;
    const auto make = [&] {
        auto level = std::make_unique<Mahjongg::DragonLevel>(description, nullptr, levelWindow, options, boardSeam,
                                                             segmentSeam, &renderer);
        bool advance = false;
        level->SkipAnimations(advance);
        return level;
    };

    // A frame of a dragon of 30 segments, put back on its places before every round.
    std::unique_ptr<Mahjongg::DragonLevel> level = make();
    while (level->GetSegmentCount() < kSegments)
        level->AddDragonTile(Mahjongg::DragonLevel::kBehindTail, nullptr);
    level->SetComplete(true);
    const Mahjongg::DragonLevel::Segments segments = level->GetSegments();
    const auto put = [&] {
        for (std::size_t i = 0; i < segments.size(); ++i)
            segments[i]->Place(0.9f - kSegmentLength * static_cast<float>(i), static_cast<std::int32_t>(i),
                               static_cast<std::int32_t>(segments.size()));
    };
    std::vector<double> frames;
    for (int round = 0; round < kFrameRounds; ++round) {
        put();
        double step = 1.0 / 120.0;
        frames.push_back(BenchSupport::TimeUs([&] { level->UpdateTime(step); }));
    }
    const bool frameOk = level->GetSegmentCount() == kSegments && !level->IsFinished();

    std::vector<double> refreshes;
    for (int round = 0; round < kRefreshRounds; ++round)
        refreshes.push_back(BenchSupport::TimeUs([&] { level->Refresh(); }));

    // Adding: choice and insertion alone, and the whole call, on levels built anew whenever
    // the pairs run out.
    std::vector<double> inserts;
    std::vector<double> adds;
    level = make();
    while (static_cast<int>(inserts.size()) < kAddRounds || static_cast<int>(adds.size()) < kAddRounds) {
        bool added = false;
        if (inserts.size() <= adds.size())
            inserts.push_back(
                BenchSupport::TimeUs([&] {
                    added = level->InsertDragonTile(Mahjongg::DragonLevel::kBehindTail, nullptr);
                }));
        else
            adds.push_back(BenchSupport::TimeUs([&] {
                added = level->AddDragonTile(Mahjongg::DragonLevel::kBehindTail, nullptr);
            }));
        // Up to 30 segments as in play; then, or when no pair is left, a new level.
        if (!added || level->GetSegmentCount() >= kSegments) {
            if (!added)
                (inserts.size() > adds.size() ? inserts : adds).pop_back();
            level = make();
        }
    }

    std::printf("dragon: %zu board tiles, %zu partners, %zu segments in the frame\n", level->GetBoardTiles().size(),
                level->GetDragonTiles().size(), kSegments);
    bool ok = frameOk && level->GetBoardTiles().size() == 144;
    const auto report = [](const char* what, const std::vector<double>& times, double budget) {
        return BenchSupport::ReportBudget("dragon", what, BenchSupport::Median(times), budget);
    };
    ok = report("frame step of 30 segments", frames, kFrameBudgetUs) && ok;
    ok = report("adding a segment: choice and insertion", inserts, kInsertBudgetUs) && ok;
    ok = report("adding a segment: the whole call", adds, kAddBudgetUs) && ok;
    ok = report("refresh", refreshes, kRefreshBudgetUs) && ok;
    return ok ? 0 : 1;
}
