// The new player's screen and the main menu's greeting over stub screens of a test menu file.
// The name field starts empty for each new player and takes the keys as the screen's field
// action starts. A player made in this run is welcomed on the first visit and greeted as one who
// came back afterwards; a player from before is greeted as one who came back; without a player
// nobody is named. The engine lives once per process, so the checks run in a child process.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "GuiSnippets.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "support/TempFolder.h"

// A namespace of its own: the folder's tests build as one unit.
namespace NewPlayerScreens {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

const std::string kMenus = GuiSnippets::Menus("PROFIL", "screens.gui",
                                              {"HAUPTMENU", "PROFIL", "PROFILANLEGEN", "ERROR_PROFIL_EXISTS", "TUTORIAL"});

std::string Windows()
{
    using namespace GuiSnippets;
    return "<GUI>" +
           Window("HM_GREETING",
                  Params({"0.1", "0.1", "0.9", "0.2"}, {"DEFAULT"}, "", "", "<TEXT_PARAM TEXT_ID=\"GREETING\"/>")) +
           Window("NP_NAMENSEINGABE",
                  Params({"0.1", "0.6", "0.5", "0.7"}, {"DEFAULT"}, " OPTIONS=\"FIELD\"",
                         "<OPTION_GOALS>"
                         "<OPTION_GOAL NAME=\"FIELD\" INPUT_FOCUS_FLAGS=\"NORMAL\" CAN_CHANGE_TEXT=\"1\"/>"
                         "</OPTION_GOALS>",
                         "<TEXT_PARAM TEXT=\"\"/>")) +
           "</GUI>";
}

// Declared UTF-8 for the umlaut.
const std::string kTexts = std::string(R"(<?xml version="1.0" encoding="utf-8"?>)") + GuiSnippets::Texts({
    {"PLAYERNAME", "Player {}"},
    {"GREETING", "Good to see you again, $(PLAYER_NAME)!"},
    {"GREETING", "Schön, dass du wieder da bist, $(PLAYER_NAME)!", "GER"},
    {"GREETING_NEW", "Welcome, $(PLAYER_NAME)!"},
    {"GREETING_NEW", "Willkommen, $(PLAYER_NAME)!", "GER"},
    {"GREETING_NO_PLAYER", "Welcome!"},
    {"GREETING_NO_PLAYER", "Willkommen!", "GER"},
});

void WriteContent(const TestSupport::TempFolder& folder)
{
    folder.Write("menu.mnu", kMenus);
    folder.Write("screens.gui", Windows());
    folder.Write("texte.lng", kTexts);
}

// What the player does: enter a screen, make a player of that name, choose a stored player
// (none: no player), delete the active one, switch the language, type into the name field,
// start an action.
struct Step {
    enum Kind { SCREEN, CREATE, CHOOSE, DELETE, LANGUAGE, TYPE, ACTION } kind;
    std::wstring text;
};

std::shared_ptr<Engine::GUIWindow> NameField()
{
    return Engine::MyEngine::Instance().GetGUISystem()->FindWindow(L"NP_NAMENSEINGABE");
}

void Run(Menues::MenuManager& menus, Manager& profiles, const Step& step)
{
    switch (step.kind) {
    case Step::SCREEN:
        menus.SetActiveMenu(step.text, 0.0);
        break;
    case Step::CREATE: {
        menus.SetActiveMenu(L"PROFILANLEGEN", 0.0);
        NameField()->GetText().SetText(step.text, false);
        bool allow = true;
        menus.SignalActionStartRequest.emit(L"CREATE_NEW_PROFIL", allow);
        if (!allow)
            std::fputs("the new player was refused\n", stderr);
        EXPECT_TRUE(allow);
        break;
    }
    case Step::CHOOSE: {
        std::shared_ptr<Misc::BaseProfil> chosen;
        for (const auto& profil : profiles.GetProfilesSorted()) {
            if (profil->GetName() == step.text)
                chosen = profil;
        }
        profiles.SetActiveProfil(chosen);
        break;
    }
    case Step::DELETE:
        profiles.DeleteProfil(profiles.GetActiveProfil());
        break;
    case Step::LANGUAGE:
        Engine::MyEngine::Instance().GetLanguageManager()->RequestLanguage(step.text);
        break;
    case Step::TYPE:
        NameField()->GetText().SetText(step.text, false);
        break;
    case Step::ACTION: {
        bool allow = true;
        menus.SignalActionStartRequest.emit(step.text, allow);
        break;
    }
    }
}

// A row's line of the child's report: what was shown against what should have been.
std::string Mismatch(const char* what, const std::wstring& shown, const std::wstring& expected)
{
    return std::string(what) + ": \"" + Engine::ToNarrowString(shown, 65001) + "\", not \"" +
           Engine::ToNarrowString(expected, 65001) + "\"\n";
}

// The child's report is its error stream.
void ExpectNothingWrong(const std::string& heading, const std::string& wrong)
{
    if (!wrong.empty())
        std::fputs((heading + "\n" + wrong).c_str(), stderr);
    EXPECT_EQ(wrong, "");
}

void CheckTheGreetings(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    profiles.AddProfil(false, std::make_shared<Misc::BaseProfil>(L"Bert"));
    const std::shared_ptr<Engine::GUIWindow> greeting = engine.GetGUISystem()->FindWindow(L"HM_GREETING");
    ASSERT_NE(greeting, nullptr);

    // Each row's steps, then a visit of the main menu, in this order in one run.
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::wstring shown;
    } visits[] = {
        {"no player yet", {}, L"Welcome!"},
        {"a player from before", {{Step::CHOOSE, L"Bert"}}, L"Good to see you again, Bert!"},
        {"a player made just now", {{Step::CREATE, L"Anna"}}, L"Welcome, Anna!"},
        {"the same player again", {{Step::SCREEN, L"PROFIL"}}, L"Good to see you again, Anna!"},
        {"a new player who has not been welcomed yet",
         {{Step::CREATE, L"Cleo"}, {Step::CHOOSE, L"Bert"}, {Step::SCREEN, L"PROFIL"}},
         L"Good to see you again, Bert!"},
        {"is welcomed on the first visit", {{Step::CHOOSE, L"Cleo"}, {Step::SCREEN, L"PROFIL"}},
         L"Welcome, Cleo!"},
        {"back from the tutorial strip over the main menu: the same visit", {{Step::SCREEN, L"TUTORIAL"}},
         L"Welcome, Cleo!"},
        {"in the other language", {{Step::SCREEN, L"PROFIL"}, {Step::LANGUAGE, L"GER"}},
         L"Schön, dass du wieder da bist, Cleo!"},
        {"the active player deleted: the name is not left behind",
         {{Step::SCREEN, L"PROFIL"}, {Step::DELETE, L""}}, L"Willkommen!"},
    };
    std::string wrong;
    for (const auto& visit : visits) {
        for (const Step& step : visit.steps)
            Run(menus, profiles, step);
        menus.SetActiveMenu(L"HAUPTMENU", 0.0);
        const std::wstring shown = greeting->GetText().GetText();
        if (shown != visit.shown)
            wrong += Mismatch(visit.what, shown, visit.shown);
    }
    ExpectNothingWrong("Greeted wrongly:", wrong);
}

