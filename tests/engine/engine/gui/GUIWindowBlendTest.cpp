// Goal requests: their node form, setting a goal at once, starting blends, queuing, the goal
// history and propagation.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "support/GUIWindowFixture.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::AnimGoalRequest;
using Engine::DelayDelType;
using Engine::GUIWindow;

// Goals A, B, C, X, Y, Z whose shapes lie at x = 0, 10, 20, ... (one unit wide); B is slow, C
// has a mark layer of its own.
constexpr std::wstring_view kGoals = LR"(<WINDOW NAME="W">
  <WINDOW_PARAMS>
    <SHAPE_GOALS>
      <SHAPE_GOAL NAME="A"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="B"><RELATIV L="10" T="0" R="11" B="1"/></SHAPE_GOAL>
      <SHAPE_GOAL NAME="C"><RELATIV L="20" T="0" R="21" B="1"/></SHAPE_GOAL>
    </SHAPE_GOALS>
    <TEXTURE_GOALS>
      <TEXTURE_GOAL NAME="GLOW"><DRAW_QUAD L="0.1" T="0.1" R="0.9" B="0.9"/></TEXTURE_GOAL>
    </TEXTURE_GOALS>
    <ANIM_GOALS>
      <ANIM_GOAL NAME="A" SHAPE="A"/>
      <ANIM_GOAL NAME="B" SHAPE="B" SPEED="0.5" FASTFFD_ON_SETGOAL="1"/>
      <ANIM_GOAL NAME="C" SHAPE="C" ANI_MARK="GLOW"/>
      <ANIM_GOAL NAME="X" SHAPE="A"/>
      <ANIM_GOAL NAME="Y" SHAPE="B"/>
      <ANIM_GOAL NAME="Z" SHAPE="C"/>
    </ANIM_GOALS>
  </WINDOW_PARAMS>
</WINDOW>)";

// Returns a window that has its goals but has not taken one: there is no actual goal, the history
// is empty and its index is -1. The window gets the shared pointer to itself before anything else
// is done with it.
std::shared_ptr<GUIWindow> MakeGoalWindow(const std::wstring& name = L"W")
{
    auto window = std::make_shared<GUIWindow>();
    window->SetSharedThis(window);
    window->SetName(name);
    TestSupport::LoadWindowGoals(*window, GUITest::Parse(kGoals));
    return window;
}

// Speed 0 together with delay 0 makes the goal take effect inside the call, without a running
// blend. A failed ASSERT leaves just this helper, so the calling test goes on.
void SetGoalAtOnce(GUIWindow& window, const wchar_t* goal)
{
    AnimGoalRequest request(goal, 0.0f, 0.0f, DelayDelType::DEL_ALL, false);
    ASSERT_TRUE(window.BlendToAnimGoal(request));
}

