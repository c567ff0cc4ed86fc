// The game's profile screens over stub screens of a test menu file: the panel of player buttons,
// the guards of the screens that make a player or leave the choice, and the new player's name.
// The engine lives once per process, so the checks run in a child process.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "support/PlayerNames.h"
#include "support/TempFolder.h"

namespace {

using Engine::MyEngine;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;
using Names = std::vector<std::wstring>;
using TestSupport::NameOf;
using TestSupport::StoredNames;

// The second argument names the GUI file that WriteContent writes, and the list holds each screen
// a check enters or expects. HAUPTMENU is also where the checks return to between two cases.
const std::string kMenus = GuiSnippets::Menus("HAUPTMENU", "profiles.gui",
                                              {"HAUPTMENU", "PROFIL", "PROFILANLEGEN", "ERROR_NO_PROFILES_LEFT",
                                               "ERROR_CHOOSE_PROFILE", "ERROR_PROFIL_EXISTS"});

// The checks find these windows by name: PROFILE_PANEL_CONTENT holds the buttons,
// PROFIL_BUTTON_PREFAB is the one to clone, and NP_NAMENSEINGABE takes the typed name. Renaming
// one here means renaming it in the checks too.
std::string Windows()
{
    using namespace GuiSnippets;
    // The button's height of 0.4 returns as a number in CheckThePanel, and its goals ANI_NORMAL
    // and ANI_MARK are the ones ViewPanel reports, so these values change together.
    return "<GUI><PREFAB>" +
           Window("PROFIL_BUTTON_PREFAB",
                  Params({"0", "0", "1", "0.4"}, {"ANI_NORMAL", "ANI_MARK"}, " OPTIONS=\"BUTTON\"",
                         "<OPTION_GOALS><OPTION_GOAL NAME=\"BUTTON\" INPUT_FOCUS_FLAGS=\"NORMAL\" DRAW_TEXT=\"1\"/>"
                         "</OPTION_GOALS>")) +
           "</PREFAB>" +
           Panel("PROFILE_PANEL", "PANEL", {"0.1", "0.1", "0.5", "0.5"}, "PROFILE_PANEL_CONTENT",
                 "<PANEL_PARAMS><PANEL PANEL=\"PROFILE_PANEL_CONTENT\"/></PANEL_PARAMS>") +
           Window("NP_NAMENSEINGABE", Params({"0.1", "0.6", "0.5", "0.7"}, {"DEFAULT"}, "", "", "<TEXT_PARAM TEXT=\"\"/>")) +
           "</GUI>";
}

// The {} in PLAYERNAME takes the number of a default name, as in "Player 5". GREETING holds a
// variable of its own, so expanding it takes a second replacement.
const std::string kTexts = GuiSnippets::Texts({
    {"PLAYERNAME", "Player {}"},
    {"GREETING", "Hello, $(PLAYER_NAME)!"},
});

void WriteContent(const TestSupport::TempFolder& folder)
{
    // The names have to agree with kMenus, which refers to "profiles.gui".
    folder.Write("menu.mnu", kMenus);
    folder.Write("profiles.gui", Windows());
    folder.Write("texte.lng", kTexts);
}

// The stored players anew, the named one active, no player being set up.
void SetPlayers(Manager& profiles, const Names& names, const std::wstring& active)
{
    // A case may end with a player still being set up, as the refused name does. That one is not
    // among the stored players, so the loop below would not remove it.
    profiles.RemoveTemporaryProfil();
    profiles.SetActiveProfil(nullptr);
    for (const auto& profil : profiles.GetProfilesSorted())
        profiles.DeleteProfil(profil);
    // An empty active name equals none of the names, so every player is added inactive and nobody
    // is active afterwards.
    for (const auto& name : names)
        profiles.AddProfil(name == active, std::make_shared<Misc::BaseProfil>(name));
}

std::wstring Greeting()
{
    // Two replacements in one call: $(GREETING) becomes "Hello, $(PLAYER_NAME)!", and the player's
    // name then goes in. With Cleo active the result is "Hello, Cleo!".
    return MyEngine::Instance().GetTextManager()->ReplaceVariables(L"$(GREETING)");
}

// What the player does: enter a screen, type into the name entry, start an action, throw an
// event.
struct Step {
    enum Kind { SCREEN, TYPE, ACTION, EVENT } kind;
    std::wstring text;
};

// Runs the steps; the answer of the last action.
bool RunSteps(Menues::MenuManager& menus, const std::vector<Step>& steps)
{
    // Without any action among the steps the answer stays true.
    bool allow = true;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::SCREEN:
            menus.SetActiveMenu(step.text, 0.0);
            break;
        case Step::TYPE:
            // The text is set on the window itself, without key messages, so the entry needs no
            // focus. An empty text stands for a player who typed nothing.
            menus.GetGUISystem()->FindWindow(L"NP_NAMENSEINGABE")->GetText().SetText(step.text, false);
            break;
        case Step::ACTION:
            // Each action starts out allowed and a listener can only refuse it, so a refusal does
            // not carry over to the next action.
            allow = true;
            menus.SignalActionStartRequest.emit(step.text, allow);
            break;
        case Step::EVENT:
            // An event has no answer; the result stays that of the last action.
            menus.ThrowEvent(step.text);
            break;
        }
    }
    return allow;
}

