// The GUI system's cursor routing: focus, hot and input window, where holds, moves and stops go,
// the focus check and the input-window signals.

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/GUICursorFixture.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace CursorTest {

using Log = std::vector<std::wstring>;

// Remembers what each release told it.
class StopRecorder : public GUIWindow {
public:
    using GUIWindow::GUIWindow;
    std::vector<bool> overs;
    bool onCursorStop(Engine::Cursor& cursor, const CursorAction::Enumeration& action,
                      Engine::GUICursorEventProcessed& processed, bool releasedOver) override
    {
        // Notes the flag and passes the call on, so the window still does its usual work on a
        // release, such as clearing its pressed state.
        overs.push_back(releasedOver);
        return GUIWindow::onCursorStop(cursor, action, processed, releasedOver);
    }
};

struct InputSignals : SigSlot::has_slots {
    std::vector<std::wstring> log;
    Engine::GUISystem* system = nullptr;
    // Set by the set slot once: a slot that sets the input window again must not hang.
    Ptr redirect;
    int OnReleased()
    {
        log.push_back(L"released");
        return 0;
    }
    int OnSet(Ptr& window)
    {
        log.push_back(L"set " + window->GetName());
        // Moving out of `redirect` empties it, so the nested call made here finds nothing more to
        // redirect. The line above is logged before that call, which keeps the log in the order of
        // the calls.
        if (Ptr next = std::move(redirect))
            system->SetInputWindow(next);
        return 0;
    }
};

// The captured GUI-system lines.
Log SystemLines(const Engine::LogCapture& capture)
{
    // Filters by prefix, so the expected lists in the tests name just the Cursor and focusCheck
    // lines and do not depend on what else is logged.
    Log lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUISystem::Cursor") || message.starts_with(L"Engine::GUISystem::focusCheck"))
            lines.push_back(message);
    }
    return lines;
}

using CursorRouting = CursorFixture;

TEST_F(CursorRouting, PressAndReleaseOnAButtonClickIt)
{
    MoveTo(650.0f, 120.0f);
    const auto pressed = Press();
    // GUISYSTEM counts an event that was routed to a window, GUI one that the window took for
    // itself.
    EXPECT_EQ(pressed->GetCount(L"GUISYSTEM"), 1u);
    EXPECT_EQ(pressed->GetCount(L"GUI"), 0u) << "a button does not take its press";
    EXPECT_EQ(system.GetFocusWindow(), a);
    EXPECT_EQ(system.GetHotWindow(), a);
    EXPECT_EQ(system.GetInputWindow(), a);
    EXPECT_TRUE(a->GetState().focus);
    EXPECT_TRUE(a->GetState().inputWindow);

    const auto released = Release();
    EXPECT_EQ(released->GetCount(L"GUI"), 1u) << "the click takes the release";
    EXPECT_EQ(events.log, (Log{L"start A 0", L"system click A 0", L"click A 0", L"stop A 0"}));
    EXPECT_FALSE(system.GetHotWindow());
    EXPECT_EQ(system.GetInputWindow(), a);
}

TEST_F(CursorRouting, TheReleaseGoesToTheHotWindowWhereverTheCursorIs)
{
    auto recorder = std::make_shared<StopRecorder>(&system);
    recorder->SetSharedThis(recorder);
    recorder->SetName(L"R");
    // Covers the left half of B, where the presses at x 750 land.
    recorder->GetActualState().Shape().SetRelativ(GUITest::Rect(0.0f, 0.0f, 0.5f, 1.0f));
    TakeInput(*recorder);
    ASSERT_TRUE(b->AddSubWindow(recorder));

    PressAt(750.0f, 220.0f);
    EXPECT_EQ(system.GetHotWindow(), recorder);
    Release();
    PressAt(750.0f, 220.0f);
    MoveTo(650.0f, 120.0f);
    // The focus changes in the check that this update runs, not in the move before it. The
    // recorder stays the hot window all the same, so the release goes to it with `releasedOver`
    // false.
    Step(0.0);
    EXPECT_EQ(system.GetFocusWindow(), a);
    Release();
    EXPECT_EQ(recorder->overs, (std::vector<bool>{true, false}));
    EXPECT_FALSE(recorder->GetState().pressed[CursorAction::ACTION1]);
    EXPECT_FALSE(system.GetHotWindow());
}

