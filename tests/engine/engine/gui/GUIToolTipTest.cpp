// The tool tip: its parameters, the wait, hiding on cursor moves, placement inside the screen and
// its place in its GUI system's tool-tip set, driven through the GUI system's cursor routing.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::GUIToolTip;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// A 1000 x 500 screen with TARGET at (100,100)-(300,200) and EDGE at (900,100)-(1000,200), both
// taking the focus and carrying a tool-tip parameter set "HINT" of id 1 with the text "Hint"
// (without fitting it, so the tool tip keeps its default size of 100 x 33), and the tool tip TIP
// serving id 1. Its goals change neither its shape nor its place.
std::wstring Screen(const std::wstring& tipParams, const std::wstring& hintAttributes = L"")
{
    // The first attribute of a name counts: the test's own come first.
    const std::wstring hint = L"<TOOLTIP_PARAMS><TOOLTIP_PARAM NAME=\"HINT\" " + hintAttributes +
                              L" TOOLTIP_ID=\"1\" TEXT=\"Hint\" FIT_TEXT=\"0\"/></TOOLTIP_PARAMS>";
    // Builds one window that can take the focus. Its place is given in fractions of the screen: L
    // 0.1 of 1000 is 100 and T 0.2 of 500 is also 100.
    const auto target = [&hint](const wchar_t* name, const wchar_t* place) {
        return std::wstring(L"<WINDOW NAME=\"") + name +
               L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\">" + place +
               L"</SHAPE_GOAL></SHAPE_GOALS>"
               L"<OPTION_GOALS><OPTION_GOAL NAME=\"CLICKABLE\" INPUT_FOCUS_FLAGS=\"NORMAL\"/></OPTION_GOALS>"
               L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"PLACE\" OPTIONS=\"CLICKABLE\"/></ANIM_GOALS>" +
               hint + L"</WINDOW_PARAMS></WINDOW>";
    };
    // The tool tip starts in its ANI_OFF goal. The parameters of the test stand before TOOLTIP_ID,
    // so a test can give the tool tip another id than 1.
    return L"<GUI>" + target(L"TARGET", L"<RELATIV L=\"0.1\" T=\"0.2\" R=\"0.3\" B=\"0.4\"/>") +
           target(L"EDGE", L"<RELATIV L=\"0.9\" T=\"0.2\" R=\"1\" B=\"0.4\"/>") +
           L"<WINDOW NAME=\"TIP\" TYPE=\"TOOLTIP\"><WINDOW_PARAMS ACTUAL_GOAL=\"ANI_OFF\"><ANIM_GOALS>"
           L"<ANIM_GOAL NAME=\"ANI_ON\" INTERPOLATE_SHAPE=\"0\"/><ANIM_GOAL NAME=\"ANI_OFF\" INTERPOLATE_SHAPE=\"0\"/>"
           L"</ANIM_GOALS></WINDOW_PARAMS><TOOLTIP_PARAMS " +
           tipParams + L" TOOLTIP_ID=\"1\"/></WINDOW></GUI>";
}

// A complete small GUI with a cursor and a timer of its own. It is a plain struct, so a test with
// a table can make a new one for each case and no wait, focus or blend is carried over.
struct TipScreen {
    TipScreen()
        : cursor(Engine::MyEngine::Instance())
    {
        // The tests send the cursor moves themselves, through MoveTo.
        cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
    }

