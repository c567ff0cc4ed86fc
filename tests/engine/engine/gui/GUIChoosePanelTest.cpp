// The choose panel: loading, the index rules with and without LOOP, the goals each entry blends
// to, selection by window and name, adding and removing entries, and the buttons and swipes
// routed through the GUI system.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"

namespace {

using Engine::GUIChoosePanel;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// An entry with the goals SEL, LEFT and RIGHT (or only the names given), filling the content.
std::wstring Entry(const std::wstring& name, const std::vector<std::wstring>& goals = {L"SEL", L"LEFT", L"RIGHT"})
{
    // The goals share one shape that fills the content, so an entry does not move between them;
    // tests look at the goal's name. Leaving a goal out of the list makes an entry that cannot
    // blend to it.
    std::wstring node = L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"FULL\">"
                        L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS>";
    for (const std::wstring& goal : goals)
        node += L"<ANIM_GOAL NAME=\"" + goal + L"\" SHAPE=\"FULL\"/>";
    return node + L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
}

// A full-screen choose panel: PREV at (0,0)-(100,50), NEXT at (900,0)-(1000,50) and the content
// panel CONTENT at (100,100)-(500,400) holding the entries; the selected goals are SEL, then
// ALT_SEL.
std::wstring Chooser(const std::wstring& entries, const std::wstring& params)
{
    // Builds a child window with one place and the input focus flag NORMAL, which lets the cursor
    // reach it. On the 1000 x 500 screen the fractions 0.1, 0.2, 0.5 and 0.8 of CONTENT become
    // 100, 100, 500 and 400.
    const auto part = [](const wchar_t* name, const wchar_t* place, const std::wstring& inside) {
        return std::wstring(L"<WINDOW NAME=\"") + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">" +
               place +
               L"</SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"C\" INPUT_FOCUS_FLAGS=\"NORMAL\"/>"
               L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\" OPTIONS=\"C\"/></ANIM_GOALS>"
               L"</WINDOW_PARAMS>" +
               inside + L"</WINDOW>";
    };
    // The panel finds its three parts by the names in GUIWINDOW. The quoted lists hold the goals
    // for entries before the selection (LEFT), after it (RIGHT) and for the selected one (SEL,
    // else ALT_SEL).
    return L"<WINDOW NAME=\"CHOOSER\" TYPE=\"CHOOSEPANEL\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">"
           L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS>"
           L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\"/></ANIM_GOALS></WINDOW_PARAMS>" +
           part(L"PREV", L"<RELATIV L=\"0\" T=\"0\" R=\"0.1\" B=\"0.1\"/>", L"") +
           part(L"NEXT", L"<RELATIV L=\"0.9\" T=\"0\" R=\"1\" B=\"0.1\"/>", L"") +
           part(L"CONTENT", L"<RELATIV L=\"0.1\" T=\"0.2\" R=\"0.5\" B=\"0.8\"/>", entries) +
           L"<CHOOSEPANEL_PARAMS " + params +
           L"><PREVIOUS GUIWINDOW=\"PREV\">\"|LEFT|\"</PREVIOUS><NEXT GUIWINDOW=\"NEXT\">\"|RIGHT|\"</NEXT>"
           L"<PANEL GUIWINDOW=\"CONTENT\">\"|SEL|\" \"|ALT_SEL|\"</PANEL></CHOOSEPANEL_PARAMS></WINDOW>";
}

// Entries named E0, E1 and so on; a count of 0 gives an empty string and so a panel without
// entries.
std::wstring Entries(int count)
{
    std::wstring entries;
    for (int i = 0; i < count; ++i)
        entries += Entry(L"E" + std::to_wstring(i));
    return entries;
}

// What the panel signalled and which goals its entries reached at once.
struct Recorder : SigSlot::has_slots {
    std::vector<std::uint32_t> selected;
    std::vector<std::wstring> reached;
    int onSelected(GUIChoosePanel*, std::shared_ptr<GUIWindow>& window, std::uint32_t index)
    {
        // Fails just when the window is null and the index is not 0: a panel with nothing to
        // select has to report index 0. With a window both sides are false and any index passes.
        EXPECT_EQ(window == nullptr, index == 0 && window == nullptr);
        selected.push_back(index);
        return 0;
    }
    int onReached(GUIWindow* window, const std::wstring& goal)
    {
        reached.push_back(window->GetName() + L":" + goal);
        return 0;
    }
    // Connects to the entries present at the time of the call, so it has to come after loading,
    // and after any set-up whose goals should stay out of the record.
    void Watch(GUIChoosePanel& panel)
    {
        panel.signalSelected.connect(this, &Recorder::onSelected);
        for (const Ptr& entry : panel.GetEntries())
            entry->sigGoalReached.connect(this, &Recorder::onReached);
    }
};

// A GUI system holding one choose panel, with a cursor and a timer driven by hand. A test moves
// the cursor with MoveTo, then calls Press and Release, which act at that position.
struct ChooserScreen {
    ChooserScreen(int entries, const std::wstring& params)
        : ChooserScreen(Entries(entries), params)
    {
    }
    ChooserScreen(const std::wstring& entries, const std::wstring& params)
        : cursor(Engine::MyEngine::Instance())
    {
        // The cursor does not pass its events to the GUI by itself; the methods below call the
        // system's CursorMove, CursorStart and CursorStop, so each event arrives once and at a
        // known moment.
        cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        system.Load(GUITest::Parse(L"<GUI>" + Chooser(entries, params) + L"</GUI>"));
        panel = std::dynamic_pointer_cast<GUIChoosePanel>(system.GetWindows().at(0));
        // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor. If the cast failed, the tests would go on with a null panel.
        EXPECT_NE(panel, nullptr) << "the factory makes a choose panel for TYPE CHOOSEPANEL";
    }
    // The goal an entry blends to (or last reached).
    std::wstring Goal(std::size_t entry) const { return panel->GetEntries().at(entry)->GetActiveRequest().goal; }
    void MoveTo(float x, float y)
    {
        cursor.SetPosition(cml::vector2f(x, y));
        Engine::ProcessedList processed(L"MOUSEMOVE");
        system.CursorMove(cursor, cursor.GetPosition(), processed);
    }
    void Press()
    {
        // The system is updated before the press with a step of 0, so no time passes and running
        // blends do not advance.
        timer.Step(0.0);
        system.Update(timer);
        Engine::ProcessedList processed(L"BUTTONDOWN");
        system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
    }
    void Release()
    {
        Engine::ProcessedList processed(L"BUTTONUP");
        system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
    }