// One game serves all rows, so each row first sets its own screen and players. The ASSERT macros
// return from the function, which therefore has to be void.
void CheckProfileFlows(MyEngine&)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    // Five is the limit the first two rows enclose: with five stored the request is refused, with
    // four it is allowed.
    const Names five{L"A", L"B", L"C", L"D", L"E"};
    const Names four{L"A", L"B", L"C", L"D"};
    // "Player 4" is there to be in the way: with three stored the first default tried is number 3
    // + 1 = 4, which is taken, so the new player becomes "Player 5". The expected lists keep the
    // order of adding, with the new player last.
    const Names three{L"Anna", L"Player 4", L"Bert"};
    // The screen is the one active after the steps. A refusal moves to an error screen, while an
    // allowed action leaves the screen as it was, because the signal only asks whether the action
    // may start.
    const struct {
        const char* what;
        Names stored;
        std::wstring active;
        std::vector<Step> steps;
        bool allow;
        std::wstring screen;
        std::wstring nowActive;
        Names nowStored;
    } cases[] = {
        {"five players leave no room for another",
         five, L"A", {{Step::SCREEN, L"PROFIL"}, {Step::ACTION, L"TO_CREATE_NEW_PROFIL"}},
         false, L"ERROR_NO_PROFILES_LEFT", L"A", five},
        {"four players leave room for a fifth",
         four, L"A", {{Step::SCREEN, L"PROFIL"}, {Step::ACTION, L"TO_CREATE_NEW_PROFIL"}},
         true, L"PROFIL", L"A", four},
        {"an empty name takes the first free default, the first try being one past the count",
         three, L"Anna", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L""}, {Step::ACTION, L"CREATE_NEW_PROFIL"}},
         true, L"PROFILANLEGEN", L"Player 5", {L"Anna", L"Player 4", L"Bert", L"Player 5"}},
        {"a typed name is stored and shown",
         three, L"Anna", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L"Cleo"}, {Step::ACTION, L"CREATE_NEW_PROFIL"}},
         true, L"PROFILANLEGEN", L"Cleo", {L"Anna", L"Player 4", L"Bert", L"Cleo"}},
        {"a taken name is refused and the player stays being set up",
         three, L"Anna", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L"Bert"}, {Step::ACTION, L"CREATE_NEW_PROFIL"}},
         false, L"ERROR_PROFIL_EXISTS", L"TEMPORARY", three},
        {"cancelling brings back the player active before",
         three, L"Bert", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::ACTION, L"CREATE_NEW_PROFIL_CANCELED"}},
         true, L"PROFILANLEGEN", L"Bert", three},
        {"cancelling with no player before leaves none",
         three, L"", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::ACTION, L"CREATE_NEW_PROFIL_CANCELED"}},
         true, L"PROFILANLEGEN", L"", three},
        {"the very first player",
         {}, L"", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L"Anna"}, {Step::ACTION, L"CREATE_NEW_PROFIL"}},
         true, L"PROFILANLEGEN", L"Anna", {L"Anna"}},
        {"deleting the active player leaves none, so the choice cannot be left",
         three, L"Bert", {{Step::SCREEN, L"PROFIL"}, {Step::EVENT, L"DELETE_ACTIVE_PROFIL"}, {Step::ACTION, L"PROFIL_BACK_TO_MAINMENU"}},
         false, L"ERROR_CHOOSE_PROFILE", L"", {L"Anna", L"Player 4"}},
        {"with a player chosen the choice is left",
         three, L"Bert", {{Step::SCREEN, L"PROFIL"}, {Step::ACTION, L"PROFIL_BACK_TO_MAINMENU"}},
         true, L"PROFIL", L"Bert", three},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Two rows in a row may use the same screen, such as PROFILANLEGEN; going through the main
        // menu makes entering it a real change each time.
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        SetPlayers(profiles, row.stored, row.active);
        EXPECT_EQ(RunSteps(menus, row.steps), row.allow);
        EXPECT_EQ(menus.GetActiveMenuName(), row.screen);
        EXPECT_EQ(NameOf(profiles.GetActiveProfil()), row.nowActive);
        EXPECT_EQ(StoredNames(profiles), row.nowStored);
        // The greeting follows the player being set up as well: after the refused name it reads
        // "Hello, TEMPORARY!". With nobody active there is no name to compare.
        if (!row.nowActive.empty()) {
            EXPECT_EQ(Greeting(), L"Hello, " + row.nowActive + L"!");
        }
    }
}

