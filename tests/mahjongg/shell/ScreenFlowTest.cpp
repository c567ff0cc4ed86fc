// The game's answers to the menu files' events and to the window's focus, over stub screens of a
// test menu file. The engine lives once per process, so the checks run in a child process.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "ModeTrial.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/ViewTurn.h"
#include "misc/Category.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "platform/kernel/Clock.h"
#include "support/TempFolder.h"

namespace {
namespace ScreenFlow {

using Engine::MyEngine;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;

const std::string kMenus = GuiSnippets::Menus("START", "dim.gui",
                                              {"START", "HAUPTMENU", "PROFIL", "PROFILANLEGEN", "INGAME", "USE_RESOLUTION"});

constexpr const char* kWindows = R"(<GUI>
	<WINDOW NAME="DRAW_LEVEL_HG"><WINDOW NAME="DRAW_LEVEL"/></WINDOW>
	<WINDOW NAME="FOCUS_DUNKEL">
		<WINDOW_PARAMS>
			<SHAPE_GOALS><SHAPE_GOAL NAME="ALL"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
			<OPTION_GOALS>
				<OPTION_GOAL NAME="CLEAR" ALPHA="0"/>
				<OPTION_GOAL NAME="DARK" ALPHA="0.5"/>
			</OPTION_GOALS>
			<ANIM_GOALS>
				<ANIM_GOAL NAME="ANI_HASFOCUS" SHAPE="ALL" OPTIONS="CLEAR"/>
				<ANIM_GOAL NAME="ANI_NOFOCUS" SHAPE="ALL" OPTIONS="DARK"/>
			</ANIM_GOALS>
		</WINDOW_PARAMS>
	</WINDOW>
</GUI>)";

void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", kMenus);
    folder.Write("dim.gui", kWindows);
}

void CheckTheFirstScreen(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    const struct {
        const char* what;
        std::vector<std::wstring> stored;
        std::wstring active;
        std::wstring screen;
    } cases[] = {
        {"no player yet: a new one", {}, L"", L"PROFILANLEGEN"},
        {"players but none chosen: the choice", {L"Anna", L"Bert"}, L"", L"PROFIL"},
        {"a chosen player: the main menu", {L"Anna", L"Bert"}, L"Bert", L"HAUPTMENU"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        menus.SetActiveMenu(L"START", 0.0);
        profiles.SetActiveProfil(nullptr);
        for (const auto& profil : profiles.GetProfilesSorted())
            profiles.DeleteProfil(profil);
        for (const auto& name : row.stored)
            profiles.AddProfil(name == row.active, std::make_shared<Misc::BaseProfil>(name));
        menus.ThrowEvent(L"START_MENU_END");
        EXPECT_EQ(menus.GetActiveMenuName(), row.screen);
    }
    // Without a level the level's events do nothing.
    for (const wchar_t* event : {L"SHOW_GAME_TUTORIAL", L"MIX", L"TIPP", L"UNDO", L"REDO"})
        menus.ThrowEvent(event);
    EXPECT_EQ(menus.GetActiveMenuName(), L"HAUPTMENU");
}

TEST(ScreenFlow, TheStartScreensEndLeadsToTheScreenThePlayersCallFor)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheFirstScreen);
}

// A display mode on trial is kept or rejected by the confirmation screen's events; without a
// trial they change nothing.
void CheckTheTrial(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Engine::Display& display = *engine.GetDisplay();
    const Engine::DisplayModeFullscreen first = display.GetCurrentMode();
    Engine::DisplayModeFullscreen trial = ModeTrial::HalfSizeWindow(first);
    const struct {
        const wchar_t* event;
        bool kept;
    } cases[] = {{L"RESET_RESOLUTION", false}, {L"USE_RESOLUTION", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(row.event, 65001));
        // The trial's mode is the one before: rejecting without a trial would bring it back.
        display.SetMode(trial, false, false);
        display.SetMode(first, false, false);
        menus.ThrowEvent(row.event);
        EXPECT_EQ(display.GetCurrentMode().windowWidth, first.windowWidth) << "no trial, no change";
        display.SetMode(trial, true, false);
        ASSERT_TRUE(display.IsConfirmRunning());
        const std::int32_t tried = display.GetCurrentMode().windowWidth;
        ASSERT_NE(tried, first.windowWidth);
        menus.ThrowEvent(row.event);
        EXPECT_FALSE(display.IsConfirmRunning());
        EXPECT_EQ(display.GetCurrentMode().windowWidth, row.kept ? tried : first.windowWidth);
    }
}