TEST(AnimGoalRequestTest, LoadReadsTheNodeAndItsTextValues)
{
    // Several attributes compete here: ANIM_GOAL wins over GOAL, and SPEED is kept as 2 without
    // being multiplied by SPEED_MULTIPLIER. The quoted text values become the list of goal names.
    const AnimGoalRequest request(GUITest::Parse(
        LR"(<ANIM_GOAL GOAL="G" ANIM_GOAL="H" SPEED="2" SPEED_MULTIPLIER="3" BLEND_POW="2.5" DELAY="0.5" FAST_ON_SET="1" DELTA="-1" STOP_AT_PERCENT="0.75" DELAY_DEL_TYPE="DEL_AFTER">"|P|" "|Q|"</ANIM_GOAL>)"));
    EXPECT_EQ(request.goal, L"H");
    EXPECT_FLOAT_EQ(request.speed, 2.0f);
    EXPECT_FLOAT_EQ(request.blendPow, 2.5f);
    EXPECT_FLOAT_EQ(request.delay, 0.5f);
    EXPECT_TRUE(request.fastOnSet);
    EXPECT_EQ(request.delta, -1);
    EXPECT_FLOAT_EQ(request.stopAtPercent, 0.75f);
    EXPECT_EQ(request.delayDelType, DelayDelType::DEL_AFTER);
    EXPECT_EQ(request.goals, (std::vector<std::wstring>{L"P", L"Q"}));

    struct Case {
        const wchar_t* text;
        std::int32_t expected;
    };
    // The type may be given by name or by number. A number outside the known values, such as 7,
    // and an unknown name both end as 0 instead of being passed through.
    for (const Case& c : {Case{L"DEL_BEFORE", 1}, Case{L"3", 3}, Case{L"7", 0}, Case{L"SOMETHING", 0}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const AnimGoalRequest typed(GUITest::Parse(std::wstring(L"<ANIM_GOAL DELAY_DEL_TYPE=\"") + c.text + L"\"/>"));
        EXPECT_EQ(typed.delayDelType, c.expected);
    }
    const AnimGoalRequest plain(GUITest::Parse(L"<ANIM_GOAL/>"));
    EXPECT_FLOAT_EQ(plain.speed, 1.0f);
    EXPECT_FLOAT_EQ(plain.stopAtPercent, 1.0f);
    EXPECT_EQ(plain.delayDelType, DelayDelType::DEL_ALL);
}

TEST(GUIWindowBlendTest, SpeedZeroSetsTheGoalAtOnce)
{
    const auto window = MakeGoalWindow();
    GUITest::ReachedGoals counter;
    // Connected before the goal is set, because the signal is sent during that call and a later
    // connection would miss it.
    window->sigGoalReached.connect(&counter, &GUITest::ReachedGoals::onReached);
    SetGoalAtOnce(*window, L"C");
    EXPECT_EQ(counter.reached, std::vector<std::wstring>{L"C"});
    EXPECT_EQ(window->GetCurrentGoalName(), L"C");
    EXPECT_FALSE(window->IsBlending());
    EXPECT_FALSE(window->HasNoActualGoal());
    EXPECT_FLOAT_EQ(window->GetActualState().Shape().GetRelativ(0).c0[0], 20.0f);
}

TEST(GUIWindowBlendTest, ANewGoalIsLoggedOnce)
{
    // Keeps all log levels on for the length of the test, so the line is reported whatever the
    // levels were before.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const auto window = MakeGoalWindow();
    SetGoalAtOnce(*window, L"C");
    SetGoalAtOnce(*window, L"C");
    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        // Loading the goals may log lines of its own, so only those of the window class are
        // compared.
        if (message.starts_with(L"Engine::GUIWindow::"))
            lines.push_back(message);
    }
    EXPECT_EQ(lines, std::vector<std::wstring>{L"Engine::GUIWindow::BlendToAnimGoal ID: " +
                                               std::to_wstring(window->GetID()) + L" W ANIMGOAL: C"});
}

