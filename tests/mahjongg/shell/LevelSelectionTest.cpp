// The level selection screen over a test menu file: the category buttons, the level buttons with
// their stars and the selected level's details, from a three-kind category file and two players
// (one of them the cheat player). The engine lives once per process, so the checks run in a
// child process.
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseProfil.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"
#include "support/TempFolder.h"

namespace {
namespace LevelSelection {

using Engine::MyEngine;
using Mahjongg::LevelType;
using Mahjongg::MahjonggGame;
using Mahjongg::MahjonggLevelCategories;
using Names = std::vector<std::wstring>;

const std::string kMenus = GuiSnippets::Menus("HAUPTMENU", "selection.gui", {"HAUPTMENU", "SPIELAUSWAHL"});

// NORMAL from the unsuffixed fallback, DRAGON with only unsuffixed categories, PHARAO suffixed.
// Names sort otherwise than the file lists them: the screen keeps the file's order.
constexpr const char* kCategories = R"(<CATEGORIES CHEAT_PROFILE="KVRTZ">
	<CATEGORIES SAVE_NAME="SEL_NORMAL">
		<CATEGORY NAME="ZEN" VAR_NAME="LEVEL">
			<LEVEL NAME="PEAK" STARS_NEEDED="3"/>
			<LEVEL NAME="LAKE"/>
			<LEVEL NAME="HILL"/>
		</CATEGORY>
		<CATEGORY NAME="ALPHA" VAR_NAME="LEVEL">
			<LEVEL NAME="A1"/><LEVEL NAME="A2"/><LEVEL NAME="A3"/><LEVEL NAME="A4"/>
			<LEVEL NAME="A5"/><LEVEL NAME="A6"/><LEVEL NAME="A7"/><LEVEL NAME="A8"/>
		</CATEGORY>
	</CATEGORIES>
	<CATEGORIES_DRAGON SAVE_NAME="SEL_DRAGON" VAR_NAME="CATEGORY">
		<CATEGORY NAME="CLOUD" VAR_NAME="LEVEL"><LEVEL NAME="D1"/></CATEGORY>
	</CATEGORIES_DRAGON>
	<CATEGORIES_PHARAO SAVE_NAME="SEL_PHARAO">
		<CATEGORY_PHARAO NAME="SAND" VAR_NAME="LEVEL"><LEVEL NAME="P1"/><LEVEL NAME="P2"/></CATEGORY_PHARAO>
	</CATEGORIES_PHARAO>
</CATEGORIES>)";

// Anna holds one star (from the lake: time and win), started the lake four times and has two
// results there; the cheat player has nothing.
constexpr const char* kProfiles = R"(<PROFILMANAGER>
	<PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/>
		<VARIABLES>
			<SEL_NORMAL STARS="1" NAME="ROOT">
				<SEL_NORMAL STARS="1" NAME="ZEN">
					<LEVEL STARS="1" BEATEN="5" NAME="LAKE"><STATISTIK STARTED="4"/></LEVEL>
				</SEL_NORMAL>
			</SEL_NORMAL>
		</VARIABLES>
	</PROFIL>
	<PROFIL><NAME>"|KVRTZ|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL>
	<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL>
	<VARIABLES>
		<SEL_NORMAL NAME="ROOT"><SEL_NORMAL NAME="ZEN"><LEVEL NAME="LAKE"><HIGHSCORES>
			<HIGHSCORE NAME="Anna" SCORE="800" DAY="1" MON="2" YEAR="2026" HOUR="3" MIN="4" SEC="5"/>
			<HIGHSCORE NAME="Anna" SCORE="1200.5" DAY="1" MON="2" YEAR="2026" HOUR="3" MIN="5" SEC="5"/>
		</HIGHSCORES></LEVEL></SEL_NORMAL></SEL_NORMAL>
	</VARIABLES>
</PROFILMANAGER>)";

