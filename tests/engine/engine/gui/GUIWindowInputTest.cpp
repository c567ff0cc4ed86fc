// The window's side of the cursor traffic: what a press grabs, drags and resizes, clicks and
// double clicks, the walk to the ancestors, focus hand-over, bringing to the front and the
// navigation candidates.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/GEOM.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUICursorFixture.h"
#include "engine/engine/gui/GUIInputCandidate.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"

namespace CursorTest {

using Log = std::vector<std::wstring>;
using Engine::GUIEventPropagation;

// The list keeps one entry per window, in the order of first adding, and its consumed mark can be
// set but not taken back. One consumed entry is enough for IsProcessed.
TEST(GUICursorEventProcessed, AWindowStandsOnceAndStaysConsumed)
{
    auto window = std::make_shared<GUIWindow>();
    auto other = std::make_shared<GUIWindow>();
    Engine::GUICursorEventProcessed list;
    EXPECT_FALSE(list.IsProcessed());
    list.Add(window, false);
    list.Add(other, false);
    EXPECT_FALSE(list.IsProcessed());
    // Adding true first and false second is what tests the sticky mark: a plain overwrite would
    // leave the entry unconsumed. Neither call makes a new entry, so the size stays 2.
    list.Add(window, true);
    list.Add(window, false);
    ASSERT_EQ(list.GetEntries().size(), 2u);
    EXPECT_EQ(list.GetEntries()[0].window, window);
    EXPECT_TRUE(list.GetEntries()[0].consumed);
    EXPECT_FALSE(list.GetEntries()[1].consumed);
    EXPECT_TRUE(list.IsProcessed());
}

using WindowInput = CursorFixture;

// The relative margin is tried first, as a share of the window's size, and the pixel distance
// decides where it finds no edge. The codes seen here are 0 for the top left corner, 7 for the
// left edge, 8 for the inside and 9 for a point too far out.
TEST_F(WindowInput, APressGrabsByTheRelativeMarginThenByPixels)
{
    // A 200 x 200 window at (100, 100).
    Place(*a, 100.0f, 100.0f, 300.0f, 300.0f);
    const Engine::QUAD<float> quad = QuadOf(*a);
    struct Case {
        float relativeMargin;
        float pixels;
        cml::vector2f at;
        int code;
    };
    // With a margin of 0.1, x = 110 gives (110 - 100) / 200 = 0.05 and grabs the left edge, while
    // x = 160 gives 0.3 and does not. A margin of 0.6 reaches past the centre at 0.5, so even the
    // middle counts as the top left corner, although 8 pixels alone would call it inside. Outside
    // the window, x = 95 is 5 pixels away and still the edge; x = 80 is 20 pixels away and misses.
    const Case cases[] = {
        {0.1f, 8.0f, {110.0f, 200.0f}, 7},                                             // (0.05, 0.5): left edge
        {0.1f, 8.0f, {110.0f, 110.0f}, 0},                                             // (0.05, 0.05): top left
        {0.1f, 8.0f, {200.0f, 200.0f}, 8},                                             // the middle, no edge near
        {0.1f, 8.0f, {160.0f, 200.0f}, 8},                                             // (0.3, 0.5)
        {0.1f, 120.0f, {160.0f, 200.0f}, quad.HitTest({160.0f, 200.0f}, 120.0f, 120.0f)}, // pixels decide
        {0.6f, 8.0f, {200.0f, 200.0f}, 0},                                             // the first rule wins
        {0.1f, 8.0f, {95.0f, 200.0f}, 7},                                              // just outside: the edge
        {0.1f, 8.0f, {80.0f, 200.0f}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at[0]) + " " + std::to_string(c.pixels));
        Engine::GUIOptions& options = a->GetActualState().Options();
        options.SetMaxSizerDistRel(c.relativeMargin);
        options.SetMaxSizerDist(c.pixels);
        cursor.SetPosition(c.at);
        Engine::GUICursorEventProcessed list;
        // The handlers are called on the window directly, so the system's routing plays no part
        // and a point outside the window can be tried too. The stop has to put sizerHit back to
        // outside, or the next case would start with an old grab.
        a->onCursorStart(cursor, CursorAction::ACTION1, list);
        EXPECT_EQ(a->GetState().sizerHit, c.code);
        a->onCursorStop(cursor, CursorAction::ACTION1, list, false);
        EXPECT_EQ(a->GetState().sizerHit, Engine::kHitOutside);
    }
    // Keeps the fifth case meaningful. Its expected code comes from HitTest itself, and if that
    // were inside, it could not be told apart from the fourth case, which has the same point and 8
    // pixels.
    EXPECT_NE(quad.HitTest({160.0f, 200.0f}, 120.0f, 120.0f), Engine::kHitInside);
}

