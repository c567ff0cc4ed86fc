// The menu manager: the history walked by set and undo, vetoes, the menu file's top level and
// its prefab pools, events, and the selection of menus by name and id.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/MenuFixture.h"
#include "support/LogLines.h"

namespace {

using MenuTest::MenuScreen;

// Four menus A to D without GUIs; each deactivates the others when activated.
const std::wstring kFourMenus =
    L"<MENUS><MENU NAME=\"A\" MENU_ID=\"1\"/><MENU NAME=\"B\" MENU_ID=\"2\"/><MENU NAME=\"C\" MENU_ID=\"2\"/>"
    L"<MENU NAME=\"D\" MENU_ID=\"3\"/></MENUS>";

// One step of a history script: set a menu, or undo by steps past the skipped names.
struct Step {
    // SET steps use only the name, UNDO steps only steps and skip. The defaults below let a SET be
    // written with two values.
    enum Kind { SET, UNDO } kind;
    std::wstring name;
    // Negative goes back in the history, positive forward.
    int steps = 0;
    std::vector<std::wstring> skip = {};
};

// The index is the position of the active menu counted from 0, or -1 while the history is empty.
// The history is the full list, so after an undo it still holds the entries ahead of the index.
struct HistoryCase {
    const char* what;
    std::vector<Step> steps;
    std::wstring active;
    int index;
    std::vector<std::wstring> history;
};

// Runs each script on a new manager and compares where it ends: the active name, the index and the
// whole history. An undo moves only the index; setting a different menu is what adds or cuts
// entries.
TEST(MenuManagerTest, SetAndUndoWalkTheHistory)
{
    // With A, B, C set the index is 2. Undoing by -1 past B looks at 1, finds a skipped name and
    // goes on in the same direction to 0. Skipping A as well leaves no entry, so the index stays 2
    // instead of clamping. Setting D after an undo to index 1 removes C and puts D at index 2.
    const std::vector<HistoryCase> cases = {
        {"undo -1 goes back one", {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -1}},
         L"B", 1, {L"A", L"B", L"C"}},
        {"undo +1 walks forward again",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -1}, {Step::UNDO, {}, 1}},
         L"C", 2, {L"A", L"B", L"C"}},
        {"a new menu after an undo cuts the entries behind",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -1}, {Step::SET, L"D"}},
         L"D", 2, {L"A", L"B", L"D"}},
        {"the skip list passes over B",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -1, {L"B"}}},
         L"A", 0, {L"A", L"B", L"C"}},
        {"-5 clamps to the first entry",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -5}}, L"A", 0, {L"A", L"B", L"C"}},
        {"+5 clamps to the last entry",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -2}, {Step::UNDO, {}, 5}},
         L"C", 2, {L"A", L"B", L"C"}},
        {"the same menu again leaves the history",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"B"}}, L"B", 1, {L"A", L"B"}},
        {"an unknown menu changes nothing", {{Step::SET, L"A"}, {Step::SET, L"X"}}, L"A", 0, {L"A"}},
        {"an undo on an empty history changes nothing", {{Step::UNDO, {}, -1}}, L"", -1, {}},
        {"a skip search that runs out changes nothing",
         {{Step::SET, L"A"}, {Step::SET, L"B"}, {Step::SET, L"C"}, {Step::UNDO, {}, -1, {L"A", L"B"}}},
         L"C", 2, {L"A", L"B", L"C"}},
    };
    for (const HistoryCase& test : cases) {
        SCOPED_TRACE(test.what);
        MenuScreen screen;
        // The text names no ACTIVE_MENU, so each script starts with an empty history and no active
        // menu.
        screen.Load(kFourMenus);
        std::wstring answer;
        for (const Step& step : test.steps) {
            if (step.kind == Step::SET)
                screen.manager->SetActiveMenu(step.name, 0.0);
            else
                answer = screen.manager->UndoLastActiveMenu(step.steps, step.skip, 0.0);
        }
        EXPECT_EQ(screen.manager->GetActiveMenuName(), test.active);
        EXPECT_EQ(screen.manager->GetHistoryIndex(), test.index);
        EXPECT_EQ(screen.HistoryNames(), test.history);
        // Only the last undo's answer is kept, so it can be compared with the final active menu
        // just when the script ends in an undo. That includes undos that changed nothing, which
        // answer the menu that stayed, or an empty name without a history.
        if (test.steps.back().kind == Step::UNDO) {
            EXPECT_EQ(answer, test.active) << "an undo answers the active menu's name";
        }
    }
}