const std::string kTexts = GuiSnippets::Texts({
    {"STARS_NEEDED", "{} more"},
    {"SA_LEVEL_INFOS", "best {} started {}"},
});

// A window with the goals; none of them moves it, so the panel's scrolling stays.
std::string Goals(const std::vector<std::string>& goals)
{
    std::string text = "<ANIM_GOALS>";
    for (const std::string& goal : goals)
        text += "<ANIM_GOAL NAME=\"" + goal + "\" INTERPOLATE_SHAPE=\"0\"/>";
    return text + "</ANIM_GOALS>";
}

std::string Window(const std::string& name, const std::vector<std::string>& goals, const std::string& inner = "",
                   const std::string& params = "")
{
    return "<WINDOW NAME=\"" + name + "\"><WINDOW_PARAMS>" + Goals(goals) + params + "</WINDOW_PARAMS>" + inner +
           "</WINDOW>";
}

// Wider than the panel and 0.4 of its height: three levels scroll both ways. A closed level's
// button is disabled; marking it leaves that as it is.
std::string LevelPrefab(const std::string& name)
{
    const std::string star = "ANI_WON";
    const std::string stars = Window("STAR_TIME", {star, "ANI_OFF"}) + Window("STAR_TIPPUNDOMIX", {star, "ANI_OFF"}) +
                              Window("STAR_WON", {star, "ANI_OFF"});
    return "<WINDOW NAME=\"" + name + "\"><WINDOW_PARAMS ACTUAL_GOAL=\"PLACED\">"
           "<SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\"><RELATIV L=\"0\" T=\"0\" R=\"1.5\" B=\"0.4\"/></SHAPE_GOAL></SHAPE_GOALS>"
           "<OPTION_GOALS><OPTION_GOAL NAME=\"OPEN\" ENABLED=\"1\"/><OPTION_GOAL NAME=\"CLOSED\" ENABLED=\"0\"/>"
           "</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"PLACED\" SHAPE=\"PLACE\"/>"
           "<ANIM_GOAL NAME=\"ANI_NORMAL\" OPTIONS=\"OPEN\" INTERPOLATE_SHAPE=\"0\"/>"
           "<ANIM_GOAL NAME=\"ANI_DISABLED\" OPTIONS=\"CLOSED\" INTERPOLATE_SHAPE=\"0\"/>"
           "<ANIM_GOAL NAME=\"ANI_MARK\" INTERPOLATE_SHAPE=\"0\" INTERPOLATE_OPTIONS=\"0\"/>"
           "<ANIM_GOAL NAME=\"ANI_UNMARK\" INTERPOLATE_SHAPE=\"0\" INTERPOLATE_OPTIONS=\"0\"/>"
           "</ANIM_GOALS></WINDOW_PARAMS>" +
           Window("STARS_NEEDED", {"ANI_NORMAL", "ANI_OFF"}, "", "<TEXT_PARAM TEXT_ID=\"STARS_NEEDED\"/>") +
           Window("STARS_EARNED", {"ANI_NORMAL", "ANI_OFF"}, stars) + "</WINDOW>";
}

std::string Slider(const std::string& name, bool vertical)
{
    return "<WINDOW NAME=\"" + name + "\" TYPE=\"SLIDER\"><WINDOW_PARAMS>" + Goals({"DEFAULT"}) +
           "</WINDOW_PARAMS><SLIDER_PARAMS VERTICAL=\"" + (vertical ? "1" : "0") +
           "\" MIN_VALUE=\"0\" MAX_VALUE=\"100\"/></WINDOW>";
}

