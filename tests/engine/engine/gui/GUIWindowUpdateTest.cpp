// The window's update step and its cached look: blends reaching their goals, delayed requests,
// hidden and frozen windows, the visible sound, the enabled state through the tree, docking,
// text measuring and the invalidation of the cached look.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/RecordingSound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/FixedFont.h"
#include "support/GUIWindowFixture.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

// Named: the unity build joins this file with others that have their own helpers.
namespace WindowUpdateTests {

using Engine::AnimGoalRequest;
using Engine::DelayDelType;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// On a 1000 x 500 screen: A at the left edge, B in the middle, C at the right edge, each 100 x 50.
constexpr std::wstring_view kGoals = LR"(<WINDOW NAME="W">
  <WINDOW_PARAMS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="A"><RELATIV L="0" T="0" R="0.1" B="0.1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="B"><RELATIV L="0.5" T="0" R="0.6" B="0.1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="C"><RELATIV L="0.9" T="0" R="1" B="0.1"/></SHAPE_GOAL>
    </SHAPE_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="A" SHAPE="A"/>
      <ANIM_GOAL NAME="B" SHAPE="B"/>
      <ANIM_GOAL NAME="C" SHAPE="C"/>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>)";

// Signals report through a slot object derived from has_slots. This one ignores which window fired
// and keeps a plain tally, so a test needing counts per window or per signal connects one Counter
// for each.
struct Counter : SigSlot::has_slots {
    int count = 0;
    int onWindow(GUIWindow*)
    {
        ++count;
        return 0;
    }
};

// Windows get the address of system when they are made, so no window may outlive the fixture. The
// tests keep theirs in locals, which are gone before the members below are destroyed. googletest
// builds a new fixture per test, so the clock and layout state held in these members start afresh.
class WindowUpdate : public testing::Test {
protected:
    // The relative shapes turn into pixels against this quad: a left side of 0.5 lands at 500, and
    // a height of 0.1 becomes 50.
    WindowUpdate() { system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f)); }

    // With withGoals false the window has no goals of its own, which suits plain children and the
    // tests that load a different goal list afterwards.
    Ptr Make(const std::wstring& name, bool withGoals = true)
    {
        auto window = std::make_shared<GUIWindow>(&system);
        // The window cannot know its owning pointer while it is being constructed, so it is handed
        // over here, before the window is used in a tree or asked to blend.
        window->SetSharedThis(window);
        window->SetName(name);
        // The whole parent, until a goal says otherwise.
        window->GetActualState().Shape().SetRelativ(GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
        if (withGoals)
            TestSupport::LoadWindowGoals(*window, GUITest::Parse(kGoals));
        return window;
    }

    // Speed is progress per second, so 2 finishes a full blend in half a second, while 0 puts the
    // window at the goal at once. Passing NONE for prune leaves earlier requests waiting beside
    // the new one. A failed ASSERT here returns from this helper only; the calling test goes on.
    static void Request(GUIWindow& window, const wchar_t* goal, float speed, float delay = 0.0f,
                        DelayDelType::Enumeration prune = DelayDelType::DEL_ALL)
    {
        AnimGoalRequest request(goal, speed, delay, prune, false);
        ASSERT_TRUE(window.BlendToAnimGoal(request));
    }

    // The clock moves before the window is updated, so the update already sees the new time step.
    // In the other order each update would work with the step before.
    void Step(GUIWindow& window, double seconds)
    {
        timer.Step(seconds);
        window.Update(timer, true);
    }

    // Reading the quad is not passive: a stale one is computed first, so this also shows changes
    // made since the last step.
    static float Left(const GUIWindow& window) { return window.GetQuad().c0[0]; }

    Engine::GUISystem system;
    GUITest::SteppedTimer timer;
};

// Speed 2 over 0.125 s gives progress 0.25. The second step brings it to the stop at 0.5, which
// the exponent 2 turns into 0.25 of the 500 pixels between A and B, so the window comes to rest at
// 125.
TEST_F(WindowUpdate, ABlendEndsAtItsStopAndReportsTheGoalOnce)
{
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const Ptr window = Make(L"W");
    GUITest::ReachedGoals goals;
    Request(*window, L"A", 0.0f);
    // Connected after the window was put at A, so that arrival cannot show up in the list compared
    // below.
    window->sigGoalReached.connect(&goals, &GUITest::ReachedGoals::onReached);
    AnimGoalRequest request(L"B", 2.0f, 0.0f, DelayDelType::DEL_ALL, false);
    // Despite its name this is a fraction: 0.5 is half of the progress, measured before the
    // exponent is applied.
    request.stopAtPercent = 0.5f;
    request.blendPow = 2.0f;
    ASSERT_TRUE(window->BlendToAnimGoal(request));

    Step(*window, 0.125);
    EXPECT_TRUE(window->IsBlending());
    EXPECT_FLOAT_EQ(window->GetBlendProgress(), 0.25f);
    // t = 0.25 ^ 2 of the way from A to B.
    EXPECT_FLOAT_EQ(Left(*window), 500.0f * 0.0625f);
    EXPECT_TRUE(goals.reached.empty());

    Step(*window, 0.125);
    EXPECT_FALSE(window->IsBlending());
    // Ending the blend resets the progress to 0 and makes B the current goal, although the window
    // stands only a quarter of the way there. Progress alone therefore does not tell a finished
    // blend from one that has not begun.
    EXPECT_FLOAT_EQ(window->GetBlendProgress(), 0.0f);
    EXPECT_EQ(window->GetCurrentGoalName(), L"B");
    EXPECT_FLOAT_EQ(Left(*window), 125.0f);
    // One more step after the end, to show that the goal is not reported a second time.
    Step(*window, 0.125);
    EXPECT_EQ(goals.reached, std::vector<std::wstring>{L"B"});

    // Other messages may be captured as well, so only those starting with the update's own prefix
    // are compared. The comparison of the whole list also fails if the line is logged twice.
    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUIWindow::Update"))
            lines.push_back(message);
    }
    // The ID is taken from the window because it is not fixed by the test. The rectangle is the
    // one where the blend stopped, 125 to 225, not B's own shape at 500.
    const std::wstring expected = L"Engine::GUIWindow::Update ID: " + std::to_wstring(window->GetID()) +
                                  L" W ANIMGOAL_REACHED: B " +
                                  Engine::RECTANGLE<float>(125.0f, 0.0f, 225.0f, 50.0f).ToString();
    EXPECT_EQ(lines, std::vector<std::wstring>{expected});
}