TEST(ScreenFlow, TheConfirmationKeepsOrRejectsTheModeOnTrial)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheTrial);
}

// One tree per kind: an open level, a level whose stars are missing, a category in place of a
// level; each the active item of its tree.
constexpr const char* kCategories = R"(<CATEGORIES CHEAT_PROFILE="KVRTZ">
	<CATEGORIES_NORMAL SAVE_NAME="N" ACTIVE_CATECORY="EASY">
		<CATEGORY_NORMAL NAME="C" VAR_NAME="LEVEL"><LEVEL NAME="EASY" TYPE="NORMAL"/></CATEGORY_NORMAL>
	</CATEGORIES_NORMAL>
	<CATEGORIES_DRAGON SAVE_NAME="D" ACTIVE_CATECORY="HARD">
		<CATEGORY_DRAGON NAME="C" VAR_NAME="LEVEL"><LEVEL NAME="HARD" TYPE="DRAGON" STARS_NEEDED="3"/></CATEGORY_DRAGON>
	</CATEGORIES_DRAGON>
	<CATEGORIES_PHARAO SAVE_NAME="P" ACTIVE_CATECORY="GROUP">
		<CATEGORY_PHARAO NAME="GROUP" VAR_NAME="LEVEL"><LEVEL NAME="ROW" TYPE="PHARAO"/></CATEGORY_PHARAO>
	</CATEGORIES_PHARAO>
</CATEGORIES>)";

// "START_" + kind chooses the kind, "START_GAME" enters the board with the kind's active level
// when it is open; "RESTART" needs a level of the kind started before.
void CheckTheLevelStarts(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    // Levels that need no board file: the flow is what counts here.
    game.SetLevelBuilder([](Mahjongg::LevelDescription& description, Mahjongg::LevelType::Enumeration,
                            Mahjongg::LevelStarter& starter) -> std::shared_ptr<Mahjongg::BaseLevel> {
        return std::make_shared<LevelTest::InertLevel>(description, starter.GetBoardWindow(), starter.GetLevelWindow(),
                                                       starter.GetOptions());
    });
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    bool allow = true;
    game.onMenuActionStart(L"RESTART", allow);
    EXPECT_FALSE(allow) << "no level started yet";

    using Kind = Mahjongg::LevelType;
    const struct {
        const char* what;
        const wchar_t* action;
        Kind::Enumeration kind;
        const wchar_t* player;
        const wchar_t* started;
    } cases[] = {
        {"an open level", L"START_NORMAL", Kind::NORMAL, L"Anna", L"EASY"},
        {"stars missing", L"START_DRAGON", Kind::DRAGON, L"Anna", nullptr},
        {"stars missing, but the cheat profile", L"START_DRAGON", Kind::DRAGON, L"KVRTZ", L"HARD"},
        {"a category, not a level", L"START_PHARAO", Kind::PHARAO, L"Anna", nullptr},
        {"no such kind: the kind stays", L"START_NOTHING", Kind::PHARAO, L"Anna", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A name taken is refused: the player stays as stored.
        profiles.AddProfil(false, std::make_shared<Misc::BaseProfil>(row.player));
        profiles.SetActiveProfilByName(row.player);
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        allow = true;
        game.onMenuActionStart(row.action, allow);
        EXPECT_TRUE(allow);
        EXPECT_EQ(game.GetCurrentKind(), row.kind);
        const std::shared_ptr<Mahjongg::MahjonggLevelCategories> before = game.GetSelectedLevelItem(row.kind);
        menus.ThrowEvent(L"START_GAME");
        const std::shared_ptr<Mahjongg::MahjonggLevelCategories> after = game.GetSelectedLevelItem(row.kind);
        if (row.started) {
            EXPECT_EQ(menus.GetActiveMenuName(), L"INGAME");
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->GetOwner()->GetName(), row.started);
        } else {
            EXPECT_EQ(menus.GetActiveMenuName(), L"HAUPTMENU") << "the screen stays";
            EXPECT_EQ(after, before);
        }
    }
    allow = false;
    game.onMenuActionStart(L"START_NORMAL", allow);
    allow = true;
    game.onMenuActionStart(L"RESTART", allow);
    EXPECT_TRUE(allow) << "the classic level was started";

    // A level that cannot be dealt leaves the player on the screen the start was asked from.
    game.SetLevelBuilder([](Mahjongg::LevelDescription&, Mahjongg::LevelType::Enumeration,
                            Mahjongg::LevelStarter&) -> std::shared_ptr<Mahjongg::BaseLevel> {
        throw Engine::error(L"ERROR Steinverteilung!");
    });
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    menus.ThrowEvent(L"START_GAME");
    EXPECT_EQ(menus.GetActiveMenuName(), L"HAUPTMENU");
    EXPECT_TRUE(game.IsLevelClosed());
}

