// The game object filling its screens, on the engine with the game's plug-ins (the software
// renderer when there is no GPU), in a folder of generated content:
//   - "STATISTIKEN" over 3 kinds x 10 categories x 30 levels, every level won once, so the
//     trophies look at all 900 (median; budget 1 ms);
//   - "LEVELSTATISTIKEN" with five highscore buttons (median; budget 1 ms);
//   - the options screen's background list of 10 pictures (median; budget 2 ms).
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"
#include "support/Measure.h"
#include "support/TempFolder.h"

namespace Mahjongg {
// What a level start leaves for the screens.
struct MahjonggGameScreensAccess {
    // Sets the current kind together with that kind's entry in the selection, so the two agree.
    // The kind is used directly as an array index and must therefore be a real kind, not the END
    // marker.
    static void SetLevel(MahjonggGame& game, LevelType::Enumeration kind, std::shared_ptr<MahjonggLevelCategories> item)
    {
        game.m_currentKind = kind;
        game.m_selectedLevelItem[static_cast<std::size_t>(kind)] = std::move(item);
    }
};
} // namespace Mahjongg

namespace {

// An odd number of rounds has one true middle value, the 26th of 51.
constexpr int kRounds = 51;
constexpr int kCategories = 10;
constexpr int kLevels = 30;
constexpr int kPictures = 10;
// In microseconds, to match what MedianUs is compared with: 1000 is 1 ms.
constexpr double kStatisticsBudgetUs = 1000.0;
constexpr double kLevelBudgetUs = 1000.0;
constexpr double kChoiceBudgetUs = 2000.0;

// These names go into the tags, save names and level names of the category tree and into the
// trophy windows' names, so a change here alters all of them together.
const char* const kKinds[] = {"NORMAL", "DRAGON", "PHARAO"};
// Each label yields two windows, one with S_ for the totals and one with LS_ for a single level,
// 18 in all.
const char* const kLabels[] = {"STARTED", "WIN", "LOST", "REMOVED_PAIRS", "UNDO", "MIX", "TIPPS", "ERFOLG", "TIME"};

// Returns the XML of one window whose DEFAULT goal points to the shape PLACE. Extra goals are
// pasted as they are into ANIM_GOALS and may refer to PLACE as well. Nothing is escaped, so the
// arguments must already be valid XML text.
std::string Window(const std::string& name, const std::string& textId, const std::string& goals = "")
{
    return "<WINDOW NAME=\"" + name + "\"><WINDOW_PARAMS>"
           "<SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\"><RELATIV L=\"0\" T=\"0\" R=\"0.1\" B=\"0.1\"/></SHAPE_GOAL></SHAPE_GOALS>"
           "<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"PLACE\"/>" + goals + "</ANIM_GOALS>"
           "<TEXT_PARAM TEXT_ID=\"" + textId + "\"/></WINDOW_PARAMS></WINDOW>";
}

// Writes files that refer to each other by name: menu.mnu names screens.gui, backgrounds.bg names
// pictures.ani, and the windows name text ids from texte.lng. It must run before the engine starts
// in this folder.
void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", "<MENUS ACTIVE_MENU=\"HAUPTMENU\"><GUI_FILE FILE_NAME=\"screens.gui\"/><MENU NAME=\"HAUPTMENU\"/>"
                             "<MENU NAME=\"STATISTIKEN\"/><MENU NAME=\"LEVELSTATISTIKEN\"/><MENU NAME=\"OPTIONEN\"/></MENUS>");
    // The two prefabs sit inside PREFAB, apart from the windows that follow. The highscore one
    // uses the text HS, which takes several values, not one number like T1.
    std::string gui = "<GUI><PREFAB>" + Window("HIGHSCORE_BUTTON_PREFAB", "HS") +
                      Window("OPTIONEN_CHOOSE_BACKGROUNDITEM_PREFAB", "", "") + "</PREFAB>";
    for (const char* label : kLabels)
        gui += Window(std::string("S_") + label, "T1") + Window(std::string("LS_") + label, "T1");
    // Trophies need both goals besides DEFAULT, as main tells an awarded trophy by its active goal
    // ANI_ON.
    for (const char* kind : kKinds)
        gui += Window(std::string("S_TROPHY_") + kind, "",
                      "<ANIM_GOAL NAME=\"ANI_ON\" SHAPE=\"PLACE\"/><ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"PLACE\"/>");
    // The choose panel is written by hand because Window can add neither a type, a child window
    // nor panel parameters. Its PANEL entry has to carry the name of the child, O_HGS_ENTRIES.
    gui += Window("HIGHSCORE_PANEL", "") +
           "<WINDOW NAME=\"O_HGS\" TYPE=\"CHOOSEPANEL\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\">"
           "<RELATIV L=\"0\" T=\"0\" R=\"0.5\" B=\"0.3\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" "
           "SHAPE=\"PLACE\"/></ANIM_GOALS></WINDOW_PARAMS>" +
           Window("O_HGS_ENTRIES", "") +
           "<CHOOSEPANEL_PARAMS><PANEL GUIWINDOW=\"O_HGS_ENTRIES\">\"|SELECTED|\"</PANEL></CHOOSEPANEL_PARAMS></WINDOW></GUI>";
    folder.Write("screens.gui", gui);
    // T1 prints a number without decimals, so a total of 900.0 becomes "900", the exact text main
    // compares with. HS has eight placeholders.
    folder.Write("texte.lng", "<TEXTE><TEXT NAME=\"T1\" LANG=\"ENG\">\"|{:.0f}|\"</TEXT>"
                              "<TEXT NAME=\"HS\" LANG=\"ENG\">\"|{}. {} {:.0f} {}.{}.{} {}:{}|\"</TEXT></TEXTE>");
    std::string categories = "<CATEGORIES>";
    for (const char* kind : kKinds) {
        categories += std::string("<CATEGORIES_") + kind + " SAVE_NAME=\"CATS_" + kind + "\">";
        for (int category = 0; category < kCategories; ++category) {
            categories += std::string("<CATEGORY_") + kind + " NAME=\"" + kind + std::to_string(category) +
                          "\" VAR_NAME=\"LEVEL\" DEFAULT_UNLOCKED=\"1\">";
            // Level names join kind, category and level, such as NORMAL3_17, so all 900 differ.
            for (int level = 0; level < kLevels; ++level)
                categories += std::string("<LEVEL NAME=\"") + kind + std::to_string(category) + "_" +
                              std::to_string(level) + "\" DEFAULT_UNLOCKED=\"1\"/>";
            categories += std::string("</CATEGORY_") + kind + ">";
        }
        categories += std::string("</CATEGORIES_") + kind + ">";
    }
    folder.Write("level/categories.cat", categories + "</CATEGORIES>");
    std::string animations = "<ANIMATIONS>";
    std::string backgrounds = "<BACKGROUNDS><ANIMATION_FILE FILE_NAME=\"pictures.ani\"/>";
    // Animation and background share one name, BG0 to BG9, which is how each background finds its
    // picture. The frames are 1 x 1 and name no texture file.
    for (int picture = 0; picture < kPictures; ++picture) {
        const std::string name = "BG" + std::to_string(picture);
        animations += "<ANIMATION_2D NAME=\"" + name + "\"><FRAME FRAME_SIZE=\"1 1\"/></ANIMATION_2D>";
        backgrounds += "<BACKGROUND NAME=\"" + name + "\" ANIMATION=\"" + name + "\"/>";
    }
    folder.Write("pictures.ani", animations + "</ANIMATIONS>");
    folder.Write("backgrounds.bg", backgrounds + "</BACKGROUNDS>");
}