// A delay equal to the elapsed time fires in that same step: B after 0.125 s, C after two such
// steps. The times are powers of two, so the subtraction reaches exactly zero without rounding.
TEST_F(WindowUpdate, DelayedRequestsFireInTheFramesTheirDelaysRunOut)
{
    const Ptr window = Make(L"W");
    GUITest::ReachedGoals goals;
    window->sigGoalReached.connect(&goals, &GUITest::ReachedGoals::onReached);
    Request(*window, L"B", 0.0f, 0.125f, DelayDelType::NONE);
    // With NONE this request joins B in the waiting list instead of replacing it.
    Request(*window, L"C", 0.0f, 0.25f, DelayDelType::NONE);
    EXPECT_TRUE(goals.reached.empty());
    Step(*window, 0.125);
    EXPECT_EQ(goals.reached, std::vector<std::wstring>{L"B"});
    Step(*window, 0.125);
    EXPECT_EQ(goals.reached, (std::vector<std::wstring>{L"B", L"C"}));
    EXPECT_TRUE(window->GetDelayedRequests().empty());
}

TEST_F(WindowUpdate, AHiddenWindowUpdatesForItsHiddenUpdateTime)
{
    struct Case {
        float hiddenTime;
        float progress;
        float childUpdatedFor;
    };
    // Three steps of 0.25 s on a blend of 2 s: -1 keeps going, 0.5 stops in the second step
    // (before anything of it runs), the sub-window with it.
    for (const Case& c : {Case{-1.0f, 0.375f, 0.75f}, Case{0.5f, 0.125f, 0.25f}, Case{0.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.hiddenTime);
        const Ptr window = Make(L"W");
        const Ptr child = Make(L"CHILD", false);
        ASSERT_TRUE(window->AddSubWindow(child));
        window->GetActualState().Options().SetVisible(false);
        Request(*window, L"B", 0.5f);
        // Set after the request on purpose: a hidden window whose time is at 0 goes back to
        // unlimited updates when it takes a request, which would overwrite the value under test.
        window->SetHiddenUpdateTime(c.hiddenTime);
        for (int i = 0; i < 3; ++i)
            Step(*window, 0.25);
        EXPECT_FALSE(window->IsShown());
        EXPECT_FLOAT_EQ(window->GetBlendProgress(), c.progress);
        // The child's release time grows by the step length whenever the child is updated, so it
        // serves here as a clock of how long the parent passed updates on.
        EXPECT_FLOAT_EQ(child->GetState().releaseTime[0], c.childUpdatedFor);
    }
}

// At once, four steps at speed 0.5 give 0.5. With a delay of 0.5 s the request fires in the second
// step and already moves in it, so three steps count and give 0.375. The child had 0.25 s before
// the run-out and gains 1 s, hence 1.25 in both cases.
TEST_F(WindowUpdate, AHiddenWindowWhoseUpdatesRanOutTakesANewRequest)
{
    struct Case {
        const char* what;
        float delay;
        float progress;
    };
    // After the run-out, four steps of 0.25 s with a request of speed 0.5 (a blend of 2 s).
    for (const Case& c : {Case{"a blend at once", 0.0f, 0.5f}, Case{"a blend after a delay", 0.5f, 0.375f}}) {
        SCOPED_TRACE(c.what);
        const Ptr window = Make(L"W");
        const Ptr child = Make(L"CHILD", false);
        ASSERT_TRUE(window->AddSubWindow(child));
        window->GetActualState().Options().SetVisible(false);
        window->SetHiddenUpdateTime(0.5f);
        Step(*window, 0.25);
        Step(*window, 0.25);
        // The remaining time ends at exactly 0, the value that means no more updates, and does not
        // slip below it, since a negative value means no limit.
        ASSERT_EQ(window->GetHiddenUpdateTime(), 0.0f);
        ASSERT_FLOAT_EQ(child->GetState().releaseTime[0], 0.25f);

        Request(*window, L"B", 0.5f, c.delay, DelayDelType::NONE);
        for (int i = 0; i < 4; ++i)
            Step(*window, 0.25);
        EXPECT_FLOAT_EQ(window->GetBlendProgress(), c.progress);
        EXPECT_FLOAT_EQ(child->GetState().releaseTime[0], 1.25f) << "the sub-windows update with it";
        // The request has replaced the used-up time with a negative one, so the hidden window
        // keeps updating without a limit from here on.
        EXPECT_LT(window->GetHiddenUpdateTime(), 0.0f);
    }
}

// Freezing holds back the blend and the waiting delays, while the times since release and since
// focus go on. After thawing, both requests resume from where they stood: progress goes from 0 to
// 0.25 and the delay from 0.5 to 0.25, with nothing caught up for the frozen step.
TEST_F(WindowUpdate, AFrozenWindowKeepsItsRequestsButCountsItsTimes)
{
    const Ptr window = Make(L"W");
    Request(*window, L"B", 1.0f);
    Request(*window, L"C", 0.0f, 0.5f, DelayDelType::NONE);
    window->SetFrozen(true);
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(window->GetBlendProgress(), 0.0f);
    ASSERT_EQ(window->GetDelayedRequests().size(), 1u);
    EXPECT_FLOAT_EQ(window->GetDelayedRequests()[0].delay, 0.5f);
    EXPECT_FLOAT_EQ(window->GetState().releaseTime[0], 0.25f);
    EXPECT_FLOAT_EQ(window->GetState().unfocusTime, 0.25f);
    window->SetFrozen(false);
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(window->GetBlendProgress(), 0.25f);
    ASSERT_EQ(window->GetDelayedRequests().size(), 1u);
    EXPECT_FLOAT_EQ(window->GetDelayedRequests()[0].delay, 0.25f);
}

TEST_F(WindowUpdate, UpdatesAreCounted)
{
    const Ptr window = Make(L"W");
    ASSERT_TRUE(window->AddSubWindow(Make(L"CHILD", false)));
    // The counter is shared by the whole process, so it is cleared just before the one step being
    // measured. Otherwise updates from earlier tests would be included.
    Engine::GUIWindowCounters::ResetUpdated();
    Step(*window, 0.1);
    // The window itself and its one child.
    EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows.load(), 2);
}

