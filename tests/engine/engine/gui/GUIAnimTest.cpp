#include "engine/engine/gui/GUIAnim.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"
#include "support/GUIWindowFixture.h"
#include "support/LogLines.h"

namespace StatesTest {

using Engine::GUIAnim;
using Engine::GUIAnimGoal;
using Engine::GUIAnimKind;
using Engine::GUIGoalSource;
using Engine::QUAD;

using GUITest::Parse;
using GUITest::Rect;

// The options dialog with its animation goals, an actual look of its own.
class States : public ::testing::Test {
protected:
    States()
    {
        window.SetName(L"OPTIONS_DIALOG");
        TestSupport::LoadWindowGoals(window, Parse(TestSupport::kOptionsDialogWindow));
        window.GetActualState().Shape().SetRelativ(Rect(0.3f, 0.3f, 0.7f, 0.6f));
    }

    const GUIAnimGoal& Goal(const wchar_t* name) const
    {
        const GUIAnimGoal* goal = window.FindAnimGoal(name);
        EXPECT_NE(goal, nullptr) << Engine::ToNarrowString(name);
        return *goal;
    }

    QUAD<float> ShapeGoalRelativ(const wchar_t* name) const { return window.FindShapeGoal(name)->GetRelativ(0); }

    static std::vector<std::wstring> Names(const GUIAnim::Waypoints& waypoints)
    {
        std::vector<std::wstring> names;
        for (const auto& waypoint : waypoints)
            names.push_back(waypoint->state ? waypoint->state->GetName() : std::wstring());
        return names;
    }

    Engine::GUIWindow window;
};

QUAD<float> Mix(const QUAD<float>& a, const QUAD<float>& b, float u)
{
    return a + (b - a) * u;
}

void ExpectNear(const QUAD<float>& actual, const QUAD<float>& expected)
{
    const auto corners = [](const QUAD<float>& q) { return std::array{q.c0, q.c1, q.c2, q.c3}; };
    const auto got = corners(actual);
    const auto want = corners(expected);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k][0], want[k][0], 1e-5f) << "corner " << k;
        EXPECT_NEAR(got[k][1], want[k][1], 1e-5f) << "corner " << k;
    }
}

TEST_F(States, AGoalNodeGivesReferencesFlagsSpeedAndSortedClampedWaypoints)
{
    const GUIAnimGoal& shown = Goal(L"SHOWN");
    EXPECT_FLOAT_EQ(shown.GetSpeed(), 3.0f) << "SPEED_MULTIPLIER wins over SPEED";
    EXPECT_FALSE(shown.IsFastFFDOnSetGoal());
    EXPECT_TRUE(Goal(L"HIDDEN").IsFastFFDOnSetGoal());
    EXPECT_EQ(shown.GetShapeReference(), L"SHOWN");
    EXPECT_EQ(shown.GetLayerReference(GUIAnimKind::NORMAL), L"PANEL");
    EXPECT_EQ(shown.GetLayerReference(GUIAnimKind::MARK), L"ACTUAL_MARK");
    EXPECT_EQ(shown.GetOptionsReference(), L"SHOWN");
    EXPECT_EQ(Goal(L"OPEN").GetOptionsReference(), L"ACTUAL") << "the default";
    for (std::size_t flag = 0; flag < GUIAnim::kInterpolateFlagCount; ++flag)
        EXPECT_TRUE(*shown.GetInterpolateFlag(static_cast<GUIAnim::InterpolateFlag>(flag), 0)) << flag;

    const GUIAnimGoal& detour = Goal(L"DETOUR");
    EXPECT_FALSE(*detour.GetInterpolateAniNormal(0));
    EXPECT_TRUE(detour.IsUseShapeMark());
    EXPECT_EQ(detour.GetShapeMark(0), window.FindShapeGoal(L"TILTED"));
    EXPECT_EQ(detour.GetShape(0), window.FindShapeGoal(L"HIDDEN"));

    // To-this positions clamped to [0.5, 1], from-this to [0, 0.5], each list stably sorted.
    struct Expected {
        const wchar_t* name;
        float position;
        const wchar_t* otherGoalName;
    };
    const Expected toThis[] = {
        {L"DETOUR_MIDDLE", 0.5f, L""}, {L"DETOUR_FOR_OPEN", 0.6f, L"OPEN"}, {L"DETOUR_LATE", 1.0f, L""}};
    const Expected fromThis[] = {{L"DETOUR_START", 0.0f, L""}, {L"DETOUR_AWAY", 0.5f, L""}};
    const auto check = [this](const GUIAnim::Waypoints& list, const auto& expected) {
        ASSERT_EQ(list.size(), std::size(expected));
        for (std::size_t k = 0; k < list.size(); ++k) {
            SCOPED_TRACE(Engine::ToNarrowString(expected[k].name));
            ASSERT_NE(list[k]->state, nullptr);
            EXPECT_EQ(list[k]->state->GetName(), expected[k].name);
            EXPECT_EQ(list[k]->anim, list[k]->state.get());
            EXPECT_FLOAT_EQ(list[k]->position, expected[k].position);
            EXPECT_EQ(list[k]->otherGoalName, expected[k].otherGoalName);
            EXPECT_EQ(static_cast<const GUIAnimGoal*>(list[k]->anim)->GetOwnerWindow(), &window);
        }
    };
    check(detour.GetWaypointsToThis(), toThis);
    check(detour.GetWaypointsFromThis(), fromThis);
    // A waypoint is a whole goal of the window: its references resolve there.
    EXPECT_EQ(detour.GetWaypointsToThis()[2]->anim->GetShape(0), window.FindShapeGoal(L"TILTED"));
}