// Main expects exactly five buttons, so the number of entries here and that check must change
// together. Anna appears twice, so a name does not identify an entry.
constexpr const wchar_t* kHighscores = LR"(<HIGHSCORES>
	<HIGHSCORE NAME="Anna" SCORE="900" DAY="1" MON="2" YEAR="2024" HOUR="9" MIN="7"/>
	<HIGHSCORE NAME="Bert" SCORE="800" DAY="2" MON="3" YEAR="2025" HOUR="10" MIN="5"/>
	<HIGHSCORE NAME="Cleo" SCORE="700" DAY="4" MON="5" YEAR="2025" HOUR="11" MIN="6"/>
	<HIGHSCORE NAME="Anna" SCORE="600" DAY="5" MON="6" YEAR="2025" HOUR="12" MIN="1"/>
	<HIGHSCORE NAME="Dora" SCORE="500" DAY="6" MON="7" YEAR="2025" HOUR="13" MIN="2"/>
</HIGHSCORES>)";

// Every level of every tree won once; the first level of NORMAL with five highscores.
std::shared_ptr<Mahjongg::MahjonggLevelCategories> Record(const Mahjongg::MahjonggGame& game)
{
    // Visits the linked levels of each kind and returns the first one found, or null if there is
    // none. Kinds without a tree and items of another type are skipped.
    std::shared_ptr<Mahjongg::MahjonggLevelCategories> first;
    for (std::int32_t kind = Mahjongg::LevelType::NORMAL; kind < Mahjongg::LevelType::END; ++kind) {
        const std::shared_ptr<Misc::Category>& root = game.GetLevelCategories(kind);
        if (!root)
            continue;
        for (const auto& linked : root->GetLinkedItemsByCategory(L"LEVEL")) {
            const auto level = std::dynamic_pointer_cast<Mahjongg::MahjonggLevelCategories>(linked);
            if (!level)
                continue;
            // Adds 1 to each value, so 3 x 10 x 30 levels bring the WIN total to 900. The values
            // go straight into the game's own level objects, which the fill functions are then
            // measured on.
            for (const wchar_t* name : {L"STARTED", L"WIN", L"PLAYED_TIME"})
                level->GetStatistik()->ChangeValue(name, 1.0, Misc::StatistikChangeType::INCREMENT, true);
            if (!first)
                first = level;
        }
    }
    // The scores are loaded only if a level was found and the text could be parsed. Otherwise the
    // level keeps its list as it was, and the button count in main shows it.
    Engine::XML::Node highscores;
    if (first && Engine::XML::NodeFile::Deserialize(highscores, kHighscores))
        first->GetHighscoreList()->Load(highscores);
    return first;
}

} // namespace

