// Copies of windows and templates applied to windows.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace WindowCopyTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// Parses one window node and lets the GUI system's factory build it. Without a system a null
// pointer is passed on, which the tests that need neither a screen nor a system to compare make
// use of.
Ptr Loaded(std::wstring_view text, Engine::GUISystem* system = nullptr)
{
    return Engine::GUISystem::CreateWindowFromNode(GUITest::Parse(text), system, nullptr);
}

// Gives the names in list order, so that one comparison checks the number, order and identity by
// name of sub-windows whose pointers must differ between an original and its copy.
std::vector<std::wstring> Names(const GUIWindow::WindowList& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

// A slot object that notes each goal text sigGoalReached passes. The vector shows how often the
// signal fired as well as with which name.
struct ReachedGoals : SigSlot::has_slots {
    std::vector<std::wstring> reached;
    int onReached(GUIWindow*, const std::wstring& goal)
    {
        reached.push_back(goal);
        return 0;
    }
};

// A widget stands in for the classes that set a type of their own.
class CheckBoxLike : public GUIWindow {
public:
    // The type is set once the GUIWindow part is built, so an object of this class differs from a
    // plain GUIWindow both in its C++ class and in its type value.
    explicit CheckBoxLike(Engine::GUISystem* system = nullptr)
        : GUIWindow(system)
    {
        SetType(Engine::GUIWindowType::CHECKBOX);
    }
    // Lets a test give two objects of this one class different types, which tells a copied type
    // from one that the constructor set.
    void ChangeType(Engine::GUIWindowType::Enumeration type) { SetType(type); }
};

// The three children have one, two and no children of their own, so a copy that mixes up or drops
// a subtree shows in the names.
constexpr std::wstring_view kTree = LR"(<WINDOW NAME="ROOT">
  <WINDOW NAME="A"><WINDOW NAME="A1"/></WINDOW>
  <WINDOW NAME="B"><WINDOW NAME="B1"/><WINDOW NAME="B2"/></WINDOW>
  <WINDOW NAME="C"/>
</WINDOW>)";

// The copies must be new objects with new IDs at each level, linked to each other and not to the
// originals, while names, order and the GUI system carry over.
TEST(GUIWindowCopyTest, CloneCopiesTheWindowAloneAndCloneWithSubWindowsTheTree)
{
    Engine::GUISystem system;
    const Ptr root = Loaded(kTree, &system);
    ASSERT_EQ(Names(root->GetSubWindows()), (std::vector<std::wstring>{L"A", L"B", L"C"}));

    const Ptr alone = GUIWindow::CloneShared(root, false);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->GetName(), L"ROOT");
    EXPECT_NE(alone->GetID(), root->GetID());
    EXPECT_TRUE(alone->GetSubWindows().empty());
    // CloneShared also hands the copy its own shared pointer; the test compares it with the
    // returned one so that a pointer taken over from the source would be noticed.
    EXPECT_EQ(alone->GetSharedThis(), alone);
    EXPECT_EQ(alone->GetGUISystem(), &system);

    // This variant returns a unique_ptr, so the parent check below compares against the raw
    // pointer of the tree's root.
    const std::unique_ptr<GUIWindow> tree = root->CloneWithSubWindows();
    EXPECT_NE(tree->GetID(), root->GetID());
    const GUIWindow::WindowList copies = tree->GetSubWindows();
    const GUIWindow::WindowList originals = root->GetSubWindows();
    ASSERT_EQ(Names(copies), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(copies[i], originals[i]);
        EXPECT_NE(copies[i]->GetID(), originals[i]->GetID());
        EXPECT_EQ(copies[i]->GetParent(), tree.get());
        EXPECT_EQ(copies[i]->GetGUISystem(), &system);
        EXPECT_EQ(Names(copies[i]->GetSubWindows()), Names(originals[i]->GetSubWindows()));
    }
    // Index 1 is B and its index 1 is B2: the grandchildren are copied too and not shared with the
    // original tree.
    EXPECT_NE(copies[1]->GetSubWindows()[1], originals[1]->GetSubWindows()[1]);
    // The original tree is untouched.
    EXPECT_EQ(originals[1]->GetSubWindows().size(), 2u);
    EXPECT_EQ(originals[0]->GetParent(), root.get());

    // Clone is declared to return the base class Object, so the cast checks that the object made
    // is really a window.
    const std::unique_ptr<Engine::Object> object = root->Clone();
    EXPECT_NE(dynamic_cast<GUIWindow*>(object.get()), nullptr);
    EXPECT_EQ(GUIWindow::CloneShared(nullptr, true), nullptr);
}

