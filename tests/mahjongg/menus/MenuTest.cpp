// Menus: what activation and deactivation do to the other menus and to their own GUIs, prefab
// copies, goal overrides, the activation countdown and the bounded nesting of changes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "mahjongg/menus/MenuFixture.h"
#include "support/LogLines.h"

namespace {

using MenuTest::Gui;
using MenuTest::MenuScreen;
using MenuTest::Window;

// Gives one sign per name, in the order asked for. State 1 is a plus and anything else a minus;
// the names must be those of loaded menus.
std::wstring States(const MenuScreen& screen, const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (const std::wstring& name : names)
        text += screen.manager->Get(name)->GetState() == 1 ? L"+" : L"-";
    return text;
}

using TestSupport::Logged;

// One set of menus, the activations run on it and the states they must leave behind.
struct CascadeCase {
    const char* what;
    std::wstring menus;
    // Activated in order, each at speed 0.
    std::vector<std::wstring> activate;
    // Of menus A, B, C: + active, - inactive.
    std::wstring states;
};

TEST(MenuTest, ActivationActionsDecideWhatHappensToTheOtherMenus)
{
    // An ON_ACTIVATE of its own replaces a menu's default action, and an empty one makes
    // activation leave the others alone. In the ON_DEACTIVATE case B turns A off, A's action turns
    // C on, and C's empty entry spares B, giving "-++". In the case after it B activates C, whose
    // default action then turns B off again, giving "--+".
    const std::vector<CascadeCase> cases = {
        {"without ON_ACTIVATE a menu deactivates every other", L"<MENU NAME=\"A\"/><MENU NAME=\"B\"/><MENU NAME=\"C\"/>",
         {L"A", L"B"}, L"-+-"},
        {"with ON_ACTIVATE entries the others stay",
         L"<MENU NAME=\"A\"/><MENU NAME=\"B\"><ON_ACTIVATE ACTIVATE=\"T_TRUE\"><MENU_NAMES>\"|C|\"</MENU_NAMES>"
         L"</ON_ACTIVATE></MENU><MENU NAME=\"C\" CREATE_DEFAULT_ON_ACTIVATEACTION=\"0\"><ON_ACTIVATE/></MENU>",
         {L"A", L"B"}, L"+++"},
        {"CREATE_DEFAULT_ON_ACTIVATEACTION adds the default beside its own",
         L"<MENU NAME=\"A\"/><MENU NAME=\"C\"><ON_ACTIVATE/></MENU><MENU NAME=\"B\" "
         L"CREATE_DEFAULT_ON_ACTIVATEACTION=\"1\"><ON_ACTIVATE ACTIVATE=\"T_TRUE\"><MENU_NAMES>\"|C|\"</MENU_NAMES>"
         L"</ON_ACTIVATE></MENU>",
         {L"A", L"B"}, L"-++"},
        {"a neutral action keeps a menu another action activates untouched",
         L"<MENU NAME=\"A\"/><MENU NAME=\"C\"/><MENU NAME=\"B\">"
         L"<ON_ACTIVATE ACTIVATE=\"T_TRUE\"><MENU_NAMES>\"|C|\"</MENU_NAMES></ON_ACTIVATE>"
         L"<ON_ACTIVATE ACTIVATE=\"T_NONE\"><MENU_NAMES>\"|C|\"</MENU_NAMES></ON_ACTIVATE></MENU>",
         {L"A", L"B"}, L"++-"},
        {"selection by id",
         L"<MENU NAME=\"A\" MENU_ID=\"5\"><ON_ACTIVATE/></MENU><MENU NAME=\"C\" MENU_ID=\"5\"><ON_ACTIVATE/></MENU>"
         L"<MENU NAME=\"B\"><ON_ACTIVATE ACTIVATE=\"1\"><MENU_IDS>\"|5|\"</MENU_IDS></ON_ACTIVATE></MENU>",
         {L"B"}, L"+++"},
        {"deactivating a menu runs its ON_DEACTIVATE",
         L"<MENU NAME=\"A\"><ON_ACTIVATE/><ON_DEACTIVATE ACTIVATE=\"T_TRUE\"><MENU_NAMES>\"|C|\"</MENU_NAMES>"
         L"</ON_DEACTIVATE></MENU><MENU NAME=\"C\"><ON_ACTIVATE/></MENU><MENU NAME=\"B\">"
         L"<ON_ACTIVATE ACTIVATE=\"T_FALSE\"><MENU_NAMES>\"|A|\"</MENU_NAMES></ON_ACTIVATE></MENU>",
         {L"A", L"B"}, L"-++"},
        {"an activation that activates a menu whose default deactivates the first",
         L"<MENU NAME=\"A\"/><MENU NAME=\"C\"/><MENU NAME=\"B\"><ON_ACTIVATE ACTIVATE=\"1\">"
         L"<MENU_NAMES>\"|C|\"</MENU_NAMES></ON_ACTIVATE></MENU>",
         {L"B"}, L"--+"},
        {"a copy of a prefab menu does not deactivate itself through the prefab's default action",
         L"<MENU NAME=\"A\"/><MENU NAME=\"B\" PREFAB=\"BASE\"/><MENU NAME=\"C\"/>", {L"A", L"B"}, L"-+-"},
    };
    for (const CascadeCase& test : cases) {
        SCOPED_TRACE(test.what);
        MenuScreen screen;
        // The prefab is there for each case but used only by the last one, where B must stay
        // active although its default action comes from BASE.
        screen.Load(L"<MENUS><PREFAB><MENUS><MENU NAME=\"BASE\"/></MENUS></PREFAB>" + test.menus + L"</MENUS>");
        for (const std::wstring& name : test.activate)
            screen.manager->SetActiveMenu(name, 0.0);
        EXPECT_EQ(States(screen, {L"A", L"B", L"C"}), test.states);
    }
}

TEST(MenuTest, ActivationShowsTheGUIsAndArmsTheActionsDeactivationTheReverse)
{
    MenuScreen screen(Window(L"W"));
    // N is there only to be activated: its default action is what deactivates M.
    screen.Load(L"<MENUS><MENU NAME=\"M\">" + Gui(L"W") + L"</MENU><MENU NAME=\"N\"/></MENUS>");
    const auto menu = screen.manager->Get(L"M");
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"OFF") << "deactivated at once when loaded";
    EXPECT_EQ(menu->GetActionsState(), -1);
    screen.manager->SetActiveMenu(L"M", 0.0);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON");
    // The actions follow the menu's state, 1 while it is active and -1 otherwise. Setting the
    // state they already have answers false.
    EXPECT_EQ(menu->GetActionsState(), 1);
    EXPECT_FALSE(menu->SetActionsState(1)) << "already armed";
    screen.manager->SetActiveMenu(L"N", 0.0);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"OFF");
    EXPECT_EQ(menu->GetActionsState(), -1);
}