std::string Windows()
{
    const std::string whole = GuiSnippets::Params(GuiSnippets::kWhole);
    return "<GUI><PREFAB>" + Window("SPIELAUSWAHL_KATEGORIE_BUTTON_PREFAB", {"DEFAULT"}) +
           LevelPrefab("SPIELAUSWAHL_LEVEL_BUTTON_PREFAB") + LevelPrefab("SPIELAUSWAHL_LEVEL_BUTTON_PREFAB_PHARAO") +
           "</PREFAB>"
           "<WINDOW NAME=\"KATEGORIE_PANEL\" TYPE=\"CHOOSEPANEL\">" + whole +
           Window("KATEGORIE_CONTENT", {"DEFAULT"}) +
           "<CHOOSEPANEL_PARAMS><PANEL GUIWINDOW=\"KATEGORIE_CONTENT\">\"|SELECTED|\"</PANEL></CHOOSEPANEL_PARAMS></WINDOW>"
           "<WINDOW NAME=\"LEVEL_PANEL\" TYPE=\"PANEL\">" + whole + GuiSnippets::Window("LEVEL_CONTENT", whole) +
           Slider("LEVEL_SLIDER_H", false) + Slider("LEVEL_SLIDER_V", true) +
           "<PANEL_PARAMS><SLIDERS_HORIZONTAL>\"|LEVEL_SLIDER_H|\"</SLIDERS_HORIZONTAL>"
           "<SLIDERS_VERTICAL>\"|LEVEL_SLIDER_V|\"</SLIDERS_VERTICAL><PANEL PANEL=\"LEVEL_CONTENT\"/></PANEL_PARAMS>"
           "</WINDOW>" +
           Window("SA_LEVEL_DETAILS", {"ANI_NORMAL", "ANI_OFF"},
                  Window("SA_LEVEL_INFOS", {"DEFAULT"}, "", "<TEXT_PARAM TEXT_ID=\"SA_LEVEL_INFOS\"/>") +
                      Window("SA_LEVEL_VORSCHAU", {"DEFAULT"})) +
           "</GUI>";
}

void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", kMenus);
    folder.Write("selection.gui", Windows());
    folder.Write("texte.lng", kTexts);
    folder.Write("level/categories.cat", kCategories);
    folder.Write("profile.prf", kProfiles);
}

using ItemTag = Engine::TagComponentShared<MahjonggLevelCategories>;
using WindowPtr = std::shared_ptr<Engine::GUIWindow>;

std::wstring Goal(const WindowPtr& window) { return window ? window->GetActiveRequest().goal : L"-"; }

// A level button as the player sees it: its level, whether it opens, its mark, the stars still
// missing (with their window's look), the goals' window and the look of its three stars.
struct LevelView {
    std::wstring level;
    bool open;
    std::wstring look;
    std::wstring needed;
    std::wstring neededLook;
    std::wstring earnedLook;
    Names stars;
    bool operator==(const LevelView&) const = default;
};

void PrintTo(const LevelView& view, std::ostream* out)
{
    *out << Engine::ToNarrowString(view.level + (view.open ? L" open " : L" closed ") + view.look + L" [" + view.needed + L"|" + view.neededLook +
                                       L"] " + view.earnedLook + L" (",
                                   65001);
    for (const auto& star : view.stars)
        *out << Engine::ToNarrowString(star, 65001) << " ";
    *out << ")";
}

struct Screen {
    Engine::GUISystem& gui;

    WindowPtr Find(const std::wstring& name) const { return gui.FindWindow(name); }
    Engine::GUIChoosePanel& Categories() const { return dynamic_cast<Engine::GUIChoosePanel&>(*Find(L"KATEGORIE_PANEL")); }
    Engine::GUIPanel& Levels() const { return dynamic_cast<Engine::GUIPanel&>(*Find(L"LEVEL_PANEL")); }
    std::vector<WindowPtr> LevelButtons() const
    {
        return Levels().FindSubWindow(Levels().GetContentName())->GetSubWindows();
    }