// The first step runs while the window has no children, so a later AddSubWindow must still bring
// the child into the walk. The child sees two steps, 0.5 s, and the parent all four, 1 s.
TEST_F(WindowUpdate, AWindowGivenItsFirstSubWindowLaterUpdatesIt)
{
    const Ptr window = Make(L"W");
    const Ptr child = Make(L"CHILD", false);
    Step(*window, 0.25);
    ASSERT_TRUE(window->AddSubWindow(child));
    Step(*window, 0.25);
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(child->GetState().releaseTime[0], 0.5f);
    // Taken away again, it stands still.
    ASSERT_TRUE(window->RemoveSubWindow(child));
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(child->GetState().releaseTime[0], 0.5f);
    EXPECT_FLOAT_EQ(window->GetState().releaseTime[0], 1.0f);
}

// Two children share one timer name, so what the walk finds for the first has to hold for the
// second too. A step of 0.25 s gives 0.125 s at half speed and nothing at factor 0.
TEST_F(WindowUpdate, WindowsNamingATimerTakeItsStepInEveryWalk)
{
    const Ptr window = Make(L"W", false);
    const Ptr slowA = Make(L"SLOW_A", false);
    const Ptr slowB = Make(L"SLOW_B", false);
    const Ptr other = Make(L"OTHER", false);
    for (const Ptr& child : {slowA, slowB, other})
        ASSERT_TRUE(window->AddSubWindow(child));
    // The names are given before the timer has slots of that name. A window stores just the name,
    // and the slot is looked up when the walk needs it.
    slowA->GetActualState().Options().SetTime(L"SLOW");
    slowB->GetActualState().Options().SetTime(L"SLOW");
    other->GetActualState().Options().SetTime(L"HALTED");
    const std::shared_ptr<Engine::TimerSlot> slow = timer.AddTimerSlot(L"SLOW");
    slow->SetTimeFactor(0.5);
    const std::shared_ptr<Engine::TimerSlot> halted = timer.AddTimerSlot(L"HALTED");
    halted->SetTimeFactor(0.0);

    Step(*window, 0.25);
    for (const Ptr& child : {slowA, slowB}) {
        SCOPED_TRACE(Engine::ToNarrowString(child->GetName()));
        // The window's time runs at half speed; the real time, a click's, does not.
        EXPECT_FLOAT_EQ(child->GetState().unfocusTime, 0.125f);
        EXPECT_FLOAT_EQ(child->GetState().releaseTime[0], 0.25f);
    }
    EXPECT_FLOAT_EQ(other->GetState().unfocusTime, 0.0f);
    EXPECT_FLOAT_EQ(other->GetState().releaseTime[0], 0.25f);

    // Between two walks the timer's children change: the next walk takes them as they are.
    slow->SetTimeFactor(1.0);
    ASSERT_TRUE(timer.RemoveByName(L"HALTED"));
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(slowA->GetState().unfocusTime, 0.375f);
    EXPECT_FLOAT_EQ(slowB->GetState().unfocusTime, 0.375f);
    // With its slot removed, the name HALTED finds nothing and the window runs on the time of the
    // timer passed to Update: 0 from the first step plus 0.25.
    EXPECT_FLOAT_EQ(other->GetState().unfocusTime, 0.25f);
}

// A goal whose shape follows the mark factor towards its marked shape, and one whose does not.
constexpr std::wstring_view kMarkGoals = LR"(<WINDOW NAME="W">
  <WINDOW_PARAMS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="LEFT"><RELATIV L="0" T="0" R="0.1" B="0.1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="RIGHT"><RELATIV L="0.9" T="0" R="1" B="0.1"/></SHAPE_GOAL>
    </SHAPE_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="PLAIN" SHAPE="LEFT"/>
      <ANIM_GOAL NAME="MARKED" SHAPE="LEFT" SHAPE_MARK="RIGHT" USE_SHAPE_MARK="1"/>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>)";

