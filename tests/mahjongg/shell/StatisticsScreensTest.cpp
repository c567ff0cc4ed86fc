// The statistics screens over stub screens of a test menu file and a three-kind level tree: the
// totals and trophies, the current level's numbers and highscores, and a highscore's detail.
// The engine lives once per process, so the checks run in a child process.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/FontStyle.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseProfil.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"
#include "support/TempFolder.h"

namespace Mahjongg {
// What a level start leaves for the screens.
struct MahjonggGameScreensAccess {
    // Makes the kind current and fills only that kind's slot, so levels set earlier for other
    // kinds stay. A null item gives a current kind without a started level, which the end of
    // CheckTheLevel relies on.
    static void SetLevel(MahjonggGame& game, LevelType::Enumeration kind, std::shared_ptr<MahjonggLevelCategories> item)
    {
        game.m_currentKind = kind;
        game.m_selectedLevelItem[static_cast<std::size_t>(kind)] = std::move(item);
    }
};
} // namespace Mahjongg

namespace {
namespace StatisticsScreens {

using Engine::MyEngine;
using Mahjongg::LevelType;
using Mahjongg::MahjonggLevelCategories;

const std::string kMenus = GuiSnippets::Menus("HAUPTMENU", "statistics.gui",
                                              {"HAUPTMENU", "STATISTIKEN", "LEVELSTATISTIKEN", "HIGHSCOREDETAIL"});

// Two levels of NORMAL, one of DRAGON, none of PHARAO.
constexpr const char* kCategories = R"(<CATEGORIES>
	<CATEGORIES_NORMAL SAVE_NAME="CATS_NORMAL">
		<CATEGORY_NORMAL NAME="N1" VAR_NAME="LEVEL" DEFAULT_UNLOCKED="1">
			<LEVEL NAME="N_A" DEFAULT_UNLOCKED="1"/>
			<LEVEL NAME="N_B" DEFAULT_UNLOCKED="1"/>
		</CATEGORY_NORMAL>
	</CATEGORIES_NORMAL>
	<CATEGORIES_DRAGON SAVE_NAME="CATS_DRAGON">
		<CATEGORY_DRAGON NAME="D1" VAR_NAME="LEVEL" DEFAULT_UNLOCKED="1"><LEVEL NAME="D_A" DEFAULT_UNLOCKED="1"/></CATEGORY_DRAGON>
	</CATEGORIES_DRAGON>
	<CATEGORIES_PHARAO SAVE_NAME="CATS_PHARAO"><CATEGORY_PHARAO NAME="P1"/></CATEGORIES_PHARAO>
</CATEGORIES>)";

// A label with the text, with the trophies' goals.
std::string Window(const std::string& name, const std::string& textId)
{
    // Each window gets all three goals, but only the S_TROPHY_ windows are asked for theirs, by
    // TrophyOf. The textId names an entry of kTexts and is empty for windows that show no text.
    return GuiSnippets::Window(name, GuiSnippets::Params({"0", "0", "0.1", "0.1"}, {"DEFAULT", "ANI_ON", "ANI_OFF"}, "",
                                                         "", "<TEXT_PARAM TEXT_ID=\"" + textId + "\"/>"));
}

// The order here is the order of the values in each expected column. Some labels differ from the
// statistic recorded for them: LOST shows LOSE, REMOVED_PAIRS shows PAIRS_REMOVED, UNDO shows
// UNDOS, TIPPS shows TIPP and TIME shows PLAYED_TIME. ERFOLG is not recorded at all but worked out
// from the wins and losses.
const char* const kColumn[] = {"STARTED", "WIN", "LOST", "REMOVED_PAIRS", "UNDO", "MIX", "TIPPS", "ERFOLG", "TIME"};

std::string Windows()
{
    std::string gui = "<GUI><PREFAB>" + Window("HIGHSCORE_BUTTON_PREFAB", "HS_ENTRY") + "</PREFAB>";
    // Both screens get the same nine labels, S_ for the totals and LS_ for the level, and each
    // pair shares one text, so a pattern changed in kTexts changes the expected values of both.
    for (const char* label : kColumn) {
        gui += Window(std::string("S_") + label, std::string("T_") + label);
        gui += Window(std::string("LS_") + label, std::string("T_") + label);
    }
    for (const char* kind : {"NORMAL", "DRAGON", "PHARAO"})
        gui += Window(std::string("S_TROPHY_") + kind, "");
    gui += Window("HIGHSCORE_PANEL", "") + Window("HD_LABEL", "HD_TEXT") + "</GUI>";
    return gui;
}

// The placeholders are filled in order and without padding: HS_ENTRY takes rank, name, score, day,
// month, year, hour and minute, as in "1. Anna 900 1.2.2024 9:7". HD_TEXT has no hours, so its
// minutes run past 59.
const std::string kTexts = GuiSnippets::Texts({
    {"T_STARTED", "{}"},
    {"T_WIN", "{}"},
    {"T_LOST", "{}"},
    {"T_REMOVED_PAIRS", "{}"},
    {"T_UNDO", "{}"},
    {"T_MIX", "{}"},
    {"T_TIPPS", "{}"},
    {"T_ERFOLG", "{}%"},
    {"T_TIME", "{}h {}m {}s"},
    {"HS_ENTRY", "{}. {} {} {}.{}.{} {}:{}"},
    {"HD_TEXT", "{} {} {}.{}.{} {}m{}s u{} m{} t{} p{}"},
});

// The two colours must differ, or the styles would compare equal and the check for the player's
// own entries would prove nothing.
constexpr const char* kFonts = R"(<FONTFILE>
	<FONTSTYLES>
		<FONTSTYLE NAME="HIGHSCORE_OWN"><STYLE SLOT="0" COLOR="0xFF00FF00"/></FONTSTYLE>
		<FONTSTYLE NAME="HIGHSCORE_FREMD"><STYLE SLOT="0" COLOR="0xFF808080"/></FONTSTYLE>
	</FONTSTYLES>
</FONTFILE>)";