    Names CategoryTexts() const
    {
        Names texts;
        for (const WindowPtr& button : Categories().GetEntries())
            texts.push_back(button->GetText().GetTextId());
        return texts;
    }
    WindowPtr LevelButton(const std::wstring& level) const
    {
        for (const WindowPtr& button : LevelButtons()) {
            if (button->GetText().GetTextId() == level)
                return button;
        }
        return nullptr;
    }
    std::vector<LevelView> LevelViews() const
    {
        std::vector<LevelView> views;
        for (const WindowPtr& button : LevelButtons()) {
            const WindowPtr needed = button->FindSubWindow(L"STARS_NEEDED");
            const WindowPtr earned = button->FindSubWindow(L"STARS_EARNED");
            LevelView view{button->GetText().GetTextId(), button->IsEnabled(), Goal(button), needed->GetText().GetText(), Goal(needed),
                           Goal(earned), {}};
            for (const wchar_t* star : {L"STAR_TIME", L"STAR_TIPPUNDOMIX", L"STAR_WON"})
                view.stars.push_back(Goal(earned->FindSubWindow(star)));
            views.push_back(view);
        }
        return views;
    }
    // The levels in the panel's order whose buttons are marked.
    Names Marked() const
    {
        Names marked;
        for (const WindowPtr& button : LevelButtons()) {
            if (Goal(button) == L"ANI_MARK")
                marked.push_back(button->GetText().GetTextId());
        }
        return marked;
    }
    std::wstring Details() const { return Goal(Find(L"SA_LEVEL_DETAILS")); }
    std::wstring Infos() const { return Find(L"SA_LEVEL_INFOS")->GetText().GetText(); }
    float Slider(bool horizontal) const { return Levels().GetSlider(horizontal)->GetValue(); }
};

struct Fixture {
    MahjonggGame game;
    Menues::MenuManager& menus;
    Misc::ProfilManager<Misc::BaseProfil>& profiles;
    Screen screen;

    Fixture()
        : game(false)
        , menus(*game.GetMenuManager())
        , profiles(*game.GetProfilManager())
        , screen{*MyEngine::Instance().GetGUISystem()}
    {
    }

    Misc::Category& Root(LevelType::Enumeration kind) const { return *game.GetLevelCategories(kind); }
    MahjonggLevelCategories& Item(LevelType::Enumeration kind, const std::wstring& name) const
    {
        return dynamic_cast<MahjonggLevelCategories&>(*Root(kind).FindByName(name, true)->GetItem());
    }
    // The kind's screen entered afresh by the player, with nothing selected in its tree: it shows
    // the tree's first category by name.
    void Enter(const std::wstring& player, LevelType::Enumeration kind)
    {
        profiles.SetActiveProfilByName(player);
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        game.SetCurrentKind(kind);
        if (game.GetLevelCategories(kind))
            Root(kind).SetActiveItem(true, nullptr);
        menus.SetActiveMenu(L"SPIELAUSWAHL", 0.0);
    }
    std::wstring SelectedLevel(LevelType::Enumeration kind) const
    {
        const auto leaf = Root(kind).GetActiveLeaf();
        return leaf ? leaf->GetItem()->GetName() : L"";
    }
    void Click(const std::wstring& level, Engine::CursorAction::Enumeration action = Engine::CursorAction::ACTION1)
    {
        const WindowPtr button = screen.LevelButton(level);
        ASSERT_NE(button, nullptr) << Engine::ToNarrowString(level, 65001);
        button->sigClick.emit(button.get(), action);
    }
    void Choose(const std::wstring& category)
    {
        Engine::GUIChoosePanel& panel = screen.Categories();
        for (const WindowPtr& button : panel.GetEntries()) {
            if (button->GetText().GetTextId() == category)
                panel.SelectWindow(button);
        }
    }
};

const Names kUnplayed{L"ANI_OFF", L"ANI_OFF", L"ANI_OFF"};
const Names kAllWon{L"ANI_WON", L"ANI_WON", L"ANI_WON"};