    // Finds the windows by name after loading. The assertions leave this function alone and not
    // the calling test, but they still mark the test as failed.
    void Load(const std::wstring& tipParams, const std::wstring& hintAttributes = L"")
    {
        system.Load(GUITest::Parse(Screen(tipParams, hintAttributes)));
        for (const Ptr& window : system.GetWindows()) {
            if (window->GetName() == L"TIP")
                tip = std::dynamic_pointer_cast<GUIToolTip>(window);
            else if (window->GetName() == L"TARGET")
                target = window;
            else if (window->GetName() == L"EDGE")
                edge = window;
        }
        ASSERT_NE(tip, nullptr) << "the factory makes a tool tip for TYPE TOOLTIP";
        ASSERT_NE(target, nullptr);
    }
    // Sends the move through the GUI system at once, without letting time pass. The tool tip hears
    // of it here, while the focus changes with the next Step. That is why the tests call Step(0.0)
    // after moving onto a window.
    void MoveTo(float x, float y)
    {
        cursor.SetPosition(cml::vector2f(x, y));
        Engine::ProcessedList processed(L"MOUSEMOVE");
        system.CursorMove(cursor, cursor.GetPosition(), processed);
    }
    // One frame: the focus follows the cursor, the tool tip counts down and places itself.
    void Step(double seconds)
    {
        // The timer goes first, because the update reads the elapsed time from it.
        timer.Step(seconds);
        system.Update(timer);
    }
    // Up and blending to (or at) its "on" goal.
    bool Shown() const { return tip->IsShownTip() && tip->GetActiveRequest().goal == L"ANI_ON"; }
    Engine::RECTANGLE<float> Box() const { return GUIWindow::CalcQuad(*tip, false).GetBoundingRect(); }

    // Declared before the window pointers, so it is destroyed after them and the windows do not
    // outlive their system here.
    Engine::GUISystem system;
    Engine::Cursor cursor;
    GUITest::SteppedTimer timer;
    std::shared_ptr<GUIToolTip> tip;
    Ptr target;
    Ptr edge;
};

// Gives the tests that need a single screen its members directly. The tests in ToolTipCases make
// their own TipScreen objects.
class ToolTipTest : public testing::Test, protected TipScreen {};

