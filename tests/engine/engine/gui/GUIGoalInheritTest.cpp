#include "engine/engine/gui/GUIGoalInherit.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/GUIWindowFixture.h"
#include "support/LogLines.h"

namespace GoalInheritTest {

using Engine::GUIGoalInherit;
using Engine::GUIGoalSource;
using Engine::GUIShapeGoal;
using Engine::QUAD;
using Vector = Engine::GUIShape::Vector;

using GUITest::Parse;

using GUITest::Rect;

// The options dialog with its goals, and an actual look of its own.
class OptionsDialog : public ::testing::Test {
protected:
    OptionsDialog()
    {
        window.SetName(L"OPTIONS_DIALOG");
        TestSupport::LoadWindowGoals(window, Parse(TestSupport::kOptionsDialogWindow));
        Engine::GUIShape& actual = window.GetActualState().Shape();
        actual.SetRelativ(Rect(0.3f, 0.3f, 0.7f, 0.6f));
        actual.SetRotation(33.0f);
        actual.SetVerhParam(Vector(2.0f, 0.5f));
    }

    const GUIShapeGoal& Goal(const wchar_t* name) const
    {
        const GUIShapeGoal* goal = window.FindShapeGoal(name);
        EXPECT_NE(goal, nullptr) << Engine::ToNarrowString(name);
        return *goal;
    }