void CheckEdgeCases(MyEngine&)
{
    Fixture f;
    // What the players' file gave the tree.
    ASSERT_EQ(f.Item(LevelType::NORMAL, L"LAKE").GetBeaten(), 5u);
    ASSERT_EQ(f.Item(LevelType::NORMAL, L"LAKE").GetHighscoreList()->GetCount(), 2u);

    const struct {
        const char* what;
        std::wstring player;
        LevelType::Enumeration kind;
        std::wstring click;
        Names categories;
        std::vector<LevelView> levels;
        std::wstring selected;
        std::wstring infos;
    } cases[] = {
        {"unsuffixed categories fill NORMAL's panel in the file's order, and the first open level in that "
         "order is selected; a level that needs 3 stars while the tree holds 1 is closed and shows 2",
         L"Anna", LevelType::NORMAL, L"", {L"ZEN", L"ALPHA"},
         {{L"PEAK", false, L"ANI_UNMARK", L"2 more", L"ANI_NORMAL", L"ANI_OFF", kUnplayed},
          {L"LAKE", true, L"ANI_MARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", {L"ANI_WON", L"ANI_OFF", L"ANI_WON"}},
          {L"HILL", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kUnplayed}},
         L"LAKE", L"best 1200.5 started 4"},
        {"the cheat player finds every level open with every goal beaten",
         L"KVRTZ", LevelType::NORMAL, L"", {L"ZEN", L"ALPHA"},
         {{L"PEAK", true, L"ANI_MARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kAllWon},
          {L"LAKE", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kAllWon},
          {L"HILL", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kAllWon}},
         L"PEAK", L"best 0 started 0"},
        {"a level never started and without results shows 0 and 0",
         L"Anna", LevelType::NORMAL, L"HILL", {L"ZEN", L"ALPHA"},
         {{L"PEAK", false, L"ANI_UNMARK", L"2 more", L"ANI_NORMAL", L"ANI_OFF", kUnplayed},
          {L"LAKE", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", {L"ANI_WON", L"ANI_OFF", L"ANI_WON"}},
          {L"HILL", true, L"ANI_MARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kUnplayed}},
         L"HILL", L"best 0 started 0"},
        {"a click on a closed level, with any button, selects it",
         L"Anna", LevelType::NORMAL, L"PEAK", {L"ZEN", L"ALPHA"},
         {{L"PEAK", false, L"ANI_MARK", L"2 more", L"ANI_NORMAL", L"ANI_OFF", kUnplayed},
          {L"LAKE", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", {L"ANI_WON", L"ANI_OFF", L"ANI_WON"}},
          {L"HILL", true, L"ANI_UNMARK", L"0 more", L"ANI_OFF", L"ANI_NORMAL", kUnplayed}},
         L"PEAK", L"best 0 started 0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // The details of the row before must not pass for this row's.
        f.screen.Find(L"SA_LEVEL_INFOS")->GetText().SetText(L"", false);
        f.Enter(row.player, row.kind);
        f.Choose(L"ZEN");
        if (!row.click.empty())
            f.Click(row.click, Engine::CursorAction::ACTION2);
        EXPECT_EQ(f.screen.CategoryTexts(), row.categories);
        EXPECT_EQ(f.screen.LevelViews(), row.levels);
        EXPECT_EQ(f.SelectedLevel(row.kind), row.selected);
        EXPECT_EQ(f.screen.Details(), row.selected.empty() ? L"ANI_OFF" : L"ANI_NORMAL");
        EXPECT_EQ(f.screen.Infos(), row.infos);
    }

    // Entering shows the first category by name, ALPHA, with its first level.
    f.Enter(L"Anna", LevelType::NORMAL);
    EXPECT_EQ(f.screen.Categories().GetSelectedWindow()->GetText().GetTextId(), L"ALPHA");
    EXPECT_EQ(f.screen.Marked(), Names{L"A1"});
    // A window that stands for no level selects nothing and throws nothing.
    const WindowPtr stray = Engine::GUIWindow::CloneShared(f.screen.gui.GetPrefab(L"SPIELAUSWAHL_LEVEL_BUTTON_PREFAB"), true);
    f.game.onLevelButtonClicked(stray.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A1");

    // A DRAGON tree with only unsuffixed categories has no category buttons.
    f.Enter(L"Anna", LevelType::DRAGON);
    EXPECT_EQ(f.screen.CategoryTexts(), Names{});
}

TEST(LevelSelection, CategoriesLevelsStarsAndDetails)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckEdgeCases);
}

// A rebuild of the category shown keeps the scroll position; another category starts at the top
// left, as does coming back.
void CheckScrolling(MyEngine&)
{
    Fixture f;
    f.Enter(L"Anna", LevelType::NORMAL);
    ASSERT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A1");
    f.screen.Levels().GetSlider(true)->SetValue(30.0f);
    f.screen.Levels().GetSlider(false)->SetValue(60.0f);
    f.Click(L"A7");
    EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A7");
    EXPECT_NEAR(f.screen.Slider(true), 30.0f, 0.5f);
    EXPECT_NEAR(f.screen.Slider(false), 60.0f, 0.5f);

    f.Choose(L"ZEN");
    EXPECT_EQ(f.screen.Marked(), Names{L"LAKE"});
    EXPECT_NEAR(f.screen.Slider(true), 0.0f, 0.5f);
    EXPECT_NEAR(f.screen.Slider(false), 0.0f, 0.5f);
    f.screen.Levels().GetSlider(false)->SetValue(50.0f);
    f.Choose(L"ALPHA");
    EXPECT_EQ(f.screen.Marked(), Names{L"A1"});
    EXPECT_NEAR(f.screen.Slider(true), 0.0f, 0.5f);
    EXPECT_NEAR(f.screen.Slider(false), 0.0f, 0.5f);
}

TEST(LevelSelection, TheScrollPositionStaysForTheSameCategoryOnly)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckScrolling);
}

// Counts the changes a tree reports.
struct ChangeCounter : SigSlot::has_slots {
    int changes = 0;
    int onChanged(Misc::Category&)
    {
        ++changes;
        return 0;
    }
};

// Making the category buttons again chooses no category, nor does the selection's own choice of
// its category's button; however often the buttons are made, a choice changes the tree as one
// choice does: the category, then its first open level.
void CheckOneConnection(MyEngine&)
{
    Fixture f;
    f.Enter(L"Anna", LevelType::NORMAL);
    f.Click(L"A3");
    f.game.FillCategoryPanel();
    f.game.FillCategoryPanel();
    EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A3");
    // Coming back shows the selection: its category's button is selected again, the level stays.
    f.menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    f.menus.SetActiveMenu(L"SPIELAUSWAHL", 0.0);
    EXPECT_EQ(f.screen.Categories().GetSelectedWindow()->GetText().GetTextId(), L"ALPHA");
    EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A3");
    EXPECT_EQ(f.screen.Marked(), Names{L"A3"});
    f.Choose(L"ZEN");
    ChangeCounter counter;
    f.Root(LevelType::NORMAL).ActiveChanged.connect(&counter, &ChangeCounter::onChanged);
    f.Choose(L"ALPHA");
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"A1");
    f.Root(LevelType::NORMAL).ActiveChanged.disconnect(&counter);
}

TEST(LevelSelection, EveryFillConnectsTheChoiceOnce)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckOneConnection);
}