// Loads tool tips with few parameters to see the defaults and fallbacks, then one with nearly all
// parameters set to unusual values, and at last compares the log lines of that loading.
TEST_F(ToolTipTest, LoadReadsTheParametersInOrderWithTheFallbacksTakingTheValueBefore)
{
    struct Case {
        const wchar_t* params;
        cml::vector2f offset;
        cml::vector2f offsetFallback;
        cml::vector2f anchor;
        cml::vector2f anchorFallback;
    };
    // A missing fallback takes the main value, so an anchor of 0.5 1 appears in both. A fallback
    // given alone leaves the main value at its default. In the third row -7 fills both components
    // of the fallback, while the main offset keeps 5 and 6.
    const Case cases[] = {
        {L"", {20.0f, 20.0f}, {20.0f, 20.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
        // A single value serves both components, and the fallback follows.
        {L"POS_OFFSET_ABSOLUT=\"5\"", {5.0f, 5.0f}, {5.0f, 5.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
        {L"POS_OFFSET_ABSOLUT=\"5 6\" POS_OFFSET_ABSOLUT_AUSWEICH=\"-7\" ANCHOR_RELATIV=\"0.5 1\"",
         {5.0f, 6.0f}, {-7.0f, -7.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}},
        {L"ANCHOR_RELATIV_AUSWEICH=\"1 0\"", {20.0f, 20.0f}, {20.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.params));
        const Ptr window = Engine::GUISystem::CreateWindowFromNode(
            GUITest::Parse(std::wstring(L"<WINDOW NAME=\"T\" TYPE=\"TOOLTIP\"><TOOLTIP_PARAMS ") + c.params + L"/></WINDOW>"),
            &system, nullptr);
        // The cast fails when the factory made a plain window, and the assertion then stops before
        // the pointer is used.
        const auto* loaded = dynamic_cast<const GUIToolTip*>(window.get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetPosOffset(), c.offset);
        EXPECT_EQ(loaded->GetPosOffsetFallback(), c.offsetFallback);
        EXPECT_EQ(loaded->GetAnchor(), c.anchor);
        EXPECT_EQ(loaded->GetAnchorFallback(), c.anchorFallback);
    }

    // Log levels and capture have to be in place before the window is made, because the lines
    // compared at the end are written while it loads.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const Ptr full = Engine::GUISystem::CreateWindowFromNode(GUITest::Parse(LR"(<WINDOW NAME="FULL" TYPE="TOOLTIP">
        <TOOLTIP_PARAMS TOOLTIP_ID="7" WAITTIMER="0.25" MAX_MOVE_DISTANCE="12" CHANGE_POS_AND_SIZE="0"
            SIZE_OFFSET_ABSOLUT="3 4" CAN_FIT_TEXT="0" DEFAULT_SIZE_RELATIV="0.5" DEFAULT_SIZE_ABSOLUT="40 10" ENABLED="0">
          <BLENDGOAL_ON GOAL="SHOW" SPEED="4"/>
        </TOOLTIP_PARAMS></WINDOW>)"),
                                                             &system, nullptr);
    const auto& loaded = dynamic_cast<const GUIToolTip&>(*full);
    EXPECT_EQ(loaded.GetToolTipId(), 7u);
    EXPECT_DOUBLE_EQ(loaded.GetWaitTimer(), 0.25);
    EXPECT_FLOAT_EQ(loaded.GetMaxMoveDistance(), 12.0f);
    EXPECT_FALSE(loaded.IsChangePosAndSize());
    EXPECT_EQ(loaded.GetSizeOffset(), cml::vector2f(3.0f, 4.0f));
    EXPECT_FALSE(loaded.IsCanFitText());
    EXPECT_EQ(loaded.GetDefaultSizeRelativ(), cml::vector2f(0.5f, 0.5f));
    EXPECT_EQ(loaded.GetDefaultSizeAbsolut(), cml::vector2f(40.0f, 10.0f));
    EXPECT_FALSE(loaded.IsEnabledTip());
    EXPECT_EQ(loaded.GetOnRequest().goal, L"SHOW");
    EXPECT_FLOAT_EQ(loaded.GetOnRequest().speed, 4.0f);
    EXPECT_EQ(loaded.GetOffRequest().goal, L"ANI_OFF") << "a missing BLENDGOAL_OFF keeps the default";

    std::vector<std::wstring> lines;
    // Loading also passes through the window code, which writes lines of its own. The prefix keeps
    // those of the tool tip.
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUIToolTip::"))
            lines.push_back(message);
    }
    // The first line says UNNAMED_WINDOW because it is written before the name is read from the
    // node. The id differs from run to run and is therefore taken from the window.
    const std::wstring head = L"Engine::GUIToolTip::Load ID: " + std::to_wstring(full->GetID()) + L" ";
    EXPECT_EQ(lines, (std::vector<std::wstring>{head + L"UNNAMED_WINDOW: Loading started!",
                                                 head + L"FULL: Loading finished!"}));
}

// The tool tip's own wait is 0.5 seconds. A wait of 2 in the parameter set takes its place, while
// -1 leaves it in force.
TEST(ToolTipCases, ShowsAfterTheWaitOfTheParameterSetElseItsOwn)
{
    struct Case {
        const wchar_t* hint;
        double before;
        double after;
    };
    // The two steps lie on either side of the wait: 0.45 is below 0.5 and 0.45 + 0.1 = 0.55 above
    // it, and in the same way 1.95 and 2.05 for the wait of 2.
    const Case cases[] = {
        {L"WAITTIMER=\"-1\"", 0.45, 0.1},
        {L"WAITTIMER=\"2\"", 1.95, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.hint));
        TipScreen s;
        s.Load(L"WAITTIMER=\"0.5\"", c.hint);
        s.MoveTo(150.0f, 150.0f);
        // A step of no length brings the focus to the window and gives the tool tip its target
        // without using up any of the wait.
        s.Step(0.0);
        ASSERT_EQ(s.system.GetFocusWindow(), s.target);
        EXPECT_EQ(s.tip->GetTarget(), s.target);
        s.Step(c.before);
        EXPECT_FALSE(s.Shown());
        s.Step(c.after);
        EXPECT_TRUE(s.Shown());
        EXPECT_EQ(s.tip->GetText().GetText(), L"Hint");
        // Leaving the window hides it at once.
        s.MoveTo(600.0f, 400.0f);
        s.Step(0.0);
        EXPECT_EQ(s.tip->GetTarget(), nullptr);
        EXPECT_FALSE(s.tip->IsShownTip());
        EXPECT_EQ(s.tip->GetActiveRequest().goal, L"ANI_OFF");
    }
}