TEST_F(CursorRouting, APressOnEmptySpaceClearsTheInputWindow)
{
    // Has to be alive while the lines are written, or the reporting levels could hold them back.
    const TestSupport::AllLogLevels levels;
    PressAt(650.0f, 120.0f);
    Release();
    ASSERT_EQ(system.GetInputWindow(), a);
    Engine::LogCapture capture;
    MoveTo(950.0f, 450.0f);
    Step(0.0);
    Press();
    EXPECT_FALSE(system.GetInputWindow());
    EXPECT_FALSE(system.GetHotWindow());
    EXPECT_FALSE(a->GetState().inputWindow);
    // The move is still sent to A, since the focus is checked afterwards in Step; the press then
    // finds no window and clears the input window.
    EXPECT_EQ(SystemLines(capture), (Log{L"Engine::GUISystem::CursorMove Focus: A X: 950 Y: 450",
                                         L"Engine::GUISystem::focusCheck Nothing Under Cursor!",
                                         L"Engine::GUISystem::CursorStart Nothing under Cursor! X: 950 Y: 450"}));
}

TEST_F(CursorRouting, HoldsAndMovesGoToTheHotThenTheFocusThenTheInputWindow)
{
    const TestSupport::AllLogLevels levels;
    // B becomes the input window; the cursor then rests on A.
    PressAt(850.0f, 200.0f);
    Release();
    MoveTo(650.0f, 120.0f);
    Step(0.0);
    Engine::LogCapture capture;
    Engine::ProcessedList hold(L"HOLD");
    // Nothing is pressed, so there is no hot window, and the hold goes to the focus window A
    // although B is the input window.
    system.CursorHold(cursor, CursorAction::ACTION3, hold);
    EXPECT_EQ(hold.GetCount(L"GUISYSTEM"), 1u);
    // This press also makes A the input window, which is why the last hold, with neither a hot nor
    // a focus window left, goes to A and not to B.
    Press();
    system.CursorHold(cursor, CursorAction::ACTION1, hold);
    MoveTo(660.0f, 120.0f);
    Release();
    MoveTo(950.0f, 450.0f);
    Step(0.0);
    system.CursorHold(cursor, CursorAction::ACTION3, hold);
    EXPECT_EQ(SystemLines(capture), (Log{
                                        L"Engine::GUISystem::CursorHold Focus: A",
                                        L"Engine::GUISystem::CursorStart Focus/Hot: A X: 650 Y: 120",
                                        L"Engine::GUISystem::CursorHold Hot: A",
                                        L"Engine::GUISystem::CursorMove Hot: A X: 660 Y: 120",
                                        L"Engine::GUISystem::CursorStop Hot: A X: 660 Y: 120",
                                        L"Engine::GUISystem::CursorMove Focus: A X: 950 Y: 450",
                                        L"Engine::GUISystem::focusCheck Nothing Under Cursor!",
                                        L"Engine::GUISystem::CursorHold SendInputTo: A",
                                    }));
}

TEST_F(CursorRouting, AStopOfAnotherActionOrWithoutAPressIsIgnored)
{
    EXPECT_EQ(Release()->GetCount(L"GUISYSTEM"), 0u);
    PressAt(650.0f, 120.0f);
    // The hot window belongs to the action that pressed it: the end of ACTION2 is not routed and
    // leaves the first press running.
    EXPECT_EQ(Release(CursorAction::ACTION2)->GetCount(L"GUISYSTEM"), 0u);
    EXPECT_EQ(system.GetHotWindow(), a);
    EXPECT_EQ(Release()->GetCount(L"GUISYSTEM"), 1u);
}

TEST_F(CursorRouting, TheEndOfASecondButtonPressClearsTheInputWindow)
{
    // ACTION2 makes A the input window just as ACTION1 does, but its end clears it again. After
    // ACTION1 the input window stays, as PressAndReleaseOnAButtonClickIt checks.
    PressAt(650.0f, 120.0f, CursorAction::ACTION2);
    EXPECT_EQ(system.GetInputWindow(), a);
    MoveTo(950.0f, 450.0f);
    Release(CursorAction::ACTION2);
    EXPECT_FALSE(system.GetInputWindow());
}