    // Members are destroyed in reverse order: the panel pointer is released first and the system
    // goes last, so the fixture does not hold a window longer than its system.
    Engine::GUISystem system;
    Engine::Cursor cursor;
    GUITest::SteppedTimer timer;
    std::shared_ptr<GUIChoosePanel> panel;
};

TEST(GUIChoosePanelTest, LoadReadsTheParametersAndTakesTheContentsSubWindowsAsEntries)
{
    // Each value differs from the default checked at the end of the test, so a parameter that was
    // not read would show.
    const ChooserScreen screen(3, L"LOOP=\"1\" BLEND_SPEED=\"2.5\" USE_SWIPE=\"0\" SWIPE_LR_ABS=\"3 4\" "
                                  L"SWIPE_LR_REL=\"-0.25\"");
    const GUIChoosePanel& panel = *screen.panel;
    EXPECT_EQ(panel.GetType(), Engine::GUIWindowType::CHOOSEPANEL);
    EXPECT_EQ(panel.GetPreviousName(), L"PREV");
    EXPECT_EQ(panel.GetNextName(), L"NEXT");
    EXPECT_EQ(panel.GetPanelName(), L"CONTENT");
    EXPECT_EQ(panel.GetSelectedGoals(), (std::vector<std::wstring>{L"SEL", L"ALT_SEL"}));
    EXPECT_EQ(panel.GetPreviousGoals(), std::vector<std::wstring>{L"LEFT"});
    EXPECT_TRUE(panel.IsLoop());
    EXPECT_FLOAT_EQ(panel.GetBlendSpeed(), 2.5f);
    EXPECT_FALSE(panel.IsUseSwipe());
    EXPECT_EQ(panel.GetSwipeAbsolute(), cml::vector2f(3.0f, 4.0f));
    EXPECT_EQ(panel.GetSwipeRelative(), cml::vector2f(-0.25f, 0.0f)) << "a missing second value is 0";
    ASSERT_EQ(panel.GetEntries().size(), 3u);
    EXPECT_EQ(panel.GetEntries()[2]->GetName(), L"E2");
    EXPECT_EQ(panel.GetSelectedWindow(), panel.GetEntries()[0]);
    // Entry 0 is selected after loading, so it takes the first selected goal, and the entries
    // behind it wait on the next side.
    EXPECT_EQ(screen.Goal(0), L"SEL");
    EXPECT_EQ(screen.Goal(1), L"RIGHT");

    const ChooserScreen defaults(1, L"");
    EXPECT_FALSE(defaults.panel->IsLoop());
    EXPECT_FLOAT_EQ(defaults.panel->GetBlendSpeed(), 1.0f);
    EXPECT_TRUE(defaults.panel->IsUseSwipe());
    EXPECT_EQ(defaults.panel->GetSwipeRelative(), cml::vector2f(-0.5f, 0.0f));
}

TEST(GUIChoosePanelTest, AWrapForwardsBringsTheNewEntryInFromTheNextSide)
{
    ChooserScreen screen(3, L"LOOP=\"1\"");
    GUIChoosePanel& panel = *screen.panel;
    // The recorder is attached after this move, so the log below holds just what the wrap itself
    // does.
    ASSERT_TRUE(panel.SetIndex(2, true));
    Recorder recorder;
    recorder.Watch(panel);

    // Index 3 of three entries wraps to 0, one step forwards from 2.
    EXPECT_TRUE(panel.SetIndex(3, true));
    EXPECT_EQ(panel.GetIndex(), 0u);
    // The old arrangement at once, then the new entry on the next side.
    EXPECT_EQ(recorder.reached, (std::vector<std::wstring>{L"E0:LEFT", L"E1:LEFT", L"E2:SEL", L"E0:RIGHT"}));
    // Then the blends: the new entry to the middle, the middle one to the next side and the old
    // one out to the previous side.
    EXPECT_EQ(screen.Goal(0), L"SEL");
    // On the ring E1 now follows the selection and so belongs on the RIGHT, while E2, the last in
    // the list, is the one just before entry 0 and leaves to the LEFT. Without the jump of E0 to
    // RIGHT beforehand, the new entry would come in from the wrong side.
    EXPECT_EQ(screen.Goal(1), L"RIGHT");
    EXPECT_EQ(screen.Goal(2), L"LEFT");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(panel.GetEntries()[i]->IsBlending()) << i;
    EXPECT_EQ(recorder.selected, std::vector<std::uint32_t>{0});
}

TEST(GUIChoosePanelTest, IndexRules)
{
    using Act = std::function<bool(GUIChoosePanel&)>;
    // One act on a fresh panel: the start index, what the act returns, the index afterwards and
    // the indices signalled. An empty signal list means that the act has to be silent.
    struct Case {
        const char* what;
        int entries;
        bool loop;
        std::int32_t start;
        Act act;
        bool result;
        std::uint32_t index;
        std::vector<std::uint32_t> signals;
    };
    // With the flag set, a call that ends on the current index does nothing; without it the entry
    // is selected and signalled again, but the result is still false.
    const auto setIndex = [](std::int32_t index, bool onlyIfChanged) -> Act {
        return [index, onlyIfChanged](GUIChoosePanel& p) { return p.SetIndex(index, onlyIfChanged); };
    };
    // Removing an entry at or before the selection selects the index in front of it. For entry 0
    // that is -1, which becomes 3 among the four left with LOOP and is held at 0 without it.
    // Removing entry 0 while it is selected signals 0 again, because another window now stands
    // there.
    const auto removeEntry = [](std::size_t entry) -> Act {
        return [entry](GUIChoosePanel& p) { return p.RemoveSubWindow(p.GetEntries().at(entry)); };
    };
    // The two ends of the range show that wrapping is a remainder and does not overflow. With five
    // entries 2147483647 leaves 2, and -2147483648 leaves -3, which plus 5 is also 2. Without LOOP
    // the index is held between 0 and the last entry, so the largest one gives 4.
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"past the end without LOOP stays", 3, false, 2, setIndex(3, true), false, 2, {}},
        {"an unchanged index still signals without the flag", 3, false, 2, setIndex(2, false), false, 2, {2}},
        {"-4 of five with LOOP", 5, true, 0, setIndex(-4, true), true, 1, {1}},
        {"-4 without LOOP", 5, false, 3, setIndex(-4, true), true, 0, {0}},
        {"the least index wraps by remainder", 5, true, 0, setIndex(kLeast, true), true, 2, {2}},
        {"the largest index wraps by remainder", 5, true, 0, setIndex(kMost, true), true, 2, {2}},
        {"the largest index without LOOP is the last", 5, false, 0, setIndex(kMost, true), true, 4, {4}},
        {"an unknown name", 3, false, 1, [](GUIChoosePanel& p) { return p.SelectByName(L"NOPE"); }, false, 1, {}},
        {"a known name", 3, false, 0, [](GUIChoosePanel& p) { return p.SelectByName(L"E2"); }, true, 2, {2}},
        {"a window that is no entry", 3, false, 1,
         [](GUIChoosePanel& p) {
             // SelectWindow's outcome is not returned here: the constants in this act and the next
             // just match the result column, and the index and the signals do the checking. NEXT
             // is a window of the panel but not an entry, so nothing changes.
             p.SelectWindow(p.FindSubWindow(L"NEXT"));
             return false;
         },
         false, 1, {}},
        {"an entry window", 3, false, 1,
         [](GUIChoosePanel& p) {
             p.SelectWindow(p.GetEntries()[2]);
             return true;
         },
         true, 2, {2}},
        // The entry before the removed one is selected, not the one selected before.
        {"removing an entry before the selection", 5, false, 3, removeEntry(1), true, 0, {0}},
        {"removing entry 0 under entry 2 with LOOP", 5, true, 2, removeEntry(0), true, 3, {3}},
        {"removing entry 0 under entry 2 without LOOP", 5, false, 2, removeEntry(0), true, 0, {0}},
        {"removing the selected entry 0", 3, false, 0, removeEntry(0), true, 0, {0}},
        {"removing an entry after the selection", 5, false, 1, removeEntry(3), true, 1, {}},
        {"no entries select nothing", 0, true, 0, setIndex(4, false), false, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserScreen screen(c.entries, c.loop ? L"LOOP=\"1\"" : L"");
        GUIChoosePanel& panel = *screen.panel;
        // The start is set before the recorder is connected, so its signal does not get into the
        // list. The flag is false so that the selection runs even when the start equals the index
        // after loading.
        panel.SetIndex(c.start, false);
        Recorder recorder;
        panel.signalSelected.connect(&recorder, &Recorder::onSelected);
        EXPECT_EQ(c.act(panel), c.result);
        EXPECT_EQ(panel.GetIndex(), c.index);
        EXPECT_EQ(recorder.selected, c.signals);
        // Without entries the index stays at 0, which is not below the size of 0, and the selected
        // window has to be null.
        if (panel.GetIndex() < panel.GetEntries().size())
            EXPECT_EQ(panel.GetSelectedWindow(), panel.GetEntries()[panel.GetIndex()]);
        else
            EXPECT_EQ(panel.GetSelectedWindow(), nullptr);
    }
}

