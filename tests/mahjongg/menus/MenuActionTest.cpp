// Menu actions: waits, several starts in one wait, refused starts, copies and trigger names,
// FORCE_DO_ALL, and menus whose actions switch to each other.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "mahjongg/menus/MenuAction.h"
#include "mahjongg/menus/MenuFixture.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "support/LogLines.h"

namespace {

using Menues::MenuAction;
using MenuTest::MenuScreen;
using MenuTest::Parse;

using TestSupport::Logged;

// Actions whose children throw the event "E".
std::shared_ptr<MenuAction> EventAction(MenuScreen& screen, const std::wstring& keys)
{
    // The action comes back loaded but not armed; a test calls SetActive when its listeners are
    // connected. Each entry in screen.signals.events then stands for one real start of the child.
    auto action = std::make_shared<MenuAction>(screen.manager.get());
    action->Load(Parse(L"<MENU_ACTION " + keys + L"><ACTION_CHILD TYPE=\"THROW_EVENT\" EVENT_NAME=\"E\"/></MENU_ACTION>"));
    return action;
}

// The parts are exact in binary: 0.5 - 0.25 - 0.25 is precisely 0, so the edge is hit without
// rounding. The next 0.01 takes the count-down below 0, and only then do the children start.
TEST(MenuActionTest, AWaitStartsTheChildrenOnceItHasRunPast)
{
    MenuScreen screen;
    const auto action = EventAction(screen, L"WAITTIMER=\"0.5\"");
    action->SetActive();
    EXPECT_TRUE(screen.signals.events.empty()) << "the null trigger's start waits";
    action->Update(0.25);
    action->Update(0.25);
    EXPECT_TRUE(screen.signals.events.empty()) << "a count-down at exactly 0 still waits";
    action->Update(0.01);
    EXPECT_EQ(screen.signals.events.size(), 1u);
}

// Counts the starts of children an action asks for.
struct StartRequests : SigSlot::has_slots {
    int count = 0;
    // Leaves the bool as it is, so it counts a request without refusing it.
    int onRequest(const std::wstring&, bool&)
    {
        ++count;
        return 0;
    }
};

// Each start gets its own wait instead of renewing the one already running.
TEST(MenuActionTest, TwoStartsInOneWaitStartTheChildrenTwice)
{
    MenuScreen screen;
    StartRequests requests;
    screen.manager->SignalActionStartRequest.connect(&requests, &StartRequests::onRequest);
    const auto action = EventAction(screen, L"WAITTIMER=\"1\"");
    action->SetActive();
    // The second start; the first came from SetActive through the null trigger.
    action->onTriggerStart(L"again");
    EXPECT_EQ(action->GetPendingWaits().size(), 2u);
    // 1.5 s ends both waits of 1 s in one step, so two requests go out. The event still comes
    // once, because a running child ignores a further start.
    action->Update(1.5);
    EXPECT_EQ(requests.count, 2);
    EXPECT_EQ(screen.signals.events.size(), 1u) << "the child already runs at the second start";
}

// Children whose start starts the action's trigger again, as a menu change that re-arms it does.
struct Restarter : SigSlot::has_slots {
    // A plain pointer that must be set before the first request arrives; the test's shared_ptr
    // keeps the action alive.
    MenuAction* action = nullptr;
    int count = 0;
    int onRequest(const std::wstring&, bool&)
    {
        ++count;
        // This runs inside the action's own Update, so a wait is added while the ended ones are
        // being worked off.
        action->onTriggerStart(L"again");
        return 0;
    }
};

// The step of 0.3 s is longer than the wait of 0.2 s. If the new wait were counted in the same
// step it would end at once, ask again and never finish.
TEST(MenuActionTest, AWaitThatRestartsItselfStartsOncePerStep)
{
    MenuScreen screen;
    const auto action = EventAction(screen, L"WAITTIMER=\"0.2\"");
    Restarter restarter;
    restarter.action = action.get();
    screen.manager->SignalActionStartRequest.connect(&restarter, &Restarter::onRequest);
    action->SetActive();
    for (int step = 1; step <= 3; ++step) {
        action->Update(0.3);
        EXPECT_EQ(restarter.count, step);
        EXPECT_EQ(action->GetPendingWaits().size(), 1u) << "the new wait counts from the next step";
    }
}

// The Update of 2 s would have ended the wait of 1 s, so the missing event shows that the wait was
// dropped and not just held.
TEST(MenuActionTest, DisarmingDropsTheWaits)
{
    MenuScreen screen;
    const auto action = EventAction(screen, L"WAITTIMER=\"1\"");
    action->SetActive();
    action->SetInActive();
    action->Update(2.0);
    EXPECT_TRUE(screen.signals.events.empty());
    EXPECT_TRUE(action->GetPendingWaits().empty());
}

// Says no through the reference: the action reads the flag back after the signal and does not
// start its children.
struct Refuser : SigSlot::has_slots {
    int onRequest(const std::wstring&, bool& allow)
    {
        allow = false;
        return 0;
    }
};

TEST(MenuActionTest, ARefusedStartLeavesTheChildrenAlone)
{
    MenuScreen screen;
    Refuser refuser;
    screen.manager->SignalActionStartRequest.connect(&refuser, &Refuser::onRequest);
    // The level belongs to the whole process, so the old value is kept to be put back.
    const Engine::LogLevel::Enumeration level =
        static_cast<Engine::LogLevel::Enumeration>(Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).load());
    // The cancel message goes out as a debug line, so the level is raised before the action is
    // armed.
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = Engine::LogLevel::L4;
    Engine::LogCapture capture;
    const auto action = EventAction(screen, L"NAME=\"QUIT\"");
    action->SetActive();
    // Put back before the checks, so that their outcome cannot leave the level raised.
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = level;
    EXPECT_TRUE(screen.signals.events.empty());
    EXPECT_FALSE(action->IsStarted());
    EXPECT_TRUE(Logged(capture, L"Menues::MenuAction::startChilds User canceled start \"QUIT\""));
}