// The fixture writes each change as old>new, so the first one has nothing before the arrow.
// Setting B again is signalled as B>B although it adds no history entry.
TEST(MenuManagerTest, ChangesAreSignalledOldToNewAndTheSameMenuAgainToo)
{
    MenuScreen screen;
    screen.Load(kFourMenus);
    screen.manager->SetActiveMenu(L"A", 0.0);
    screen.manager->SetActiveMenu(L"B", 0.0);
    screen.manager->SetActiveMenu(L"B", 0.0);
    screen.manager->UndoLastActiveMenu(-1, {}, 0.0);
    // Nowhere to go: no signal.
    screen.manager->UndoLastActiveMenu(-1, {L"A"}, 0.0);
    // Four signals for five calls: the last undo stands on A at index 0, and with A skipped the
    // search finds no target.
    EXPECT_EQ(screen.signals.changed, (std::vector<std::wstring>{L">A", L"A>B", L"B>B", L"B>A"}));
}

// The request signal comes before the change, so a listener that clears its flag must leave no
// trace: no history entry, no index move, no change signal and no activated menu.
TEST(MenuManagerTest, AVetoBlocksSetAndUndoAlike)
{
    MenuScreen screen;
    screen.Load(kFourMenus);
    screen.manager->SetActiveMenu(L"A", 0.0);
    screen.manager->SetActiveMenu(L"B", 0.0);
    screen.signals.veto = true;
    // Drops the signals of the two setup changes, so the list shows only what the vetoed calls
    // sent.
    screen.signals.changed.clear();
    screen.manager->SetActiveMenu(L"C", 0.0);
    // A refused undo still answers the active name, here B, and not the target A.
    EXPECT_EQ(screen.manager->UndoLastActiveMenu(-1, {}, 0.0), L"B");
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"B");
    EXPECT_EQ(screen.manager->GetHistoryIndex(), 1);
    EXPECT_EQ(screen.HistoryNames(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_TRUE(screen.signals.changed.empty());
    EXPECT_EQ(screen.manager->Get(L"C")->GetState(), -1) << "a vetoed menu is not activated";
}

// Follows the same search as an undo, with the same skip list, but only answers the menu. Null
// means that there is no target, which holds for an empty history and for a search that runs out
// of entries.
TEST(MenuManagerTest, TheUndoTargetIsFoundWithoutChangingAnything)
{
    MenuScreen screen;
    screen.Load(kFourMenus);
    EXPECT_EQ(screen.manager->GetUndoTarget(-1, {}), nullptr) << "no history yet";
    for (const wchar_t* name : {L"A", L"B", L"C"})
        screen.manager->SetActiveMenu(name, 0.0);
    EXPECT_EQ(screen.manager->GetUndoTarget(-1, {L"B"})->GetName(), L"A");
    EXPECT_EQ(screen.manager->GetUndoTarget(-1, {L"A", L"B"}), nullptr);
    // The active menu and the index must be as they were before the two queries above.
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"C");
    EXPECT_EQ(screen.manager->GetHistoryIndex(), 2);
}