void CheckTheNameField(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    Menues::MenuManager& menus = *game.GetMenuManager();
    Manager& profiles = *game.GetProfilManager();
    profiles.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Bert"));
    Engine::GUISystem& gui = *engine.GetGUISystem();

    // Each row's steps, in this order in one run, then the field's text.
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::wstring text;
    } rows[] = {
        {"a name typed", {{Step::SCREEN, L"PROFILANLEGEN"}, {Step::TYPE, L"Anna"}}, L"Anna"},
        {"the next new player's field is empty",
         {{Step::ACTION, L"CREATE_NEW_PROFIL"}, {Step::SCREEN, L"HAUPTMENU"}, {Step::SCREEN, L"PROFILANLEGEN"}}, L""},
        {"a taken name stays for mending after its error screen",
         {{Step::TYPE, L"Bert"}, {Step::ACTION, L"CREATE_NEW_PROFIL"}, {Step::SCREEN, L"PROFILANLEGEN"}}, L"Bert"},
        {"a player dropped with Escape takes the name along",
         {{Step::ACTION, L"CREATE_NEW_PROFIL_CANCELED"}, {Step::SCREEN, L"PROFIL"}, {Step::SCREEN, L"PROFILANLEGEN"}},
         L""},
    };
    std::string wrong;
    for (const auto& row : rows) {
        for (const Step& step : row.steps)
            Run(menus, profiles, step);
        const std::wstring text = NameField()->GetText().GetText();
        if (text != row.text)
            wrong += Mismatch(row.what, text, row.text);
    }
    gui.SetInputWindow(nullptr);
    Run(menus, profiles, {Step::ACTION, L"NP_NAME_FIELD"});
    if (gui.GetInputWindow() != NameField())
        wrong += "the field action leaves the keys elsewhere\n";
    ExpectNothingWrong("The name field is wrong:", wrong);
}

TEST(NewPlayerScreen, TheNameFieldStartsEmptyForEachNewPlayerAndTakesTheKeys)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheNameField);
}

TEST(MainMenu, GreetsANewPlayerWithAWelcomeOnceAndNamesNobodyWithoutAPlayer)
{
    EngineProcess::OnStartedEngineOver(WriteContent, CheckTheGreetings);
}

} // namespace NewPlayerScreens