void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", kMenus);
    folder.Write("statistics.gui", Windows());
    folder.Write("texte.lng", kTexts);
    folder.Write("font.fnt", kFonts);
    folder.Write("level/categories.cat", kCategories);
}

// Null when the tree has no such name or its item is of another type, so callers assert the result
// before use. The kind's tree itself must exist.
std::shared_ptr<MahjonggLevelCategories> Level(const Mahjongg::MahjonggGame& game, LevelType::Enumeration kind,
                                               const std::wstring& name)
{
    const auto category = game.GetLevelCategories(kind)->FindByName(name, true);
    return category ? std::dynamic_pointer_cast<MahjonggLevelCategories>(category->GetItem()) : nullptr;
}

// Recorded as the levels record: up the tree.
void Record(MahjonggLevelCategories& level, const std::vector<std::pair<std::wstring, double>>& values)
{
    // INCREMENT adds to what is already there, so a second call for the same level continues from
    // the first one's numbers.
    for (const auto& [name, value] : values)
        level.GetStatistik()->ChangeValue(name, value, Misc::StatistikChangeType::INCREMENT, true);
}

// The window must exist, since the result of the search is used unchecked.
std::wstring TextOf(const wchar_t* window)
{
    return MyEngine::Instance().GetGUISystem()->FindWindow(window)->GetText().GetText();
}

std::vector<std::wstring> Column(const std::wstring& prefix)
{
    std::vector<std::wstring> texts;
    for (const char* label : kColumn)
        texts.push_back(TextOf((prefix + Engine::ToWideString(label)).c_str()));
    return texts;
}

// Reads the goal last requested of the window's animation, not how far it has played, so no frame
// has to run between showing the screen and asking.
std::wstring TrophyOf(const char* kind)
{
    return MyEngine::Instance().GetGUISystem()->FindWindow(L"S_TROPHY_" + Engine::ToWideString(kind))
        ->GetActiveRequest().goal;
}

void CheckTheTotals(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    const auto normalA = Level(game, LevelType::NORMAL, L"N_A");
    const auto normalB = Level(game, LevelType::NORMAL, L"N_B");
    const auto dragon = Level(game, LevelType::DRAGON, L"D_A");
    ASSERT_TRUE(normalA && normalB && dragon);
    // PHARAO has a tree with a category but no level in it, which is the case the trophy check
    // below needs.
    ASSERT_NE(game.GetLevelCategories(LevelType::PHARAO), nullptr);

    // Nothing played: no rate, no time; the empty tree's trophy is on.
    menus.SetActiveMenu(L"STATISTIKEN", 0.0);
    EXPECT_EQ(Column(L"S_"), (std::vector<std::wstring>{L"0", L"0", L"0", L"0", L"0", L"0", L"0", L"0%", L"0h 0m 0s"}));
    EXPECT_EQ(TrophyOf("NORMAL"), L"ANI_OFF");
    EXPECT_EQ(TrophyOf("DRAGON"), L"ANI_OFF");
    EXPECT_EQ(TrophyOf("PHARAO"), L"ANI_ON");

    // Together with the next line: 3600 + 125.9 seconds are 3725 whole seconds, shown as 1h 2m 5s.
    // The rate is wins over finished games, 3 / (3 + 1) = 75%; over the 5 started games it would
    // be 60%.
    Record(*normalA, {{L"STARTED", 3}, {L"WIN", 2}, {L"PAIRS_REMOVED", 100}, {L"UNDOS", 4}, {L"PLAYED_TIME", 3600}});
    Record(*dragon, {{L"STARTED", 2}, {L"WIN", 1}, {L"LOSE", 1}, {L"MIX", 5}, {L"TIPP", 6}, {L"PLAYED_TIME", 125.9}});
    // The new numbers are expected once the screen is left and shown again; nothing is asked of a
    // screen that stays open while values change.
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.SetActiveMenu(L"STATISTIKEN", 0.0);
    EXPECT_EQ(Column(L"S_"),
              (std::vector<std::wstring>{L"5", L"3", L"1", L"100", L"4", L"5", L"6", L"75%", L"1h 2m 5s"}));
    // N_A's two wins equal the tree's two levels in number, so a trophy that merely counted wins
    // would wrongly be on here.
    EXPECT_EQ(TrophyOf("NORMAL"), L"ANI_OFF") << "one of two levels won";
    EXPECT_EQ(TrophyOf("DRAGON"), L"ANI_ON");
    Record(*normalB, {{L"WIN", 1}});
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.SetActiveMenu(L"STATISTIKEN", 0.0);
    EXPECT_EQ(TrophyOf("NORMAL"), L"ANI_ON") << "every level won once";
}