// PLAIN and MARKED share the shape LEFT, so a move away from 0 can come only from the marked
// shape. The window stays focused throughout, which keeps the mark factor above 0 while the goals
// change.
TEST_F(WindowUpdate, TheMarkedShapeFollowsTheGoalTheWindowIsAtNow)
{
    const Ptr window = Make(L"W", false);
    TestSupport::LoadWindowGoals(*window, GUITest::Parse(kMarkGoals));
    window->GetActualState().Options().SetBlendInTime(1.0f);
    window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    Request(*window, L"PLAIN", 0.0f);
    ASSERT_EQ(window->SetFocus(true), window);
    Step(*window, 0.25);
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(Left(*window), 0.0f);

    // The goal changes by name only: the update takes the new goal's marked shape.
    Request(*window, L"MARKED", 0.0f);
    Step(*window, 0.25);
    Step(*window, 0.25);
    // Only the direction is checked: the mark time is still short of the fade-in time of 1 s, so
    // the window stands somewhere between LEFT and RIGHT.
    EXPECT_GT(Left(*window), 0.0f);

    // The mark factor is still above 0 here, yet PLAIN does not use a marked shape, so one step is
    // enough to be back at the left edge.
    Request(*window, L"PLAIN", 0.0f);
    Step(*window, 0.25);
    EXPECT_FLOAT_EQ(Left(*window), 0.0f);
}

TEST_F(WindowUpdate, AnimatorsChangeTheLookTheyReportChanged)
{
    struct Case {
        float moverBlendVerh;
        float alpha;
    };
    // The tint halves the alpha; MOVER_BLEND_VERH 0 switches the animators off.
    for (const Case& c : {Case{1.0f, 0.5f}, Case{0.0f, 1.0f}}) {
        SCOPED_TRACE(c.moverBlendVerh);
        // The animators share a randomizer; resetting it gives both cases the same starting point.
        Engine::GUIWindowAnimator::ResetRandomizer();
        const Ptr window = Make(L"W", false);
        window->GetActualState().Options().SetMoverBlendVerh(c.moverBlendVerh);
        window->AddAnimator(
            Engine::GUIWindowAnimator::CreateFromNode(GUITest::Parse(L"<A TYPE=\"COLOR_LINEAR\" COLOR=\"RGB255Af0.5\"/>")));
        // Read once: the colour is cached until a step reports a change.
        EXPECT_FLOAT_EQ(window->GetColor()[3], 1.0f);
        for (int i = 0; i < 4; ++i)
            Step(*window, 0.25);
        EXPECT_FLOAT_EQ(window->GetColor()[3], c.alpha);
    }
}