TEST(GUIChoosePanelTest, AnEntryUsesTheFirstGoalOfTheListItDefines)
{
    ChooserScreen screen(Entry(L"E0") + Entry(L"ODD", {L"ALT_SEL", L"LEFT", L"RIGHT"}) + Entry(L"BARE", {L"OTHER"}),
                         L"");
    GUIChoosePanel& panel = *screen.panel;
    // ODD has no SEL, so the second name of the PANEL list is used. BARE lies behind the selection
    // but defines none of the names wanted there, and it has to be left alone rather than sent to
    // an unknown goal.
    EXPECT_TRUE(panel.SetIndex(1, true));
    EXPECT_EQ(screen.Goal(1), L"ALT_SEL");
    EXPECT_EQ(screen.Goal(0), L"LEFT");
    EXPECT_FALSE(panel.GetEntries()[2]->IsBlending()) << "an entry with none of the names stays as it is";
}

TEST(GUIChoosePanelTest, AddingAndRemovingAllChangeOnlyTheEntries)
{
    ChooserScreen screen(2, L"");
    GUIChoosePanel& panel = *screen.panel;
    panel.SetIndex(1, false);
    auto added = std::make_shared<GUIWindow>(&screen.system);
    // The window is handed its own shared pointer before it is added; a window made by hand,
    // unlike a loaded one, needs this step here.
    added->SetSharedThis(added);
    ASSERT_TRUE(panel.AddSubWindow(added));
    // The call is made on the chooser, but the new window goes into CONTENT, where the entries
    // live.
    EXPECT_EQ(added->GetParent(), panel.FindSubWindow(L"CONTENT").get());
    ASSERT_EQ(panel.GetEntries().size(), 3u);
    EXPECT_EQ(panel.GetIndex(), 1u) << "the selection stays";

    // With true just the entries go, while the buttons and the empty content panel stay. With
    // false, as further down, the chooser loses its own children too.
    panel.RemoveAllSubWindows(true);
    EXPECT_TRUE(panel.GetEntries().empty());
    EXPECT_EQ(panel.GetSelectedWindow(), nullptr);
    EXPECT_NE(panel.FindSubWindow(L"NEXT"), nullptr);
    EXPECT_TRUE(panel.FindSubWindow(L"CONTENT")->GetSubWindows().empty());

    panel.RemoveAllSubWindows(false);
    EXPECT_TRUE(panel.GetSubWindows().empty());
}

