// The game's own part of the update step and a level's end, on the 144-tile classic level with
// the in-game display, in this process without the engine's loops (the steps are called here):
//   hud step   the update step's work around the running level (board hiding, shown points,
//              show-playable timers, the display's three texts, the countdown): CPU time per
//              step, median of rounds (<= 0.2 ms); the whole update step with the level's own
//              update is printed beside it
//   level end  the level's end: the game recorded into its category item, the evaluation screen
//              laid out, the profile file written: wall time, median (<= 25 ms)
// Run with SDL_VIDEODRIVER=offscreen.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/engine/foundation/Timer.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/NewProfil.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "misc/ProfilManager.h"
#include "support/LevelContent.h"
#include "support/Measure.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr double kHudStepBudgetMs = 0.2;
constexpr double kLevelEndBudgetMs = 25.0;
constexpr int kRounds = 600;
constexpr int kLevelEnds = 15;
// Steps the level gets to be dealt at most.
constexpr int kMaxStartSteps = 600;

// The board screen entered at once, with the in-game display over the board.
constexpr const char* kMenu =
    "<MENUS ACTIVE_MENU=\"INGAME\"><GUI_FILE FILE_NAME=\"gui\\board.gui\"/><GUI_FILE FILE_NAME=\"gui\\board_pharao.gui\"/>"
    "<GUI_FILE FILE_NAME=\"gui\\hud.gui\"/><MENU NAME=\"INGAME\"><GUI><GUIWINDOWS>\"|I_HUD|\"</GUIWINDOWS></GUI></MENU>"
    "</MENUS>";

} // namespace

int main()
{
    char folder[] = "/tmp/verdalune-hud-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    const std::filesystem::path content = std::filesystem::path(folder) / "content";
    BenchSupport::MirrorLevelContent(content, VERDALUNE_CONTENT_DIR, VERDALUNE_TEST_MENUS_DIR);
    std::filesystem::remove(content / "menu_ingame.mnu");
    std::ofstream(content / "menu_ingame.mnu", std::ios::binary) << kMenu;
    if (chdir(content.c_str()) != 0)
        return 2;

    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    if (!engine.Init(params))
        return 2;
    bool ok = true;
    {
        Mahjongg::MahjonggGame game(false);
        // A player whose profile the level's end writes.
        Mahjongg::NewProfil::Store(*game.GetProfilManager(), L"Bench");
        Engine::Timer& update = engine.GetUpdateTimer();
        const auto step = [&] {
            update.UpdateByStep(kStep, true);
            game.onUpdate(update);
        };
        for (int i = 0; i < kMaxStartSteps && !(game.GetLevelStarter() && game.GetLevelStarter()->GetLevel()); ++i)
            step();
        if (!game.GetLevelStarter() || !game.GetLevelStarter()->GetLevel()) {
            std::printf("FAILED: no level started\n");
            return 1;
        }
        // The deal-in's flight over.
        for (int i = 0; i < 600; ++i)
            step();

        std::vector<double> hud;
        std::vector<double> whole;
        for (int i = 0; i < kRounds; ++i) {
            update.UpdateByStep(kStep, true);
            double start = BenchSupport::ThreadCpuMs();
            const double levelStep = game.BeginLevelStep(update);
            game.FinishLevelStep(update, levelStep);
            hud.push_back(BenchSupport::ThreadCpuMs() - start);
            update.UpdateByStep(kStep, true);
            start = BenchSupport::ThreadCpuMs();
            game.onUpdate(update);
            whole.push_back(BenchSupport::ThreadCpuMs() - start);
        }
        ok = BenchSupport::ReportBudget("hud", "update step around the level, CPU", BenchSupport::Median(hud),
                                        kHudStepBudgetMs, "ms") && ok;
        std::printf("hud: whole update step with the level's update, CPU %.3f ms\n", BenchSupport::Median(whole));

        std::vector<double> ends;
        for (int i = 0; i < kLevelEnds; ++i)
            ends.push_back(BenchSupport::TimeUs([&] { game.onLevelEnded(1000.0 + i, true, 0u); }) / 1000.0);
        ok = BenchSupport::ReportBudget("hud", "level end with the profile save, wall", BenchSupport::Median(ends),
                                        kLevelEndBudgetMs, "ms") && ok;
    }
    engine.Release();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