TEST(ScreenFlow, TheStartActionsChooseTheKindAndStartGameStartsItsOpenActiveLevel)
{
    TestSupport::TempFolder folder;
    WriteContent(folder);
    folder.Write("level/categories.cat", kCategories);
    EngineProcess::OnStartedEngine(folder, CheckTheLevelStarts);
}

// The view buttons turn a camera's view target by an eighth of a turn: eight turns bring it
// back, a turn and its opposite restore it; only the direction counts.
TEST(ScreenFlow, ViewTurnsComeBackAfterEightAndUndoEachOther)
{
    const auto near = [](const cml::vector2f& a, const cml::vector2f& b) {
        return std::abs(a[0] - b[0]) < 1e-4f * Mahjongg::kViewTargetDistance &&
               std::abs(a[1] - b[1]) < 1e-4f * Mahjongg::kViewTargetDistance;
    };
    const cml::vector2f kDistance(1000.0f, 0.0f);
    const struct {
        const char* what;
        cml::vector2f start;
        cml::vector2f first;
    } cases[] = {
        {"the first direction of a board", {-1000.0f, -1000.0f}, {0.0f, -1000.0f * std::sqrt(2.0f)}},
        {"a short target", {0.0f, 2.0f}, {-1000.0f / std::sqrt(2.0f), 1000.0f / std::sqrt(2.0f)}},
        {"no direction: along x", {0.0f, 0.0f}, {1000.0f / std::sqrt(2.0f), 1000.0f / std::sqrt(2.0f)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const cml::vector2f turned = Mahjongg::TurnViewTarget(row.start, 45.0f);
        EXPECT_TRUE(near(turned, row.first * (1.0f / std::sqrt(row.first[0] * row.first[0] + row.first[1] * row.first[1])) *
                                     kDistance[0]))
            << turned[0] << " " << turned[1];
        EXPECT_TRUE(near(Mahjongg::TurnViewTarget(turned, -45.0f),
                         Mahjongg::TurnViewTarget(row.start, 0.0f)));
        cml::vector2f round = row.start;
        for (int turn = 0; turn < 8; ++turn)
            round = Mahjongg::TurnViewTarget(round, 45.0f);
        EXPECT_TRUE(near(round, Mahjongg::TurnViewTarget(row.start, 0.0f))) << round[0] << " " << round[1];
    }
}

class SaveCounter : public SigSlot::has_slots {
public:
    int onBeforeSave()
    {
        ++saves;
        return 0;
    }
    int saves = 0;
};

// Applying the options tries a changed display mode (the action stops at the confirmation
// screen) and goes on with an unchanged one; the players are saved either way.
void CheckApplyOptions(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Engine::Display& display = *engine.GetDisplay();
    SaveCounter counter;
    game.GetProfilManager()->BeforeSave.connect(&counter, &SaveCounter::onBeforeSave);
    const auto apply = [&game, &counter] {
        const int before = counter.saves;
        bool allow = true;
        game.onMenuActionStart(L"APPLY_OPTIONS", allow);
        EXPECT_EQ(counter.saves, before + 1) << "the players are saved";
        return allow;
    };
    // The options' choice becomes the display's mode.
    if (!apply())
        menus.ThrowEvent(L"USE_RESOLUTION");
    ASSERT_FALSE(display.IsConfirmRunning());
    const Engine::DisplayModeFullscreen chosen = display.GetCurrentMode();
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    EXPECT_TRUE(apply()) << "nothing changed";
    EXPECT_FALSE(display.IsConfirmRunning());
    EXPECT_EQ(menus.GetActiveMenuName(), L"HAUPTMENU");

    // Another mode since: the choice is tried again.
    Engine::DisplayModeFullscreen other = chosen;
    other.fullscreen = !chosen.fullscreen;
    display.SetMode(other, false, false);
    ASSERT_NE(display.GetCurrentMode().fullscreen, chosen.fullscreen);
    EXPECT_FALSE(apply()) << "the action waits for the confirmation";
    EXPECT_TRUE(display.IsConfirmRunning());
    EXPECT_EQ(display.GetCurrentMode().fullscreen, chosen.fullscreen);
    EXPECT_EQ(menus.GetActiveMenuName(), L"USE_RESOLUTION");
    menus.ThrowEvent(L"RESET_RESOLUTION");
    EXPECT_EQ(display.GetCurrentMode().fullscreen, other.fullscreen);
}

TEST(ScreenFlow, ApplyingTheOptionsTriesAChangedModeAndSavesThePlayers)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckApplyOptions);
}

