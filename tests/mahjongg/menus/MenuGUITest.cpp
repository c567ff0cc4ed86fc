// Menu GUIs: when their blends start and finish by delay type and speed, when each window gets
// its goal, re-activation at rest, dropped pending changes, sleeping windows and goal names.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "mahjongg/menus/MenuFixture.h"
#include "mahjongg/menus/MenuGUI.h"
#include "support/LogLines.h"

namespace {

using MenuTest::Gui;
using MenuTest::MenuScreen;
using MenuTest::Parse;
using MenuTest::Window;

constexpr double kStep = 0.05;

// The first time, in steps of kStep from the change, at which each window was sent ON.
std::map<std::wstring, double> WhenShown(MenuScreen& screen, Menues::MenuGUI& gui,
                                         const std::vector<std::wstring>& windows)
{
    // A window that is never sent ON stays out of this map, so the caller has to test for its name
    // before reading a time.
    std::map<std::wstring, double> when;
    // Step 0 looks before any update has run, so a goal sent by the activation itself counts as
    // time 0. The search ends once each window has been seen, or after 80 steps, which is 4 s.
    for (int step = 0; step <= 80 && when.size() < windows.size(); ++step) {
        const double now = step * kStep;
        // Only the menu GUI is stepped, not the GUI system, so the result depends on when a goal
        // was sent and not on how far the window has blended.
        if (step > 0)
            gui.Update(kStep);
        for (const std::wstring& window : windows) {
            // The request stays ON after it was sent, so without the contains check later steps
            // would overwrite the first time.
            if (!when.contains(window) && screen.Requested(window) == L"ON")
                when[window] = now;
        }
    }
    return when;
}

// One activation of a single GUI tree: the windows to load, the GUI text, the speed and the start
// and finish of the other menus' blends go in. The returned start and finish, and the second at
// which each named window is sent ON, are expected back.
struct TimingCase {
    const char* what;
    std::wstring windows;
    std::wstring gui;
    double speed;
    float parentStart;
    float parentFinish;
    float start;
    float finish;
    std::map<std::wstring, double> shown;
};

// Checks each case twice: first the times that the activation returns, then, by stepping the GUI,
// the moment at which the windows really get their goal. The two can differ: a GUI with
// PARENT_IGNORE_DELAY reports 0 to its caller while its window still waits 0.5 s.
TEST(MenuGUITest, DelayTypesAndSpeedDecideWhenBlendsStartAndFinish)
{
    // Delays and blends are both divided by the speed: at speed 2 a delay of 0.5 gives 0.25 s and
    // a 1 s blend gives 0.5 s, so the finish is 0.75. With CHILDS_STARTED the child starts at 0.5,
    // the parent adds 0.25 and blends for 1 s, giving 0.75 and 1.75. With PARENT_FINISHED 0.8 plus
    // 0.1 gives 0.9, and the blend ends at 1.9.
    const std::vector<TimingCase> cases = {
        {"a delay of 0.5 at speed 2 waits 0.25 s", Window(L"W"), Gui(L"W", L"DELAY=\"0.5\""), 2.0, 0.0f, 0.0f, 0.25f,
         0.75f, {{L"W", 0.25}}},
        {"at speed 0 everything is at once", Window(L"W"), Gui(L"W", L"DELAY=\"0.5\""), 0.0, 0.0f, 0.0f, 0.0f, 0.0f,
         {{L"W", 0.0}}},
        {"a negative speed takes the default speed (1)", Window(L"W", 2.0), Gui(L"W", L"DELAY=\"0.5\""), -1.0, 0.0f,
         0.0f, 0.5f, 1.0f, {{L"W", 0.5}}},
        {"CHILDS_FINISHED waits for the child's 1 s blend", Window(L"P") + Window(L"C"),
         Gui(L"P", L"DELAY_TYPE=\"CHILDS_FINISHED\"", {}, Gui(L"C")), 1.0, 0.0f, 0.0f, 1.0f, 2.0f,
         {{L"P", 1.0}, {L"C", 0.0}}},
        {"a child that ignores the delay lets its parent start at once", Window(L"P") + Window(L"C"),
         Gui(L"P", L"DELAY_TYPE=\"CHILDS_FINISHED\"", {}, Gui(L"C", L"PARENT_IGNORE_DELAY=\"1\"")), 1.0, 0.0f, 0.0f,
         0.0f, 1.0f, {{L"P", 0.0}, {L"C", 0.0}}},
        {"CHILDS_STARTED waits for the child's delayed start", Window(L"P") + Window(L"C"),
         Gui(L"P", L"DELAY_TYPE=\"CHILDS_STARTED\" DELAY=\"0.25\"", {}, Gui(L"C", L"DELAY=\"0.5\"")), 1.0, 0.0f, 0.0f,
         0.75f, 1.75f, {{L"P", 0.75}, {L"C", 0.5}}},
        {"PARENT_FINISHED counts from the end of the other menus' blends", Window(L"W"),
         Gui(L"W", L"DELAY_TYPE=\"PARENT_FINISHED\" DELAY=\"0.1\""), 1.0, 0.2f, 0.8f, 0.9f, 1.9f, {{L"W", 0.9}}},
        {"PARENT_STARTED counts from their start", Window(L"W"),
         Gui(L"W", L"DELAY_TYPE=\"PARENT_STARTED\" DELAY=\"0.1\""), 1.0, 0.2f, 0.8f, 0.3f, 1.3f, {{L"W", 0.3}}},
        {"a GUI that ignores the delay reports only its children", Window(L"W"),
         Gui(L"W", L"DELAY=\"0.5\"", L"PARENT_IGNORE_DELAY=\"1\""), 1.0, 0.0f, 0.0f, 0.0f, 0.0f, {{L"W", 0.5}}},
    };
    for (const TimingCase& test : cases) {
        SCOPED_TRACE(test.what);
        MenuScreen screen(test.windows);
        // The GUI gets a raw pointer to the manager, so the screen that owns the manager is
        // declared first and destroyed last.
        Menues::MenuGUI gui(screen.manager.get(), Parse(test.gui));
        // The first flag chooses activation. The second skips a GUI that is already activated,
        // which has no effect on this fresh one.
        const Menues::TransitionTimes times =
            gui.activateDeactivate(true, true, test.parentStart, test.parentFinish, test.speed, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(times.start, test.start);
        EXPECT_FLOAT_EQ(times.finish, test.finish);
        std::vector<std::wstring> names;
        for (const auto& [name, at] : test.shown)
            names.push_back(name);
        // Has to run after the activation, since its step 0 reads the goals that the activation
        // sent at once.
        const std::map<std::wstring, double> shown = WhenShown(screen, gui, names);
        for (const auto& [name, at] : test.shown) {
            // An ASSERT, because at() would throw below for a window that was never sent ON.
            ASSERT_TRUE(shown.contains(name)) << "window " << name.size();
            // Sent in the update whose step holds the expected time.
            EXPECT_GE(shown.at(name) + 1e-4, at) << "window sent ON too early";
            // For an expected 0.25 both checks together accept steps at 0.25 and 0.30 and refuse
            // 0.20 and 0.35, so a rounding error in the summed steps may cost one update.
            EXPECT_LT(shown.at(name) - kStep, at + 1e-4) << "window sent ON too late";
        }
    }
}

TEST(MenuGUITest, AMenuWaitsForTheScreenItReplacesToFadeOut)
{
    // OLD's window fades out in 0.8 s (speed 1.25); NEW's GUI waits for that, plus 0.1 s.
    MenuScreen screen(Window(L"OLD_W", 1.25) + Window(L"NEW_W"));
    // Neither menu has an ON_ACTIVATE, so activating NEW deactivates OLD by the default action,
    // and that is the blend NEW waits for.
    screen.Load(L"<MENUS><MENU NAME=\"OLD\">" + Gui(L"OLD_W") + L"</MENU><MENU NAME=\"NEW\">" +
                Gui(L"NEW_W", L"DELAY_TYPE=\"PARENT_FINISHED\" DELAY=\"0.1\"") + L"</MENU></MENUS>");
    // Speed 0 brings OLD up without a blend, so its fade out starts from rest.
    screen.manager->SetActiveMenu(L"OLD", 0.0);
    screen.manager->SetActiveMenu(L"NEW", 1.0);
    EXPECT_EQ(screen.Requested(L"OLD_W"), L"OFF");
    EXPECT_NE(screen.Requested(L"NEW_W"), L"ON");
    // The countdown covers the whole change: 0.8 s fade out, 0.1 s delay and 1 s for NEW_W's own
    // blend.
    EXPECT_FLOAT_EQ(screen.manager->Get(L"NEW")->GetActivationCountdown(), 1.9f);
    double shownAt = -1.0;
    // The negative start value marks "not seen yet" and ends the loop at the first sighting. If 40
    // steps (2 s) pass without one, it stays -1 and the lower bound below fails.
    for (int step = 1; step <= 40 && shownAt < 0.0; ++step) {
        screen.manager->Update(kStep);
        if (screen.Requested(L"NEW_W") == L"ON")
            shownAt = step * kStep;
    }
    EXPECT_GE(shownAt + 1e-4, 0.9);
    EXPECT_LT(shownAt - kStep, 0.9 + 1e-4);
}

TEST(MenuGUITest, ReactivatingAGUIAtRestAppliesItsGoalAtOnceAndAddsNoTime)
{
    MenuScreen screen(Window(L"W"));
    Menues::MenuGUI gui(screen.manager.get(), Parse(Gui(L"W", L"DELAY=\"0.5\"")));
    // Speed 0 ignores the delay and the blend, so the GUI is at rest in its ON goal when it is
    // activated again.
    gui.activateDeactivate(true, true, 0.0f, 0.0f, 0.0, 0.0f, 0.0f);
    ASSERT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"ON");
    ASSERT_TRUE(gui.IsGoalReached(true));
    // With the second flag false the GUI is handled again instead of skipped. From another state
    // the delay would give a start of 0.5 and a finish of 1.5; at rest both are 0.
    const Menues::TransitionTimes times = gui.activateDeactivate(true, false, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    EXPECT_EQ(times.start, 0.0f);
    EXPECT_EQ(times.finish, 0.0f);
    EXPECT_EQ(gui.GetPendingCount(), 0u);
    // Already activated and skipped: nothing at all.
    EXPECT_EQ(gui.activateDeactivate(true, true, 0.5f, 0.5f, 1.0, 0.0f, 0.0f).start, 0.0f);
}

TEST(MenuGUITest, ANewChangeDropsTheChangeStillWaiting)
{
    MenuScreen screen(Window(L"P") + Window(L"C"));
    Menues::MenuGUI gui(screen.manager.get(), Parse(Gui(L"P", L"DELAY=\"0.5\"", {}, Gui(L"C", L"DELAY=\"0.5\""))));
    gui.activateDeactivate(true, true, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    // The count covers a GUI's own waiting change and not those of its children, so parent and
    // child are checked one by one.
    ASSERT_EQ(gui.GetPendingCount(), 1u);
    ASSERT_EQ(gui.GetSubGUIs().at(0).GetPendingCount(), 1u);
    // Speed 0 makes the new change immediate, so nothing of it may be left waiting either.
    gui.activateDeactivate(false, true, 0.0f, 0.0f, 0.0, 0.0f, 0.0f);
    EXPECT_EQ(gui.GetPendingCount(), 0u);
    EXPECT_EQ(gui.GetSubGUIs().at(0).GetPendingCount(), 0u);
    // Goes past the 0.5 s at which the dropped activation was due; had it survived, it would turn
    // the windows ON here.
    gui.Update(1.0);
    EXPECT_EQ(screen.Find(L"P")->GetCurrentGoalName(), L"OFF");
    EXPECT_EQ(screen.Find(L"C")->GetCurrentGoalName(), L"OFF");
}

TEST(MenuGUITest, ASleepingGUIsWindowsSleepAfterTheirBlendAndWakeOnActivation)
{
    // The window blends OFF in 2 s (speed 0.5); sleeping 1.5 times as long.
    MenuScreen screen(Window(L"W", 0.5));
    Menues::MenuGUI gui(screen.manager.get(),
                        Parse(Gui(L"W", {}, L"SET_TO_SLEEP=\"1\" SET_TO_SLEEP_MULT=\"1.5\"")));
    gui.activateDeactivate(false, true, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    // The 2 s blend times 1.5.
    EXPECT_FLOAT_EQ(screen.Find(L"W")->GetSleepCountdown(), 3.0f);
    gui.activateDeactivate(true, true, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    // A value of -1 means that no countdown runs.
    EXPECT_EQ(screen.Find(L"W")->GetSleepCountdown(), -1.0f);
}

TEST(MenuGUITest, AScreenBlendedOutStopsUpdatingOnceHiddenAndBlendedInUpdatesAgain)
{
    // OFF hides the window with a blend of 2 s (speed 0.5), ON shows it again.
    MenuScreen screen(L"<WINDOW NAME=\"W\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"FULL\">"
                      L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS>"
                      L"<OPTION_GOALS><OPTION_GOAL NAME=\"SHOW\" VISIBLE=\"1\"/><OPTION_GOAL NAME=\"HIDE\" "
                      L"VISIBLE=\"0\"/></OPTION_GOALS><ANIM_GOALS>"
                      L"<ANIM_GOAL NAME=\"ON\" SHAPE=\"FULL\" OPTIONS=\"SHOW\" SPEED=\"0.5\"/>"
                      L"<ANIM_GOAL NAME=\"OFF\" SHAPE=\"FULL\" OPTIONS=\"HIDE\" SPEED=\"0.5\"/>"
                      L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>");
    Menues::MenuGUI gui(screen.manager.get(), Parse(Gui(L"W")));
    GUITest::SteppedTimer timer;
    // 0.25 is exact in binary, so the sum has no rounding error and step(5.0) runs exactly 20
    // updates.
    const auto step = [&screen, &timer](double seconds) {
        for (double passed = 0.0; passed < seconds; passed += 0.25) {
            timer.Step(0.25);
            screen.gui.Update(timer);
        }
    };
    const std::shared_ptr<Engine::GUIWindow> window = screen.Find(L"W");
    // Serves as a clock of the window's own updates: it grows by the stepped time while the window
    // is updated and stands still when it is not.
    const auto updatedFor = [&window] { return window->GetState().releaseTime[0]; };
    gui.activateDeactivate(false, true, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    step(5.0);
    EXPECT_EQ(window->GetCurrentGoalName(), L"OFF");
    EXPECT_FALSE(window->IsShown());
    const float stoppedAt = updatedFor();
    EXPECT_GE(stoppedAt, 2.0f) << "the blend ran to its end";
    EXPECT_LE(stoppedAt, 4.0f) << "at most a second more once hidden";
    // Five more seconds must add nothing, hence the exact comparison.
    step(5.0);
    EXPECT_EQ(updatedFor(), stoppedAt);

    gui.activateDeactivate(true, true, 0.0f, 0.0f, 1.0, 0.0f, 0.0f);
    // Longer than the 2 s blend, so ON is reached. The clock must gain the full 3 s, so updates
    // resume with the first step.
    step(3.0);
    EXPECT_EQ(window->GetCurrentGoalName(), L"ON");
    EXPECT_TRUE(window->IsShown());
    EXPECT_FLOAT_EQ(updatedFor(), stoppedAt + 3.0f);
}

TEST(MenuGUITest, GoalNamesFallBackOnlyWhereTheRuleSays)
{
    MenuScreen screen(Window(L"W"));
    // ALT plays the window's OFF goal, so its use can be told from IN by looking at the window.
    const std::wstring goals = L"<GUI_GOAL ALIAS=\"ALT\" ANIM_GOAL=\"OFF\"/>";
    Menues::MenuGUI gui(screen.manager.get(), Parse(Gui(L"W", {}, {}, goals)));
    EXPECT_EQ(gui.GetActivateGoalName(), L"IN") << "chosen from the default at load";
    // The second argument is the rule for an unknown name, the third whether the windows change
    // now.
    gui.SetActivateGoal(L"ALT", 0, false);
    EXPECT_EQ(gui.GetActivateGoalName(), L"ALT");
    gui.SetActivateGoal(L"MISSING", 0, false);
    EXPECT_EQ(gui.GetActivateGoalName(), L"ALT") << "an unknown name keeps the current one";
    gui.SetActivateGoal(L"MISSING", 1, false);
    EXPECT_EQ(gui.GetActivateGoalName(), L"IN") << "with the rule T_TRUE the default is taken";
    gui.SetDeActivateGoal(L"ALT", 0, true);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"OFF") << "now: the windows show it at once";
}

TEST(MenuGUITest, LoadWarnsOfGoalsWithoutAliasesAndRefusesHugeGUIs)
{
    MenuScreen screen(Window(L"W"));
    // Loading happens in the constructor of the GUI, so the capture has to exist before it.
    Engine::LogCapture capture;
    Menues::MenuGUI gui(screen.manager.get(), Parse(Gui(L"W", {}, {}, L"<GUI_GOAL ANIM_GOAL=\"ON\"/>")));
    EXPECT_TRUE(gui.WasLoaded());
    bool warned = false;
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        warned = warned || message.find(L"Menues::MenuGUI::Load MenuGUIGoal unnamed!") != std::wstring::npos;
    EXPECT_TRUE(warned);

    // A GUI with exactly kMaxElements goals is refused already.
    std::wstring many;
    for (std::size_t i = 0; i < Menues::MenuGUI::kMaxElements; ++i)
        many += L"<GUI_GOAL ALIAS=\"G" + std::to_wstring(i) + L"\" ANIM_GOAL=\"ON\"/>";
    const Menues::MenuGUI huge(screen.manager.get(), Parse(L"<GUI>" + many + L"</GUI>"));
    EXPECT_FALSE(huge.WasLoaded());
    // The refused GUI comes first on purpose: the valid one behind it shows that reading of the
    // menu's GUIs ends there.
    screen.Load(L"<MENUS><MENU NAME=\"M\"><GUI>" + many + L"</GUI>" + Gui(L"W") + L"</MENU></MENUS>");
    EXPECT_TRUE(screen.manager->Get(L"M")->GetGUIs().empty()) << "the refused GUI and the ones after it are dropped";
}

} // namespace