// A step moves the shape with the mark factor while the current goal asks for its marked
// shape; a goal put in its place under the same name, or taken away, is what the next steps read.
TEST_F(States, TheMarkedShapeFollowsTheCurrentGoalAsItStandsNow)
{
    Engine::AnimGoalRequest request(L"DETOUR", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window.BlendToAnimGoal(request);
    ASSERT_EQ(window.GetCurrentGoalName(), L"DETOUR");
    window.GetActualState().Options().SetBlendInTime(1.0f);
    GUITest::SteppedTimer timer;
    timer.Step(0.01);
    float markTime = 0.0f;
    // Steps with a new mark factor; whether the shape moved.
    const auto stepMoves = [&] {
        window.Update(timer, true);
        const QUAD<float> before = window.GetActualState().Shape().GetRelativ(0);
        markTime += 0.25f;
        window.GetState().markTime = markTime;
        window.Update(timer, true);
        const QUAD<float> after = window.GetActualState().Shape().GetRelativ(0);
        return !(before.c0 == after.c0 && before.c1 == after.c1 && before.c2 == after.c2 && before.c3 == after.c3);
    };
    EXPECT_TRUE(stepMoves());

    const auto marked = std::make_shared<GUIAnimGoal>(Goal(L"DETOUR"));
    auto plain = std::make_shared<GUIAnimGoal>(Goal(L"HIDDEN"));
    ASSERT_FALSE(plain->IsUseShapeMark());
    plain->SetName(L"DETOUR");
    window.AddAnimGoal(plain);
    EXPECT_FALSE(stepMoves());

    window.AddAnimGoal(marked);
    EXPECT_TRUE(stepMoves());
    ASSERT_TRUE(window.RemoveAnimGoal(L"DETOUR"));
    EXPECT_FALSE(stepMoves());
}

TEST_F(States, BlockGettersResolveThroughTheirRecords)
{
    // DEFAULT_INHERT USE_FROM="SHOWN": the shape of the goal SHOWN; the layer key read after it
    // makes the NORMAL layer its own again.
    const GUIAnimGoal& asShown = Goal(L"AS_SHOWN");
    EXPECT_EQ(asShown.GetShape(0), window.FindShapeGoal(L"SHOWN"));
    EXPECT_EQ(asShown.GetNormalTextures(0), window.FindTextureGoal(L"PANEL_FOLLOW"));
    // Its mark shape follows the shape's record: the goal SHOWN's shape.
    EXPECT_EQ(asShown.GetShapeMark(0), window.FindShapeGoal(L"SHOWN"));

    // A reference that names nothing gives the actual block.
    EXPECT_EQ(Goal(L"SHOWN").GetMarkTextures(0), &window.GetActualState().Layer(GUIAnimKind::MARK));

    // LAST: the goal before in the history; outside the history the goal's own answer.
    GUIAnimGoal follower(Parse(L"<ANIM_GOAL NAME=\"FOLLOWER\" SHAPE=\"TILTED\"><SHAPE_INHERT USE=\"LAST\"/>"
                               L"<INTERPOLATE_SHAPE_INHERT USE=\"LAST\"/></ANIM_GOAL>"),
                         &window);
    EXPECT_EQ(follower.GetShape(0), window.FindShapeGoal(L"TILTED"));
    window.PushGoalHistory(L"STILL"); // the goal the window left
    EXPECT_EQ(follower.GetShape(0), window.FindShapeGoal(L"SHOWN")) << "STILL's shape";
    EXPECT_FALSE(*follower.GetInterpolateShape(0)) << "STILL's flag";
    EXPECT_EQ(follower.GetShape(1), window.FindShapeGoal(L"TILTED")) << "one step further is outside";

    // ACTUAL for a flag: the actual state's flag.
    window.GetActualState().SetInterpolateAniNormal(false);
    EXPECT_FALSE(*Goal(L"STILL").GetInterpolateAniNormal(0));
    window.GetActualState().SetInterpolateAniNormal(true);
    EXPECT_TRUE(*Goal(L"STILL").GetInterpolateAniNormal(0));

    // A setter makes the flag the goal's own.
    GUIAnimGoal copy(Goal(L"STILL"));
    copy.SetInterpolateAniNormal(false);
    EXPECT_EQ(copy.GetInherit(GUIAnimGoal::Record(std::size_t{GUIAnimGoal::kFirstFlagRecord} + GUIAnim::INTERPOLATE_ANI_NORMAL)).source,
              GUIGoalSource::ORG);
    EXPECT_FALSE(*copy.GetInterpolateAniNormal(0));
}

TEST_F(States, GoalsNamingEachOtherStopAndLogOnce)
{
    Engine::LogCapture capture;
    const Engine::GUIShape* shape = Goal(L"CIRCLE_A").GetShape(0);
    // The resolution ends in one of the two goals' own answers.
    EXPECT_TRUE(shape == window.FindShapeGoal(L"HIDDEN") || shape == window.FindShapeGoal(L"SHOWN"));
    Goal(L"CIRCLE_B").GetShape(0);
    const std::vector<std::wstring> lines = TestSupport::LogMessages(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Engine::GUIAnimGoal::GetShape ID: " + std::to_wstring(window.GetID()) +
                            L" OPTIONS_DIALOG goals take their values from each other in a circle: resolution stopped "
                            L"after 64 steps, the goal's own value is used");
}

TEST_F(States, WaypointsNestedTooDeepAreSkippedWithALogLine)
{
    std::wstring node = L"<ANIM_GOAL NAME=\"L0\">";
    for (int level = 1; level <= 10; ++level)
        node += L"<ANIM_GOAL_TO_THIS NAME=\"L" + std::to_wstring(level) + L"\">";
    for (int level = 10; level >= 1; --level)
        node += L"</ANIM_GOAL_TO_THIS>";
    node += L"</ANIM_GOAL>";
    Engine::LogCapture capture;
    const GUIAnimGoal goal(Parse(node), &window);
    int depth = 0;
    for (const GUIAnim* state = &goal; !state->GetWaypointsToThis().empty(); ++depth)
        state = state->GetWaypointsToThis().front()->anim;
    EXPECT_EQ(depth, static_cast<int>(GUIAnimGoal::kMaxWaypointNesting));
    const std::vector<std::wstring> lines = TestSupport::LogMessages(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Engine::GUIAnimGoal::Load ID: " + std::to_wstring(window.GetID()) +
                            L" OPTIONS_DIALOG 1 ANIM_GOAL_TO_THIS of goal L8 skipped: waypoints nest deeper than 8 "
                            L"levels");
}

TEST_F(States, InterpolateUsesWaypointsOnlyInsideTheBlend)
{
    const GUIAnimGoal& open = Goal(L"OPEN");
    const GUIAnimGoal& hidden = Goal(L"HIDDEN");
    const QUAD<float> shown = ShapeGoalRelativ(L"SHOWN");
    const QUAD<float> tilted = ShapeGoalRelativ(L"TILTED");
    const QUAD<float> small = ShapeGoalRelativ(L"HIDDEN");
    const auto mix = Mix;
    struct Case {
        float t;
        QUAD<float> relativ;
        const wchar_t* name;
        std::size_t toThis;
    } cases[] = {
        {0.0f, shown, L"OPEN", 0},
        {1.0f, small, L"HIDDEN", 1},
        // Outside the blend no waypoint either: the blocks extrapolate.
        {1.5f, mix(shown, small, 1.5f), L"HIDDEN", 1},
        {-0.5f, mix(shown, small, -0.5f), L"OPEN", 0},
        // Through the to-this waypoint at 0.75: OPEN to TILTED up to there, then on to HIDDEN.
        {0.3f, mix(shown, tilted, 0.4f), L"OPEN", 0},
        {0.5f, mix(shown, tilted, 2.0f / 3.0f), L"OPEN", 0},
        {0.5001f, mix(shown, tilted, 0.5001f / 0.75f), L"HIDDEN", 1},
        {0.875f, mix(tilted, small, 0.5f), L"HIDDEN", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        GUIAnim result;
        GUIAnim::Interpolate(result, open, c.t, hidden, nullptr);
        ExpectNear(result.Shape().GetRelativ(0), c.relativ);
        EXPECT_EQ(result.GetName(), c.name);
        EXPECT_EQ(result.GetWaypointsToThis().size(), c.toThis);
    }
}

TEST_F(States, WaypointsForAnotherGoalAreSkipped)
{
    const GUIAnimGoal& detour = Goal(L"DETOUR");
    // From CLOSED the to-this waypoints 0.5 (FOLLOW), 1 (TILTED) serve; DETOUR_FOR_OPEN does not.
    GUIAnim result;
    GUIAnim::Interpolate(result, Goal(L"CLOSED"), 0.55f, detour, nullptr);
    const QUAD<float> follow = window.FindShapeGoal(L"FOLLOW")->GetRelativ(0);
    const QUAD<float> tilted = ShapeGoalRelativ(L"TILTED");
    ExpectNear(result.Shape().GetRelativ(0), Mix(follow, tilted, 0.1f));
    // From OPEN the waypoint at 0.6 (SHOWN) serves too.
    GUIAnim::Interpolate(result, Goal(L"OPEN"), 0.55f, detour, nullptr);
    const QUAD<float> shown = ShapeGoalRelativ(L"SHOWN");
    ExpectNear(result.Shape().GetRelativ(0), Mix(follow, shown, 0.5f));
    // The nearer end's waypoints are copies with states of their own.
    ASSERT_EQ(result.GetWaypointsToThis().size(), 3u);
    EXPECT_NE(result.GetWaypointsToThis()[0]->state, detour.GetWaypointsToThis()[0]->state);
    EXPECT_EQ(Names(result.GetWaypointsToThis()), Names(detour.GetWaypointsToThis()));
    EXPECT_EQ(Names(result.GetWaypointsFromThis()), Names(detour.GetWaypointsFromThis()));
}

TEST_F(States, FlagsDecideWhichSideABlockTakes)
{
    // The target does not interpolate its NORMAL layer: the result shows it from the first step.
    auto animations = Engine::MyEngine::Instance().GetAnimationManager();
    auto spin = std::make_shared<Engine::Animation2D>(L"GUI_STATES_SPIN", *animations);
    auto target = std::make_shared<Engine::GUITexturesGoal>(Parse(L"<TEXTURE_GOAL NAME=\"TARGET_PANEL\"/>"), &window);
    target->SetAnimation(spin);
    window.AddTextureGoal(target);
    GUIAnimGoal to(Parse(L"<ANIM_GOAL NAME=\"TO\" ANI_NORMAL=\"TARGET_PANEL\" INTERPOLATE_ANI_NORMAL=\"0\"/>"), &window);
    GUIAnim result;
    GUIAnim::Interpolate(result, Goal(L"OPEN"), 0.1f, to, nullptr);
    EXPECT_EQ(result.Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0], spin);
    EXPECT_FALSE(result.Layer(GUIAnimKind::NORMAL).IsBlendActive());

    // Neither end interpolates the shape: the result's shape stays, even at t = 1.
    GUIAnim kept;
    kept.Shape().SetRelativ(Rect(0.4f, 0.4f, 0.6f, 0.6f));
    GUIAnimGoal stillToo(Goal(L"STILL"));
    GUIAnim::Interpolate(kept, Goal(L"STILL"), 1.0f, stillToo, nullptr);
    EXPECT_EQ(kept.Shape().GetRelativ(0), Rect(0.4f, 0.4f, 0.6f, 0.6f));
    EXPECT_TRUE(*kept.GetInterpolateShape(0)) << "the result's own flags stay";

    // Only the start interpolates the shape: the result holds the target's shape.
    GUIAnim::Interpolate(kept, Goal(L"OPEN"), 0.2f, Goal(L"STILL"), nullptr);
    ExpectNear(kept.Shape().GetRelativ(0), ShapeGoalRelativ(L"SHOWN"));
}

TEST_F(States, AResolvedCopyInPlaceMatchesANewOne)
{
    const GUIAnimGoal goal(Parse(L"<ANIM_GOAL NAME=\"SHOWN_LOOK\" SHAPE=\"SHOWN\" OPTIONS=\"HIDDEN\"/>"), &window);
    const std::unique_ptr<GUIAnim> resolved = GUIAnim::MakeResolvedCopy(goal);
    // A state that held another look, name and interpolation flags before.
    GUIAnim reused;
    reused.AssignResolved(GUIAnimGoal(Parse(L"<ANIM_GOAL NAME=\"OTHER\" SHAPE=\"TILTED\"/>"), &window));
    reused.SetInterpolateShape(false);
    reused.AssignResolved(goal);
    EXPECT_EQ(reused.GetName(), resolved->GetName());
    EXPECT_EQ(reused.Shape().GetRelativ(0), resolved->Shape().GetRelativ(0));
    EXPECT_EQ(reused.Shape().GetRotation(0), resolved->Shape().GetRotation(0));
    EXPECT_EQ(reused.Options().GetAlpha(0), resolved->Options().GetAlpha(0));
    EXPECT_TRUE(reused.GetWaypointsToThis().empty());
    EXPECT_TRUE(reused.GetWaypointsFromThis().empty());
    for (std::size_t flag = 0; flag < GUIAnim::kInterpolateFlagCount; ++flag)
        EXPECT_EQ(*reused.GetInterpolateFlag(static_cast<GUIAnim::InterpolateFlag>(flag), 0),
                  *resolved->GetInterpolateFlag(static_cast<GUIAnim::InterpolateFlag>(flag), 0));
}

TEST_F(States, CopiesCloneWhereAssignmentsShare)
{
    auto animations = Engine::MyEngine::Instance().GetAnimationManager();
    auto spin = std::make_shared<Engine::Animation2D>(L"GUI_STATES_SPIN", *animations);
    auto panel = std::make_shared<Engine::GUITexturesGoal>(Parse(L"<TEXTURE_GOAL NAME=\"SPIN_PANEL\"/>"), &window);
    panel->SetAnimation(spin);
    window.AddTextureGoal(panel);
    const GUIAnimGoal goal(Parse(L"<ANIM_GOAL NAME=\"SPINNING\" ANI_NORMAL=\"SPIN_PANEL\" SHAPE=\"SHOWN\"/>"), &window);

    const std::unique_ptr<GUIAnim> resolved = GUIAnim::MakeResolvedCopy(goal);
    EXPECT_EQ(resolved->GetName(), L"SPINNING");
    EXPECT_EQ(resolved->Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0], spin) << "the very animation";
    EXPECT_EQ(resolved->Shape().GetRelativ(0), ShapeGoalRelativ(L"SHOWN"));
    EXPECT_TRUE(resolved->GetWaypointsToThis().empty());

    const GUIAnim copy(*resolved);
    ASSERT_NE(copy.Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0], nullptr);
    EXPECT_NE(copy.Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0], spin) << "a clone of its own";
    EXPECT_EQ(copy.GetName(), L"SPINNING");
    EXPECT_NE(copy.GetID(), resolved->GetID());

    GUIAnim assigned;
    assigned = *resolved;
    EXPECT_EQ(assigned.Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0], spin);

    // Waypoints: a copy clones their states and points them at the same window; moving takes
    // the entries over.
    const GUIAnimGoal& detour = Goal(L"DETOUR");
    GUIAnimGoal detourCopy(detour);
    ASSERT_EQ(detourCopy.GetWaypointsToThis().size(), 3u);
    EXPECT_NE(detourCopy.GetWaypointsToThis()[0]->state, detour.GetWaypointsToThis()[0]->state);
    Engine::GUIWindow other;
    detourCopy.SetOwnerWindow(&other);
    EXPECT_EQ(static_cast<const GUIAnimGoal*>(detourCopy.GetWaypointsToThis()[0]->anim)->GetOwnerWindow(), &other);
    EXPECT_EQ(static_cast<const GUIAnimGoal*>(detour.GetWaypointsToThis()[0]->anim)->GetOwnerWindow(), &window);

    GUIAnimGoal assignedGoal(&other);
    assignedGoal = detour;
    EXPECT_EQ(assignedGoal.GetOwnerWindow(), &window);
    ASSERT_EQ(assignedGoal.GetWaypointsFromThis().size(), 2u);
    EXPECT_EQ(static_cast<const GUIAnimGoal*>(assignedGoal.GetWaypointsFromThis()[1]->anim)->GetOwnerWindow(), &window);
    EXPECT_EQ(assignedGoal.GetShape(0), window.FindShapeGoal(L"HIDDEN"));

    GUIAnim moved;
    const auto first = detourCopy.GetWaypointsToThis()[0];
    moved = std::move(detourCopy);
    ASSERT_EQ(moved.GetWaypointsToThis().size(), 3u);
    EXPECT_EQ(moved.GetWaypointsToThis()[0], first) << "shared, not cloned";
    EXPECT_TRUE(detourCopy.GetWaypointsToThis().empty());

    moved.CopyWaypoints(&moved);
    EXPECT_EQ(moved.GetWaypointsToThis()[0], first) << "copying from itself changes nothing";
}