TEST(GUIChoosePanelTest, ACopyHasTheCopiedEntriesAndItsOwnConnections)
{
    ChooserScreen screen(3, L"LOOP=\"1\"");
    // The original stands on 2 while the copy starts on 0, so the two cannot be confused below.
    screen.panel->SetIndex(2, false);
    const Ptr copied = GUIWindow::CloneShared(screen.panel, true);
    auto* copy = dynamic_cast<GUIChoosePanel*>(copied.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEntries().size(), 3u);
    EXPECT_EQ(copy->GetEntries()[0]->GetParent(), copy->FindSubWindow(L"CONTENT").get());
    EXPECT_EQ(copy->GetIndex(), 0u);
    EXPECT_TRUE(copy->IsLoop());

    // Its own button turns it, not the original.
    Engine::GUICursorEventProcessed processed;
    const Ptr next = copy->FindSubWindow(L"NEXT");
    // The signal is sent straight from the copy's button, past the system's cursor handling. If it
    // were still wired to the original, that one would wrap from 2 to 0 because of LOOP; without
    // LOOP it would stay at 2 and hide the mistake.
    next->sigCursorStart.emit(next.get(), screen.cursor, Engine::CursorAction::ACTION1, processed);
    EXPECT_EQ(copy->GetIndex(), 1u);
    EXPECT_EQ(screen.panel->GetIndex(), 2u);
    EXPECT_EQ(GUIWindow::CloneShared(screen.panel, false)->GetSubWindows().size(), 0u);
}