TEST(MenuManagerTest, EveryLoadedMenuStartsInactiveAndOnlyOneIsActiveByDefault)
{
    MenuScreen screen;
    screen.Load(kFourMenus);
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
        EXPECT_EQ(screen.manager->Get(name)->GetState(), -1) << name;
    screen.manager->SetActiveMenu(L"A", 0.0);
    // Unlike SetActiveMenu this changes only the states of menus and not which one the manager
    // names as active. Afterwards A is inactive and yet still the active menu, so the two must not
    // be taken for the same thing.
    screen.manager->ActivateMenu(L"B", 0.0);
    EXPECT_EQ(screen.manager->Get(L"B")->GetState(), 1);
    EXPECT_EQ(screen.manager->Get(L"A")->GetState(), -1) << "B's default action deactivated A";
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"A") << "ActivateMenu leaves the active menu";
    screen.manager->DeactivateMenu(L"B", 0.0);
    EXPECT_EQ(screen.manager->Get(L"B")->GetState(), -1);
}

TEST(MenuManagerTest, CollectMenusSelectsByNameOrIdOrTheRest)
{
    MenuScreen screen;
    screen.Load(kFourMenus);
    // Joins the names in the order they were collected, so one string shows both the selection and
    // its order.
    const auto names = [&screen](const std::vector<std::wstring>& byName, const std::vector<std::uint32_t>& ids,
                                 bool invert) {
        std::vector<std::shared_ptr<Menues::Menu>> menus;
        const std::size_t appended = screen.manager->CollectMenus(menus, byName, ids, invert);
        std::wstring text;
        for (const auto& menu : menus)
            text += menu->GetName();
        // The call returns how many menus it added, which equals the size only because the list
        // started empty.
        EXPECT_EQ(appended, menus.size());
        return text;
    };
    // Names and ids are joined: D by name, B and C by id 2. The result follows the order of the
    // loaded menus and not that of the query.
    EXPECT_EQ(names({L"D"}, {2}, false), L"BCD");
    EXPECT_EQ(names({L"A"}, {}, true), L"BCD");
    EXPECT_EQ(names({}, {9}, false), L"");
    // The list may already hold menus. B is not added twice, so only A counts.
    std::vector<std::shared_ptr<Menues::Menu>> menus{screen.manager->Get(L"B")};
    EXPECT_EQ(screen.manager->CollectMenus(menus, {L"A", L"B"}, {}, false), 1u) << "B was in the list already";
}

TEST(MenuManagerTest, TheFileIsReadInItsOrder)
{
    MenuScreen screen(MenuTest::Window(L"W"));
    Engine::LogCapture capture;
    // ACTIVE_MENU comes before DEFAULT_SPEED: the first screen is there at once.
    screen.Load(L"<MENUS ACTIVE_MENU=\"A\" DEFAULT_SPEED=\"0.5\" TRIGGERS_WAIT_FOR_INITIAL_INPUT=\"0\">"
                L"<GUI_FILE FILE=\"no such.gui\"/>"
                L"<MENU NAME=\"A\" MENU_ID=\"1\">" + MenuTest::Gui(L"W") + L"</MENU>"
                L"<MENU NAME=\"A\" MENU_ID=\"7\"/></MENUS>");
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"A");
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON") << "activated at speed 0";
    // At the file's own speed of 0.5 the blend would take 2 s and still be running here.
    EXPECT_FALSE(screen.Find(L"W")->IsBlending());
    EXPECT_EQ(screen.manager->GetDefaultSpeed(), 0.5);
    EXPECT_FALSE(screen.manager->GetTriggersWaitForInitialInput());
    // The second A is dropped whole, so its id 7 does not replace 1 and the list below holds one
    // menu.
    EXPECT_EQ(screen.manager->Get(L"A")->GetMenuID(), 1u) << "a taken name keeps its first menu";
    EXPECT_EQ(screen.manager->GetAll().size(), 1u);
}