TEST(ProfileScreens, GuardTheScreensAndCreateTheNewPlayer)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckProfileFlows);
}

// A default name that ignores its number: the tries end and the name is refused. A typed name
// that the store cleans into a stored one is taken, though the typed text differs.
void CheckNameMends(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();

    // Without the {} each try yields "Player" again, which is already stored, so no number can
    // free the name.
    engine.GetTextManager()->GetText(L"PLAYERNAME")->SetText(L"Player");
    SetPlayers(profiles, {L"Player"}, L"Player");
    EXPECT_FALSE(RunSteps(menus, {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L""},
                                  {Step::ACTION, L"CREATE_NEW_PROFIL"}}));
    EXPECT_EQ(menus.GetActiveMenuName(), L"ERROR_PROFIL_EXISTS");
    EXPECT_EQ(StoredNames(profiles), (Names{L"Player"}));

    const std::wstring typed = L"Bo|\"b";
    const std::wstring stored = Manager::CleanName(typed);
    // If cleaning left the name as typed, the case would only repeat the plain taken name.
    ASSERT_NE(typed, stored);
    menus.SetActiveMenu(L"HAUPTMENU", 0.0);
    // This also removes the player left over from the refused attempt above.
    SetPlayers(profiles, {stored}, stored);
    EXPECT_FALSE(RunSteps(menus, {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, typed},
                                  {Step::ACTION, L"CREATE_NEW_PROFIL"}}));
    EXPECT_EQ(menus.GetActiveMenuName(), L"ERROR_PROFIL_EXISTS");
    // The player being set up is active but not stored, so the list below holds only the cleaned
    // name.
    EXPECT_EQ(NameOf(profiles.GetActiveProfil()), L"TEMPORARY");
    EXPECT_EQ(StoredNames(profiles), (Names{stored}));
}

TEST(ProfileScreens, RefuseANameNoTryFreesAndATypedNameCleanedIntoAStoredOne)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckNameMends);
}

using ProfilTag = Engine::TagComponentShared<Misc::BaseProfil>;

// The player each button of the panel stands for, in panel order, and the goal each blends to.
struct PanelView {
    // Both lists run in parallel: the same index means the same button.
    Names players;
    Names goals;
    bool operator==(const PanelView&) const = default;
};