TEST(GUIWindowBlendTest, RequestsByName)
{
    // The active values differ from the requested ones. Goal B has a speed of 0.5, so a request
    // with speed 2 runs at 2 x 0.5 = 1. The stop value is limited to 0..1, and one that is no
    // number becomes 1; it needs a case of its own because comparisons with NaN are false and an
    // ordinary limit lets it through.
    struct Case {
        const char* what;
        const wchar_t* goal;
        float speed;
        float stopAt;
        bool blending;
        float activeSpeed;
        float activeStop;
    };
    const Case cases[] = {
        {"SPEED times the goal's speed", L"B", 2.0f, 1.0f, true, 1.0f, 1.0f},
        {"STOP_AT_PERCENT above 1", L"C", 1.0f, 1.5f, true, 1.0f, 1.0f},
        {"STOP_AT_PERCENT below 0", L"C", 1.0f, -0.5f, true, 1.0f, 0.0f},
        {"STOP_AT_PERCENT no number", L"C", 1.0f, std::numeric_limits<float>::quiet_NaN(), true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto window = MakeGoalWindow();
        AnimGoalRequest request(c.goal, c.speed, 0.0f, DelayDelType::DEL_ALL, false);
        request.stopAtPercent = c.stopAt;
        ASSERT_TRUE(window->BlendToAnimGoal(request));
        EXPECT_EQ(window->IsBlending(), c.blending);
        EXPECT_FLOAT_EQ(window->GetActiveRequest().speed, c.activeSpeed);
        EXPECT_FLOAT_EQ(window->GetActiveRequest().stopAtPercent, c.activeStop);
        EXPECT_EQ(window->GetActiveRequest().goal, c.goal);
        EXPECT_EQ(window->GetCurrentGoalName(), L"") << "set when the blend ends";
        // The call changes the caller's request. Its pruning is done by then, and resetting the
        // type keeps the same request from pruning again when it is stored or handed on.
        EXPECT_EQ(request.delayDelType, DelayDelType::NONE);
    }
}

// A parent that hands its requests on to a child with one request waiting.
class Propagation : public ::testing::Test {
protected:
    // The child's request has a delay of one second, so it stays in the waiting list while a test
    // runs and shows whether a request from the parent removes it.
    void SetUp() override
    {
        ASSERT_TRUE(parent->AddSubWindow(child));
        parent->GetActualState().Options().SetPropagateBlendgoalsToSubs(true);
        AnimGoalRequest waiting(L"A", 1.0f, 1.0f, DelayDelType::DEL_ALL, false);
        ASSERT_TRUE(child->BlendToAnimGoal(waiting));
    }

    const std::shared_ptr<GUIWindow> parent = MakeGoalWindow(L"PARENT");
    const std::shared_ptr<GUIWindow> child = MakeGoalWindow(L"CHILD");
};

TEST_F(Propagation, AnUnknownGoalChangesNothingAndIsNotPropagated)
{

    // The goal is looked up before anything else happens. Although the request asks for DEL_ALL,
    // the call fails without touching the waiting list, the history or the child.
    AnimGoalRequest request(L"NONE", 0.0f, 0.0f, DelayDelType::DEL_ALL, false);
    EXPECT_FALSE(parent->BlendToAnimGoal(request));
    EXPECT_EQ(child->GetDelayedRequests().size(), 1u);
    EXPECT_TRUE(parent->HasNoActualGoal());
    EXPECT_EQ(parent->GetGoalHistoryIndex(), -1);
}

TEST_F(Propagation, ReachesSubWindowsWithoutPruning)
{

    // The parent's request is of type DEL_ALL, yet the child keeps its waiting one. The parent has
    // already reset the type when it hands the request on, so the pruning applies to its own list
    // alone.
    SetGoalAtOnce(*parent, L"C");
    EXPECT_EQ(child->GetCurrentGoalName(), L"C");
    EXPECT_EQ(child->GetDelayedRequests().size(), 1u);
}

TEST(GUIWindowBlendTest, DelayedRequestsArePrunedByDelayDelType)
{
    // The new delay of 0.5 is compared with 0.2, 0.5 and 1.0. DEL_BEFORE also removes the equal
    // one and leaves 1.0, while DEL_AFTER removes only the later 1.0 and keeps the equal one. The
    // new request is added at the end, so the list is in order of arrival and not sorted by delay.
    struct Case {
        DelayDelType::Enumeration type;
        std::vector<float> left;
    };
    const Case cases[] = {
        {DelayDelType::DEL_BEFORE, {1.0f, 0.5f}},
        {DelayDelType::DEL_AFTER, {0.2f, 0.5f, 0.5f}},
        {DelayDelType::NONE, {0.2f, 0.5f, 1.0f, 0.5f}},
        {DelayDelType::DEL_ALL, {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DelayDelType::ToString(c.type));
        const auto window = MakeGoalWindow();
        for (float delay : {0.2f, 0.5f, 1.0f}) {
            AnimGoalRequest waiting(L"A", 1.0f, delay, DelayDelType::NONE, false);
            ASSERT_TRUE(window->BlendToAnimGoal(waiting));
        }
        AnimGoalRequest request(L"B", 1.0f, 0.5f, c.type, false);
        ASSERT_TRUE(window->BlendToAnimGoal(request));
        std::vector<float> left;
        for (const AnimGoalRequest& waiting : window->GetDelayedRequests()) {
            left.push_back(waiting.delay);
            // Stored requests must not prune a second time when their delay runs out, so none of
            // them keeps a type.
            EXPECT_EQ(waiting.delayDelType, DelayDelType::NONE);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_FALSE(window->IsBlending());
    }
}

TEST(GUIWindowBlendTest, WaitingRequestsFireWhenTheirDelayRunsOut)
{
    const auto window = MakeGoalWindow();
    AnimGoalRequest first(L"A", 1.0f, 0.1f, DelayDelType::NONE, false);
    AnimGoalRequest second(L"C", 0.0f, 0.2f, DelayDelType::NONE, false);
    ASSERT_TRUE(window->BlendToAnimGoal(first));
    ASSERT_TRUE(window->BlendToAnimGoal(second));
    // After 0.15 s the first request, with a delay of 0.1, has fired and blends towards A. The
    // second has 0.2 - 0.15 = 0.05 left, compared with a tolerance because these fractions are not
    // exact in floating point.
    window->AdvanceDelayedRequests(0.15f);
    EXPECT_TRUE(window->IsBlending());
    EXPECT_EQ(window->GetActiveRequest().goal, L"A");
    ASSERT_EQ(window->GetDelayedRequests().size(), 1u);
    EXPECT_NEAR(window->GetDelayedRequests()[0].delay, 0.05f, 1e-6f);
    // The second request has speed 0. It does not wait for the blend towards A to finish but
    // replaces it, so C is current and nothing is blending afterwards.
    window->AdvanceDelayedRequests(0.05f);
    EXPECT_TRUE(window->GetDelayedRequests().empty());
    EXPECT_EQ(window->GetCurrentGoalName(), L"C");
    EXPECT_FALSE(window->IsBlending()) << "set at once over the running blend";
}

// Setting a goal pushes the name of the goal being left, so the current one is not in the list
// yet. The second C therefore pushes C. The third would push C again, but a name equal to the last
// entry is not repeated.
TEST(GUIWindowBlendTest, HistoryOfGoalsSetAtOnce)
{
    const auto window = MakeGoalWindow();
    for (const wchar_t* goal : {L"A", L"B", L"C"})
        SetGoalAtOnce(*window, goal);
    EXPECT_EQ(window->GetGoalHistory(), (std::vector<std::wstring>{L"", L"A", L"B"}));
    EXPECT_EQ(window->GetGoalHistoryIndex(), 2);
    SetGoalAtOnce(*window, L"C");
    EXPECT_EQ(window->GetGoalHistory(), (std::vector<std::wstring>{L"", L"A", L"B", L"C"}));
    EXPECT_EQ(window->GetGoalHistoryIndex(), 3);
    SetGoalAtOnce(*window, L"C");
    EXPECT_EQ(window->GetGoalHistory().size(), 4u);
    EXPECT_EQ(window->GetGoalHistoryIndex(), 3);
}

TEST(GUIWindowBlendTest, TheHistoryKeepsItsNewestEntries)
{
    // Neighbours in the cycle differ, also where Z meets A, so no push is left out as a repeat and
    // the number of calls gives the number of pushes.
    const wchar_t* const cycle[] = {L"A", L"B", L"C", L"X", L"Y", L"Z"};
    const auto window = MakeGoalWindow();
    // Each goal set pushes the one before: "", then the goals of the first 39 calls.
    constexpr std::size_t kSets = 40;
    for (std::size_t i = 0; i < kSets; ++i)
        SetGoalAtOnce(*window, cycle[i % 6]);
    std::vector<std::wstring> newest;
    // The 40 calls push 40 names, and the list keeps the last 32. The newest is the goal of call
    // 38, as call 39 set the goal that is still current, so the entries run from call 7 to call
    // 38.
    for (std::size_t i = kSets - 1 - GUIWindow::kGoalHistoryLength; i < kSets - 1; ++i)
        newest.emplace_back(cycle[i % 6]);
    EXPECT_EQ(window->GetGoalHistory(), newest);
    EXPECT_EQ(window->GetGoalHistoryIndex(), 31);
    AnimGoalRequest back(-1, 1.0f, {}, false);
    ASSERT_TRUE(window->BlendToAnimGoal(back));
    // One step back from index 31 is index 30, which holds the goal of call 37, or kSets - 3. As
    // 37 % 6 = 1, that is B.
    EXPECT_EQ(window->GetActiveRequest().goal, cycle[(kSets - 3) % 6]);

    // A look between two goals, shown anew every frame, pushes two entries each time.
    const auto shown = MakeGoalWindow();
    // The two names alternate, so the check for repeats never holds them back. 1000 frames push
    // 2000 entries, and without the limit the list would grow for as long as the look is shown.
    for (int frame = 0; frame < 1000; ++frame)
        ASSERT_TRUE(shown->SetAnimBetweenGoals(L"A", L"B", 0.5f, 1.0f));
    EXPECT_EQ(shown->GetGoalHistory().size(), GUIWindow::kGoalHistoryLength);
    EXPECT_EQ(shown->GetHistoryGoalName(0), L"A");
    EXPECT_EQ(shown->GetHistoryGoalName(-1), L"B");
}

TEST(GUIWindowBlendTest, GoalsAndHistoryFallBackToTheActualState)
{
    const auto window = MakeGoalWindow();
    for (const wchar_t* goal : {L"A", L"B", L"C"})
        SetGoalAtOnce(*window, goal);
    // The fallbacks are compared by address: the getters must hand out the window's own actual
    // state, not a copy with equal content.
    const Engine::GUIAnim& actual = window->GetActualState();
    EXPECT_FLOAT_EQ(window->GetShapeGoal(L"B").GetRelativ(0).c0[0], 10.0f);
    EXPECT_EQ(&window->GetShapeGoal(L"NONE"), &actual.Shape());
    EXPECT_EQ(&window->GetTexturesGoal(L"GLOW"), window->FindTextureGoal(L"GLOW"));
    EXPECT_EQ(&window->GetTexturesGoal(L"NONE"), &actual.Layer(Engine::GUIAnimKind::NORMAL));

    // History "", A, B at index 2.
    EXPECT_FLOAT_EQ(window->GetShapeFromHistory(0).GetRelativ(0).c0[0], 10.0f);
    // Offsets count from the current index, so 0 is B at x = 10 and -1 is A at x = 0.
    EXPECT_FLOAT_EQ(window->GetShapeFromHistory(-1).GetRelativ(0).c0[0], 0.0f);
    EXPECT_EQ(&window->GetShapeFromHistory(1), &actual.Shape()) << "outside: ACTUAL";
    EXPECT_EQ(&window->GetAnimFromHistory(-1), window->FindAnimGoal(L"A"));
    EXPECT_EQ(&window->GetAnimFromHistory(-2), &actual) << "an empty name is no goal";
    EXPECT_EQ(&window->GetOptionsFromHistory(5), &actual.Options());
    EXPECT_EQ(&window->GetTexturesFromHistory(-5, Engine::GUIAnimKind::MARK),
              &window->GetTextures(Engine::GUIAnimKind::MARK, false));
}

// History "", X, Y, Z at index 3 (A is set).
std::shared_ptr<GUIWindow> GoalWindowWithHistoryXYZ()
{
    const auto window = MakeGoalWindow();
    // The closing A is there to push Z. The current goal A is thus missing from the history, which
    // lets the delta tests tell it apart from the entries they step to.
    for (const wchar_t* goal : {L"X", L"Y", L"Z", L"A"})
        SetGoalAtOnce(*window, goal);
    return window;
}

TEST(GUIWindowBlendTest, DeltaStepsThroughTheHistory)
{
    // Stepping starts at index 3, the entry Z. One back reaches Y at index 2, and the push of A
    // makes it 3. With Y passed over the step goes on to X at index 1, which becomes 2. A step of
    // 5 stops at the last entry, still 3, which becomes 4.
    struct Case {
        const char* what;
        std::int32_t delta;
        std::vector<std::wstring> passOver;
        std::wstring goal;
        std::int32_t index;
    };
    const Case cases[] = {
        {"one back", -1, {}, L"Y", 3},
        {"one back over Y", -1, {L"Y"}, L"X", 2},
        {"far ahead is limited to the last entry", 5, {}, L"Z", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto window = GoalWindowWithHistoryXYZ();
        ASSERT_EQ(window->GetGoalHistory(), (std::vector<std::wstring>{L"", L"X", L"Y", L"Z"}));
        AnimGoalRequest request(c.delta, 1.0f, c.passOver, false);
        ASSERT_TRUE(window->BlendToAnimGoal(request));
        EXPECT_EQ(window->GetActiveRequest().goal, c.goal);
        EXPECT_TRUE(window->IsBlending());
        // The blend's start pushed the goal left (A) after the entry stepped to: the history is
        // cut behind that entry.
        EXPECT_EQ(window->GetGoalHistoryIndex(), c.index);
    }
}

// There is no entry to limit the step to, so the request is refused, and neither the index nor the
// blend state changes.
TEST(GUIWindowBlendTest, DeltaOnAnEmptyHistoryFails)
{
    const auto window = MakeGoalWindow();
    AnimGoalRequest request(-1, 1.0f, {}, false);
    EXPECT_FALSE(window->BlendToAnimGoal(request));
    EXPECT_EQ(window->GetGoalHistoryIndex(), -1);
    EXPECT_FALSE(window->IsBlending());
}

TEST(GUIWindowBlendTest, DeltaWithADelayMovesTheIndexWhenMade)
{
    const auto window = GoalWindowWithHistoryXYZ();
    AnimGoalRequest request(-1, 1.0f, {}, false);
    // This constructor takes no delay, so it is set afterwards and before the call.
    request.delay = 0.5f;
    ASSERT_TRUE(window->BlendToAnimGoal(request));
    // The step back is taken when the request is made: from 3 to 2. It does not return to 3 as in
    // the test before, since the push of the goal left comes with the start of the blend, which is
    // still waiting.
    EXPECT_EQ(window->GetGoalHistoryIndex(), 2);
    ASSERT_EQ(window->GetDelayedRequests().size(), 1u);
    EXPECT_EQ(window->GetDelayedRequests()[0].delta, -1);
    EXPECT_FALSE(window->IsBlending());
}

TEST(GUIWindowBlendTest, SetAnimBetweenGoalsShowsAFixedLook)
{
    const auto window = MakeGoalWindow();
    GUITest::ReachedGoals counter;
    window->sigGoalReached.connect(&counter, &GUITest::ReachedGoals::onReached);
    // Either name may be the unknown one. Both are checked before the window is changed, so a
    // failed call leaves it without an actual goal.
    EXPECT_FALSE(window->SetAnimBetweenGoals(L"A", L"NONE", 0.5f, 1.0f));
    EXPECT_FALSE(window->SetAnimBetweenGoals(L"NONE", L"B", 0.5f, 1.0f));
    EXPECT_TRUE(window->HasNoActualGoal());

    ASSERT_TRUE(window->SetAnimBetweenGoals(L"A", L"B", 0.25f, 2.0f));
    // The last argument is an exponent on the position: 0.25 to the power of 2 is 0.0625. Between
    // x = 0 and x = 10 this gives 0.625, where a linear blend would give 2.5.
    EXPECT_FLOAT_EQ(window->GetActualState().Shape().GetRelativ(0).c0[0], 0.625f);
    // A look between two goals does not count as reaching one, so no signal is sent and no current
    // goal name is set. The window still has an actual look, and the request for B stays active
    // with speed 0.
    EXPECT_TRUE(counter.reached.empty());
    EXPECT_EQ(window->GetCurrentGoalName(), L"");
    EXPECT_FALSE(window->IsBlending());
    EXPECT_FALSE(window->HasNoActualGoal());
    EXPECT_EQ(window->GetActiveRequest().goal, L"B");
    EXPECT_FLOAT_EQ(window->GetActiveRequest().speed, 0.0f);
    EXPECT_EQ(window->GetGoalHistory(), (std::vector<std::wstring>{L"", L"A"}));
    // The call takes A and then B, so two names are pushed: the one held before and then A. B
    // follows when the window leaves it.
    EXPECT_EQ(window->GetGoalHistoryIndex(), 1);
}

TEST(GUIWindowBlendTest, CreateAnimBetweenGoalsLeavesTheWindowAlone)
{
    const auto window = MakeGoalWindow();
    // The two names are not treated alike. If the second is unknown the result has the left edge
    // of the first, here 0, but without the first there is nothing to start from and the result is
    // null.
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        float t;
        float left;
    };
    for (const Case& c : {Case{L"A", L"B", 0.5f, 5.0f}, Case{L"A", L"NONE", 0.5f, 0.0f}, Case{L"B", L"A", 0.0f, 10.0f}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.a) + L"-" + c.b));
        const auto state = window->CreateAnimBetweenGoals(c.a, c.b, c.t);
        ASSERT_NE(state, nullptr);
        EXPECT_FLOAT_EQ(state->Shape().GetRelativ(0).c0[0], c.left);
    }
    EXPECT_EQ(window->CreateAnimBetweenGoals(L"NONE", L"A", 0.5f), nullptr);
    // The state is built apart from the window: unlike SetAnimBetweenGoals, the call sets no goal
    // and pushes nothing to the history.
    EXPECT_TRUE(window->HasNoActualGoal());
    EXPECT_TRUE(window->GetGoalHistory().empty());
}

TEST(GUIWindowBlendTest, ATargetStateRequestBlendsToThatState)
{
    const auto window = MakeGoalWindow();
    // BETWEEN is not among the window's goals. The request is accepted because it brings its own
    // target state, and the name serves as the current goal name afterwards.
    AnimGoalRequest request(L"BETWEEN", 0.0f, 0.0f, DelayDelType::DEL_ALL, false);
    request.target = window->CreateAnimBetweenGoals(L"A", L"C", 0.5f);
    ASSERT_TRUE(window->BlendToAnimGoal(request));
    // Halfway between A at 0 and C at 20.
    EXPECT_FLOAT_EQ(window->GetActualState().Shape().GetRelativ(0).c0[0], 10.0f);
    EXPECT_EQ(window->GetCurrentGoalName(), L"BETWEEN");
    // The window lets go of the target once it is reached, so the active request does not keep the
    // state alive.
    EXPECT_EQ(window->GetActiveRequest().target, nullptr);
}

TEST(GUIWindowBlendTest, TexturesOfTheBlendTarget)
{
    const auto window = MakeGoalWindow();
    const Engine::GUITextures& actual = window->GetTextures(Engine::GUIAnimKind::NORMAL, false);
    EXPECT_EQ(&window->GetTextures(Engine::GUIAnimKind::NORMAL, true), &actual) << "no blend runs";
    // A kind outside the known ones falls back to the normal textures.
    EXPECT_EQ(&window->GetTextures(7, false), &actual);
    // Goal C has a mark layer of its own. Its mark textures therefore differ from those of the
    // actual state, so an answer taken from the wrong side would be noticed. Speed 1 keeps the
    // blend running during the checks.
    AnimGoalRequest request(L"C", 1.0f, 0.0f, DelayDelType::DEL_ALL, false);
    ASSERT_TRUE(window->BlendToAnimGoal(request));
    EXPECT_EQ(&window->GetTextures(Engine::GUIAnimKind::MARK, true),
              window->FindAnimGoal(L"C")->GetTextures(Engine::GUIAnimKind::MARK, 0));
    EXPECT_NE(&window->GetTextures(Engine::GUIAnimKind::MARK, true),
              &window->GetTextures(Engine::GUIAnimKind::MARK, false));
}

TEST(GUIWindowBlendTest, FindToolTipParam)
{
    const auto window = MakeGoalWindow();
    // The search goes by the id in the node, not by the name HINT used when adding. Until an id is
    // added, and for an id that is unknown, the default parameter is returned and not null.
    EXPECT_EQ(window->FindToolTipParam(3), window->GetDefaultToolTipParam().get());
    auto param = std::make_shared<Engine::GUIToolTippParam>(GUITest::Parse(LR"(<TOOLTIP_PARAM TOOLTIP_ID="3"/>)"),
                                                            window.get());
    window->AddToolTipParam(L"HINT", param);
    EXPECT_EQ(window->FindToolTipParam(3), param.get());
    EXPECT_EQ(window->FindToolTipParam(4), window->GetDefaultToolTipParam().get());
}

TEST(GUIWindowBlendTest, StepTime)
{
    // The real step is 0.1 s throughout, and dt is that step after the factor of the chosen timer:
    // 0.1 x 2 = 0.2 for the timer itself and 0.1 x 0.5 = 0.05 for its child SLOW. A factor of 0
    // stops dt but not the real time.
    struct Case {
        const char* what;
        const wchar_t* timeOption;
        double timerFactor;
        double slowFactor;
        double dt;
        double realDt;
    };
    const Case cases[] = {
        {"the timer's step", L"", 2.0, 0.5, 0.2, 0.1},
        {"the named child's step", L"SLOW", 1.0, 0.5, 0.05, 0.1},
        {"an unknown name takes the timer", L"NONE", 1.0, 0.5, 0.1, 0.1},
        {"factor 0 keeps the real step", L"", 0.0, 1.0, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUITest::SteppedTimer timer;
        timer.SetTimeFactor(c.timerFactor);
        const auto slow = timer.AddTimerSlot(L"SLOW");
        ASSERT_NE(slow, nullptr);
        slow->SetTimeFactor(c.slowFactor);
        // The factors and the child slot are set up before the step, because the step is what
        // gives the timer and its child their times.
        timer.Step(0.1);
        GUIWindow window;
        window.GetActualState().Options().SetTime(c.timeOption);
        // No case expects a negative time, so an output that GetStepTime failed to write would be
        // noticed, also where 0 is expected.
        double dt = -1.0;
        double realDt = -1.0;
        window.GetStepTime(timer, dt, realDt);
        EXPECT_NEAR(dt, c.dt, 1e-9);
        EXPECT_NEAR(realDt, c.realDt, 1e-9);
    }
}

} // namespace