// The dialog closes: from the goal SHOWN to the goal HIDDEN, through HIDDEN's to-this waypoint
// at 0.75 (the TILTED shape, HIDDEN's options), the blend position an interpolator stepped at
// 60 Hz for a second. The options fade the alpha from 1 to 0 by the first segment's factor u and
// keep the colour white; the text "Schliessen" the window shows gives way from the left to the
// options' text id OPTIONS_TITLE ("Optionen", padded to ten characters), which HIDDEN inherits
// from SHOWN and which wins over HIDDEN's literal "...".
TEST_F(States, ShownToHiddenAtSixtyHertz)
{
    const GUIAnimGoal& shown = Goal(L"SHOWN");
    const GUIAnimGoal& hidden = Goal(L"HIDDEN");
    const QUAD<float> open = ShapeGoalRelativ(L"SHOWN");
    const QUAD<float> tilted = ShapeGoalRelativ(L"TILTED");
    const QUAD<float> closed = ShapeGoalRelativ(L"HIDDEN");

    Engine::LinearInterpolation<float, float> blend;
    blend.Set(0.0f, 1.0f, 0.0f, 0.0f, false);
    blend.running = true;
    GUIAnim& actual = window.GetActualState();
    actual = *GUIAnim::MakeResolvedCopy(shown);
    Engine::TextManager& texts = *Engine::MyEngine::Instance().GetTextManager();
    texts.Load(Parse(LR"(<TEXTE><TEXT NAME="OPTIONS_TITLE" LANG="GER">"|Optionen|"</TEXT></TEXTE>)"));
    texts.GetLanguageManager().RequestLanguage(L"GER");
    Engine::GUIText& text = window.GetText();
    text.SetText(L"Schliessen", false);
    int switches = 0;
    std::wstring name = actual.GetName();
    // Sixty steps of 1/60 leave the position a rounding short of 1: one more step ends it.
    int step = 0;
    while (blend.position < 1.0f && step < 61) {
        SCOPED_TRACE(++step);
        blend.Update(1.0f / 60.0f);
        const float t = blend.GetValue();
        GUIAnim::Interpolate(actual, shown, t, hidden, &window.GetText());

        const QUAD<float> expected = t <= 0.75f ? Mix(open, tilted, t / 0.75f) : Mix(tilted, closed, (t - 0.75f) / 0.25f);
        ExpectNear(actual.Shape().GetRelativ(0), expected);
        // The options blend SHOWN to HIDDEN up to the waypoint, HIDDEN to HIDDEN after it.
        const float u = std::min(t / 0.75f, 1.0f);
        EXPECT_NEAR(actual.Options().GetAlpha(0), 1.0f - u, 1e-5f);
        EXPECT_EQ(actual.Options().GetColor(0), cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        if (u < 1.0f) {
            const auto k = static_cast<std::size_t>(10.0f * u);
            EXPECT_EQ(text.GetText(), std::wstring(L"Optionen  ").substr(0, k) + std::wstring(L"Schliessen").substr(k));
        }
        const bool pastHalf = blend.position > 0.5f;
        EXPECT_EQ(actual.GetName(), pastHalf ? L"HIDDEN" : L"SHOWN");
        EXPECT_EQ(actual.GetWaypointsToThis().size(), pastHalf ? 1u : 0u);
        switches += actual.GetName() != name;
        name = actual.GetName();
    }
    EXPECT_EQ(switches, 1);
    EXPECT_GE(step, 60);
    // Hand-computed at the end: the point in the middle the shape HIDDEN collapses to.
    EXPECT_EQ(blend.position, 1.0f);
    ExpectNear(actual.Shape().GetRelativ(0), Rect(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(actual.GetWaypointsToThis()[0]->state->GetName(), L"HIDDEN_TILTING");
    EXPECT_EQ(actual.Options().GetAlpha(0), 0.0f);
    EXPECT_EQ(text.GetText(), L"Optionen");
    EXPECT_EQ(text.GetTextId(), L"OPTIONS_TITLE");
}

TEST_F(States, OptionsBlendByTheirFlagsAndTakeTheTextOnlyFromBothSides)
{
    GUIAnim from;
    from.SetName(L"FROM");
    from.Options().SetAlpha(1.0f);
    from.SetInterpolateOptions(false);
    GUIAnim to;
    to.SetName(L"TO");
    to.Options().SetAlpha(0.0f);
    to.Options().SetText(L"Closing");
    to.Options().SetSetTextOnInterpolate(true);
    to.SetInterpolateOptions(false);
    Engine::GUIText& text = window.GetText();
    text.SetText(L"Start", false);

    // Neither end blends its options: the result's block stays, even at t = 1.
    GUIAnim result;
    result.Options().SetAlpha(0.25f);
    for (const float t : {0.0f, 0.5f, 1.0f})
        GUIAnim::Interpolate(result, from, t, to, &text);
    EXPECT_EQ(result.Options().GetAlpha(0), 0.25f);

    // Only the target blends them: the result holds the start's block, and the text stays.
    to.SetInterpolateOptions(true);
    GUIAnim::Interpolate(result, from, 0.9f, to, &text);
    EXPECT_EQ(result.Options().GetAlpha(0), 1.0f);
    EXPECT_EQ(text.GetText(), L"Start");

    // Both blend them: the text follows the options.
    from.SetInterpolateOptions(true);
    GUIAnim::Interpolate(result, from, 1.0f, to, &text);
    EXPECT_EQ(result.Options().GetAlpha(0), 0.0f);
    EXPECT_EQ(text.GetText(), L"Closing");

    // A goal without an option goal of its reference's name holds the actual options; a
    // resolved copy holds its option goal's.
    window.GetActualState().Options().SetAlpha(0.5f);
    EXPECT_EQ(Goal(L"OPEN").GetOptions(0), &window.GetActualState().Options());
    EXPECT_EQ(Goal(L"SHOWN").GetOptions(0), window.FindOptionsGoal(L"SHOWN"));
    EXPECT_EQ(GUIAnim::MakeResolvedCopy(Goal(L"HIDDEN"))->Options().GetAlpha(0), 0.0f);
}

} // namespace StatesTest