TEST_F(CursorRouting, TheFocusStaysOnAWindowBeingDragged)
{
    const TestSupport::AllLogLevels levels;
    // Each move checks the focus before the window follows the cursor.
    system.SetConstantFocusCheck(false);
    PressAt(300.0f, 350.0f);
    ASSERT_EQ(system.GetFocusWindow(), panel);
    // While it is pressed for a drag the panel refuses to give up the focus, so the check in the
    // next move leaves it there although the cursor reaches A.
    EXPECT_FALSE(panel->CanLoseFocus());
    Engine::LogCapture capture;
    MoveTo(650.0f, 120.0f);
    EXPECT_EQ(system.GetFocusWindow(), panel);
    EXPECT_FALSE(a->GetState().focus);
    // The drag adds the cursor's way, (350, -230), to corners that began at (100,100)-(500,400):
    // 100 + 350 = 450 and 100 - 230 = -130.
    ExpectCorners(QuadOf(*panel), {{450, -130}, {850, -130}, {850, 170}, {450, 170}});
    Release();
    EXPECT_TRUE(panel->CanLoseFocus());
    MoveTo(950.0f, 450.0f);
    EXPECT_FALSE(system.GetFocusWindow());
    // With the constant check off, the focus check comes before the move is sent, the reverse of
    // the order in APressOnEmptySpaceClearsTheInputWindow. So the last move finds no focus window
    // and goes to the input window.
    EXPECT_EQ(SystemLines(capture), (Log{L"Engine::GUISystem::CursorMove Hot: PANEL X: 650 Y: 120",
                                         L"Engine::GUISystem::CursorStop Hot: PANEL X: 650 Y: 120",
                                         L"Engine::GUISystem::focusCheck Nothing Under Cursor!",
                                         L"Engine::GUISystem::CursorMove SendInputTo: PANEL X: 950 Y: 450"}));
}

TEST_F(CursorRouting, ThePressBringsItsWindowToTheFront)
{
    // The window list runs from back to front, so the window in front is the last name.
    const auto names = [this] {
        Log result;
        for (const Ptr& window : system.GetWindows())
            result.push_back(window->GetName());
        return result;
    };
    PressAt(300.0f, 200.0f);
    Release();
    EXPECT_EQ(names(), (Log{L"A", L"B", L"PANEL"}));
    Step(0.0);
    EXPECT_EQ(names(), (Log{L"A", L"B", L"PANEL"})) << "the re-sort keeps it in front of its layer";
}

TEST_F(CursorRouting, InputWindowOnDoubleClickOnly)
{
    system.SetSetInputWindowOnDblOnly(true);
    PressAt(650.0f, 120.0f);
    Release();
    EXPECT_FALSE(system.GetInputWindow()) << "a single press does not make the input window";

    Engine::ProcessedList processed(L"BUTTONDOWN");
    system.CursorStartDBL(cursor, CursorAction::ACTION1, processed);
    EXPECT_EQ(system.GetInputWindow(), a);
    Press();
    Release();
    EXPECT_EQ(system.GetInputWindow(), a) << "a single press keeps the input window on itself";

    // A single press on B does not make it the input window, but it does take that role away from
    // A.
    PressAt(850.0f, 200.0f);
    Release();
    EXPECT_FALSE(system.GetInputWindow());
    // T_FALSE on the window outweighs the system's setting, so a single press is now enough for B.
    b->GetActualState().Options().SetOverrideSetInputWindowOnDblOnly(Engine::TriState::T_FALSE);
    PressAt(850.0f, 200.0f);
    Release();
    EXPECT_EQ(system.GetInputWindow(), b);
}

TEST_F(CursorRouting, InputWindowSignalsComeAfterTheStateIsSettled)
{
    InputSignals signals;
    signals.system = &system;
    system.sigInputWindowReleased.connect(&signals, &InputSignals::OnReleased);
    system.sigInputWindowSet.connect(&signals, &InputSignals::OnSet);
    system.SetInputWindow(a);
    system.SetInputWindow(a);
    // Setting the same window again signals again, and "released" comes even when no window was
    // set before.
    EXPECT_EQ(signals.log, (Log{L"released", L"set A", L"released", L"set A"}));
    EXPECT_TRUE(a->GetState().inputWindow);

    signals.log.clear();
    // From here on, setting the window that already is the input window stays silent.
    system.SetSendInputChangeOnChangeOnly(true);
    system.SetInputWindow(a);
    EXPECT_TRUE(signals.log.empty());

    // A slot that moves the input window on at once.
    signals.redirect = b;
    // The set slot calls SetInputWindow for B while this call is still running. The outer call
    // must not write its own window after the signals, or PANEL would win over B.
    system.SetInputWindow(panel);
    EXPECT_EQ(signals.log, (Log{L"released", L"set PANEL", L"released", L"set B"}));
    EXPECT_EQ(system.GetInputWindow(), b);
    EXPECT_FALSE(panel->GetState().inputWindow);
    EXPECT_FALSE(a->GetState().inputWindow);
}