    Engine::GUIWindow window;
};

TEST(GUIGoalInherit, ReadsUseAndUseFrom)
{
    struct Case {
        const wchar_t* node;
        GUIGoalSource::Enumeration source;
        const wchar_t* goalName;
    } cases[] = {
        {L"<X USE=\"LAST\"/>", GUIGoalSource::LAST, L""},
        {L"<X USE=\"ACTUAL\"/>", GUIGoalSource::ACTUAL, L""},
        {L"<X USE_FROM=\"OPEN WIDE\"/>", GUIGoalSource::NAME, L"OPEN"},
        // "USE" wins over the source of "USE_FROM" but keeps its name.
        {L"<X USE_FROM=\"OPEN\" USE=\"LAST\"/>", GUIGoalSource::LAST, L"OPEN"},
        // A text that names no member gives the member that sorts last.
        {L"<X USE=\"SOMEWHERE\"/>", GUIGoalSource::ORG, L""},
        {L"<X USE=\"3\"/>", GUIGoalSource::NAME, L""},
        // Neither attribute: the record stays as it was.
        {L"<X/>", GUIGoalSource::ACTUAL, L"BEFORE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        GUIGoalInherit record{GUIGoalSource::ACTUAL, L"BEFORE"};
        if (std::wstring_view(c.node).find(L"USE") != std::wstring_view::npos)
            record = GUIGoalInherit();
        record.Load(Parse(c.node));
        EXPECT_EQ(record.source, c.source);
        EXPECT_EQ(record.goalName, c.goalName);
    }
}

TEST_F(OptionsDialog, ResolvesEachSource)
{
    EXPECT_EQ(window.GetGoalHistoryIndex(), -1);
    struct Case {
        const char* what;
        const Engine::GUIShape& shape;
        QUAD<float> relativ;
        float rotation;
        Vector ratio;
    } cases[] = {
        {"own values", Goal(L"SHOWN"), Rect(0.1f, 0.1f, 0.9f, 0.9f), 0.0f, Vector(4.0f / 3.0f, 0.75f)},
        // DEFAULT_INHERT ACTUAL, but its own RELATIV and ROTATION keys make those fields ORG.
        {"actual but own keys", Goal(L"TILTED"), Rect(0.2f, 0.2f, 0.8f, 0.8f), 15.0f, Vector(2.0f, 0.5f)},
        // Every field from SHOWN, the relative quad from the actual look (the child wins).
        {"named goal", Goal(L"LIKE_SHOWN"), Rect(0.3f, 0.3f, 0.7f, 0.6f), 5.0f, Vector(4.0f / 3.0f, 0.75f)},
        // LAST outside the (empty) history: the goal's own values.
        {"last without history", Goal(L"FOLLOW"), QUAD<float>(), 90.0f, Vector(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shape.GetRelativ(0), c.relativ);
        EXPECT_FLOAT_EQ(c.shape.GetRotation(0), c.rotation);
        EXPECT_FLOAT_EQ(c.shape.GetVerhParam(0)[0], c.ratio[0]);
        EXPECT_FLOAT_EQ(c.shape.GetVerhParam(0)[1], c.ratio[1]);
    }
    // A NAME that the window does not have reads the actual look.
    EXPECT_FLOAT_EQ(Goal(L"LOST").GetRotation(0), 33.0f);
    // SHOWN reads its limits and move flag; TILTED's centre is one number for both components.
    EXPECT_EQ(Goal(L"SHOWN").GetMinSizeRelativ(0), Vector(0.25f, 0.25f));
    EXPECT_FALSE(Goal(L"SHOWN").GetMoveRelativ(0));
    EXPECT_EQ(Goal(L"TILTED").GetRotCenter(0), Vector(0.5f, 0.5f));
}

TEST_F(OptionsDialog, SettersMakeTheFieldOwn)
{
    auto goal = std::make_shared<GUIShapeGoal>(*window.FindShapeGoal(L"TILTED"));
    EXPECT_EQ(goal->GetInherit(GUIShapeGoal::VERH_PARAM).source, GUIGoalSource::ACTUAL);
    goal->SetChanged(false);
    goal->SetVerhParam(Vector(3.0f, 0.0f));
    EXPECT_EQ(goal->GetInherit(GUIShapeGoal::VERH_PARAM).source, GUIGoalSource::ORG);
    EXPECT_EQ(goal->GetVerhParam(0), Vector(3.0f, 0.0f));
    EXPECT_TRUE(goal->IsChanged());
    goal->SetChanged(false);
    goal->SetVerhParamUseMin(false);
    EXPECT_FALSE(goal->IsChanged()) << "ratio uses minimum does not change the quad by itself";
    EXPECT_EQ(goal->GetInherit(GUIShapeGoal::VERH_PARAM_USE_MIN).source, GUIGoalSource::ORG);
}

TEST_F(OptionsDialog, LastChainWalksBackThroughTheHistory)
{
    // OPEN, then FOLLOWING twice: FOLLOWING's shape takes every field but its rotation from the
    // goal before, which is FOLLOWING again, and so on back to OPEN.
    window.PushGoalHistory(L"OPEN");
    window.PushGoalHistory(L"FOLLOWING");
    window.PushGoalHistory(L"FOLLOWING");
    ASSERT_EQ(window.GetGoalHistory().size(), 2u) << "a repeated name is not appended";
    window.PushGoalHistory(L"ACTUAL");
    window.PushGoalHistory(L"FOLLOWING");
    ASSERT_EQ(window.GetGoalHistory().size(), 4u);
    ASSERT_EQ(window.GetGoalHistoryIndex(), 3);
    struct Entry {
        std::int32_t offset;
        const wchar_t* name;
    } entries[] = {{0, L"FOLLOWING"}, {-1, L"ACTUAL"}, {-3, L"OPEN"}, {-4, L"ACTUAL"}, {1, L"ACTUAL"}};
    for (const Entry& entry : entries)
        EXPECT_EQ(window.GetHistoryGoalName(entry.offset), entry.name) << "offset " << entry.offset;

    // Index 3 FOLLOWING, 2 ACTUAL: the chain stops at the actual look.
    const GUIShapeGoal& follow = Goal(L"FOLLOW");
    EXPECT_EQ(follow.GetRelativ(0), Rect(0.3f, 0.3f, 0.7f, 0.6f));
    // Asked one step back: index 2 is ACTUAL directly.
    EXPECT_EQ(follow.GetRelativ(1), Rect(0.3f, 0.3f, 0.7f, 0.6f));
    // Two steps back: index 1 FOLLOWING, then index 0 OPEN, whose shape is SHOWN.
    EXPECT_EQ(follow.GetRelativ(2), Rect(0.1f, 0.1f, 0.9f, 0.9f));
    EXPECT_FALSE(follow.GetMoveRelativ(2));
    // Past the oldest entry: the goal's own value.
    EXPECT_EQ(follow.GetRelativ(4), QUAD<float>());
    EXPECT_FLOAT_EQ(follow.GetRotation(0), 90.0f);

    // A three-entry history cut back: OPEN, FOLLOWING, FOLLOWING at index 2 after a new history.
    Engine::GUIWindow fresh;
    TestSupport::LoadWindowGoals(fresh, Parse(TestSupport::kOptionsDialogWindow));
    for (const wchar_t* goal : {L"OPEN", L"FOLLOWING", L"TILT", L"FOLLOWING"})
        fresh.PushGoalHistory(goal);
    ASSERT_EQ(fresh.GetGoalHistoryIndex(), 3);
    // 3 FOLLOWING -> 2 TILT: TILTED's own relative quad.
    EXPECT_EQ(fresh.FindShapeGoal(L"FOLLOW")->GetRelativ(0), Rect(0.2f, 0.2f, 0.8f, 0.8f));
    // 1 FOLLOWING -> 0 OPEN: SHOWN's.
    EXPECT_EQ(fresh.FindShapeGoal(L"FOLLOW")->GetRelativ(2), Rect(0.1f, 0.1f, 0.9f, 0.9f));
}

TEST_F(OptionsDialog, GoalsNamingEachOtherStopAndLogOnce)
{
    Engine::LogCapture capture;
    // Each resolution ends at the bound, on the goal asked last, whose own value answers.
    EXPECT_FLOAT_EQ(Goal(L"PING").GetRotation(0), 1.0f);
    EXPECT_FLOAT_EQ(Goal(L"PONG").GetRotation(0), 2.0f);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Engine::GUIShapeGoal::GetRotation ID: " + std::to_wstring(window.GetID()) +
                               L" OPTIONS_DIALOG" +
                               L" goals take their values from each other in a circle: resolution stopped after "
                               L"64 steps, the goal's own value is used");
}

TEST_F(OptionsDialog, AnimationGoalsNameTheirBlocks)
{
    const Engine::GUIAnimGoal plain(Parse(L"<ANIM_GOAL NAME=\"PLAIN\"/>"), &window);
    EXPECT_EQ(plain.GetShapeReference(), L"ACTUAL");
    EXPECT_EQ(plain.GetLayerReference(Engine::GUIAnimKind::MARK), L"ACTUAL_MARK");
    // Names of no goal give the actual look's blocks.
    EXPECT_EQ(plain.GetShape(0), &window.GetActualState().Shape());
    EXPECT_EQ(plain.GetShapeMark(0), &window.GetActualState().Shape());
    EXPECT_EQ(plain.GetMarkTextures(0), &window.GetActualState().Layer(Engine::GUIAnimKind::MARK));
    EXPECT_EQ(plain.GetBackgroundTextures(0), &window.GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND));

    // The defaults are ordinary names: a goal called so answers for them.
    window.AddTextureGoal(std::make_shared<Engine::GUITexturesGoal>(
        Parse(L"<TEXTURE_GOAL NAME=\"ACTUAL_MARK\" SUBDIVIDE=\"7\"/>"), &window));
    ASSERT_NE(plain.GetMarkTextures(0), nullptr);
    EXPECT_EQ(plain.GetMarkTextures(0)->GetSubdivide(0)[0], 7u);

    const Engine::GUIAnimGoal& open = *window.FindAnimGoal(L"OPEN");
    EXPECT_EQ(open.GetShape(0), window.FindShapeGoal(L"SHOWN"));
    EXPECT_EQ(open.GetNormalTextures(0), window.FindTextureGoal(L"PANEL"));
}

} // namespace GoalInheritTest