class CheckCounter : public SigSlot::has_slots {
public:
    int onTextureCheck()
    {
        ++checks;
        return 0;
    }
    int checks = 0;
};

// Without the focus the screen dims and game time stands still, changed at the update step's
// start when the loops run on workers; the real-time texture check runs on.
void CheckTheFocus(MyEngine& engine)
{
    Platform::FakeClock clock;
    Mahjongg::MahjonggGame game(false);
    Engine::Timer& update = engine.GetUpdateTimer();
    const std::shared_ptr<Engine::GUIWindow> dim = engine.GetGUISystem()->FindWindow(L"FOCUS_DUNKEL");
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->GetActiveRequest().goal, L"ANI_HASFOCUS");
    EXPECT_EQ(update.GetPaused() & 1, 0);
    CheckCounter counter;
    engine.GetRenderer()->TextureCheckSignal.connect(&counter, &CheckCounter::onTextureCheck);
    // Up to the slot's first check.
    for (int step = 0; step < 10; ++step)
        update.UpdateByStep(0.5, true);

    const struct {
        bool deferred;
        bool focus;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "deferred " << row.deferred << ", focus " << row.focus);
        Engine::LoopChanges::SetDeferred(row.deferred);
        engine.SignalFocusChanged.emit(row.focus);
        EXPECT_EQ(dim->GetActiveRequest().goal, row.focus ? L"ANI_HASFOCUS" : L"ANI_NOFOCUS");
        if (row.deferred) {
            EXPECT_EQ(update.GetPaused() & 1, row.focus ? 1 : 0) << "the pause waits for the update step";
            Engine::LoopChanges::Update().ApplyPending();
        }
        EXPECT_EQ(update.GetPaused() & 1, row.focus ? 0 : 1);
        Engine::LoopChanges::SetDeferred(false);
        const int before = counter.checks;
        update.UpdateByStep(0.5, true);
        EXPECT_GT(counter.checks, before) << "the real-time slot runs on";
    }
}

TEST(ScreenFlow, WithoutTheFocusTheScreenDimsAndGameTimeStandsStill)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheFocus);
}

} // namespace ScreenFlow
} // namespace