// The category panel holds NORMAL's buttons while a PHARAO level is chosen: PHARAO's category has
// no button to select, the levels are built all the same, and the next choice rebuilds again.
void CheckCategoryWithoutButton(MyEngine&)
{
    Fixture f;
    f.Enter(L"Anna", LevelType::NORMAL);
    f.game.SetCurrentKind(LevelType::PHARAO);
    Misc::Category& pharao = f.Root(LevelType::PHARAO);
    pharao.SetActiveItemById(&f.Item(LevelType::PHARAO, L"P2"), true);
    EXPECT_EQ(f.screen.Categories().GetSelectedWindow()->GetText().GetTextId(), L"ALPHA");
    EXPECT_EQ(f.screen.Marked(), Names{L"P2"});
    pharao.SetActiveItemById(&f.Item(LevelType::PHARAO, L"P1"), true);
    EXPECT_EQ(f.screen.Marked(), Names{L"P1"});
    ASSERT_EQ(f.screen.LevelButtons().size(), 2u);
}

TEST(LevelSelection, ACategoryWithoutItsButtonStillRebuilds)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckCategoryWithoutButton);
}

// With the loops on workers, a click's details wait for the next update step, where neither the
// input lock nor the frame lock is held, and come once.
void CheckDeferredDetails(MyEngine& engine)
{
    Fixture f;
    f.Enter(L"Anna", LevelType::NORMAL);
    f.Choose(L"ZEN");
    ASSERT_EQ(f.screen.Marked(), Names{L"LAKE"});
    Engine::LoopChanges::SetDeferred(true);
    {
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(f.screen.gui);
        f.Click(L"HILL");
        EXPECT_EQ(f.SelectedLevel(LevelType::NORMAL), L"HILL");
        EXPECT_EQ(f.screen.Marked(), Names{}) << "the new buttons wait for their marks";
        // Asked for directly, they wait as well.
        f.game.ShowLevelDetails();
        EXPECT_EQ(f.screen.Marked(), Names{});
    }
    EXPECT_EQ(f.screen.Marked(), Names{});
    Engine::LoopChanges::Update().ApplyPending();
    EXPECT_EQ(f.screen.Marked(), Names{L"HILL"});
    EXPECT_EQ(f.screen.Infos(), L"best 0 started 0");
    Engine::LoopChanges::SetDeferred(false);
}