TEST(StatisticsScreens, TotalsOfTheThreeTreesAndATrophyPerKind)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheTotals);
}

// The scores stand out of order, 800, 700, 900, so the rows below also prove the sorting. "anna"
// differs from the player's "Anna" only in case and must count as someone else. Only the 900 entry
// carries the statistics its detail shows.
constexpr const wchar_t* kHighscores = LR"(<HIGHSCORES>
	<HIGHSCORE NAME="Bert" SCORE="800" DAY="2" MON="3" YEAR="2025" HOUR="10" MIN="5" SEC="9"/>
	<HIGHSCORE NAME="anna" SCORE="700" DAY="4" MON="5" YEAR="2025" HOUR="11" MIN="6" SEC="0"/>
	<HIGHSCORE NAME="Anna" SCORE="900" DAY="1" MON="2" YEAR="2024" HOUR="9" MIN="7" SEC="1">
		<STATISTIK PLAYED_TIME="3725.9" UNDOS="2" MIX="1" TIPP="3" PAIRS_REMOVED="72"/>
	</HIGHSCORE>
</HIGHSCORES>)";

void CheckTheLevel(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    // The entry named Anna was made by an earlier player of that name.
    game.GetProfilManager()->AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
    const auto level = Level(game, LevelType::DRAGON, L"D_A");
    ASSERT_NE(level, nullptr);
    Engine::XML::Node highscores;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(highscores, kHighscores));
    level->GetHighscoreList()->Load(highscores);
    // The half second is dropped, not rounded: 59.5 shows as 59s. One loss and no win gives a rate
    // of 0%.
    Record(*level, {{L"STARTED", 1}, {L"LOSE", 1}, {L"PLAYED_TIME", 59.5}});

    // Without a level started nothing is filled: the label keeps its text's pattern.
    menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);
    EXPECT_EQ(TextOf(L"LS_STARTED"), L"{}");
    Mahjongg::MahjonggGameScreensAccess::SetLevel(game, LevelType::DRAGON, level);
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);
    EXPECT_EQ(Column(L"LS_"), (std::vector<std::wstring>{L"1", L"0", L"1", L"0", L"0", L"0", L"0", L"0%", L"0h 0m 59s"}));

    const std::shared_ptr<Engine::GUIWindow> panel = engine.GetGUISystem()->FindWindow(L"HIGHSCORE_PANEL");
    const Engine::FontManager& fonts = *engine.GetFontManager();
    const Engine::FontStyle own = *fonts.GetFontStyle(L"HIGHSCORE_OWN");
    const Engine::FontStyle other = *fonts.GetFontStyle(L"HIGHSCORE_FREMD");
    ASSERT_FALSE(own == other);
    const struct {
        std::wstring text;
        bool own;
    } rows[] = {
        {L"1. Anna 900 1.2.2024 9:7", true},
        {L"2. Bert 800 2.3.2025 10:5", false},
        {L"3. anna 700 4.5.2025 11:6", false},
    };
    // Has to hold before the loop, which indexes the buttons by row.
    ASSERT_EQ(panel->GetSubWindows().size(), std::size(rows));
    // The lower edge of the button before, where the next one's upper edge must be; the first
    // starts at 0.
    float top = 0.0f;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(Engine::ToNarrowString(rows[i].text, 65001));
        const Engine::GUIWindow& button = *panel->GetSubWindows()[i];
        // A column: each button just below the one before.
        const Engine::QUAD<float>& place = button.GetActualState().Shape().GetRelativ(0);
        EXPECT_FLOAT_EQ(place.c0[1], top);
        top = place.c3[1];
        const Engine::GUIText& text = button.GetText();
        EXPECT_EQ(text.GetText(), rows[i].text);
        EXPECT_TRUE(text.GetFontStyleNormal() == (rows[i].own ? own : other));
        // The marked look must have the same style as the normal one, so an entry keeps its colour
        // when marked.
        EXPECT_TRUE(text.GetFontStyleMark() == (rows[i].own ? own : other));
    }

    // The detail of the best entry.
    const std::shared_ptr<Engine::GUIWindow> best = panel->GetSubWindows()[0];
    // Emitting the signal stands in for a real click. The handler receives the button and must
    // find the entry from it; 3725.9 seconds then read 62m5s, as 62 * 60 + 5 = 3725.
    best->sigClick.emit(best.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(TextOf(L"HD_LABEL"), L"Anna 900 1.2.2024 62m5s u2 m1 t3 p72");
    EXPECT_EQ(menus.GetActiveMenuName(), L"HIGHSCOREDETAIL");
    // A window that is no highscore button shows nothing.
    menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);
    // S_WIN belongs to the totals screen and no highscore hangs on it, so the slot is called
    // directly and must leave the active menu alone.
    const std::shared_ptr<Engine::GUIWindow> stranger = engine.GetGUISystem()->FindWindow(L"S_WIN");
    game.onHighscoreClicked(stranger.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(menus.GetActiveMenuName(), L"LEVELSTATISTIKEN");

    // Times from a hand-edited profile file: negative and not a number show as none, a huge one
    // as the most the conversion holds.
    const struct {
        const char* what;
        double time;
        // For the huge time this is 1193046 * 3600 + 28 * 60 + 15 = 4294967295 seconds, the
        // largest unsigned 32-bit value.
        std::wstring column;
        std::wstring detail;
    } times[] = {
        {"negative", -5.0, L"0h 0m 0s", L"Anna 900 1.2.2024 0m0s u2 m1 t3 p72"},
        {"not a number", std::nan(""), L"0h 0m 0s", L"Anna 900 1.2.2024 0m0s u2 m1 t3 p72"},
        {"huge", 1e300, L"1193046h 28m 15s", L"Anna 900 1.2.2024 35791390m7s u2 m1 t3 p72"},
    };
    // The front entry is Anna's 900 although it comes last in kHighscores, and it is the one
    // behind the first button.
    const auto& entry = level->GetHighscoreList()->GetEntries().front();
    for (const auto& row : times) {
        SCOPED_TRACE(row.what);
        // The column reads the level's statistic and the detail the entry's own, so both are
        // changed. SET replaces the value, so no row carries over the time of the row before.
        level->GetStatistik()->ChangeValue(L"PLAYED_TIME", row.time, Misc::StatistikChangeType::SET, true);
        entry->GetStatistik()->ChangeValue(L"PLAYED_TIME", row.time, Misc::StatistikChangeType::SET, true);
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);
        EXPECT_EQ(TextOf(L"LS_TIME"), row.column);
        // Fetched again in each round, because showing the screen anew may have replaced the
        // buttons.
        const std::shared_ptr<Engine::GUIWindow> first = panel->GetSubWindows()[0];
        first->sigClick.emit(first.get(), Engine::CursorAction::ACTION1);
        EXPECT_EQ(TextOf(L"HD_LABEL"), row.detail);
    }
    menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);

    // A kind without a started level keeps what the screen showed, buttons included.
    const auto shown = panel->GetSubWindows();
    // DRAGON's slot still holds its level; only the current kind, now NORMAL, has none.
    Mahjongg::MahjonggGameScreensAccess::SetLevel(game, LevelType::NORMAL, nullptr);
    // Raises the level's count to 2, so the label still showing 1 proves the screen was not filled
    // again.
    Record(*level, {{L"STARTED", 1}});
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.SetActiveMenu(L"LEVELSTATISTIKEN", 0.0);
    EXPECT_EQ(TextOf(L"LS_STARTED"), L"1");
    // Compares the pointers, so these must be the very same buttons, not new ones that look alike.
    // The copy in shown keeps the old ones alive, so a new button cannot reappear at an old
    // address.
    EXPECT_TRUE(panel->GetSubWindows() == shown);
}

TEST(StatisticsScreens, TheLevelsNumbersItsHighscoresInTheOwnOrForeignStyleAndTheDetail)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheLevel);
}

} // namespace StatisticsScreens
} // namespace