TEST_F(WindowInput, ResizingOnlyTakesTheRimAndMovingTakesTheInside)
{
    // With moving off, a press on the inside finds no use in the panel, so neither the press nor
    // the following movement counts as handled by the GUI.
    panel->GetActualState().Options().SetMouseMove(false);
    // Inside: not taken, nothing moves.
    PressAt(300.0f, 330.0f);
    EXPECT_EQ(Press()->GetCount(L"GUI"), 0u) << "a second press while one runs is ignored";
    EXPECT_EQ(MoveTo(350.0f, 360.0f)->GetCount(L"GUI"), 0u);
    Release();
    ExpectCorners(QuadOf(*panel), {{100, 100}, {500, 100}, {500, 400}, {100, 400}});

    // The left rim: the edge follows the cursor.
    MoveTo(102.0f, 250.0f);
    Step(0.0);
    EXPECT_EQ(Press()->GetCount(L"GUI"), 1u);
    EXPECT_EQ(panel->GetState().sizerHit, 7);
    // The cursor goes from 102 to 52, and that difference of -50 is added to the edge: 100 becomes
    // 50. The edge does not jump to the cursor, and the right side stays at 500.
    EXPECT_EQ(MoveTo(52.0f, 250.0f)->GetCount(L"GUI"), 1u);
    Release();
    ExpectCorners(QuadOf(*panel), {{50, 100}, {500, 100}, {500, 400}, {50, 400}});

    // Both on: the inside drags the whole panel and its button.
    panel->GetActualState().Options().SetMouseMove(true);
    PressAt(300.0f, 330.0f);
    MoveTo(420.0f, 370.0f);
    Release();
    // The drag adds (120, 40) to the four corners left by the resize, for example 50 + 120 = 170
    // and 500 + 120 = 620.
    ExpectCorners(QuadOf(*panel), {{170, 140}, {620, 140}, {620, 440}, {170, 440}});
    // The button is placed relative to the panel, so it follows the move and also the earlier
    // widening to 450: its left edge is 170 + 0.25 * 450 = 282.5 and its right edge 170 + 0.75 *
    // 450 = 507.5.
    ExpectCorners(QuadOf(*button), {{282.5f, 215}, {507.5f, 215}, {507.5f, 290}, {282.5f, 290}});
}

// The press lies one pixel inside the bottom right corner, code 2, and the movement is (30, 20).
// Normally the two neighbouring corners follow so that the shape stays a rectangle; with free
// sizing they stay and the quad becomes skewed.
TEST_F(WindowInput, FreeResizingMovesOneCornerAlone)
{
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free);
        // The first pass leaves the panel resized, so it is put back before the second.
        Place(*panel, 100.0f, 100.0f, 500.0f, 400.0f);
        panel->GetActualState().Options().SetFreeMouseSize(free);
        PressAt(499.0f, 399.0f);
        EXPECT_EQ(panel->GetState().sizerHit, 2);
        MoveTo(529.0f, 419.0f);
        Release();
        if (free)
            ExpectCorners(QuadOf(*panel), {{100, 100}, {500, 100}, {530, 420}, {100, 400}});
        else
            ExpectCorners(QuadOf(*panel), {{100, 100}, {530, 100}, {530, 420}, {100, 420}});
    }
}

// The panel itself moves with the cursor, while the signal carries the opposite sign. Slots that
// use the value must negate it to get the cursor's direction.
TEST_F(WindowInput, ADragIsNoClickAndReportsTheNegatedMovement)
{
    PressAt(300.0f, 350.0f);
    events.log.clear();
    MoveTo(310.0f, 355.0f);
    MoveTo(330.0f, 345.0f);
    Release();
    EXPECT_EQ(events.log, (Log{L"moved PANEL", L"moved PANEL", L"stop PANEL 0"}));
    ASSERT_EQ(events.moved.size(), 2u);
    // Each report covers the step since the previous position, not the way from the press: (300,
    // 350) to (310, 355) gives (-10, -5), then on to (330, 345) gives (-20, 10). Together the
    // panel moves by (30, -5).
    EXPECT_EQ(events.moved[0], cml::vector2f(-10.0f, -5.0f));
    EXPECT_EQ(events.moved[1], cml::vector2f(-20.0f, 10.0f));
    EXPECT_TRUE(Cues().empty());
    ExpectCorners(QuadOf(*panel), {{130, 95}, {530, 95}, {530, 395}, {130, 395}});
}

