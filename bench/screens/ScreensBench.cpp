// The game's screens as the game fills them, on the bundled screen files and a tree of 3 kinds x
// 10 categories x 30 levels, on the machine's GL (llvmpipe when headless):
//   rebuild   the level selection's level panel rebuilt for the category shown: 30 buttons cloned,
//             their stars set, placed and marked, the last rebuild's buttons released (median of
//             the thread's CPU time; budget 4 ms)
//   details   the selected level's details alone, without a preview (median of the thread's CPU
//             time; budget 0.5 ms)
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "mahjongg/tiles/LevelType.h"
#include "misc/Category.h"
#include "support/Measure.h"

namespace {

constexpr int kCategories = 10;
constexpr int kLevels = 30;
constexpr int kRounds = 51;
constexpr double kRebuildBudgetUs = 4000.0;
constexpr double kDetailsBudgetUs = 500.0;

// Every kind's tree: levels that need more and more stars, so the buttons show both looks.
std::string Categories()
{
    std::string text = "<CATEGORIES>";
    for (const char* kind : {"NORMAL", "DRAGON", "PHARAO"}) {
        text += std::string("<CATEGORIES_") + kind + " SAVE_NAME=\"BENCH_" + kind + "\">";
        for (int c = 0; c < kCategories; ++c) {
            text += std::string("<CATEGORY_") + kind + " NAME=\"" + kind + "_" + std::to_string(c) +
                    "\" VAR_NAME=\"LEVEL\">";
            for (int l = 0; l < kLevels; ++l)
                text += std::string("<LEVEL NAME=\"") + kind + "_" + std::to_string(c) + "_" + std::to_string(l) +
                        "\" STARS_NEEDED=\"" + std::to_string(l / 3) + "\" TYPE=\"" + kind + "\"/>";
            text += std::string("</CATEGORY_") + kind + ">";
        }
        text += std::string("</CATEGORIES_") + kind + ">";
    }
    return text + "</CATEGORIES>";
}

// The bundled screens, fonts and texts with the tree and a player who holds 5 stars.
std::filesystem::path MakeFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("verdalune-screens-bench-" + std::to_string(getpid()));
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    std::filesystem::create_directories(folder / "level");
    for (const char* name : {"Init.ini", "Effects", "Fonts", "gui", "menu.mnu", "menu_selection.mnu", "texte.lng",
                             "texte_selection.lng", "font.fnt", "font_selection.fnt"})
        std::filesystem::create_symlink(content / name, folder / name);
    std::ofstream(folder / "level" / "categories.cat", std::ios::binary) << Categories();
    std::ofstream(folder / "profile.prf", std::ios::binary)
        << "<PROFILMANAGER><PROFIL><NAME>\"|Anna|\"</NAME><VARIABLES><BENCH_NORMAL STARS=\"5\" NAME=\"ROOT\"/>"
           "</VARIABLES></PROFIL><ACTIVE_PROFIL>\"|Anna|\"</ACTIVE_PROFIL></PROFILMANAGER>";
    return folder;
}

// The median CPU time of the calling thread over the rounds, in microseconds: a loaded machine
// that preempts the benchmark does not count against it.
template <class Work>
double MedianCpuUs(Work&& work)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const double start = BenchSupport::ThreadCpuMs();
        work();
        times.push_back((BenchSupport::ThreadCpuMs() - start) * 1000.0);
    }
    return BenchSupport::Median(std::move(times));
}

} // namespace

int main()
{
    const std::filesystem::path folder = MakeFolder();
    if (chdir(folder.c_str()) != 0)
        return 2;
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    if (!engine.Init({}))
        return 2;
    bool ok = false;
    {
        Mahjongg::MahjonggGame game(false);
        game.GetMenuManager()->SetActiveMenu(L"SPIELAUSWAHL", 0.0);
        Misc::Category& root = *game.GetLevelCategories(Mahjongg::LevelType::NORMAL);
        const auto panel = std::dynamic_pointer_cast<Engine::GUIPanel>(engine.GetGUISystem()->FindWindow(L"LEVEL_PANEL"));
        const std::size_t buttons =
            panel ? panel->FindSubWindow(panel->GetContentName())->GetSubWindows().size() : 0;
        const double rebuild = MedianCpuUs([&] { game.onActiveCategoryChanged(root); });
        const double details = MedianCpuUs([&] { game.ShowLevelDetails(); });
        std::printf("screens: the level selection's panel holds %zu level buttons%s\n", buttons,
                    buttons == kLevels ? "" : " WRONG RESULT");
        ok = buttons == kLevels;
        ok = BenchSupport::ReportBudget("screens", "level panel rebuilt with 30 buttons", rebuild, kRebuildBudgetUs) && ok;
        ok = BenchSupport::ReportBudget("screens", "selected level's details without a preview", details,
                                        kDetailsBudgetUs) && ok;
    }
    engine.Release();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