// Tries a move while the wait is running and another while the tool tip is up. With a limit of 10
// a move of 11 counts and one of 9 does not, and -1 turns the limit off.
TEST(ToolTipCases, CursorMovesBeyondTheDistanceHideOrRestartTheWait)
{
    struct Case {
        const wchar_t* params;
        float move;
        bool hidesShown;
        bool restartsWait;
    };
    const Case cases[] = {
        {L"MAX_MOVE_DISTANCE=\"10\"", 11.0f, true, true},
        {L"MAX_MOVE_DISTANCE=\"10\"", 9.0f, false, false},
        {L"MAX_MOVE_DISTANCE=\"-1\"", 80.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.params) + " move " + std::to_string(c.move));
        TipScreen s;
        s.Load(std::wstring(L"WAITTIMER=\"0.5\" ") + c.params);
        s.MoveTo(150.0f, 150.0f);
        s.Step(0.0);
        s.Step(0.4);
        s.MoveTo(150.0f + c.move, 150.0f);
        // After 0.4 of 0.5 seconds 0.1 is left. A move beyond the limit sets it back to the full
        // 0.5. No step lies between the move and the check, so the move itself has this effect.
        EXPECT_DOUBLE_EQ(s.tip->GetRemaining(), c.restartsWait ? 0.5 : 0.1);

        // Shown at the start point, then moved.
        s.MoveTo(150.0f, 150.0f);
        // Longer than the full wait, so the tool tip comes up whether or not the way back started
        // the wait anew.
        s.Step(0.6);
        ASSERT_TRUE(s.Shown());
        // A move of 80 ends at y = 230, below the window, which ends at 200. No step follows, so
        // the focus has not changed yet and the distance is the one thing tested.
        s.MoveTo(150.0f, 150.0f + c.move);
        EXPECT_EQ(s.tip->IsShownTip(), !c.hidesShown);
    }
}