// Merging goes by name. The pattern brings A=1 and B=2, the window has B=20 and C=30; the result
// is A=1, B=2 and C=30, three goals and not four.
TEST(GUIWindowCopyTest, TemplateGoalsReplaceTheirNamesakesAndBelongToTheWindow)
{
    const Ptr pattern = Loaded(LR"(<WINDOW NAME="PATTERN"><WINDOW_PARAMS><SHAPE_GOALS>
        <SHAPE_GOAL NAME="A" ROTATION="1"/><SHAPE_GOAL NAME="B" ROTATION="2"/>
      </SHAPE_GOALS></WINDOW_PARAMS></WINDOW>)");
    const Ptr window = Loaded(LR"(<WINDOW NAME="W"><WINDOW_PARAMS><SHAPE_GOALS>
        <SHAPE_GOAL NAME="B" ROTATION="20"/><SHAPE_GOAL NAME="C" ROTATION="30"/>
      </SHAPE_GOALS></WINDOW_PARAMS></WINDOW>)");
    // Taken before the template is applied, to show afterwards that a goal without a namesake
    // stays the same object and is not made anew.
    const Engine::GUIShapeGoal* ownC = window->FindShapeGoal(L"C");

    window->applyVlg(*pattern, false);
    EXPECT_EQ(window->GetName(), L"PATTERN");
    ASSERT_EQ(window->GetShapeGoals().size(), 3u);
    for (const auto& [name, rotation] : {std::pair{L"A", 1.0f}, std::pair{L"B", 2.0f}, std::pair{L"C", 30.0f}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const Engine::GUIShapeGoal* goal = window->FindShapeGoal(name);
        ASSERT_NE(goal, nullptr);
        EXPECT_FLOAT_EQ(goal->GetRotation(0), rotation);
        EXPECT_EQ(goal->GetOwnerWindow(), window.get());
    }
    EXPECT_EQ(window->FindShapeGoal(L"C"), ownC);
    // The goals are copied, not moved or shared: the pattern keeps its own A, which still names
    // the pattern as its owner.
    EXPECT_NE(window->FindShapeGoal(L"A"), pattern->FindShapeGoal(L"A"));
    EXPECT_EQ(pattern->FindShapeGoal(L"A")->GetOwnerWindow(), pattern.get());
}

// Movers and animators share one list. The window's single entry stays at index 0 and the
// pattern's two follow in their own order, which makes three.
TEST(GUIWindowCopyTest, TemplateAnimatorsComeAfterTheWindowsOwn)
{
    const Ptr pattern = Loaded(LR"(<WINDOW><WINDOW_PARAMS>
        <MOVERS><MOVER TYPE="ROTATOR_LINEAR"/></MOVERS><ANIMATORS><ANIMATOR TYPE="COLOR_LINEAR"/></ANIMATORS>
      </WINDOW_PARAMS></WINDOW>)");
    const Ptr window = Loaded(LR"(<WINDOW><WINDOW_PARAMS><MOVERS><MOVER/></MOVERS></WINDOW_PARAMS></WINDOW>)");
    // Held in a variable because applyVlg changes the list; the entry is looked for again at index
    // 0.
    const auto own = window->GetAnimators().front();

    window->applyVlg(*pattern, false);
    const auto& animators = window->GetAnimators();
    ASSERT_EQ(animators.size(), 3u);
    EXPECT_EQ(animators[0], own);
    // The typeid operator applied to a reference to a polymorphic object yields its dynamic class,
    // so the checks below prove that each copy kept the concrete animator class of its source.
    const Engine::GUIWindowAnimator& second = *animators[1];
    const Engine::GUIWindowAnimator& third = *animators[2];
    const Engine::GUIWindowAnimator& rotator = *pattern->GetAnimators()[0];
    const Engine::GUIWindowAnimator& color = *pattern->GetAnimators()[1];
    EXPECT_EQ(typeid(second), typeid(rotator));
    EXPECT_EQ(typeid(third), typeid(color));
    EXPECT_NE(animators[1], pattern->GetAnimators()[0]);
    EXPECT_NE(animators[2], pattern->GetAnimators()[1]);
}

// The left edge of 5 serves as a marker: a window found there has taken the shape of goal S. Goal
// R names no shape and is the one the window leaves for S.
constexpr std::wstring_view kGoalsS = LR"(<WINDOW NAME="PATTERN"><WINDOW_PARAMS>
    <SHAPE_GOALS><SHAPE_GOAL NAME="AT_S"><RELATIV L="5" T="0" R="6" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
    <ANIM_GOALS><ANIM_GOAL NAME="R"/><ANIM_GOAL NAME="S" SHAPE="AT_S"/></ANIM_GOALS>
  </WINDOW_PARAMS></WINDOW>)";