TEST(GUIChoosePanelTest, ButtonsTurnOnPressAndASwipeStepsOncePerStep)
{
    ChooserScreen screen(4, L"");
    GUIChoosePanel& panel = *screen.panel;
    // (950, 25) lies inside NEXT and (50, 25), further down, inside PREV.
    screen.MoveTo(950.0f, 25.0f);
    screen.Press();
    ASSERT_NE(screen.system.GetFocusWindow(), nullptr);
    EXPECT_EQ(screen.system.GetFocusWindow()->GetName(), L"NEXT");
    EXPECT_EQ(panel.GetIndex(), 1u) << "the press turns it, no click needed";
    screen.Release();
    screen.MoveTo(50.0f, 25.0f);
    screen.Press();
    screen.Release();
    EXPECT_EQ(panel.GetIndex(), 0u);

    // The content is 400 wide: the step is a drag of 200 to the left.
    screen.MoveTo(450.0f, 250.0f);
    // USE_SWIPE is on by default, and the press on the content already starts the swipe, before
    // any movement. The default relative step of -0.5 times the width of 400 gives the -200 that a
    // drag has to reach.
    screen.Press();
    EXPECT_TRUE(panel.IsSwiping());
    // From 450 to 330 is -120, too short. At 210 the drag is -240 and turns the panel once. The
    // move on to 90 adds another -120 counted from 210, which is again too short.
    screen.MoveTo(330.0f, 250.0f);
    EXPECT_EQ(panel.GetIndex(), 0u);
    screen.MoveTo(210.0f, 250.0f);
    EXPECT_EQ(panel.GetIndex(), 1u);
    screen.MoveTo(90.0f, 250.0f);
    EXPECT_EQ(panel.GetIndex(), 1u) << "the distance counts again from the step";
    screen.Release();
    EXPECT_FALSE(panel.IsSwiping());
    // To the right: back.
    screen.MoveTo(200.0f, 250.0f);
    screen.Press();
    // The new press counts from 200, so this is +220, past the 200 needed against the step's
    // direction, and the panel goes back from 1 to 0.
    screen.MoveTo(420.0f, 250.0f);
    EXPECT_EQ(panel.GetIndex(), 0u);
    screen.Release();
}