// Follows the countdown from an activation to its signal. The name is reported by the manager's
// Update and not by SetActiveMenu, even when there is nothing to blend.
TEST(MenuTest, TheActivationIsReportedOneUpdateAfterItsBlendsEnd)
{
    MenuScreen screen(Window(L"W", 2.0));
    screen.Load(L"<MENUS><MENU NAME=\"M\">" + Gui(L"W") + L"</MENU><MENU NAME=\"N\"/></MENUS>");
    screen.manager->SetActiveMenu(L"N", 0.0);
    screen.manager->Update(0.1);
    EXPECT_EQ(screen.signals.activated, std::vector<std::wstring>{L"N"}) << "immediate: at the next update";
    screen.manager->SetActiveMenu(L"M", 1.0);
    // The window's speed of 2 gives a blend of 0.5 s.
    EXPECT_FLOAT_EQ(screen.manager->Get(L"M")->GetActivationCountdown(), 0.5f);
    // Leaves 0.2 s, so N is still the only name reported; the second update of 0.3 s passes the
    // end and reports M.
    screen.manager->Update(0.3);
    EXPECT_EQ(screen.signals.activated.size(), 1u);
    screen.manager->Update(0.3);
    EXPECT_EQ(screen.signals.activated, (std::vector<std::wstring>{L"N", L"M"}));
    // Deactivation ends any countdown, also when the menu was inactive already.
    screen.manager->SetActiveMenu(L"N", 1.0);
    // M was deactivated by N's default action already, so this is the repeated deactivation. A
    // countdown of -1 means none is running.
    screen.manager->Get(L"M")->SetInActive(0.0, true);
    EXPECT_EQ(screen.manager->Get(L"M")->GetActivationCountdown(), -1.0f);
}

