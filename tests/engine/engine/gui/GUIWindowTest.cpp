// The window's record, its defaults, its GUI system in the tree and the sub-window tree.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"

namespace {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// Makes a window that knows its own shared pointer. A root is not added to any parent, which would
// otherwise set that pointer, so it is done here.
Ptr MakeWindow(const std::wstring& name, Engine::GUISystem* system = nullptr)
{
    auto window = std::make_shared<GUIWindow>(system);
    window->SetSharedThis(window);
    window->SetName(name);
    return window;
}

// Turns a list into its names in order, so a test can compare members and order in one step.
std::vector<std::wstring> Names(const GUIWindow::WindowList& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

TEST(GUIWindowTest, PlainConstructorGivesTheDefaults)
{
    Engine::GUISystem system;
    // Built on the stack without a shared pointer, which is why GetSharedThis must be null below.
    GUIWindow window(&system);
    EXPECT_EQ(window.GetName(), L"UNNAMED_WINDOW");
    EXPECT_EQ(window.GetType(), Engine::GUIWindowType::WINDOW);
    EXPECT_EQ(window.GetGUISystem(), &system);
    ASSERT_NE(window.GetDefaultToolTipParam(), nullptr);
    // An index of -1 stands for an empty history, as 0 would already be a valid position.
    EXPECT_EQ(window.GetGoalHistoryIndex(), -1);
    EXPECT_TRUE(window.HasNoActualGoal());
    EXPECT_FALSE(window.IsBlending());
    EXPECT_EQ(window.GetStencilLevel(), -1);
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetParent(), nullptr);
    EXPECT_EQ(window.GetSharedThis(), nullptr);
    // The record's start values matter before the first update: the cached colour is opaque white
    // and the window counts as enabled, while focus is off.
    const Engine::GUIWindowState& state = window.GetState();
    EXPECT_EQ(state.sizerHit, 9);
    EXPECT_TRUE(state.clickArmed[0]);
    EXPECT_TRUE(state.clickArmed[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(state.cachedColor[i], 1.0f);
    EXPECT_FLOAT_EQ(state.cachedAlpha, 1.0f);
    EXPECT_TRUE(state.cachedEnabled);
    EXPECT_FLOAT_EQ(state.hiddenUpdateTime, -1.0f);
    EXPECT_FALSE(state.focus);
    EXPECT_FALSE(state.inputWindow);
}

TEST(GUIWindowTest, WindowTypeNamesItsKinds)
{
    EXPECT_EQ(Engine::GUIWindowType::FromString(L"TOOLTIP"), Engine::GUIWindowType::TOOLTIP);
    // Pins the numeric values, so that inserting or reordering kinds does not shift them
    // unnoticed.
    EXPECT_EQ(Engine::GUIWindowType::CHECKBOX, 1);
    EXPECT_EQ(Engine::GUIWindowType::CHOOSEPANEL, 5);
}

TEST(GUIWindowTest, LogsUnderTheGUICategory)
{
    EXPECT_EQ(GUIWindow::LogCategory(), L"GUI");
}

// Shows how the mask picks both the source of the colour and the channels that get through.
TEST(GUIWindowStateTest, GetColorByMask)
{
    using M = Engine::ColorMask;
    Engine::GUIWindowState state;
    // Colour alpha 0.8 and window alpha 0.5 differ, so the result tells which was used: 0.8 from
    // the colour, 0.5 from the window, 0.4 for their product.
    state.cachedColor = cml::vector4f(0.5f, 0.5f, 0.5f, 0.8f);
    state.cachedAlpha = 0.5f;
    struct Case {
        std::int32_t mask;
        float expected[4];
    };
    // R, G, B and A let single channels through and the others become 0, as with R | A, which
    // gives 0.5, 0, 0, 0.8. ONE is different: it yields 1 in all four channels although only A is
    // set with it. An empty mask gives all zeros.
    const Case cases[] = {
        {M::USE_COLOR_VALUE | M::USE_ALPHA_VALUE | M::R | M::G | M::B | M::A, {0.5f, 0.5f, 0.5f, 0.4f}},
        {M::ONE | M::A, {1.0f, 1.0f, 1.0f, 1.0f}},
        {M::USE_COLOR_VALUE | M::R | M::A, {0.5f, 0.0f, 0.0f, 0.8f}},
        {M::USE_ALPHA_VALUE | M::A, {0.0f, 0.0f, 0.0f, 0.5f}},
        {0, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const cml::vector4f color = state.GetColorByMask(c.mask);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(color[i], c.expected[i]);
    }
}

TEST(GUIWindowTest, DetachGUISystemClearsTheSubtreeOnlyWithASystem)
{
    Engine::GUISystem system;
    const Ptr root = MakeWindow(L"ROOT", &system);
    // The two lower windows start without a system, so whatever they report later was handed down
    // by AddSubWindow.
    const Ptr child = MakeWindow(L"CHILD");
    const Ptr grandchild = MakeWindow(L"GRANDCHILD");
    ASSERT_TRUE(child->AddSubWindow(grandchild));
    // The grandchild already hangs below the child at this point, so the system has to be passed
    // on to the whole subtree and not just to the window being added.
    ASSERT_TRUE(root->AddSubWindow(child));
    EXPECT_EQ(grandchild->GetGUISystem(), &system);

    // With null only this window lets go of its system; the windows below keep theirs.
    root->DetachGUISystem(nullptr);
    EXPECT_EQ(root->GetGUISystem(), nullptr);
    EXPECT_EQ(grandchild->GetGUISystem(), &system);

    // Gives the root its system back, so that the next call starts from a fully attached tree.
    root->SetGUISystem(&system);
    root->DetachGUISystem(&system);
    EXPECT_EQ(root->GetGUISystem(), nullptr);
    EXPECT_EQ(child->GetGUISystem(), nullptr);
    EXPECT_EQ(grandchild->GetGUISystem(), nullptr);
}

// Counts redraw signals and looks at the tree from inside the handler, as a real listener might.
struct RedrawCounter : SigSlot::has_slots {
    int redraws = 0;
    std::size_t childrenSeen = 0;
    // The window passed in is the one whose sub-windows changed, so its list shows the state at
    // the moment of the signal.
    int onRedraw(GUIWindow* window)
    {
        ++redraws;
        // Walks the sub-windows: must not meet the lock still held by the change.
        childrenSeen = window->GetSubWindows().size();
        return 0;
    }
};

TEST(GUIWindowTreeTest, AddingSetsParentSystemAndSelfAndRefusesTwice)
{
    Engine::GUISystem system;
    const Ptr root = MakeWindow(L"ROOT", &system);
    // Made without MakeWindow, so the child has neither a system nor its own shared pointer until
    // it is added.
    auto child = std::make_shared<GUIWindow>();
    child->SetName(L"A");
    RedrawCounter counter;
    root->sigRedraw.connect(&counter, &RedrawCounter::onRedraw);
    // Resets the flag so that finding it set afterwards can be put down to the addition.
    system.SetGUIChanged(false);

    ASSERT_TRUE(root->AddSubWindow(child));
    EXPECT_EQ(child->GetParent(), root.get());
    EXPECT_EQ(child->GetGUISystem(), &system);
    EXPECT_EQ(child->GetSharedThis(), child);
    EXPECT_TRUE(system.IsGUIChanged());
    EXPECT_EQ(counter.redraws, 1);
    EXPECT_EQ(root->FindSubWindow(L"A"), child);

    // A second addition and a null window are both refused without side effects: no duplicate in
    // the draw or input list and no further redraw signal.
    EXPECT_FALSE(root->AddSubWindow(child));
    EXPECT_FALSE(root->AddSubWindow(nullptr));
    EXPECT_EQ(root->GetSubWindows().size(), 1u);
    EXPECT_EQ(root->GetInputOrder().size(), 1u);
    EXPECT_EQ(counter.redraws, 1);
}

// A window below itself would form a ring, in which recursive walks do not end and shared pointers
// keep each other alive.
TEST(GUIWindowTreeTest, AddingItselfOrAnAncestorIsRefused)
{
    const Ptr root = MakeWindow(L"ROOT");
    const Ptr child = MakeWindow(L"CHILD");
    const Ptr grandchild = MakeWindow(L"GRANDCHILD");
    ASSERT_TRUE(root->AddSubWindow(child));
    ASSERT_TRUE(child->AddSubWindow(grandchild));

    EXPECT_FALSE(root->AddSubWindow(root));
    // The root is two levels up, so a check of the direct parent alone would miss this case; the
    // next line covers the direct parent.
    EXPECT_FALSE(grandchild->AddSubWindow(root));
    EXPECT_FALSE(grandchild->AddSubWindow(child));
    // Nothing moved.
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), root.get());
    EXPECT_EQ(grandchild->GetParent(), child.get());
    EXPECT_TRUE(grandchild->GetSubWindows().empty());
}

TEST(GUIWindowTreeTest, MovingBetweenParents)
{
    const Ptr first = MakeWindow(L"FIRST");
    const Ptr second = MakeWindow(L"SECOND");
    const Ptr child = MakeWindow(L"CHILD");
    ASSERT_TRUE(first->AddSubWindow(child));
    // The child is not removed from its first parent beforehand; adding it elsewhere has to do
    // that.
    ASSERT_TRUE(second->AddSubWindow(child));
    EXPECT_EQ(child->GetParent(), second.get());
    // The old parent must forget the child in three places: the draw list, the input list and the
    // name lookup. A leftover in one of them would let it reach a window it no longer owns.
    EXPECT_TRUE(first->GetSubWindows().empty());
    EXPECT_TRUE(first->GetInputOrder().empty());
    EXPECT_EQ(first->FindSubWindow(L"CHILD"), nullptr);
    EXPECT_EQ(second->FindSubWindow(L"CHILD"), child);
}

TEST(GUIWindowTreeTest, RemovingSignalsAfterReleasingTheLock)
{
    Engine::GUISystem system;
    const Ptr root = MakeWindow(L"ROOT", &system);
    const Ptr a = MakeWindow(L"A");
    const Ptr b = MakeWindow(L"B");
    ASSERT_TRUE(root->AddSubWindow(a));
    ASSERT_TRUE(root->AddSubWindow(b));
    // Connected after both additions, so the count starts at zero and covers the removals alone.
    RedrawCounter counter;
    root->sigRedraw.connect(&counter, &RedrawCounter::onRedraw);
    system.SetGUIChanged(false);

    ASSERT_TRUE(root->RemoveSubWindow(a));
    EXPECT_EQ(counter.redraws, 1);
    // Two windows less the removed one makes 1, so the signal comes after the list has changed.
    EXPECT_EQ(counter.childrenSeen, 1u);
    EXPECT_TRUE(system.IsGUIChanged());
    EXPECT_EQ(a->GetParent(), nullptr);
    // Removal clears the parent but not the system, so a window that was taken out can still reach
    // it.
    EXPECT_EQ(a->GetGUISystem(), &system);
    // The window is no longer a child, so a repeated removal reports false.
    EXPECT_FALSE(root->RemoveSubWindow(a));
    EXPECT_EQ(Names(root->GetSubWindows()), std::vector<std::wstring>{L"B"});
}

TEST(GUIWindowTreeTest, TheNameMapKeepsTheLastOfANameAndRemovalOnlyItsOwnEntry)
{
    const Ptr root = MakeWindow(L"ROOT");
    const Ptr first = MakeWindow(L"SAME");
    const Ptr second = MakeWindow(L"SAME");
    ASSERT_TRUE(root->AddSubWindow(first));
    ASSERT_TRUE(root->AddSubWindow(second));
    // Both windows stay in the list, but the lookup by name has one entry per name, which the
    // later addition took over.
    EXPECT_EQ(root->FindSubWindow(L"SAME"), second);
    // The entry for SAME now belongs to the second window. Erasing it by name alone would make
    // that window impossible to find, though it is still a child.
    ASSERT_TRUE(root->RemoveSubWindow(first));
    EXPECT_EQ(root->FindSubWindow(L"SAME"), second);
}

TEST(GUIWindowTreeTest, RemoveAllSubWindows)
{
    const Ptr root = MakeWindow(L"ROOT");
    // Keeps the children alive after the root has dropped them, so their parents can still be
    // checked.
    std::vector<Ptr> children;
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        children.push_back(MakeWindow(name));
        ASSERT_TRUE(root->AddSubWindow(children.back()));
    }
    root->RemoveAllSubWindows();
    EXPECT_TRUE(root->GetSubWindows().empty());
    EXPECT_TRUE(root->GetInputOrder().empty());
    for (const Ptr& child : children)
        EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(GUIWindowTreeTest, AParentGoneLeavesNoDanglingPointer)
{
    const Ptr child = MakeWindow(L"CHILD");
    {
        const Ptr root = MakeWindow(L"ROOT");
        ASSERT_TRUE(root->AddSubWindow(child));
    }
    // The child holds a plain pointer to its parent, so the parent has to clear it on destruction;
    // otherwise this would return the address of a destroyed window.
    EXPECT_EQ(child->GetParent(), nullptr);
}

// Sorting is ascending and keeps the order of adding for equal layers. Draw order goes by EBENE;
// input order uses EBENE_INPUT and falls back to EBENE where that is -1.
TEST(GUIWindowTreeTest, SortingByLayers)
{
    struct Case {
        const char* what;
        float ebene[3];
        float ebeneInput[3];
        std::vector<std::wstring> draw;
        std::vector<std::wstring> input;
    };
    // In the third case the input layers come to A 5, B 2 and C 0, giving C, B, A, while drawing
    // goes by 1, 2, 0 and gives C, A, B. In the last, 0 is a real layer and moves C to the front
    // of the input order.
    const Case cases[] = {
        {"equal EBENE keeps the order of adding", {0, 0, 0}, {-1, -1, -1}, {L"A", L"B", L"C"}, {L"A", L"B", L"C"}},
        {"by EBENE", {3, 1, 2}, {-1, -1, -1}, {L"B", L"C", L"A"}, {L"B", L"C", L"A"}},
        {"EBENE_INPUT 5 over EBENE 2", {1, 2, 0}, {5, -1, -1}, {L"C", L"A", L"B"}, {L"C", L"B", L"A"}},
        {"EBENE_INPUT 0 counts", {1, 2, 3}, {-1, -1, 0}, {L"A", L"B", L"C"}, {L"C", L"A", L"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr root = MakeWindow(L"ROOT");
        const wchar_t* names[] = {L"A", L"B", L"C"};
        for (int i = 0; i < 3; ++i) {
            const Ptr child = MakeWindow(names[i]);
            // The layers are set before the window is added, as a later change would not by itself
            // cause a new sort.
            child->GetActualState().Options().SetEbene(c.ebene[i]);
            child->GetActualState().Options().SetEbeneInput(c.ebeneInput[i]);
            ASSERT_TRUE(root->AddSubWindow(child));
        }
        root->SortSubWindows();
        EXPECT_EQ(Names(root->GetSubWindows()), c.draw);
        EXPECT_EQ(Names(root->GetInputOrder()), c.input);
    }
}

TEST(GUIWindowTreeTest, SortingIsLazy)
{
    const Ptr root = MakeWindow(L"ROOT");
    const Ptr a = MakeWindow(L"A");
    const Ptr b = MakeWindow(L"B");
    ASSERT_TRUE(root->AddSubWindow(a));
    ASSERT_TRUE(root->AddSubWindow(b));
    // Settles the order after the two additions, so the next sort has nothing pending.
    root->SortSubWindows();
    // A layer change that nobody reported leaves the order until the next addition.
    a->GetActualState().Options().SetEbene(5.0f);
    root->SortSubWindows();
    EXPECT_EQ(Names(root->GetSubWindows()), (std::vector<std::wstring>{L"A", L"B"}));
    // Adding C marks the order as outdated, so A's layer of 5 finally takes effect. B and C both
    // have layer 0 and keep their order of adding.
    ASSERT_TRUE(root->AddSubWindow(MakeWindow(L"C")));
    root->SortSubWindows();
    EXPECT_EQ(Names(root->GetSubWindows()), (std::vector<std::wstring>{L"B", L"C", L"A"}));
}

TEST(GUIWindowTreeTest, ADirectChildWinsOverADeeperNamesake)
{
    const Ptr root = MakeWindow(L"ROOT");
    const Ptr first = MakeWindow(L"FIRST");
    const Ptr deep = MakeWindow(L"X");
    const Ptr direct = MakeWindow(L"X");
    const Ptr only = MakeWindow(L"ONLY_DEEP");
    // FIRST is added to the root before the direct X, so a plain depth-first search would come
    // upon the deeper X first.
    ASSERT_TRUE(first->AddSubWindow(deep));
    ASSERT_TRUE(deep->AddSubWindow(only));
    ASSERT_TRUE(root->AddSubWindow(first));
    ASSERT_TRUE(root->AddSubWindow(direct));
    EXPECT_EQ(root->FindSubWindow(L"X"), direct);
    // With no direct match the search goes on downwards, here through FIRST and X to the third
    // level.
    EXPECT_EQ(root->FindSubWindow(L"ONLY_DEEP"), only);
    // The search covers the windows below the root and not the root itself.
    EXPECT_EQ(root->FindSubWindow(L"ROOT"), nullptr);
    EXPECT_EQ(root->FindSubWindow(L"NONE"), nullptr);
}

TEST(GUIWindowTreeTest, Searches)
{
    const Ptr root = MakeWindow(L"ROOT");
    const Ptr a = MakeWindow(L"BUTTON_A");
    const Ptr a1 = MakeWindow(L"LABEL_A1");
    const Ptr b = MakeWindow(L"BUTTON_B");
    const Ptr b1 = MakeWindow(L"LABEL_B1");
    ASSERT_TRUE(a->AddSubWindow(a1));
    ASSERT_TRUE(b->AddSubWindow(b1));
    ASSERT_TRUE(root->AddSubWindow(a));
    ASSERT_TRUE(root->AddSubWindow(b));
    // Only BUTTON_B is switched off. LABEL_B1 keeps its own flag, so finding it among the disabled
    // windows shows that the parent's state is taken into account.
    b->GetActualState().Options().SetEnabled(false);

    struct Case {
        const char* what;
        Engine::GUIWindowSearchParam condition;
        std::vector<std::wstring> found;
    };
    // Starts from a default condition and lets each case change just the fields it is about, so
    // the table also relies on the defaults: recursive, all tests required, not inverted.
    const auto param = [](auto change) {
        Engine::GUIWindowSearchParam condition;
        change(condition);
        return condition;
    };
    // With no test set, requiring all of them holds for every window and requiring any of them
    // holds for none. INVERT is applied to the combined result, so it turns the first of these
    // into nothing.
    const Case cases[] = {
        {"no test, AND set: every window in pre-order", {}, {L"BUTTON_A", L"LABEL_A1", L"BUTTON_B", L"LABEL_B1"}},
        {"no test, AND clear: nothing", param([](auto& c) { c.all = false; }), {}},
        {"no test, INVERT: nothing", param([](auto& c) { c.invert = true; }), {}},
        {"not recursive", param([](auto& c) { c.recursive = false; }), {L"BUTTON_A", L"BUTTON_B"}},
        {"NAME_INCLUDES",
         param([](auto& c) {
             c.namePartMode = 1;
             c.namePart = L"BUTTON";
         }),
         {L"BUTTON_A", L"BUTTON_B"}},
        {"NAME_IS_NOT",
         param([](auto& c) {
             // A mode of 1 asks for the name, -1 for any other name; the same sign rule applies to
             // the enabled test.
             c.nameMode = -1;
             c.name = L"BUTTON_A";
         }),
         {L"LABEL_A1", L"BUTTON_B", L"LABEL_B1"}},
        {"disabled, below a disabled parent too", param([](auto& c) { c.enabled = -1; }), {L"BUTTON_B", L"LABEL_B1"}},
        {"has sub-windows", param([](auto& c) { c.hasSubWindows = 1; }), {L"BUTTON_A", L"BUTTON_B"}},
        {"AND clear: any test holds",
         param([](auto& c) {
             // BUTTON_A matches through its sub-window alone and BUTTON_B through both tests, yet
             // each is listed once.
             c.all = false;
             c.hasSubWindows = 1;
             c.nameMode = 1;
             c.name = L"BUTTON_B";
         }),
         {L"BUTTON_A", L"BUTTON_B"}},
        {"INVERT over a name",
         param([](auto& c) {
             c.invert = true;
             c.nameMode = 1;
             c.name = L"LABEL_A1";
         }),
         {L"BUTTON_A", L"BUTTON_B", L"LABEL_B1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case keeps earlier results out, and the returned count has to agree
        // with the number of windows expected.
        GUIWindow::WindowList found;
        EXPECT_EQ(root->FindSubWindows(found, c.condition), c.found.size());
        EXPECT_EQ(Names(found), c.found);
    }
}

} // namespace