// A menu is deactivated as it loads, which sends its windows their OFF goal. A window that the
// active menu also uses must be left out of that, or loading a second file would blank the screen
// in use.
TEST(MenuManagerTest, ALaterFileLeavesTheActiveScreensSharedWindowsShown)
{
    MenuScreen screen(MenuTest::Window(L"BACKGROUND") + MenuTest::Window(L"OWN"));
    screen.Load(L"<MENUS ACTIVE_MENU=\"MAIN\"><MENU NAME=\"MAIN\">" + MenuTest::Gui(L"BACKGROUND") +
                L"</MENU></MENUS>");
    // The later menu shares the background and is deactivated as it loads.
    screen.Load(L"<MENUS><MENU NAME=\"OTHER\">" + MenuTest::Gui(L"BACKGROUND") + MenuTest::Gui(L"OWN") +
                L"</MENU></MENUS>");
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"MAIN");
    EXPECT_EQ(screen.manager->Get(L"OTHER")->GetState(), -1);
    EXPECT_EQ(screen.Find(L"BACKGROUND")->GetCurrentGoalName(), L"ON") << "the active screen's window";
    // OWN belongs to no active menu, so it shows that the deactivation did run for the rest of
    // OTHER.
    EXPECT_EQ(screen.Find(L"OWN")->GetCurrentGoalName(), L"OFF");
    EXPECT_EQ(screen.signals.changed, std::vector<std::wstring>{L">MAIN"}) << "no second screen change";
}

TEST(MenuManagerTest, APrefabOfALaterFileWinsForTheMenusAfterIt)
{
    MenuScreen screen(MenuTest::Window(L"W1") + MenuTest::Window(L"W2"));
    // Builds a file that puts a GUI named SCREEN over the given window into the prefab pool, then
    // a menu that copies it by that name.
    const auto file = [](const wchar_t* window, const wchar_t* menu) {
        return L"<MENUS><PREFAB><GUIS>" + MenuTest::Gui(window, {}, L"NAME=\"SCREEN\"") +
               L"</GUIS></PREFAB><MENU NAME=\"" + menu + L"\"><GUI PREFAB=\"SCREEN\"/></MENU></MENUS>";
    };
    screen.Load(file(L"W1", L"FIRST"));
    screen.Load(file(L"W2", L"SECOND"));
    screen.Load(L"<MENUS><MENU NAME=\"THIRD\"><GUI PREFAB=\"SCREEN\"/></MENU></MENUS>");
    const auto window = [&screen](const wchar_t* menu) {
        return screen.manager->Get(menu)->GetGUIs().at(0).GetWindows().at(0)->GetName();
    };
    // FIRST took its copy while its own file loaded, so replacing the prefab later does not reach
    // it. THIRD's file has no prefab section and finds the last SCREEN in the pool.
    EXPECT_EQ(window(L"FIRST"), L"W1");
    EXPECT_EQ(window(L"SECOND"), L"W2");
    EXPECT_EQ(window(L"THIRD"), L"W2") << "the pools outlive each file";
    EXPECT_NE(screen.manager->GetGUIPrefab(L"SCREEN"), nullptr);
    EXPECT_EQ(screen.manager->GetGUIPrefab(L"NONE"), nullptr);
}

TEST(MenuManagerTest, EventsReachTheListenersAndTheEngineOnlyWhenAsked)
{
    MenuScreen screen;
    screen.manager->ThrowEvent(L"START_GAME");
    EXPECT_EQ(screen.signals.events, std::vector<std::wstring>{L"START_GAME"});
    // The base reads the switch; the menu manager's own Load does not.
    screen.Load(L"<MENUS THROW_GLOBAL_EVENTS=\"1\"/>");
    EXPECT_FALSE(screen.manager->IsThrowingGlobalEvents());
    // The qualified name calls the base class's Load directly, past the menu manager's own
    // version.
    screen.manager->Misc::BaseMenuManager::Load(MenuTest::Parse(L"<MENUS THROW_GLOBAL_EVENTS=\"1\"/>"));
    EXPECT_TRUE(screen.manager->IsThrowingGlobalEvents());
}

} // namespace