// Copying must carry over the current goal, its look and the waiting requests, but not the place
// in the tree. Both ways of copying are tried, onto an existing window and into a new one.
TEST(GUIWindowCopyTest, ACopyStandsAtTheTemplatesGoalAndHasNoParent)
{
    Engine::GUISystem system;
    const Ptr parent = Loaded(L"<WINDOW NAME=\"PARENT\"/>", &system);
    const Ptr pattern = Loaded(kGoalsS, &system);
    ASSERT_TRUE(parent->AddSubWindow(pattern));
    // With both times zero the change to S happens at once, so the history already holds R, the
    // goal just left.
    Engine::AnimGoalRequest toS(L"S", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    ASSERT_TRUE(pattern->BlendToAnimGoal(toS));
    ASSERT_EQ(pattern->GetGoalHistory(), (std::vector<std::wstring>{L"R"}));
    // This request does not run yet. It stays in the list of delayed requests, where the copies
    // must show exactly one entry.
    Engine::AnimGoalRequest waiting(L"R", 1.0f, 2.0f, Engine::DelayDelType::NONE, false);
    ASSERT_TRUE(pattern->BlendToAnimGoal(waiting));

    // A window whose look is elsewhere and that listens for reached goals.
    const Ptr window = Loaded(LR"(<WINDOW><WINDOW_PARAMS>
        <SHAPE_GOALS><SHAPE_GOAL NAME="AWAY"><RELATIV L="50" T="0" R="51" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="AWAY" SHAPE="AWAY"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>)");
    // The starting point is 50, so that the 5 read after applying can only come from the
    // template's goal.
    ASSERT_FLOAT_EQ(window->GetActualState().Shape().GetRelativ(0).c0[0], 50.0f);
    ReachedGoals reached;
    window->sigGoalReached.connect(&reached, &ReachedGoals::onReached);

    window->applyVlg(*pattern, true);
    // Exactly one signal is expected, although the window changes its goals, its look and its
    // current goal in one call.
    EXPECT_EQ(reached.reached, std::vector<std::wstring>{L"S"});
    EXPECT_EQ(window->GetCurrentGoalName(), L"S");
    EXPECT_FLOAT_EQ(window->GetActualState().Shape().GetRelativ(0).c0[0], 5.0f);
    EXPECT_FALSE(window->HasNoActualGoal());
    // The pattern does have a parent here, so a null parent shows that the link was left out on
    // purpose of the copy and did not merely happen to be empty.
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(window->GetDelayedRequests().size(), 1u);

    const Ptr copy = GUIWindow::CloneShared(pattern, true);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(pattern->GetParent(), parent.get());
    EXPECT_EQ(copy->GetCurrentGoalName(), L"S");
    EXPECT_FLOAT_EQ(copy->GetActualState().Shape().GetRelativ(0).c0[0], 5.0f);
    // The template's last history entry is gone; setting S entered what the copy left (none).
    EXPECT_EQ(copy->GetGoalHistory(), (std::vector<std::wstring>{L""}));
    EXPECT_EQ(copy->GetGoalHistoryIndex(), 0);
    EXPECT_EQ(copy->GetDelayedRequests().size(), 1u);
    EXPECT_EQ(copy->GetGUISystem(), &system);
}

// Text, tool tips and the deformation each hold state tied to one window. For the first two the
// owner pointer must be the copy's; for the third a separate object is enough.
TEST(GUIWindowCopyTest, TextToolTipsAndDeformationAreTheCopysOwn)
{
    const Ptr pattern = Loaded(LR"(<WINDOW NAME="P"><WINDOW_PARAMS CREATE_OWN_STENCILBUFFER="1">
        <TEXT_PARAM TEXT="Hello"/>
        <TOOLTIP_PARAMS><TOOLTIP_PARAM NAME="TIP" TOOLTIP_ID="4"/><DEFAULT_TOOLTIP_PARAM WAITTIMER="2"/></TOOLTIP_PARAMS>
        <FFD_PARAM><FFD CONTROL_PTS="3 3"/></FFD_PARAM>
        <ANIM_GOALS><ANIM_GOAL NAME="S"/></ANIM_GOALS>
      </WINDOW_PARAMS></WINDOW>)");
    const Ptr copy = GUIWindow::CloneShared(pattern, false);

    EXPECT_EQ(copy->GetText().GetText(), L"Hello");
    EXPECT_EQ(copy->GetText().GetOwnerWindow(), copy.get());
    EXPECT_EQ(pattern->GetText().GetOwnerWindow(), pattern.get());
    ASSERT_EQ(copy->GetToolTipParams().size(), 1u);
    const auto& tip = copy->GetToolTipParams().begin()->second;
    EXPECT_NE(tip, pattern->GetToolTipParams().begin()->second);
    EXPECT_EQ(tip->GetOwnerWindow(), copy.get());
    EXPECT_EQ(tip->GetToolTipId(), 4u);
    ASSERT_TRUE(copy->GetDefaultToolTipParam());
    EXPECT_NE(copy->GetDefaultToolTipParam(), pattern->GetDefaultToolTipParam());
    EXPECT_EQ(copy->GetDefaultToolTipParam()->GetOwnerWindow(), copy.get());
    EXPECT_DOUBLE_EQ(copy->GetDefaultToolTipParam()->GetWaitTime(), 2.0);
    EXPECT_TRUE(copy->HasOwnStencilBuffer());
    ASSERT_TRUE(copy->GetFFD().IsActive());
    EXPECT_NE(copy->GetFFD().GetFFD(), pattern->GetFFD().GetFFD());

    // The text can change apart from the template's.
    copy->GetText().SetText(L"Other", false);
    EXPECT_EQ(pattern->GetText().GetText(), L"Hello");
}

// One line per window is expected, the parent before its child, and the child's line indented one
// step further because its copy is made inside the parent's.
TEST(GUIWindowCopyTest, ApplyingLogsAndIndentsTheCopiedSubWindows)
{
    const TestSupport::AllLogLevels levels;
    const Ptr pattern = Loaded(L"<WINDOW NAME=\"P\"><WINDOW NAME=\"CHILD\"/></WINDOW>");
    // Starts after the pattern is loaded, so that only lines written by the cloning are caught.
    Engine::LogCapture capture;
    const Ptr copy = GUIWindow::CloneShared(pattern, true);
    EXPECT_EQ(GUITest::WindowLines(capture), (std::vector<std::wstring>{
                                        L"Engine::GUIWindow::applyVlg ID: # P: Vorlage applied!",
                                        L"Engine::GUIWindow::applyVlg ID: # CHILD: Vorlage applied!",
                                    }));
    const std::vector<std::wstring> lines = capture.Lines();
    // Measures the distance from the last non-blank character to the method name. It is one more
    // than the number of blanks, which does not matter since only differences are compared. A name
    // that has no line yields npos, and the comparison below then fails.
    const auto indent = [&lines](const wchar_t* name) {
        for (const std::wstring& line : lines) {
            if (line.find(std::wstring(L" ") + name + L": Vorlage") != std::wstring::npos) {
                const std::size_t method = line.find(L"Engine::GUIWindow::applyVlg");
                return method - line.find_last_not_of(L' ', method - 1);
            }
        }
        return std::wstring::npos;
    };
    EXPECT_EQ(indent(L"CHILD"), indent(L"P") + 1);
}

// The type is taken over only between objects of one class: a plain window ignores CHECKBOX, the
// check box ignores WINDOW, and two check boxes pass SLIDER on.
TEST(GUIWindowCopyTest, AWindowKeepsItsTypeUnlessTheTemplateIsOfItsClass)
{
    GUIWindow plain;
    CheckBoxLike box;
    plain.applyVlg(box, false);
    EXPECT_EQ(plain.GetType(), Engine::GUIWindowType::WINDOW);

    CheckBoxLike other;
    other.applyVlg(plain, false);
    EXPECT_EQ(other.GetType(), Engine::GUIWindowType::CHECKBOX);

    box.ChangeType(Engine::GUIWindowType::SLIDER);
    other.applyVlg(box, false);
    EXPECT_EQ(other.GetType(), Engine::GUIWindowType::SLIDER);
}

// Source and target are one object. A merge that went ahead would append to the lists it reads,
// giving two children and two animators, and would replace goal A by a copy of itself.
TEST(GUIWindowCopyTest, ApplyingAWindowToItselfChangesNothing)
{
    const Ptr window = Loaded(LR"(<WINDOW NAME="SELF"><WINDOW_PARAMS>
        <SHAPE_GOALS><SHAPE_GOAL NAME="A"/></SHAPE_GOALS>
        <MOVERS><MOVER/></MOVERS><ANIM_GOALS><ANIM_GOAL NAME="S"/></ANIM_GOALS>
      </WINDOW_PARAMS><WINDOW NAME="CHILD"/></WINDOW>)");
    const Engine::GUIShapeGoal* goal = window->FindShapeGoal(L"A");
    const auto history = window->GetGoalHistory();

    window->applyVlg(*window, true);
    EXPECT_EQ(Names(window->GetSubWindows()), std::vector<std::wstring>{L"CHILD"});
    EXPECT_EQ(window->GetAnimators().size(), 1u);
    EXPECT_EQ(window->FindShapeGoal(L"A"), goal);
    EXPECT_EQ(window->GetGoalHistory(), history);
}

TEST(GUIWindowCopyTest, AWindowInATreeKeepsItsParentWhenATemplateIsApplied)
{
    const Ptr root = Loaded(L"<WINDOW NAME=\"ROOT\"><WINDOW NAME=\"CHILD\"/></WINDOW>");
    // Looked up before the pattern joins the root, while the name CHILD still fits one sub-window
    // only.
    const Ptr child = root->FindSubWindow(L"CHILD");
    const Ptr pattern = Loaded(L"<WINDOW NAME=\"CHILD\"/>");
    ASSERT_TRUE(root->AddSubWindow(pattern));

    child->applyVlg(*pattern, true);
    EXPECT_EQ(child->GetParent(), root.get());
    // Removing by pointer must still find the child after the apply, which shows that parent and
    // child agree about their link.
    EXPECT_TRUE(root->RemoveSubWindow(child));
    EXPECT_EQ(child->GetParent(), nullptr);
}

// Depth counts the top window as level 1. The source has kMaxNesting + 6 levels, 70 with a limit
// of 64, and the copy ends at 64 with one message for the whole copy.
TEST(GUIWindowCopyTest, CopiesStopAtTheNestingLimit)
{
    const Ptr top = std::make_shared<GUIWindow>();
    top->SetSharedThis(top);
    // A raw pointer is enough, because each child is kept alive by its parent's list after the
    // local shared pointer is gone.
    GUIWindow* at = top.get();
    for (std::uint32_t level = 1; level < GUIWindow::kMaxNesting + 6; ++level) {
        auto child = std::make_shared<GUIWindow>();
        ASSERT_TRUE(at->AddSubWindow(child));
        at = child.get();
    }
    // At these levels the line that each applied window writes is filtered out, so the nesting
    // message stands alone.
    const TestSupport::DefaultLogLevels levels;
    Engine::LogCapture capture;
    const Ptr copy = GUIWindow::CloneShared(top, true);
    std::uint32_t depth = 1;
    for (Ptr at = copy; !at->GetSubWindows().empty(); at = at->GetSubWindows().front())
        ++depth;
    EXPECT_EQ(depth, GUIWindow::kMaxNesting);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L": sub-windows deeper than 64 levels not copied"), std::wstring::npos);
}

} // namespace WindowCopyTest