TEST(MenuTest, AForcedGoalChangeReappliesAnActiveMenusGoalsThroughTheOverride)
{
    MenuScreen screen(Window(L"W"));
    // ALT plays OFF, so an active menu whose window goes OFF shows that the override was used.
    const std::wstring alt = L"<GUI_GOAL ALIAS=\"ALT\" ANIM_GOAL=\"OFF\"/>";
    screen.Load(L"<MENUS><MENU NAME=\"M\">" + Gui(L"W", {}, {}, alt) + L"</MENU></MENUS>");
    screen.manager->SetActiveMenu(L"M", 0.0);
    const auto menu = screen.manager->Get(L"M");
    // The reporting level is shared by the whole process, so it is kept here and put back at the
    // end. An ASSERT in between would return early and skip that, which is why the checks are
    // EXPECTs.
    const Engine::LogLevel::Enumeration level = static_cast<Engine::LogLevel::Enumeration>(
        Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).load());
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::L1;
    Engine::LogCapture capture;

    // Three times of setting are tried in turn. SET_LATER only stores the goal, and activating the
    // already active menu does not pick it up. FORCE_SET_LATER makes that same activation apply
    // the goals again. SET_NOW_IF_POSSIBLE needs no activation at all.
    menu->SetActivateGoal(L"ALT", 0, Menues::ActivateTime::SET_LATER);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON") << "SET_LATER shows nothing yet";
    screen.manager->SetActiveMenu(L"M", 0.0);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON") << "the active menu is left alone";
    menu->SetActivateGoal(L"ALT", 0, Menues::ActivateTime::FORCE_SET_LATER);
    screen.manager->SetActiveMenu(L"M", 0.0);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"OFF") << "the override re-applies the GUIs' goals";
    EXPECT_TRUE(Logged(capture, L"Menues::Menu::SetActive Override\"M\""));
    menu->SetActivateGoal(L"IN", 0, Menues::ActivateTime::SET_NOW_IF_POSSIBLE);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON") << "SET_NOW_IF_POSSIBLE on a resting active menu";
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = level;
}

TEST(MenuTest, AChainOfMenusActivatingEachOtherStopsAtTheNestingBound)
{
    // Each menu's activation activates the next: twenty changes nested in one another.
    std::wstring menus;
    // Each menu names the next one, and M19 names an M20 that does not exist. The ON_ACTIVATE
    // entries replace the default action, so menus reached earlier are not turned off again and
    // keep their state for the checks.
    for (int i = 0; i < 20; ++i) {
        menus += L"<MENU NAME=\"M" + std::to_wstring(i) + L"\"><ON_ACTIVATE ACTIVATE=\"1\"><MENU_NAMES>\"|M" +
                 std::to_wstring(i + 1) + L"|\"</MENU_NAMES></ON_ACTIVATE></MENU>";
    }
    MenuScreen screen;
    screen.Load(L"<MENUS>" + menus + L"</MENUS>");
    Engine::LogCapture capture;
    screen.manager->SetActiveMenu(L"M0", 0.0);
    EXPECT_TRUE(Logged(capture, L"nested deeper than 16 menu changes: refused"));
    // M1 lies within the bound of 16 and is activated, while M19 lies beyond it and keeps the
    // inactive state it got on loading. Changes made before the refusal are not rolled back.
    EXPECT_EQ(screen.manager->Get(L"M1")->GetState(), 1);
    EXPECT_EQ(screen.manager->Get(L"M19")->GetState(), -1);
    // Only M0 was set as the active menu; the others were activated by actions, which do not
    // change it.
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"M0");
}

} // namespace