// The engine's sound back-end is a recording one for the test's length.
class VisibleSound : public WindowUpdate {
protected:
    // The list defines a single cue, HUM, which plays the wave hum. It is loaded before the
    // back-end is installed, so the engine does not get a back-end without its cues.
    VisibleSound()
    {
        using SoundTest::MakeNode;
        sound->LoadList(MakeNode(L"OPENAL_PARAMS", {},
                                 {MakeNode(L"CUE_ENTRY", {{L"NAME", L"HUM"}},
                                           {MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", L"hum"}})})})}));
        Engine::MyEngine::Instance().GetSoundManager()->InstallSound(sound);
    }
    // The sound manager belongs to an engine-wide instance, so the recording back-end must be
    // taken out again or it would stay there for later tests. One test uninstalls it early, which
    // makes this a second call with the same back-end.
    ~VisibleSound() override { Engine::MyEngine::Instance().GetSoundManager()->UninstallSound(sound); }

    // Left is a fraction of the screen width: 0.5 puts the 100 pixel wide window at 500, and 2
    // puts it far beyond the right edge.
    void Place(GUIWindow& window, float left)
    {
        window.GetActualState().Shape().SetRelativ(GUITest::Rect(left, 0.0f, left + 0.1f, 0.1f));
        // As a drag does: the quad is stale before the next step reads it.
        window.ApplyActualChanges();
    }

    // Initialized here because the constructor body already loads the cue list into it.
    std::shared_ptr<SoundTest::RecordingSound> sound = std::make_shared<SoundTest::RecordingSound>();
};

// The second step on screen must not add a cue. Coming back after leaving the screen starts a new
// cue instead of reviving the stopped one, so the list grows to two, and hiding the window stops
// that one just as leaving the screen did.
TEST_F(VisibleSound, StartsOnceOnScreenAndStopsOffScreenOrOnTheEdge)
{
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetSound(L"HUM", Engine::GUIWindowFlag::VISIBLE);
    Place(*window, 0.5f);
    Step(*window, 0.1);
    Step(*window, 0.1);
    ASSERT_EQ(sound->cues.size(), 1u);
    // The pointer is kept because a later lookup of HUM is meant for the second cue, while this
    // one must still be asked whether it stopped.
    const auto first = sound->Cue(L"HUM");
    EXPECT_FALSE(first->IsStopped());
    EXPECT_EQ(window->GetVisibleCueName(), L"HUM");

    // Touching the right edge of the screen is off screen.
    Place(*window, 1.0f);
    Step(*window, 0.1);
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(window->GetVisibleCueName(), L"");

    Place(*window, 0.2f);
    Step(*window, 0.1);
    ASSERT_EQ(sound->cues.size(), 2u);
    const auto second = sound->Cue(L"HUM");
    window->GetActualState().Options().SetVisible(false);
    Step(*window, 0.1);
    EXPECT_TRUE(second->IsStopped());
    EXPECT_EQ(sound->cues.size(), 2u);
}

// The counterpart to leaving the screen with a live cue. Here the cue is already gone when the
// window leaves, so its name stays remembered, and that name keeps the return to the screen from
// starting HUM again.
TEST_F(VisibleSound, ACueThatEndedByItselfIsNotStartedAgain)
{
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetSound(L"HUM", Engine::GUIWindowFlag::VISIBLE);
    Place(*window, 0.5f);
    Step(*window, 0.1);
    ASSERT_EQ(sound->cues.size(), 1u);
    // The cue ends and is gone.
    sound->Cue(L"HUM")->Stop();
    // The test keeps no pointer of its own to the cue, so emptying the list drops the recording's
    // hold on it as well.
    sound->cues.clear();
    Place(*window, 2.0f);
    Step(*window, 0.1);
    Place(*window, 0.5f);
    Step(*window, 0.1);
    EXPECT_TRUE(sound->cues.empty());
    EXPECT_EQ(window->GetVisibleCueName(), L"HUM");
}

TEST_F(VisibleSound, WithoutASoundBackEndTheCueIsNotAskedForAgain)
{
    // The engine's sound manager is left with no back-end at all.
    Engine::MyEngine::Instance().GetSoundManager()->UninstallSound(sound);
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetSound(L"HUM", Engine::GUIWindowFlag::VISIBLE);
    Place(*window, 0.5f);
    EXPECT_NO_THROW(Step(*window, 0.1));
    EXPECT_NO_THROW(Step(*window, 0.1));
    // The name is remembered although nothing could be played. It marks the cue as already asked
    // for, so the second step does not try again.
    EXPECT_EQ(window->GetVisibleCueName(), L"HUM");
}

TEST_F(WindowUpdate, ADisabledParentDisablesItsSubtreeAndTakesTheFocus)
{
    const Ptr parent = Make(L"P", false);
    const Ptr child = Make(L"C", false);
    const Ptr grandChild = Make(L"G", false);
    ASSERT_TRUE(parent->AddSubWindow(child));
    ASSERT_TRUE(child->AddSubWindow(grandChild));
    EXPECT_TRUE(grandChild->IsEnabled());

    // Focus and input state are written directly, without SetFocus, so the signals counted below
    // can come only from the disabling.
    grandChild->GetState().focus = true;
    grandChild->GetState().inputWindow = true;
    Counter lost;
    Counter stopped;
    grandChild->sigFocusLost.connect(&lost, &Counter::onWindow);
    grandChild->sigStoppedInputWindow.connect(&stopped, &Counter::onWindow);
    parent->GetActualState().Options().SetEnabled(false);
    // The last flag is the one that carries the enabled state down the tree. The grandchild is
    // reached through the child, although neither has its own option changed.
    parent->SetDirty(false, false, false, true);
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_FALSE(grandChild->IsEnabled());
    EXPECT_FALSE(grandChild->GetState().focus);
    EXPECT_FALSE(grandChild->GetState().inputWindow);
    EXPECT_EQ(lost.count, 1);
    EXPECT_EQ(stopped.count, 1);
}

// The children are laid out in the order they were added, each taking its part of what the earlier
// ones left. The first LEFT keeps its width of 250 but gets the full height of 500 instead of its
// own half; FILL takes the remaining 750 pixels.
TEST_F(WindowUpdate, DockedChildrenShareTheLayoutArea)
{
    const Ptr parent = Make(L"P", false);
    std::vector<Ptr> children;
    const Engine::GUIDockType::Enumeration docks[] = {Engine::GUIDockType::LEFT, Engine::GUIDockType::FILL,
                                                      Engine::GUIDockType::LEFT};
    for (const auto dock : docks) {
        // The number in the name is the count before this child is added, giving D0, D1 and D2.
        children.push_back(Make(L"D" + std::to_wstring(children.size()), false));
        children.back()->GetActualState().Options().SetDockType(dock);
        // All three ask for the same shape, so the differences in the resulting quads come from
        // docking and order alone.
        children.back()->GetActualState().Shape().SetRelativ(GUITest::Rect(0.0f, 0.0f, 0.25f, 0.5f));
        ASSERT_TRUE(parent->AddSubWindow(children.back()));
    }
    Step(*parent, 0.1);
    EXPECT_EQ(children[0]->GetQuad(), GUITest::Rect(0.0f, 0.0f, 250.0f, 500.0f));
    EXPECT_EQ(children[1]->GetQuad(), GUITest::Rect(250.0f, 0.0f, 1000.0f, 500.0f));
    // The fill leaves a point: the third gets no area.
    const Engine::QUAD<float>& third = children[2]->GetQuad();
    EXPECT_FLOAT_EQ(third.GetArea(), 0.0f);
    EXPECT_FLOAT_EQ(third.c0[1], 250.0f);
}

// A call with no flag set must leave both the child's quad and the layout flag alone. A real
// change of the parent's shape marks the child stale, and the child's quad follows into the right
// half of the screen.
TEST_F(WindowUpdate, SetDirtyTravelsDownOnlyWithNewInvalidations)
{
    const Ptr parent = Make(L"P", false);
    const Ptr child = Make(L"C", false);
    ASSERT_TRUE(parent->AddSubWindow(child));
    Step(*parent, 0.1);
    // Building the tree has already invalidated a good deal. The cached values are brought up to
    // date first, so that whatever is stale later was made so by the calls under test.
    child->UpdateCachedValues();
    parent->UpdateCachedValues();
    Counter quads;
    child->sigQuadChanged.connect(&quads, &Counter::onWindow);

    system.SetLayoutChanged(false);
    parent->SetDirty(false, false, false, false);
    EXPECT_FALSE(child->GetActualState().Shape().IsQuadDirty());
    EXPECT_FALSE(system.IsLayoutChanged());

    parent->GetActualState().Shape().SetRelativ(GUITest::Rect(0.5f, 0.0f, 1.0f, 1.0f));
    parent->ApplyActualChanges();
    EXPECT_TRUE(system.IsLayoutChanged());
    EXPECT_TRUE(child->GetActualState().Shape().IsQuadDirty());
    EXPECT_EQ(child->GetQuad(), GUITest::Rect(500.0f, 0.0f, 1000.0f, 500.0f));
    // The second read finds the quad up to date, so the signal is not sent again and the count
    // stays at one.
    child->GetQuad();
    EXPECT_EQ(quads.count, 1);
}

TEST_F(WindowUpdate, ColourAndAlphaFollowTheParentAsAsked)
{
    const Ptr parent = Make(L"P", false);
    const Ptr child = Make(L"C", false);
    ASSERT_TRUE(parent->AddSubWindow(child));
    // The colours multiply per component: green is 0.5 * 0.5 = 0.25. The fourth component becomes
    // 0.5 * 1 = 0.5 and not 0.25, because the separate alpha option is not part of GetColor.
    parent->GetActualState().Options().SetColor(cml::vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    parent->GetActualState().Options().SetAlpha(0.5f);
    child->GetActualState().Options().SetColor(cml::vector4f(1.0f, 0.5f, 1.0f, 1.0f));
    // Colour from the parent has to be switched on, whereas alpha is already multiplied without
    // being asked for, which is why the test switches that one off further down.
    child->GetActualState().Options().SetModulateColorFromParent(true);
    parent->ApplyActualChanges();
    child->ApplyActualChanges();
    EXPECT_EQ(child->GetColor(), cml::vector4f(0.5f, 0.25f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(child->GetAlpha(), 0.5f);
    child->GetActualState().Options().SetModulateAlphaFromParent(false);
    child->ApplyActualChanges();
    EXPECT_FLOAT_EQ(child->GetAlpha(), 1.0f);
    // Fully transparent: not visible for the user, unless overridden.
    child->GetActualState().Options().SetAlpha(0.0f);
    child->ApplyActualChanges();
    EXPECT_FALSE(child->IsVisibleForUser());
    child->GetActualState().Options().SetOverrideVisibleForUser(Engine::TriState::T_TRUE);
    // The override takes effect without another ApplyActualChanges, unlike the alpha just above.
    EXPECT_TRUE(child->IsVisibleForUser());
}

// With focus the factor is mark time over fade-in time, 0.125 / 0.25 = 0.5; without it, mark time
// over fade-out time, 0.25 / 0.5 = 0.5. A time of 0 means an instant change, so the factor is 1 or
// 0 outright and nothing is divided by zero.
TEST_F(WindowUpdate, MarkFactor)
{
    struct Case {
        bool focus;
        float markTime;
        float in;
        float out;
        float factor;
    };
    const Case cases[] = {
        {true, 0.125f, 0.25f, 0.5f, 0.5f},
        {true, 0.0f, 0.0f, 0.5f, 1.0f},
        {false, 0.25f, 0.25f, 0.5f, 0.5f},
        {false, 0.25f, 0.25f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Ptr window = Make(L"W", false);
        window->GetState().focus = c.focus;
        window->GetState().markTime = c.markTime;
        window->GetActualState().Options().SetBlendInTime(c.in);
        window->GetActualState().Options().SetBlendOutTime(c.out);
        EXPECT_FLOAT_EQ(window->GetMarkFactor(), c.factor);
    }
}

// Two steps of 0.2 s would add up to 0.4, but the mark time is capped at the fade-in time of 0.25.
// Without focus it counts down instead.
TEST_F(WindowUpdate, MarkTimeFollowsTheFocus)
{
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetBlendInTime(0.25f);
    window->GetActualState().Options().SetBlendOutTime(0.125f);
    window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    ASSERT_EQ(window->SetFocus(true), window);
    Step(*window, 0.2);
    Step(*window, 0.2);
    EXPECT_FLOAT_EQ(window->GetState().markTime, 0.25f);
    // Losing the focus keeps the factor: 1.0 of the fade-out time.
    ASSERT_EQ(window->SetFocus(false), window);
    // The time is converted on the loss of focus, since fading out is measured on another scale: a
    // factor of 1 times 0.125 s. Keeping 0.25 would give a factor of 2.
    EXPECT_FLOAT_EQ(window->GetState().markTime, 0.125f);
    EXPECT_FLOAT_EQ(window->GetMarkFactor(), 1.0f);
    Step(*window, 0.1);
    // 0.125 - 0.1 leaves 0.025. As 0.1 has no exact binary form, a small tolerance is allowed.
    EXPECT_NEAR(window->GetState().markTime, 0.025f, 1e-6f);
}

// The mends of the update.

// NEAR at the left edge, opaque; FAR at the right edge, faded, and FAR_AT_ONCE the same with a
// deformation that jumps when the goal is set at once.
constexpr std::wstring_view kLookGoals = LR"(<WINDOW NAME="W">
  <WINDOW_PARAMS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="LEFT"><RELATIV L="0" T="0" R="0.1" B="0.1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="RIGHT"><RELATIV L="0.9" T="0" R="1" B="0.1"/></SHAPE_GOAL>
    </SHAPE_GOALS>
    <OPTION_GOALS>
      <OPTION_GOAL NAME="OPAQUE" ALPHA="1" USE_FFD="1"/>
      <OPTION_GOAL NAME="FADED" ALPHA="0.25" USE_FFD="1"/>
    </OPTION_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="NEAR" SHAPE="LEFT" OPTIONS="OPAQUE"/>
      <ANIM_GOAL NAME="FAR" SHAPE="RIGHT" OPTIONS="FADED"/>
      <ANIM_GOAL NAME="FAR_AT_ONCE" SHAPE="RIGHT" OPTIONS="FADED" FASTFFD_ON_SETGOAL="1"/>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>)";

TEST_F(WindowUpdate, AGoalSetAtOnceShowsInTheCachedLookBeforeTheNextUpdate)
{
    struct Case {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing.
        void (*set)(GUIWindow&);
    };
    const Case cases[] = {
        {"request with speed 0", [](GUIWindow& window) { Request(window, L"FAR", 0.0f); }},
        {"look between two goals",
         [](GUIWindow& window) { ASSERT_TRUE(window.SetAnimBetweenGoals(L"NEAR", L"FAR", 1.0f, 1.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr window = Make(L"W", false);
        TestSupport::LoadWindowGoals(*window, GUITest::Parse(kLookGoals));
        Request(*window, L"NEAR", 0.0f);
        // Fills the cache with the look of NEAR. Without this there would be no old value that
        // could wrongly survive the change. No Step follows, so the new look must come from the
        // goal change itself.
        window->UpdateCachedValues();
        ASSERT_FLOAT_EQ(Left(*window), 0.0f);
        c.set(*window);
        EXPECT_FLOAT_EQ(Left(*window), 900.0f);
        EXPECT_FLOAT_EQ(window->GetAlpha(), 0.25f);
    }
}

// Speed 0 makes shape and options jump, but the mover still carries the deformation there over
// time. Either the flag on the request or the attribute on the goal is enough to make it jump as
// well.
TEST_F(WindowUpdate, AGoalSetAtOnceMovesTheDeformationOnlyWhereAsked)
{
    struct Case {
        const char* what;
        const wchar_t* goal;
        bool fastOnSet;
        bool moving;
    };
    const Case cases[] = {
        {"plain goal", L"FAR", false, true},
        {"FAST_ON_SET", L"FAR", true, false},
        {"FASTFFD_ON_SETGOAL", L"FAR_AT_ONCE", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr window = Make(L"W", false);
        TestSupport::LoadWindowGoals(*window, GUITest::Parse(kLookGoals));
        ASSERT_TRUE(window->GetFFD().Load(GUITest::Parse(L"<FFD_PARAM><FFD/><MOVER TYPE=\"LINEAR\"/></FFD_PARAM>")));
        Request(*window, L"NEAR", 0.0f);
        window->UpdateCachedValues();
        AnimGoalRequest request(c.goal, 0.0f, 0.0f, DelayDelType::DEL_ALL, c.fastOnSet);
        ASSERT_TRUE(window->BlendToAnimGoal(request));
        window->UpdateCachedValues();
        EXPECT_EQ(window->GetFFD().GetMover()->IsMoving(), c.moving);
    }
}

// After a quarter of the blend the window stands at 125. Losing the goal leaves it there, keeps A
// as the current goal and sends no reached signal, because B was never arrived at.
TEST_F(WindowUpdate, ABlendWhoseGoalWasRemovedEndsWhereItStands)
{
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const Ptr window = Make(L"W");
    Request(*window, L"A", 0.0f);
    GUITest::ReachedGoals goals;
    window->sigGoalReached.connect(&goals, &GUITest::ReachedGoals::onReached);
    Request(*window, L"B", 1.0f);
    Step(*window, 0.25);
    const float left = Left(*window);
    EXPECT_FLOAT_EQ(left, 125.0f);
    ASSERT_TRUE(window->RemoveAnimGoal(L"B"));
    // The textures of the target are the actual ones now.
    EXPECT_EQ(&window->GetTextures(Engine::GUIAnimKind::NORMAL, true),
              &window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL));
    // Two steps, so a warning repeated on each update would be counted twice below.
    Step(*window, 0.25);
    Step(*window, 0.25);
    EXPECT_FALSE(window->IsBlending());
    EXPECT_FLOAT_EQ(window->GetBlendProgress(), 0.0f);
    EXPECT_EQ(window->GetCurrentGoalName(), L"A");
    EXPECT_FLOAT_EQ(Left(*window), left);
    EXPECT_TRUE(goals.reached.empty());
    int warnings = 0;
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        warnings += message.find(L"was removed during its blend") != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

// NaN fails every ordered comparison, so a progress or delay that became NaN would never pass its
// limit, and a NaN position would spread into the quad. Eight steps make 2 s, twice what a blend
// of speed 1 needs, and by then the window has to rest at B.
TEST_F(WindowUpdate, RequestsWhoseNumbersAreNoNumbersLeaveNoNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float speed;
        float blendPow;
        float delay;
    };
    for (const Case& c : {Case{"speed", nan, 1.0f, 0.0f}, Case{"exponent", 1.0f, nan, 0.0f},
                          Case{"delay", 1.0f, 1.0f, nan}}) {
        SCOPED_TRACE(c.what);
        const Ptr window = Make(L"W");
        Request(*window, L"A", 0.0f);
        AnimGoalRequest request(L"B", c.speed, c.delay, DelayDelType::DEL_ALL, false);
        request.blendPow = c.blendPow;
        ASSERT_TRUE(window->BlendToAnimGoal(request));
        for (int i = 0; i < 8; ++i)
            Step(*window, 0.25);
        EXPECT_FALSE(window->IsBlending());
        EXPECT_EQ(window->GetCurrentGoalName(), L"B");
        EXPECT_FLOAT_EQ(Left(*window), 500.0f);
    }
}

// The scale is window side over reference side: 1000 / 2000 halves 30 x 14 to 15 x 7. A reference
// of 0 counts as scale 1, judged on the side the mode uses, so Y with the reference 2000 x 0 stays
// unscaled.
TEST_F(WindowUpdate, MeasureTextScalesAZeroReferenceSideByOne)
{
    TextTest::FixedFactory factory{L"FIXED"};
    // The font holds the address of the factory, so the factory is declared first and destroyed
    // last.
    const auto font = std::make_shared<TextTest::FixedFont>(&factory, L"FIXED");
    struct Case {
        const char* what;
        Engine::GUIScaleMode::Enumeration mode;
        cml::vector2f reference;
        float width;
        float height;
    };
    // The window is 1000 x 500; "abc" measures 30 x 14 at scale 1 (three advances of 10, the
    // glyph images reach 14 down).
    const Case cases[] = {
        {"no scaling", Engine::GUIScaleMode::NONE, cml::vector2f(0.0f, 0.0f), 30.0f, 14.0f},
        {"zero reference", Engine::GUIScaleMode::X, cml::vector2f(0.0f, 0.0f), 30.0f, 14.0f},
        {"half", Engine::GUIScaleMode::X, cml::vector2f(2000.0f, 0.0f), 15.0f, 7.0f},
        {"zero height only", Engine::GUIScaleMode::Y, cml::vector2f(2000.0f, 0.0f), 30.0f, 14.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr window = Make(L"W", false);
        Engine::GUIOptions& options = window->GetActualState().Options();
        options.SetUseTextScaleRefSize(true);
        options.SetTextScaleRefSize(c.reference);
        options.SetTextScaleMode(c.mode);
        window->GetText().SetFont(font);
        window->GetText().SetText(L"abc", false);
        const Engine::RECTANGLE<float> needed = window->MeasureText();
        // Dividing by a zero reference would give infinity or NaN; this check names that case
        // plainly before the sizes are compared.
        EXPECT_TRUE(std::isfinite(needed.GetWidth()) && std::isfinite(needed.GetHeight()));
        EXPECT_FLOAT_EQ(needed.GetWidth(), c.width);
        EXPECT_FLOAT_EQ(needed.GetHeight(), c.height);
    }
}

TEST_F(WindowUpdate, FitShapeToTextSizesTheWindowToItsText)
{
    TextTest::FixedFactory factory{L"FIXED"};
    const auto font = std::make_shared<TextTest::FixedFont>(&factory, L"FIXED");
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetFitShapeToText(true);
    window->GetText().SetFont(font);
    window->GetText().SetText(L"abc", false);
    Step(*window, 0.1);
    // 30 x 14 at the window's corner, 4 pixels more to the right and the bottom. The fit moved
    // the shape, so the quad is stale once more; the next computation fits again and finds
    // nothing to move.
    EXPECT_EQ(window->GetQuad(), GUITest::Rect(0.0f, 0.0f, 34.0f, 18.0f));
    EXPECT_TRUE(window->GetActualState().Shape().IsQuadDirty());
    // This read runs the second computation. The shape already fits the text, so nothing is
    // invalidated and the quad is current afterwards.
    EXPECT_EQ(window->GetQuad(), GUITest::Rect(0.0f, 0.0f, 34.0f, 18.0f));
    EXPECT_FALSE(window->GetActualState().Shape().IsQuadDirty());
}

TEST_F(WindowUpdate, FittingWithLazyUpdatesDoesNotFitInsideItself)
{
    TextTest::FixedFactory factory{L"FIXED"};
    const auto font = std::make_shared<TextTest::FixedFont>(&factory, L"FIXED");
    // In this mode an invalidation rebuilds straight away instead of waiting for the next read, so
    // a fit that moves the shape triggers a quad computation while the first is still running.
    system.SetLazyUpdates(Engine::GUIUpdateMode::ONLY_IF_NEEDED);
    const Ptr window = Make(L"W", false);
    window->GetActualState().Options().SetFitShapeToText(true);
    window->GetText().SetFont(font);
    window->GetText().SetText(L"abc def", false);
    Counter quads;
    window->sigQuadChanged.connect(&quads, &Counter::onWindow);
    // The fit invalidates, which rebuilds at once and computes the quad again, nested.
    Step(*window, 0.1);
    Step(*window, 0.1);
    // Seven characters at 10 each plus the 4 extra pixels make 74; the height is 14 plus 4.
    EXPECT_EQ(window->GetQuad(), GUITest::Rect(0.0f, 0.0f, 74.0f, 18.0f));
    EXPECT_FALSE(window->GetActualState().Shape().IsQuadDirty());
    // An upper bound and not an exact count: a few recomputations are expected while the fit
    // settles, but a fit that kept starting itself again would go beyond it.
    EXPECT_LE(quads.count, 4);
}

} // namespace WindowUpdateTests
