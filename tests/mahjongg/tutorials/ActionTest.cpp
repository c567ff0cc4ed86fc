/*
 * Checks how tutorial actions are built from XML nodes and what starting or stopping them does to
 * the windows and input filters of a test screen. Each test makes its own screen, passes the
 * screen's manager to the action as a plain pointer and reads the result back from the action, the
 * windows or the GUI. Windows and prefabs that a node names have to be in place before the action
 * is constructed, because some tests read what it found before any start.
 */
#include "mahjongg/tutorials/IAction.h"

#include <typeinfo>

#include "TutorialFixture.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUITextures.h"
#include "mahjongg/tutorials/BlendToAnimGoalAction.h"
#include "mahjongg/tutorials/ChangeGuisystemUserFocusParamsAction.h"
#include "mahjongg/tutorials/SetAnimationToGuiAction.h"

namespace {

using TutorialTest::Parse;
using TutorialTest::TutorialScreen;

// A takes the top left quarter and B the bottom right one, so the two windows touch at a corner
// and do not overlap.
const std::wstring kActionWindows = TutorialTest::Window(L"A", L"L=\"0\" T=\"0\" R=\"0.5\" B=\"0.5\"") +
                              TutorialTest::Window(L"B", L"L=\"0.5\" T=\"0.5\" R=\"1\" B=\"1\"");

TEST(TutorialAction, TypeIsComparedExactly)
{
    TutorialScreen screen;
    struct Case {
        const wchar_t* node;
        // A reference, since std::type_info cannot be copied; the objects that typeid names live
        // until the program ends.
        const std::type_info& type;
    };
    // The three known spellings give their own class. Lower case, a trailing space and a missing
    // TYPE all end at the blend action, so a misspelt type still yields an action and not null.
    const Case cases[] = {
        {L"<ACTION TYPE=\"SET_ANIMATION\"/>", typeid(Tutorial::SetAnimationToGuiAction)},
        {L"<ACTION TYPE=\"CHANGE_FOCUS_PARAMS\"/>", typeid(Tutorial::ChangeGuisystemUserFocusParamsAction)},
        {L"<ACTION TYPE=\"BLEND_TO_ANIMGOAL\"/>", typeid(Tutorial::BlendToAnimGoalAction)},
        {L"<ACTION TYPE=\"set_animation\"/>", typeid(Tutorial::BlendToAnimGoalAction)},
        {L"<ACTION TYPE=\"SET_ANIMATION \"/>", typeid(Tutorial::BlendToAnimGoalAction)},
        {L"<ACTION/>", typeid(Tutorial::BlendToAnimGoalAction)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        const std::shared_ptr<Tutorial::IAction> action = Tutorial::CreateAction(screen.manager.get(), Parse(c.node));
        // typeid gives the dynamic class only for an object of a polymorphic type; applied to the
        // shared pointer it would name the pointer's type.
        const Tutorial::IAction& made = *action;
        EXPECT_EQ(typeid(made), c.type);
    }
}

TEST(TutorialAction, BlendReadsItsKeysInOrderOverThePrefab)
{
    TutorialScreen screen(kActionWindows);
    // BLEND supplies goal OFF, speed 4 and window A to the cases that name it. FOCUS is of another
    // class and sets nothing that a blend action could take over.
    screen.Load(L"<T><PREFAB><ACTIONS>"
                L"<ACTION NAME=\"BLEND\" ANIMGOAL=\"OFF\" SPEED=\"4\"><GUIWINDOWS>\"|A|\"</GUIWINDOWS></ACTION>"
                L"<ACTION NAME=\"FOCUS\" TYPE=\"CHANGE_FOCUS_PARAMS\" CLEAR=\"1\"/>"
                L"</ACTIONS></PREFAB></T>");
    struct Case {
        const wchar_t* node;
        bool useGoal;
        const wchar_t* goal;
        double speed;
        std::size_t windows;
    };
    // UNDO alone switches the goal off, ANIMGOAL next to it switches it on again, and USE_UNDO has
    // the last word but leaves the goal's name ON readable. With the prefab, B joins the inherited
    // A while MISSING adds nothing, which makes 2 windows. A speed of "nan" leaves the prefab's 4
    // in force.
    const Case cases[] = {
        // "SPEED" is open when absent: the goal request's own 1.
        {L"<ACTION ANIMGOAL=\"ON\"/>", true, L"ON", 1.0, 0},
        {L"<ACTION UNDO=\"-1\"/>", false, L"", 1.0, 0},
        {L"<ACTION UNDO=\"-1\" ANIMGOAL=\"ON\"/>", true, L"ON", 1.0, 0},
        {L"<ACTION UNDO=\"-1\" ANIMGOAL=\"ON\" USE_UNDO=\"1\"/>", false, L"ON", 1.0, 0},
        {L"<ACTION PREFAB=\"BLEND\"><GUIWINDOWS>\"|B|\" \"|MISSING|\"</GUIWINDOWS></ACTION>", true, L"OFF", 4.0, 2},
        {L"<ACTION PREFAB=\"BLEND\" USE_ANIMGOAL=\"0\" SPEED=\"nan\"/>", false, L"OFF", 4.0, 1},
        // A prefab of another class is ignored.
        {L"<ACTION PREFAB=\"FOCUS\"/>", true, L"", 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        Tutorial::BlendToAnimGoalAction action(screen.manager.get(), Parse(c.node));
        EXPECT_EQ(action.UsesGoal(), c.useGoal);
        EXPECT_EQ(action.GetGoal(), c.goal);
        EXPECT_EQ(action.GetSpeed(), c.speed);
        EXPECT_EQ(action.GetWindows().size(), c.windows);
    }
}

TEST(TutorialAction, BlendSendsEveryWindowItsRequest)
{
    TutorialScreen screen(kActionWindows);
    Tutorial::BlendToAnimGoalAction toGoal(screen.manager.get(),
                                           Parse(L"<ACTION ANIMGOAL=\"OFF\" SPEED=\"2\"><GUIWINDOWS>\"|A|\" \"|B|\"</GUIWINDOWS></ACTION>"));
    // Both windows must have left their first goal before the undo below, or there would be no
    // step to go back.
    toGoal.Start();
    for (const wchar_t* name : {L"A", L"B"}) {
        const Engine::AnimGoalRequest& request = screen.Find(name)->GetActiveRequest();
        EXPECT_EQ(request.goal, L"OFF");
        EXPECT_EQ(request.speed, 2.0f);
    }
    // One step back through the history, to "ON".
    Tutorial::BlendToAnimGoalAction back(screen.manager.get(),
                                         Parse(L"<ACTION UNDO=\"-1\"><GUIWINDOWS>\"|A|\"</GUIWINDOWS></ACTION>"));
    back.Start();
    EXPECT_EQ(screen.Find(L"A")->GetActiveRequest().goal, L"ON");
}

TEST(TutorialAction, SetAnimationSharesOneAnimationAmongItsWindows)
{
    TutorialScreen screen(kActionWindows);
    Tutorial::SetAnimationToGuiAction action(
        screen.manager.get(), Parse(L"<ACTION TYPE=\"SET_ANIMATION\" ANIMATION=\"ARROW\"><GUIWINDOWS>\"|A|\" \"|B|\"</GUIWINDOWS></ACTION>"));
    // Without this check two null pointers would compare equal below and the test would pass with
    // no animation at all.
    ASSERT_NE(action.GetAnimation(), nullptr);
    action.Start();
    for (const wchar_t* name : {L"A", L"B"}) {
        const Engine::GUITextures& layer = screen.Find(name)->GetActualState().Layer(Engine::GUIAnimKind::NORMAL);
        EXPECT_EQ(layer.GetAnimations(0)[0], action.GetAnimation());
    }
}

TEST(TutorialAction, FocusParamsRegisterTheirSearchesEachStart)
{
    TutorialScreen screen(kActionWindows);
    const std::wstring params = L"<PARAMS><SEARCH_PARAM NAME_IS=\"A\"/></PARAMS>";
    Tutorial::ChangeGuisystemUserFocusParamsAction adding(
        screen.manager.get(), Parse(L"<ACTION TYPE=\"CHANGE_FOCUS_PARAMS\" CLEAR_ONSTOP=\"1\">" + params + params + L"</ACTION>"));
    // Two PARAMS elements and two starts register 2 x 2 = 4 filters: a second start adds to the
    // first and does not replace it.
    adding.Start();
    adding.Start();
    EXPECT_EQ(screen.gui.GetInputFilters()->size(), 4u);

    Tutorial::ChangeGuisystemUserFocusParamsAction clearing(
        screen.manager.get(), Parse(L"<ACTION TYPE=\"CHANGE_FOCUS_PARAMS\" CLEAR=\"1\">" + params + L"</ACTION>"));
    // CLEAR empties the GUI's whole list, including the 4 filters of the other action, before its
    // own one is registered, hence 1.
    clearing.Start();
    EXPECT_EQ(screen.gui.GetInputFilters()->size(), 1u);
    // This action has no CLEAR_ONSTOP, so its filter outlives the stop. The stop of the first
    // action then removes it too, since that clearing does not ask who registered a filter.
    clearing.Stop();
    EXPECT_EQ(screen.gui.GetInputFilters()->size(), 1u);
    adding.Stop();
    EXPECT_TRUE(screen.gui.GetInputFilters() == nullptr || screen.gui.GetInputFilters()->empty());

    // A copy registers searches of its own.
    const std::shared_ptr<Tutorial::IAction> copy = clearing.CloneAction();
    const auto& copied = static_cast<const Tutorial::ChangeGuisystemUserFocusParamsAction&>(*copy).GetSearches();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], clearing.GetSearches()[0]);
}

} // namespace