// Covers both ways to copy an action: by PREFAB from a node and by the copy constructor.
TEST(MenuActionTest, CopiesAreNamedPCopyAndTriggersAfterTheirAction)
{
    MenuScreen screen;
    screen.Load(L"<MENUS><PREFAB><MENU_ACTIONS><MENU_ACTION NAME=\"BASE\" WAITTIMER=\"2\"><ACTION_CHILD TYPE=\"THROW_EVENT\"/>"
                L"</MENU_ACTION></MENU_ACTIONS></PREFAB></MENUS>");
    EXPECT_EQ(EventAction(screen, L"NAME=\"X\"")->GetTrigger()->GetName(), L"X_TRIGGER");
    const auto named = EventAction(screen, L"NAME=\"Y\" PREFAB=\"BASE\"");
    // The node is named Y, yet the trigger came along ready-made from the prefab, so no Y_TRIGGER
    // is built.
    EXPECT_EQ(named->GetTrigger()->GetName(), L"BASE_TRIGGER") << "the prefab's trigger keeps its name";
    EXPECT_EQ(named->GetChildren().size(), 2u) << "the node's children follow the prefab's";
    // CLEAR_CHILDS removes only the inherited child: 1 + 1 becomes 1, the node's own.
    EXPECT_EQ(EventAction(screen, L"PREFAB=\"BASE\" CLEAR_CHILDS=\"1\"")->GetChildren().size(), 1u);
    const MenuAction copy(*named);
    EXPECT_EQ(copy.GetName(), L"p_copy");
    EXPECT_EQ(copy.GetChildren().size(), 2u);
    // A copy has a trigger object of its own and does not share the source's.
    EXPECT_NE(copy.GetTrigger(), named->GetTrigger());
}

TEST(MenuActionTest, AMenusActionsArmWithItAndForceAllRunsPastAMenuChange)
{
    MenuScreen screen;
    // The first child leaves the menu, which disarms the action and its children: only with
    // FORCE_DO_ALL does the second child still throw its event.
    const auto file = [](const wchar_t* force) {
        // The key is pasted into the MENU_ACTION tag, so both files differ in nothing else.
        return std::wstring(L"<MENUS><MENU NAME=\"OTHER\"/><MENU NAME=\"M\"><MENU_ACTION ") + force +
               L"><ACTION_CHILD MENU=\"OTHER\"/><ACTION_CHILD TYPE=\"THROW_EVENT\" EVENT_NAME=\"AFTER\"/></MENU_ACTION>"
               L"</MENU></MENUS>";
    };
    screen.Load(file(L""));
    // With no wait and a null trigger the children run inside this call, so OTHER is already
    // active when it returns.
    screen.manager->SetActiveMenu(L"M", 0.0);
    EXPECT_EQ(screen.manager->GetActiveMenuName(), L"OTHER");
    EXPECT_TRUE(screen.signals.events.empty());

    // A second screen, so that neither the menus nor the events of the first run count here.
    MenuScreen forced;
    forced.Load(file(L"FORCE_DO_ALL=\"1\""));
    forced.manager->SetActiveMenu(L"M", 0.0);
    EXPECT_EQ(forced.signals.events, std::vector<std::wstring>{L"AFTER"});
}

// Each change arms an action that makes the next change inside the same call. Without a bound PING
// and PONG would nest until the stack ran out.
TEST(MenuActionTest, TwoMenusWhoseActionsSwitchToEachOtherStopAtTheNestingBound)
{
    MenuScreen screen;
    screen.Load(L"<MENUS><MENU NAME=\"PING\"><MENU_ACTION><ACTION_CHILD MENU=\"PONG\"/></MENU_ACTION></MENU>"
                L"<MENU NAME=\"PONG\"><MENU_ACTION><ACTION_CHILD MENU=\"PING\"/></MENU_ACTION></MENU></MENUS>");
    Engine::LogCapture capture;
    screen.manager->SetActiveMenu(L"PING", 0.0);
    EXPECT_TRUE(Logged(capture, L"nested deeper than 16 menu changes: refused"));
    // Which of the two menus is left active is not fixed here, only that the refusal leaves one.
    EXPECT_FALSE(screen.manager->GetActiveMenuName().empty());
}

} // namespace