TEST(LevelSelection, DetailsAfterAClickWaitForTheUpdateStep)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckDeferredDetails);
}

// The bundled screen, which a menu file of its own adds to the main menu's: NORMAL's four
// categories, the first one's levels with their goal stars, and the first level selected.
void CheckBundledScreen(MyEngine&)
{
    Fixture f;
    f.Enter(L"Anna", LevelType::NORMAL);
    EXPECT_EQ(f.menus.GetActiveMenuName(), L"SPIELAUSWAHL");
    EXPECT_EQ(f.screen.CategoryTexts(), (Names{L"NORMAL_1", L"NORMAL_2", L"NORMAL_3", L"NORMAL_4"}));
    const std::vector<LevelView> levels = f.screen.LevelViews();
    ASSERT_EQ(levels.size(), 7u);
    for (const LevelView& level : levels) {
        SCOPED_TRACE(Engine::ToNarrowString(level.level, 65001));
        EXPECT_EQ(level.earnedLook, L"ANI_NORMAL");
        EXPECT_EQ(level.stars, kUnplayed);
    }
    EXPECT_EQ(f.screen.Marked(), Names{L"POND"});
    EXPECT_EQ(f.screen.Details(), L"ANI_NORMAL");
    EXPECT_EQ(f.screen.Infos(), L"Best score: 0 - started: 0");
}

TEST(LevelSelection, TheBundledScreenInAMenuFileOfItsOwn)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : {"Init.ini", "menu.mnu", "menu_selection.mnu", "gui", "level", "texte.lng", "texte_selection.lng",
                             "font.fnt", "font_selection.fnt", "Fonts"})
        std::filesystem::copy(content / name, folder.Path() / name, std::filesystem::copy_options::recursive);
    folder.Write("profile.prf", R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME></PROFIL>)"
                                R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)");
    EngineProcess::OnStartedEngine(folder, CheckBundledScreen);
}

} // namespace LevelSelection
} // namespace