PanelView ViewPanel(Engine::GUISystem& gui)
{
    PanelView view;
    for (const auto& button : gui.FindWindow(L"PROFILE_PANEL_CONTENT")->GetSubWindows()) {
        const std::wstring text = button->GetText().GetText();
        // The text shown and the player behind the button are separate things; a click goes by the
        // player, so both must agree.
        EXPECT_EQ(NameOf(button->GetComponent<ProfilTag>()->GetTag()), text);
        view.players.push_back(text);
        // This is the goal asked for, not the state reached, so no time has to pass for a blend.
        view.goals.push_back(button->GetActiveRequest().goal);
    }
    return view;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PanelView's namespace.
// A failure then prints "Anna:ANI_NORMAL Bert:ANI_MARK " instead of raw bytes.
void PrintTo(const PanelView& view, std::ostream* out)
{
    for (std::size_t i = 0; i < view.players.size(); ++i)
        *out << Engine::ToNarrowString(view.players[i], 65001) << ":" << Engine::ToNarrowString(view.goals[i], 65001) << " ";
}

void CheckThePanel(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    Engine::GUISystem& gui = *engine.GetGUISystem();
    SetPlayers(profiles, {L"Anna", L"Bert", L"Cleo"}, L"Bert");

    menus.SetActiveMenu(L"PROFIL", 0.0);
    EXPECT_EQ(ViewPanel(gui), (PanelView{{L"Anna", L"Bert", L"Cleo"}, {L"ANI_NORMAL", L"ANI_MARK", L"ANI_NORMAL"}}));

    // A click on Cleo's button makes her the player, and her button the marked one.
    const auto buttons = gui.FindWindow(L"PROFILE_PANEL_CONTENT")->GetSubWindows();
    // The checks below index buttons[2], and use it once more after the panel has been refilled.
    ASSERT_EQ(buttons.size(), 3u);
    // One under the other, each its own height (0.4 of the panel) below the one before.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto place = buttons[i]->GetShapeGoals().find(L"PLACE");
        ASSERT_NE(place, buttons[i]->GetShapeGoals().end());
        // The expected places are 0, 0.4 and 0.8; the tolerance covers float rounding.
        EXPECT_NEAR(place->second->GetRelativ(0).c0[1], 0.4f * static_cast<float>(i), 1e-5f) << i;
    }
    // Emitting the signal directly needs no cursor position, so the button's place in the panel
    // does not matter.
    buttons[2]->sigClick.emit(buttons[2].get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(NameOf(profiles.GetActiveProfil()), L"Cleo");
    EXPECT_EQ(ViewPanel(gui), (PanelView{{L"Anna", L"Bert", L"Cleo"}, {L"ANI_NORMAL", L"ANI_NORMAL", L"ANI_MARK"}}));

    // A window that stands for no player is ignored.
    const auto stray = Engine::GUIWindow::CloneShared(gui.GetPrefab(L"PROFIL_BUTTON_PREFAB"), true);
    // The clone was not made by the panel and carries no player, so the handler is called
    // directly.
    game.onProfileButtonClicked(stray.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(NameOf(profiles.GetActiveProfil()), L"Cleo");

    // Deleting the active player refills the panel without her; her old button lets her go.
    const std::weak_ptr<Misc::BaseProfil> cleo = profiles.GetActiveProfil();
    menus.ThrowEvent(L"DELETE_ACTIVE_PROFIL");
    EXPECT_EQ(ViewPanel(gui), (PanelView{{L"Anna", L"Bert"}, {L"ANI_NORMAL", L"ANI_NORMAL"}}));
    // Her old button is still held here, but its click must neither bring her back nor make anyone
    // else active.
    buttons[2]->sigClick.emit(buttons[2].get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(profiles.GetActiveProfil(), nullptr);
    // The weak pointer expires only when the last owner is gone, so this also shows that the
    // button still held does not keep her alive.
    EXPECT_TRUE(cleo.expired());
}

TEST(ProfileScreens, ThePanelHoldsAButtonPerPlayerAndMarksTheActiveOne)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckThePanel);
}

} // namespace