// Places the tool tip, 100 by 33 in size, near different edges. Each position is the cursor plus
// the offset minus the anchor's share of the size. An axis that sticks out tries its fallback
// values, and what still sticks out is pushed back inside.
TEST(ToolTipCases, FollowsTheCursorAndStaysInsideTheScreen)
{
    struct Case {
        const char* what;
        const wchar_t* params;
        cml::vector2f cursorAt;
        Engine::RECTANGLE<float> box;
    };
    // With the defaults and the cursor at 150, the left edge is 150 + 20 = 170. At 950 it would be
    // 970 and the right edge 1070, so the tip is pushed back to 900. With a fallback anchor of 1
    // and offset of -10 it is 950 - 10 - 100 = 840. There the top stays at 170, as the fallback's
    // 40 does not apply to the axis that fits.
    const Case cases[] = {
        {"beside the cursor", L"", {150.0f, 150.0f}, {170.0f, 170.0f, 270.0f, 203.0f}},
        {"equal fallback values shift it back", L"", {950.0f, 150.0f}, {900.0f, 170.0f, 1000.0f, 203.0f}},
        {"the fallback anchor and offset on the axis that sticks out",
         L"ANCHOR_RELATIV_AUSWEICH=\"1 0\" POS_OFFSET_ABSOLUT_AUSWEICH=\"-10 40\"", {950.0f, 150.0f},
         {840.0f, 170.0f, 940.0f, 203.0f}},
        // The axis that fits keeps its own anchor: the tip stays above the cursor.
        {"the other axis keeps its anchor", L"ANCHOR_RELATIV=\"0 1\" ANCHOR_RELATIV_AUSWEICH=\"1 1\" "
                                            L"POS_OFFSET_ABSOLUT=\"20 -5\" POS_OFFSET_ABSOLUT_AUSWEICH=\"-10 -5\"",
         {950.0f, 150.0f}, {840.0f, 112.0f, 940.0f, 145.0f}},
        {"bottom edge", L"", {150.0f, 490.0f}, {170.0f, 467.0f, 270.0f, 500.0f}},
        {"left and top edges", L"POS_OFFSET_ABSOLUT=\"-200 -200\"", {150.0f, 150.0f}, {0.0f, 0.0f, 100.0f, 33.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TipScreen s;
        s.Load(std::wstring(L"WAITTIMER=\"0\" ") + c.params);
        // Over TARGET or EDGE first, so the tip is up, then to the point.
        s.MoveTo(c.cursorAt[0] > 500.0f ? 950.0f : 150.0f, 150.0f);
        s.Step(0.0);
        s.Step(0.1);
        ASSERT_TRUE(s.Shown());
        s.MoveTo(c.cursorAt[0], c.cursorAt[1]);
        // Places the tip without a frame. The point near the bottom edge lies outside TARGET, and
        // a step there would take the focus away and hide the tip before its box could be read.
        s.tip->Place();
        const Engine::RECTANGLE<float> box = s.Box();
        EXPECT_NEAR(box.L, c.box.L, 0.01f);
        EXPECT_NEAR(box.T, c.box.T, 0.01f);
        EXPECT_NEAR(box.R, c.box.R, 0.01f);
        EXPECT_NEAR(box.B, c.box.B, 0.01f);
    }
}

// The slot receives the text by reference before it reaches the tool tip, so the tool tip shows
// the text as the slot leaves it.
TEST_F(ToolTipTest, SignalTextMayRewriteTheText)
{
    Load(L"WAITTIMER=\"0\"");
    struct Rewriter : SigSlot::has_slots {
        std::vector<std::wstring> seen;
        int onText(GUIToolTip*, GUIWindow* window, Engine::GUIToolTippParam&, std::wstring& text)
        {
            seen.push_back(window->GetName() + L":" + text);
            text += L"!";
            return 0;
        }
    } rewriter;
    // Connected before the cursor reaches the window, so that the first text is heard too.
    tip->signalText.connect(&rewriter, &Rewriter::onText);
    MoveTo(150.0f, 150.0f);
    Step(0.0);
    Step(0.1);
    ASSERT_TRUE(Shown());
    ASSERT_FALSE(rewriter.seen.empty());
    // Looks at the first call alone and leaves open how often the signal is sent. The parameter
    // set still gives the plain Hint there, and the tool tip ends up with a single exclamation
    // mark.
    EXPECT_EQ(rewriter.seen.front(), L"TARGET:Hint");
    EXPECT_EQ(tip->GetText().GetText(), L"Hint!");
}

// The tool tip's own lock is the innermost: its slots run without it, so a receiver may wait for
// another thread that calls the tool tip (a cursor move from outside the routing).
TEST(ToolTipCases, SignalsAreEmittedWithoutTheToolTipsLock)
{
    struct Receiver : SigSlot::has_slots {
        GUIToolTip* tip = nullptr;
        std::vector<bool> answeredInTime;
        // Kept past the emission: a move still waiting for the lock ends once it is let go.
        std::vector<std::future<void>> moves;
        // Calls the tool tip from a second thread and waits for it inside the slot. If the
        // emitting thread still held the lock, the other one could not finish, and the wait would
        // run out after 5 seconds instead of hanging the test.
        void MoveFromAnotherThread()
        {
            // The future is stored in a member for a reason: the destructor of a future from
            // std::async waits for its thread. A local one would do so inside the slot, and the
            // limit of 5 seconds would be of no use.
            moves.push_back(
                std::async(std::launch::async, [this] { tip->OnCursorMoved(cml::vector2f(151.0f, 150.0f)); }));
            answeredInTime.push_back(moves.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready);
        }
        int onTarget(GUIToolTip*, GUIWindow*)
        {
            MoveFromAnotherThread();
            return 0;
        }
        int onText(GUIToolTip*, GUIWindow*, Engine::GUIToolTippParam&, std::wstring&)
        {
            MoveFromAnotherThread();
            return 0;
        }
    };
    const struct {
        const char* signal;
        bool text;
    } cases[] = {{"signalTarget", false}, {"signalText", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        TipScreen s;
        s.Load(L"WAITTIMER=\"0\"");
        // Declared after the screen and so destroyed before it. The stored futures wait for their
        // threads at that point, while the tool tip they call is still there.
        Receiver receiver;
        receiver.tip = s.tip.get();
        if (c.text)
            s.tip->signalText.connect(&receiver, &Receiver::onText);
        else
            s.tip->signalTarget.connect(&receiver, &Receiver::onTarget);
        s.MoveTo(150.0f, 150.0f);
        s.Step(0.0);
        s.Step(0.1);
        // If the signal had not been sent, the next line would compare two empty lists and pass.
        ASSERT_FALSE(receiver.answeredInTime.empty());
        EXPECT_EQ(receiver.answeredInTime, std::vector<bool>(receiver.answeredInTime.size(), true));
        EXPECT_TRUE(s.Shown());
    }
}

// The blend is stepped part of the way, and the second call must leave the progress where it is. A
// blend started again would fall back to the beginning.
TEST_F(ToolTipTest, SetShownTwiceBlendsOnce)
{
    Load(L"WAITTIMER=\"0\"");
    tip->SetShown(true);
    ASSERT_TRUE(tip->IsBlending());
    Step(0.5);
    const float progress = tip->GetBlendProgress();
    // Without progress a blend started again could not be told from one that went on.
    ASSERT_GT(progress, 0.0f);
    tip->SetShown(true);
    EXPECT_FLOAT_EQ(tip->GetBlendProgress(), progress) << "a second show does not start the blend again";
}

// The wait is 0, so a tool tip that was armed by mistake would come up during the five steps. Not
// being armed is checked as well, which rules out a tip that is merely late.
TEST(ToolTipCases, ADisabledParameterSetOrToolTipNeverShows)
{
    struct Case {
        const wchar_t* tip;
        const wchar_t* hint;
    };
    const Case cases[] = {
        {L"", L"ENABLE=\"0\""},
        {L"ENABLED=\"0\"", L""},
        // A window whose sets serve another id.
        {L"TOOLTIP_ID=\"2\"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.tip) + L"/" + c.hint));
        TipScreen s;
        s.Load(std::wstring(L"WAITTIMER=\"0\" ") + c.tip, c.hint);
        s.MoveTo(150.0f, 150.0f);
        for (int i = 0; i < 5; ++i)
            s.Step(0.5);
        EXPECT_FALSE(s.tip->IsShownTip());
        EXPECT_FALSE(s.tip->IsArmed());
    }
}

// The cursor rests on the window throughout, so showing and hiding come from the parameter set
// alone.
TEST_F(ToolTipTest, EnablingTheParameterSetArmsTheWaitAndDisablingHides)
{
    Load(L"WAITTIMER=\"0.5\"", L"ENABLE=\"0\"");
    MoveTo(150.0f, 150.0f);
    Step(0.0);
    ASSERT_EQ(tip->GetTarget(), target) << "a disabled set is still served";
    // The live set of the window and not a copy, because the tool tip has to hear of its changes.
    // The at call throws if the window has no set named HINT.
    Engine::GUIToolTippParam& hint = *target->GetToolTipParams().at(L"HINT");
    // Turns the set on and leaves its other values alone. The wait is armed at once, without a
    // frame, and starts with the full 0.5 seconds.
    hint.Load(GUITest::Parse(L"<TOOLTIP_PARAM ENABLE=\"1\"/>"));
    EXPECT_TRUE(tip->IsArmed());
    EXPECT_DOUBLE_EQ(tip->GetRemaining(), 0.5);
    Step(0.6);
    ASSERT_TRUE(Shown());
    // Hiding does not wait for a frame either: both checks follow directly.
    hint.Load(GUITest::Parse(L"<TOOLTIP_PARAM ENABLE=\"0\"/>"));
    EXPECT_FALSE(tip->IsShownTip());
    EXPECT_FALSE(tip->IsArmed());
}

// The cursor does not move and no frame is stepped after the window is disabled. Focus window and
// target must therefore be gone as soon as SetDirty returns.
TEST_F(ToolTipTest, AFocusWindowThatDisablesItselfIsNoLongerTheTarget)
{
    Load(L"WAITTIMER=\"0.5\"");
    MoveTo(150.0f, 150.0f);
    Step(0.0);
    Step(0.6);
    ASSERT_EQ(tip->GetTarget(), target);
    ASSERT_TRUE(Shown());
    // Changes the window's current state directly, not through a goal. The SetDirty call that
    // follows makes the change take effect.
    target->GetActualState().Options().SetEnabled(false);
    target->SetDirty(false, false, false, true);
    EXPECT_FALSE(target->IsEnabled());
    EXPECT_EQ(system.GetFocusWindow(), nullptr);
    EXPECT_EQ(tip->GetTarget(), nullptr);
    EXPECT_FALSE(tip->IsShownTip());
}

// Follows the two counts through construction, cloning, a change of system and destruction. Both
// systems are declared outside the inner block, so they outlive the tips and can be asked
// afterwards.
TEST(ToolTipSetTest, ATipBelongsToItsSystemFromConstructionToDestruction)
{
    Engine::GUISystem first;
    Engine::GUISystem second;
    {
        auto tip = std::make_shared<GUIToolTip>(&first);
        tip->SetSharedThis(tip);
        EXPECT_EQ(first.GetToolTipCount(), 1u);
        // The clone must be a tool tip again, and it is counted from the moment it is made,
        // without being added to any window.
        const Ptr copy = GUIWindow::CloneShared(tip, false);
        ASSERT_NE(dynamic_cast<GUIToolTip*>(copy.get()), nullptr);
        EXPECT_EQ(first.GetToolTipCount(), 2u);
        // Moves the clone alone: the first system goes from 2 to 1 and the second from 0 to 1.
        copy->SetGUISystem(&second);
        EXPECT_EQ(first.GetToolTipCount(), 1u);
        EXPECT_EQ(second.GetToolTipCount(), 1u);
        // A plain window holding a tip takes it along.
        auto holder = std::make_shared<GUIWindow>(&first);
        holder->SetSharedThis(holder);
        ASSERT_TRUE(holder->AddSubWindow(tip));
        // The holder itself is not counted, but the tip inside it moves along, which leaves 0 and
        // 2.
        holder->SetGUISystem(&second);
        EXPECT_EQ(first.GetToolTipCount(), 0u);
        EXPECT_EQ(second.GetToolTipCount(), 2u);
    }
    // The block has released the last pointers to both tips, so each has taken itself out of the
    // count.
    EXPECT_EQ(second.GetToolTipCount(), 0u);
}

// Under AddressSanitizer the tip's destruction would report a use after free without the mend.
TEST(ToolTipSetTest, ATipOutlivingItsSystemLetsGoOfIt)
{
    // Declared outside the block, so that both windows are still alive when the system is
    // destroyed. This is the reverse of the order in the test above.
    std::shared_ptr<GUIToolTip> alone;
    std::shared_ptr<GUIWindow> holder;
    {
        Engine::GUISystem system;
        alone = std::make_shared<GUIToolTip>(&system);
        alone->SetSharedThis(alone);
        // A tree the system does not know of.
        holder = std::make_shared<GUIWindow>(&system);
        holder->SetSharedThis(holder);
        // After the block the holder alone keeps this tip alive, so it is reached through the
        // holder's sub windows later on.
        auto held = std::make_shared<GUIToolTip>(&system);
        held->SetSharedThis(held);
        ASSERT_TRUE(holder->AddSubWindow(held));
        // The system counts both tips, although neither was added to its windows.
        ASSERT_EQ(system.GetToolTipCount(), 2u);
    }
    // The system's destruction has set the pointers back to null, for the single tip as well as
    // for the one inside the holder.
    EXPECT_EQ(alone->GetGUISystem(), nullptr);
    EXPECT_EQ(holder->GetSubWindows().front()->GetGUISystem(), nullptr);
    // Destroys the windows while the test is still running, after their system has gone. A tip
    // that still held the old pointer would reach for it here.
    alone.reset();
    holder.reset();
}

} // namespace