int main()
{
    const TestSupport::TempFolder folder;
    WriteContent(folder);
    // The content is written under relative names, so the working directory has to change before
    // the engine starts.
    if (chdir(folder.Path().c_str()) != 0)
        return 2;
    // Set before the engine starts, replacing any inherited value, so that data kept under this
    // directory lands in the temporary folder and not in the user's own.
    setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    STATIC_INIT registration(engine);
    if (!engine.Init({})) {
        std::fprintf(stderr, "statscreens: the engine did not start\n");
        return 3;
    }
    bool ok = true;
    {
        // The inner scope destroys the game, and the pointers taken from it, before the engine is
        // released below.
        Mahjongg::MahjonggGame game(false);
        Engine::GUISystem& gui = *engine.GetGUISystem();
        // Has to come before the first measurement, or the totals would be filled from levels
        // without a win.
        const auto level = Record(game);
        const double statistics = BenchSupport::MedianUs(kRounds, [&game] { game.FillStatistics(); });
        // Checks the result left by the last round: the summed wins, and the trophy of PHARAO, the
        // last kind in the list. The windows are used without a null test, so their names must
        // match those in WriteContent.
        const bool totals = gui.FindWindow(L"S_WIN")->GetText().GetText() == L"900" &&
                            gui.FindWindow(L"S_TROPHY_PHARAO")->GetActiveRequest().goal == L"ANI_ON";
        // FillLevelStatistics works on the selected level, so the selection has to be in place
        // before it is timed.
        Mahjongg::MahjonggGameScreensAccess::SetLevel(game, Mahjongg::LevelType::NORMAL, level);
        const double levelFill = BenchSupport::MedianUs(kRounds, [&game] { game.FillLevelStatistics(); });
        // Still five after 51 fills means that each fill replaces the buttons; adding them each
        // time would leave 255.
        const bool buttons = gui.FindWindow(L"HIGHSCORE_PANEL")->GetSubWindows().size() == 5;
        const double choice = BenchSupport::MedianUs(kRounds, [&game] { game.FillBackgroundChoice(); });
        const auto panel = std::dynamic_pointer_cast<Engine::GUIChoosePanel>(gui.FindWindow(L"O_HGS"));
        // A failed cast gives null and counts as a wrong result. The size also shows that repeated
        // fills do not pile up entries.
        const bool pictures = panel && panel->GetEntries().size() == static_cast<std::size_t>(kPictures);

        // The call stands left of && so that it runs, and prints its line, even when an earlier
        // check has already failed.
        ok = BenchSupport::ReportBudget("statscreens", "totals and trophies over 900 levels", statistics,
                                        kStatisticsBudgetUs) && ok;
        ok = BenchSupport::ReportBudget("statscreens", "a level's numbers and five highscore buttons", levelFill,
                                        kLevelBudgetUs) && ok;
        ok = BenchSupport::ReportBudget("statscreens", "a picture list of 10 catalog items", choice, kChoiceBudgetUs) &&
             ok;
        // A fast fill with wrong content still fails the run, and the three flags, printed as 0 or
        // 1, tell which screen was wrong.
        if (!totals || !buttons || !pictures) {
            std::printf("statscreens: WRONG RESULT (totals %d, buttons %d, pictures %d)\n", totals, buttons, pictures);
            ok = false;
        }
    }
    engine.Release();
    return ok ? 0 : 1;
}