TEST(GUIChoosePanelTest, DirectionActionsOverTheContentTurnIt)
{
    ChooserScreen screen(3, L"");
    GUIChoosePanel& panel = *screen.panel;
    const Ptr content = panel.FindSubWindow(L"CONTENT");
    struct Case {
        Engine::CursorAction::Enumeration action;
        std::uint32_t index;
        bool consumed;
    };
    // The cases share one panel and build on each other, so their order matters: right and down go
    // forwards, left and up go back. The second ACTIONDOWN meets the last of three entries without
    // LOOP, turns nothing and is therefore not consumed.
    const Case cases[] = {
        {Engine::CursorAction::ACTIONRIGHT, 1, true}, {Engine::CursorAction::ACTIONDOWN, 2, true},
        {Engine::CursorAction::ACTIONDOWN, 2, false}, {Engine::CursorAction::ACTIONLEFT, 1, true},
        {Engine::CursorAction::ACTIONUP, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // A new object per case, since a mark left by an earlier action would make the next one
        // look consumed.
        Engine::GUICursorEventProcessed processed;
        // The handler is called directly with the content window, so neither the cursor's position
        // nor the focus plays a part in reaching it.
        panel.onPanelCursorStart(content.get(), screen.cursor, c.action, processed);
        EXPECT_EQ(panel.GetIndex(), c.index);
        EXPECT_EQ(processed.IsProcessed(), c.consumed);
    }
}

} // namespace