// A drag sends many movements, so the sound is started again only when its previous cue is no
// longer there. Two movements in a row therefore leave one cue, not two.
TEST_F(WindowInput, TheMoveSoundStartsAgainOnlyAfterTheLastOneEnded)
{
    panel->GetActualState().Options().SetSound(L"SWOOSH", Engine::GUIWindowFlag::MOVE);
    PressAt(300.0f, 350.0f);
    MoveTo(310.0f, 350.0f);
    MoveTo(320.0f, 350.0f);
    EXPECT_EQ(Cues(), (Log{L"SWOOSH"}));
    // The cue ended and is gone.
    sound->cues.clear();
    MoveTo(330.0f, 350.0f);
    EXPECT_EQ(Cues(), (Log{L"SWOOSH"}));
    Release();
}

// Whether a click follows is decided at the release: the window must be under the cursor then, and
// with the timer on the press must be shorter than the limit. Holding for exactly the limit is
// already too long.
TEST_F(WindowInput, AClickNeedsAShortArmedPressReleasedOverTheWindow)
{
    a->GetActualState().Options().SetSound(L"KLICK", Engine::GUIWindowFlag::CLICK_ACTION1);
    struct Case {
        const char* name;
        bool useTimer;
        double held;
        cml::vector2f release;
        bool click;
    };
    // A alone at (650, 120), B alone at (850, 200).
    const Case cases[] = {
        {"short", true, 0.25, {650.0f, 120.0f}, true},
        {"as long as the timer", true, 0.5, {650.0f, 120.0f}, false},
        {"long without the timer", false, 3.0, {650.0f, 120.0f}, true},
        {"wandered off and back", true, 0.25, {650.0f, 120.0f}, true},
        {"released over another window", true, 0.0, {850.0f, 200.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.SetUseClickTimer(c.useTimer);
        events.log.clear();
        sound->cues.clear();
        PressAt(650.0f, 120.0f);
        // The holding time is split in two halves so that the wandering case can leave A in the
        // middle of the press. The other cases simply wait through both.
        Step(c.held / 2.0);
        if (std::string(c.name) == "wandered off and back") {
            MoveTo(850.0f, 200.0f);
            Step(0.0);
            // The focus has really passed to B here, so the click that follows shows that a press
            // on A survives the detour.
            EXPECT_EQ(system.GetFocusWindow(), b);
        }
        Step(c.held / 2.0);
        MoveTo(c.release[0], c.release[1]);
        Step(0.0);
        Release();
        // A gets its stop even when the release is over B, and a click, if there is one, is
        // signalled before it.
        EXPECT_EQ(events.log.back(), L"stop A 0");
        const bool clicked = std::find(events.log.begin(), events.log.end(), L"click A 0") != events.log.end();
        EXPECT_EQ(clicked, c.click);
        EXPECT_EQ(Cues(), c.click ? Log{L"KLICK"} : Log{});
    }
}

// The double start is signalled in a fixed order: the window's start, the system's slot, then the
// window's own double click. A becomes the input window, but no hot window is set.
TEST_F(WindowInput, ADoubleClickSignalsOnceAndItsReleaseIsNoClick)
{
    MoveTo(750.0f, 120.0f);
    Step(0.0);
    events.log.clear();
    Engine::ProcessedList processed(L"BUTTONDOWN");
    system.CursorStartDBL(cursor, CursorAction::ACTION1, processed);
    EXPECT_EQ(events.log, (Log{L"startDBL A 0", L"system double A 0", L"double A 0"}));
    EXPECT_EQ(processed.GetCount(L"GUI"), 1u);
    EXPECT_EQ(system.GetInputWindow(), a);
    EXPECT_FALSE(system.GetHotWindow());

    // The window's own release after a double start.
    Engine::GUICursorEventProcessed list;
    // The same arguments give a click after a normal press, as the next test shows with the
    // button. After a double start the stop is still signalled, but the call returns false.
    EXPECT_FALSE(a->onCursorStop(cursor, CursorAction::ACTION1, list, true));
    EXPECT_EQ(events.log.back(), L"stop A 0");
    EXPECT_TRUE(Cues().empty());
}

// The system's slot is asked before the window's own click signal and can hold that signal back.
// The release still counts as consumed, the sound plays and the stop is sent.
TEST_F(WindowInput, AGUISystemSlotCanVetoTheWindowsClickButNotItsSound)
{
    events.allowClicks = false;
    PressAt(300.0f, 200.0f);
    events.log.clear();
    Engine::GUICursorEventProcessed list;
    EXPECT_TRUE(button->onCursorStop(cursor, CursorAction::ACTION1, list, true));
    EXPECT_EQ(events.log, (Log{L"system click BUTTON 0", L"stop BUTTON 0"}));
    EXPECT_EQ(Cues(), (Log{L"KLICK"}));
    EXPECT_TRUE(list.IsProcessed());
}

// The walk goes from the grip up to the panel. Once the grip has consumed the press, the panel is
// entered as not consumed, is not marked as pressed and sends no start signal, so one press cannot
// drag both.
TEST_F(WindowInput, ADraggableChildTakesThePressAndItsParentOnlyRecordsItself)
{
    const Ptr grip = Child(*panel, L"GRIP", 0.0f, 0.0f, 1.0f, 0.1f);
    grip->GetActualState().Options().SetMouseMove(true);
    events.Watch(*grip);
    cursor.SetPosition(cml::vector2f(300.0f, 110.0f));
    Engine::GUICursorEventProcessed list;
    grip->CursorStartToParents(cursor, CursorAction::ACTION1, list);
    ASSERT_EQ(list.GetEntries().size(), 2u);
    EXPECT_EQ(list.GetEntries()[0].window, grip);
    EXPECT_TRUE(list.GetEntries()[0].consumed);
    EXPECT_EQ(list.GetEntries()[1].window, panel);
    EXPECT_FALSE(list.GetEntries()[1].consumed);
    EXPECT_FALSE(panel->GetState().pressed[CursorAction::ACTION1]);
    EXPECT_EQ(events.log, (Log{L"start GRIP 0"}));
}

// Press and release can be taken by different windows. The panel must drop its pressed mark and
// its grab although the button consumed the release; otherwise it would stay stuck to the cursor
// and refuse to lose the focus.
TEST_F(WindowInput, AStopTakenBelowStillEndsTheParentsPress)
{
    // The button does not take the press, so the panel grabs it; the button's click takes the
    // release.
    PressAt(300.0f, 200.0f);
    EXPECT_TRUE(panel->GetState().pressed[CursorAction::ACTION1]);
    EXPECT_EQ(panel->GetState().sizerHit, 8);
    events.log.clear();
    Release();
    EXPECT_EQ(events.log, (Log{L"system click BUTTON 0", L"click BUTTON 0", L"stop BUTTON 0"}))
        << "the panel only records the release: no signal";
    EXPECT_FALSE(panel->GetState().pressed[CursorAction::ACTION1]);
    EXPECT_EQ(panel->GetState().sizerHit, Engine::kHitOutside);
    EXPECT_TRUE(panel->CanLoseFocus());
    EXPECT_EQ(Cues(), (Log{L"KLICK"}));

    // The cursor moves on: the panel stays.
    MoveTo(450.0f, 300.0f);
    Step(0.1);
    MoveTo(700.0f, 300.0f);
    ExpectCorners(QuadOf(*panel), {{100, 100}, {500, 100}, {500, 400}, {100, 400}});
}

TEST_F(WindowInput, FocusGoesToTheParentAndTheMarkKeepsItsShare)
{
    button->GetActualState().Options().SetFocusFlags(GUIEventPropagation::TO_PARENT | GUIEventPropagation::IGNORE_THIS);
    // SetFocus returns the window that really took the focus, which need not be the one it was
    // called on.
    EXPECT_EQ(button->SetFocus(true), panel);
    EXPECT_TRUE(panel->GetState().focus);
    EXPECT_FALSE(button->GetState().focus);

    Engine::GUIOptions& options = a->GetActualState().Options();
    options.SetBlendInTime(0.25f);
    options.SetBlendOutTime(0.125f);
    // Without the focus the mark is measured against the blend-out time: 0.0625 / 0.125 = 0.5.
    // With it the blend-in time counts, so markTime is rescaled to 0.5 * 0.25 = 0.125. Left
    // unscaled, the mark would jump to 0.25.
    a->GetState().markTime = 0.0625f;
    EXPECT_FLOAT_EQ(a->GetMarkFactor(), 0.5f);
    EXPECT_EQ(a->SetFocus(true), a);
    EXPECT_FLOAT_EQ(a->GetState().markTime, 0.125f);
    EXPECT_FLOAT_EQ(a->GetMarkFactor(), 0.5f);

    // A disabled window refuses the focus, but never refuses to lose it.
    b->GetActualState().Options().SetEnabled(false);
    b->SetDirty(false, false, false, true);
    EXPECT_FALSE(b->SetFocus(true));
    EXPECT_EQ(a->SetFocus(false), a);
    EXPECT_FALSE(a->GetState().focus);
}

// The last entry of a window list is the front one. The call goes on to the parent even when the
// window itself may not move.
TEST_F(WindowInput, BringToFrontMovesOnlyWindowsThatMayComeForward)
{
    const Ptr second = Child(*panel, L"SECOND", 0.0f, 0.0f, 0.5f, 0.5f);
    const auto names = [](const std::vector<Ptr>& windows) {
        std::vector<std::wstring> result;
        for (const Ptr& window : windows)
            result.push_back(window->GetName());
        return result;
    };
    // The button may not come forward; its parent may.
    button->BringToFront(nullptr);
    EXPECT_EQ(names(panel->GetSubWindows()), (Log{L"BUTTON", L"SECOND"}));
    EXPECT_EQ(names(system.GetWindows()), (Log{L"A", L"B", L"PANEL"}));

    button->GetActualState().Options().SetCanBringToFront(true);
    button->BringToFront(nullptr);
    EXPECT_EQ(names(panel->GetSubWindows()), (Log{L"SECOND", L"BUTTON"}));
    // The input order is a list of its own and has to change together with the sub-windows, or the
    // window drawn in front would not be the one asked first.
    EXPECT_EQ(names(panel->GetInputOrder()), (Log{L"SECOND", L"BUTTON"}));

    // A top-level window that may not come forward stays where it is.
    a->GetActualState().Options().SetCanBringToFront(false);
    a->BringToFront(nullptr);
    EXPECT_EQ(names(system.GetWindows()), (Log{L"A", L"B", L"PANEL"}));
}

// A candidate's path holds one index per level, counted from the front: SECOND was added after
// BUTTON, so it is 2 0 and BUTTON is 2 1. A parent stands before its sub-windows.
TEST_F(WindowInput, CandidatesFollowTheInputFlagsAndShowTheirVisibleShare)
{
    const Ptr second = Child(*panel, L"SECOND", 0.75f, 0.5f, 1.25f, 1.0f);
    panel->GetActualState().Options().SetDrawInClientAreaOnly(true);
    const auto collect = [this] {
        std::vector<std::wstring> names;
        for (const Engine::GUIInputCandidate& candidate : system.CollectInputCandidates()) {
            std::wstring line = candidate.window->GetName();
            for (const std::int32_t index : candidate.path)
                line += L" " + std::to_wstring(index);
            names.push_back(line);
        }
        return names;
    };
    EXPECT_EQ(collect(), (Log{L"B 0", L"A 1", L"PANEL 2", L"SECOND 2 0", L"BUTTON 2 1"}));

    struct Case {
        std::int32_t flags;
        Log names;
    };
    // The flags leave out the panel, its sub-windows or both. The remaining paths keep their
    // numbers: SECOND is still 2 0 when PANEL itself is not listed.
    const Case cases[] = {
        {GUIEventPropagation::IGNORE_THIS, {L"B 0", L"A 1", L"SECOND 2 0", L"BUTTON 2 1"}},
        {GUIEventPropagation::IGNORE_SUBS, {L"B 0", L"A 1", L"PANEL 2"}},
        {GUIEventPropagation::TO_PARENT, {L"B 0", L"A 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        panel->GetActualState().Options().SetInputFlags(c.flags);
        EXPECT_EQ(collect(), c.names);
    }

    panel->GetActualState().Options().SetInputFlags(GUIEventPropagation::NORMAL);
    const std::vector<Engine::GUIInputCandidate> candidates = system.CollectInputCandidates();
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_FLOAT_EQ(candidates[2].visibleFraction, 1.0f);
    // SECOND spans 400 to 600 across and the panel ends at 500, so with clipping on, 100 of its
    // 200 pixels remain.
    EXPECT_NEAR(candidates[3].visibleFraction, 0.5f, 1e-3f) << "half of SECOND lies outside the panel";
    EXPECT_NEAR(candidates[3].visiblePart.GetArea(), 200.0f * 150.0f * 0.5f, 1.0f);

    // A window that shows nothing at all.
    Place(*a, 1100.0f, 100.0f, 1200.0f, 200.0f);
    // A window without a visible part is not dropped from the list; it keeps its place with a
    // share of 0, so callers have to check the share themselves.
    EXPECT_FLOAT_EQ(system.CollectInputCandidates()[1].visibleFraction, 0.0f);
}

} // namespace CursorTest