TEST_F(CursorRouting, TheWindowsOverrideDecidesWhetherASinglePressSetsTheInputWindow)
{
    // T_NONE follows the system's setting. T_TRUE asks for a double click and T_FALSE accepts a
    // single press, even against that setting.
    struct Case {
        bool dblOnly;
        Engine::TriState::Enumeration override;
        bool takesInput;
    } cases[] = {
        {false, Engine::TriState::T_NONE, true},
        {false, Engine::TriState::T_TRUE, false},
        {true, Engine::TriState::T_NONE, false},
        {true, Engine::TriState::T_FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.override));
        SCOPED_TRACE(c.dblOnly);
        // Clears what the previous case left, since A would otherwise still be the input window
        // when a press is expected not to set it.
        system.SetInputWindow(nullptr);
        system.SetSetInputWindowOnDblOnly(c.dblOnly);
        a->GetActualState().Options().SetOverrideSetInputWindowOnDblOnly(c.override);
        PressAt(650.0f, 120.0f);
        Release();
        EXPECT_EQ(system.GetInputWindow(), c.takesInput ? a : nullptr);
    }
}

TEST_F(CursorRouting, AnInputWindowSlotMayMoveTheInputWindowDuringARoutedPress)
{
    InputSignals signals;
    signals.system = &system;
    system.sigInputWindowReleased.connect(&signals, &InputSignals::OnReleased);
    system.sigInputWindowSet.connect(&signals, &InputSignals::OnSet);
    signals.redirect = b;
    // Here the nested SetInputWindow comes from inside the routing of a press. The input window
    // ends up at B, while the focus stays on A, where the cursor is.
    PressAt(650.0f, 120.0f);
    Release();
    EXPECT_EQ(signals.log, (Log{L"released", L"set A", L"released", L"set B"}));
    EXPECT_EQ(system.GetInputWindow(), b);
    EXPECT_EQ(system.GetFocusWindow(), a);
}

TEST_F(CursorRouting, AWindowThatDropsItsStateByItselfIsLetGoOnce)
{
    Engine::GUIOptions& options = a->GetActualState().Options();
    options.SetBlendInTime(0.25f);
    options.SetBlendOutTime(0.125f);
    system.SetFocusWindow(a);
    system.SetInputWindow(a);
    // A mark equal to the blend-in time means fully shown, so the fade out has to start with the
    // whole blend-out time, 0.125.
    a->GetState().markTime = 0.25f;
    int released = 0;
    struct Counter : SigSlot::has_slots {
        int* count;
        int On()
        {
            ++*count;
            return 0;
        }
    } counter;
    counter.count = &released;
    system.sigInputWindowReleased.connect(&counter, &Counter::On);

    // Disabling A takes both the focus and the input window from it, and the released signal must
    // come once for the two losses together.
    options.SetEnabled(false);
    a->SetDirty(false, false, false, true);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(system.GetFocusWindow());
    EXPECT_FALSE(system.GetInputWindow());
    EXPECT_EQ(released, 1);
    // Faded out from full once: the first loss keeps the mark (the input state still shows it),
    // the second takes it to BLEND_OUT_TIME.
    EXPECT_FLOAT_EQ(a->GetState().markTime, 0.125f);
}

TEST_F(CursorRouting, ADoubleClickLeavesNoPressRunning)
{
    MoveTo(650.0f, 120.0f);
    Engine::ProcessedList processed(L"BUTTONDOWN");
    system.CursorStartDBL(cursor, CursorAction::ACTION1, processed);
    EXPECT_EQ(processed.GetCount(L"GUISYSTEM"), 1u);
    // The double-click start leaves no hot window behind, so the release after it is not routed
    // and cannot add a click.
    EXPECT_FALSE(system.GetHotWindow());
    EXPECT_EQ(Release()->GetCount(L"GUISYSTEM"), 0u);
    EXPECT_EQ(std::count(events.log.begin(), events.log.end(), L"click A 0"), 0);
}

TEST_F(CursorRouting, ADragOnTheInputThreadMeetsTheUpdateOnAnother)
{
    // The update reads the shapes, press times and focus that the drag writes: routing takes
    // the lock the update holds.
    std::atomic<bool> done{false};
    std::thread updates([&] {
        // Updates run without a pause until the drag is over, which gives the two threads many
        // chances to meet.
        while (!done.load())
            Step(1.0 / 240.0);
    });
    MoveTo(300.0f, 350.0f);
    Press();
    for (int i = 1; i <= 200; ++i)
        MoveTo(300.0f + static_cast<float>(i), 350.0f);
    Release();
    // The update thread is stopped and joined before the results are read, so nothing changes them
    // in the meantime.
    done.store(true);
    updates.join();
    EXPECT_EQ(system.GetFocusWindow(), panel);
    // The drag ends 200 pixels to the right of its start: 100 + 200 = 300 and 500 + 200 = 700,
    // with y unchanged.
    ExpectCorners(QuadOf(*panel), {{300, 100}, {700, 100}, {700, 400}, {300, 400}});
}

} // namespace CursorTest
