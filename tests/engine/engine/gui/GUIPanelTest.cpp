// The scrolling panel: the scroll position against the entries' extent, the sliders it drives
// and follows, its goals, drags over the content, the direction actions and bringing a window
// into view, on a content window of 200 x 100 pixels.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::GUIPanel;
using Engine::GUISlider;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// Place of one entry in pixels. The last two values are a width and a height, not the right and
// bottom edges.
struct Box {
    float x;
    float y;
    float w;
    float h;
};

// Entries in pixels from the content's top left corner.
std::wstring EntriesOf(const std::vector<Box>& boxes)
{
    std::wstring nodes;
    // The index becomes the name, so the first box is E0 and the seventh is E6. Tests look entries
    // up by these names.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        // Shapes are written as fractions of the 200 x 100 content, with right and bottom summed
        // from position and size. The box {0, 50, 200, 50} becomes L 0, T 0.5, R 1, B 1. Values
        // above 1 are what make the entries overflow the content.
        nodes += L"<WINDOW NAME=\"E" + std::to_wstring(i) + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">"
                 L"<RELATIV L=\"" + std::to_wstring(b.x / 200.0f) + L"\" T=\"" + std::to_wstring(b.y / 100.0f) +
                 L"\" R=\"" + std::to_wstring((b.x + b.w) / 200.0f) + L"\" B=\"" +
                 std::to_wstring((b.y + b.h) / 100.0f) +
                 L"\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\"/></ANIM_GOALS>"
                 L"</WINDOW_PARAMS></WINDOW>";
    }
    return nodes;
}

// Column(10, 50) is 500 high. Over a content of 100 that leaves 400 pixels to scroll, the divisor
// in the expected positions of the vertical tests.
std::vector<Box> Column(int count, float height) // 200 wide, stacked from the top
{
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({0.0f, static_cast<float>(i) * height, 200.0f, height});
    return boxes;
}

// Row(5, 100) is 500 wide. Over a content of 200 that leaves 300 pixels to scroll, and its height
// of exactly 100 leaves nothing to scroll vertically.
std::vector<Box> Row(int count, float width) // 100 high, side by side from the left
{
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({static_cast<float>(i) * width, 0.0f, width, 100.0f});
    return boxes;
}

// A full-screen panel P: CONTENT at (100,100)-(300,200), taking the cursor, with the goals NONE,
// HOR, VER and ALL; sliders HS and VS of maximum 100, VS with the goals HIDE and SHOW. The slider
// blocks get the attributes given and the names HS or VS unless their text values are given.
std::wstring PanelScreen(const std::vector<Box>& entries, const std::wstring& params = L"",
                         const std::wstring& horizontal = L"", const std::wstring& vertical = L"",
                         const std::wstring& horizontalNames = L"\"|HS|\"")
{
    // Builds one window node. Each gets the shape goal P, the option goal C with the input focus
    // flag and a DEFAULT goal joining the two. Extra goals land next to DEFAULT, while child
    // windows and type parameters follow the closed WINDOW_PARAMS block.
    const auto window = [](const wchar_t* name, const wchar_t* type, const wchar_t* place, const wchar_t* goals,
                           const std::wstring& inside) {
        return std::wstring(L"<WINDOW NAME=\"") + name + L"\"" + type +
               L"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">" + place +
               L"</SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"C\" INPUT_FOCUS_FLAGS=\"NORMAL\"/>"
               L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\" OPTIONS=\"C\"/>" +
               goals + L"</ANIM_GOALS></WINDOW_PARAMS>" + inside + L"</WINDOW>";
    };
    return L"<GUI>" +
           window(L"P", L" TYPE=\"PANEL\"", L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/>", L"",
                  window(L"CONTENT", L"", L"<RELATIV L=\"0.1\" T=\"0.2\" R=\"0.3\" B=\"0.4\"/>",
                         L"<ANIM_GOAL NAME=\"NONE\" SHAPE=\"P\" OPTIONS=\"C\"/><ANIM_GOAL NAME=\"HOR\" SHAPE=\"P\" "
                         L"OPTIONS=\"C\"/><ANIM_GOAL NAME=\"VER\" SHAPE=\"P\" OPTIONS=\"C\"/><ANIM_GOAL NAME=\"ALL\" "
                         L"SHAPE=\"P\" OPTIONS=\"C\"/>",
                         EntriesOf(entries)) +
                      window(L"HS", L" TYPE=\"SLIDER\"", L"<RELATIV L=\"0.5\" T=\"0.2\" R=\"0.9\" B=\"0.25\"/>", L"",
                             L"<SLIDER_PARAMS MAX_VALUE=\"100\"/>") +
                      window(L"VS", L" TYPE=\"SLIDER\"", L"<RELATIV L=\"0.95\" T=\"0.2\" R=\"1\" B=\"0.8\"/>",
                             L"<ANIM_GOAL NAME=\"HIDE\"/><ANIM_GOAL NAME=\"SHOW\"/>",
                             L"<SLIDER_PARAMS MAX_VALUE=\"100\" VERTICAL=\"1\"/>") +
                      L"<PANEL_PARAMS " + params + L"><SLIDERS_HORIZONTAL " + horizontal + L">" + horizontalNames +
                      L"</SLIDERS_HORIZONTAL><SLIDERS_VERTICAL ANIM_GOAL_NO_SCROLL=\"HIDE\" "
                      L"ANIM_GOAL_VER_SCROLL=\"SHOW\" ANIM_GOAL_ALL_SCROLL=\"SHOW\" " +
                      vertical +
                      L">\"|VS|\"</SLIDERS_VERTICAL><PANEL PANEL=\"CONTENT\" ANIM_GOAL_NO_SCROLL=\"NONE\" "
                      L"ANIM_GOAL_HOR_SCROLL=\"HOR\" ANIM_GOAL_VER_SCROLL=\"VER\" ANIM_GOAL_ALL_SCROLL=\"ALL\"/>"
                      L"</PANEL_PARAMS>") +
           L"</GUI>";
}

// Loads one screen and keeps pointers to the panel, its content and both sliders. Tests drive it
// through MoveTo, Press, Release and Step, which pass cursor and time to the system, and read the
// result from the panel or from Extent.
struct PanelScreenFixture {
    explicit PanelScreenFixture(const std::wstring& text)
        : cursor(Engine::MyEngine::Instance())
    {
        // Moves, presses and releases are handed to the system explicitly by the helpers below.
        cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
        // On this 1000 x 500 screen the content's relative 0.1 to 0.3 by 0.2 to 0.4 becomes 100 to
        // 300 by 100 to 200, the pixel values the tests expect.
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        system.Load(GUITest::Parse(text));
        // The cast gives null for a window of another type, so the check below also proves which
        // type was created.
        panel = std::dynamic_pointer_cast<GUIPanel>(system.GetWindows().at(0));
        EXPECT_NE(panel, nullptr) << "the factory makes a panel for TYPE PANEL";
        content = panel->FindSubWindow(L"CONTENT");
        hs = std::dynamic_pointer_cast<GUISlider>(panel->FindSubWindow(L"HS"));
        vs = std::dynamic_pointer_cast<GUISlider>(panel->FindSubWindow(L"VS"));
    }
    // The entries' bounding box on screen.
    Engine::RECTANGLE<float> Extent() const
    {
        // Starts inside out, so the first entry replaces all four edges. With no entries the box
        // stays inverted.
        Engine::RECTANGLE<float> box(1e9f, 1e9f, -1e9f, -1e9f);
        for (const Ptr& entry : content->GetSubWindows()) {
            const Engine::RECTANGLE<float> one = GUIWindow::CalcQuad(*entry, false).GetBoundingRect();
            box = Engine::RECTANGLE<float>(std::min(box.L, one.L), std::min(box.T, one.T), std::max(box.R, one.R),
                                           std::max(box.B, one.B));
        }
        return box;
    }
    // The cursor's control of that action starts or stops (a press of the left button, a key).
    void Control(const wchar_t* name, bool start, float value = 1.0f)
    {
        Engine::InputControl control(nullptr);
        control.SetName(name);
        // The counter rises before use, so the first control starts at 2000 and each later one
        // 1000 after the one before. No two calls share a start time.
        control.GetState().startTime = ++ticks * 1000u;
        control.GetState().value = value;
        Engine::ProcessedList processed(start ? L"BUTTONDOWN" : L"BUTTONUP");
        if (start)
            cursor.onControlStart(control, processed);
        else
            cursor.onControlStop(control, processed);
    }
    void MoveTo(float x, float y)
    {
        // The position is set first because the system is then given the cursor's own current
        // position.
        cursor.SetPosition(cml::vector2f(x, y));
        Engine::ProcessedList processed(L"MOUSEMOVE");
        system.CursorMove(cursor, cursor.GetPosition(), processed);
    }
    // Moves the timer on and runs one update with it, so blends and hold times see the same clock.
    void Step(double seconds)
    {
        timer.Step(seconds);
        system.Update(timer);
    }
    void Press()
    {
        // A step of zero seconds runs an update without letting time pass, so the hold time of a
        // drag is only what the test adds with Step.
        Step(0.0);
        // The cursor's control is started before the system hears of the action, so the button
        // already counts as held when the windows handle the press. Release keeps the same order.
        Control(L"CURSOR_ACTION_1", true);
        Engine::ProcessedList processed(L"BUTTONDOWN");
        system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
    }
    void Release()
    {
        Control(L"CURSOR_ACTION_1", false, 0.0f);
        Engine::ProcessedList processed(L"BUTTONUP");
        system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
    }

    // Members are destroyed in reverse order, so the window pointers below are let go before the
    // system is.
    Engine::GUISystem system;
    Engine::Cursor cursor;
    GUITest::SteppedTimer timer;
    std::uint32_t ticks = 1;
    std::shared_ptr<GUIPanel> panel;
    Ptr content;
    std::shared_ptr<GUISlider> hs;
    std::shared_ptr<GUISlider> vs;
};

// Compares screen edges to a hundredth of a pixel, which absorbs rounding from the fractions
// written as text.
void ExpectBox(const Engine::RECTANGLE<float>& box, float left, float top, float right, float bottom)
{
    EXPECT_NEAR(box.L, left, 0.01f);
    EXPECT_NEAR(box.T, top, 0.01f);
    EXPECT_NEAR(box.R, right, 0.01f);
    EXPECT_NEAR(box.B, bottom, 0.01f);
}

TEST(GUIPanelTest, LoadReadsTheParametersAndTheSliderBlocks)
{
    const PanelScreenFixture screen(PanelScreen(Column(2, 10.0f),
                                                L"AUTO_SCROLL=\"0\" SCROLL_HORIZONTAL=\"0\" SCROLL_ON_PANEL=\"0\"",
                                                L"SET_GRANULARITY=\"2\" SET_PLUS_MINUS=\"4 1\"",
                                                L"SET_PLUS_MINUS_GRANULARITY=\"1 3\""));
    const GUIPanel& panel = *screen.panel;
    EXPECT_EQ(panel.GetType(), Engine::GUIWindowType::PANEL);
    EXPECT_EQ(panel.GetContentName(), L"CONTENT");
    EXPECT_FALSE(panel.IsAutoScroll());
    EXPECT_FALSE(panel.IsScrollHorizontal());
    EXPECT_TRUE(panel.IsScrollVertical());
    EXPECT_FALSE(panel.IsScrollOnPanel());
    EXPECT_EQ(panel.GetHorizontalSliderNames(), std::vector<std::wstring>{L"HS"});
    EXPECT_EQ(panel.GetHorizontalGranularity(), cml::vector2f(2.0f, 0.0f)) << "a missing second value is 0";
    EXPECT_EQ(panel.GetHorizontalPlusMinus(), cml::vector2f(4.0f, 1.0f));
    // The single attribute SET_PLUS_MINUS_GRANULARITY fills both the granularity and the
    // plus/minus pair.
    EXPECT_EQ(panel.GetVerticalGranularity(), cml::vector2f(1.0f, 3.0f));
    EXPECT_EQ(panel.GetVerticalPlusMinus(), cml::vector2f(1.0f, 3.0f));
    // The goals are stored by scroll state: index 0 is no scrolling and index 2 is vertical
    // scrolling.
    EXPECT_EQ(panel.GetContentGoals()[2], L"VER");
    EXPECT_EQ(panel.GetVerticalGoals()[0], L"HIDE");
    // With AUTO_SCROLL off the goals follow the settings alone: vertical only.
    EXPECT_EQ(screen.content->GetActiveRequest().goal, L"VER");
    EXPECT_EQ(panel.GetSlider(false), screen.vs);

    const PanelScreenFixture defaults(PanelScreen(Column(2, 10.0f)));
    EXPECT_TRUE(defaults.panel->IsAutoScroll());
    // This is the largest finite float, the value that marks the step as not set.
    EXPECT_EQ(defaults.panel->GetVerticalPlusMinus()[0], 3.4028235e38f) << "no plus/minus step of its own";
}

TEST(GUIPanelTest, EntriesThatFitDoNotScroll)
{
    struct Case {
        const char* what;
        std::vector<Box> entries;
    };
    const Case cases[] = {
        {"narrower and lower than the content", {{10.0f, 10.0f, 80.0f, 40.0f}, {100.0f, 50.0f, 80.0f, 40.0f}}},
        // Within a unit of the content's size.
        {"half a unit wider", {{0.0f, 0.0f, 200.5f, 100.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PanelScreenFixture screen(PanelScreen(c.entries));
        EXPECT_FALSE(screen.panel->GetLastHorizontal());
        EXPECT_FALSE(screen.panel->GetLastVertical());
        // On an axis that does not scroll the slider rests in the middle of its range, 50 of 100.
        EXPECT_FLOAT_EQ(screen.hs->GetValue(), 50.0f);
        EXPECT_FLOAT_EQ(screen.vs->GetValue(), 50.0f);
        EXPECT_EQ(screen.content->GetActiveRequest().goal, L"NONE");
        EXPECT_EQ(screen.vs->GetActiveRequest().goal, L"HIDE");
    }
}

TEST(GUIPanelTest, ScrollToPutsTheExtentsEndsAtTheContentsEdgesAndMovesTheSliders)
{
    PanelScreenFixture screen(PanelScreen(Row(5, 100.0f)));
    GUIPanel& panel = *screen.panel;
    EXPECT_TRUE(panel.GetLastHorizontal());
    EXPECT_EQ(screen.content->GetActiveRequest().goal, L"HOR");
    // The row is 500 wide over 200, so position 1 shifts it left by 300: from 100 to -200, with
    // its right edge on the content's at 300. Position 0.5 shifts it by 150, to -50.
    panel.ScrollTo(1.0f, 0.0f);
    ExpectBox(screen.Extent(), -200.0f, 100.0f, 300.0f, 200.0f);
    EXPECT_NEAR(screen.hs->GetValue(), 100.0f, 1e-3f);
    panel.ScrollTo(0.5f, 0.0f);
    ExpectBox(screen.Extent(), -50.0f, 100.0f, 450.0f, 200.0f);
    EXPECT_NEAR(screen.hs->GetValue(), 50.0f, 1e-3f);

    // The slider drives the panel.
    screen.hs->SetValue(0.0f);
    EXPECT_FLOAT_EQ(panel.GetScrollX(), 0.0f);
    ExpectBox(screen.Extent(), 100.0f, 100.0f, 600.0f, 200.0f);
    // A slider without a range shows the start instead of dividing by 0.
    panel.ScrollTo(1.0f, 0.0f);
    // This slider is not part of the panel's screen. It is passed straight to the handler to
    // supply a maximum of 0.
    Engine::GUISlider flat(&screen.system);
    flat.Load(GUITest::Parse(L"<WINDOW><SLIDER_PARAMS MAX_VALUE=\"0\"/></WINDOW>"), true, nullptr);
    ASSERT_FLOAT_EQ(flat.GetMaxValue(), 0.0f);
    panel.onHorizontalSlider(flat, 5.0f);
    EXPECT_FLOAT_EQ(panel.GetScrollX(), 0.0f);
    ExpectBox(screen.Extent(), 100.0f, 100.0f, 600.0f, 200.0f);
}

TEST(GUIPanelTest, GranularityIsOffWhileDraggingAndSnapsOnRelease)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f), L"", L"", L"SET_GRANULARITY=\"1 0\""));
    GUIPanel& panel = *screen.panel;
    // The first value of the pair is a number of entries: 1 of 10 over a maximum of 100 gives a
    // step of 10.
    EXPECT_FLOAT_EQ(screen.vs->GetGranularity(), 10.0f) << "a tenth of the maximum for ten entries";
    // The press must land inside the content, at 100 to 300 by 100 to 200, for the drag to begin.
    screen.MoveTo(200.0f, 150.0f);
    screen.Press();
    screen.MoveTo(200.0f, 133.0f);
    EXPECT_TRUE(panel.IsDragging());
    EXPECT_TRUE(panel.IsDragMoved());
    EXPECT_LT(screen.vs->GetGranularity(), 0.0f) << "no snapping while dragging";
    // 17 px of 500 - 100: the position is 17 / 400.
    EXPECT_NEAR(panel.GetScrollY(), 17.0f / 400.0f, 1e-4f);
    // The cursor is now 40 pixels above the press, and dragging up scrolls towards the end.
    screen.MoveTo(200.0f, 110.0f);
    EXPECT_NEAR(panel.GetScrollY(), 40.0f / 400.0f, 1e-4f);
    // Held longer than a click.
    screen.Step(0.6);
    screen.Release();
    EXPECT_FALSE(panel.IsDragging());
    EXPECT_FLOAT_EQ(screen.vs->GetGranularity(), 10.0f);
    // The drag ended at 0.1, which is 10 on the slider and exactly one step, so the release leaves
    // the entries 40 pixels up.
    EXPECT_NEAR(screen.vs->GetValue(), 10.0f, 1e-3f);
    EXPECT_NEAR(panel.GetScrollY(), 0.1f, 1e-4f);
    EXPECT_NEAR(screen.Extent().T, 100.0f - 40.0f, 0.01f);
}

TEST(GUIPanelTest, SetPlusMinusGranularitySetsBothPairs)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f), L"", L"", L"SET_PLUS_MINUS_GRANULARITY=\"1 3\""));
    // The second value is taken off the entry count: 100 * 1 / (10 - 3) is about 14.29. With a
    // second value of 0, as in the test above, the divisor stays 10.
    EXPECT_NEAR(screen.vs->GetGranularity(), 100.0f / 7.0f, 1e-4f);
    EXPECT_NEAR(screen.vs->GetPlusMinusChange(), 100.0f / 7.0f, 1e-4f);
    EXPECT_FLOAT_EQ(screen.hs->GetPlusMinusChange(), 1.0f) << "no pair of its own keeps the slider's step";
}

TEST(GUIPanelTest, ADragPastTheEndKeepsThePositionAndIsNoMove)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f)));
    GUIPanel& panel = *screen.panel;
    // Starts at the end, where the column's top lies 400 pixels above the content's, at -300.
    panel.ScrollTo(0.0f, 1.0f);
    screen.MoveTo(200.0f, 150.0f);
    screen.Press();
    // Dragging up by 30 asks for more than the end. The position stays at 1 and the drag does not
    // count as moved.
    screen.MoveTo(200.0f, 120.0f);
    EXPECT_FLOAT_EQ(panel.GetScrollY(), 1.0f);
    EXPECT_FALSE(panel.IsDragMoved());
    ExpectBox(screen.Extent(), 100.0f, -300.0f, 300.0f, 200.0f);
    screen.MoveTo(200.0f, 160.0f);
    EXPECT_TRUE(panel.IsDragMoved());
    // The 40 pixels are measured from the last cursor position, 120, not from the press at 150.
    // The overshoot need not be dragged back before the content follows.
    EXPECT_NEAR(panel.GetScrollY(), 1.0f - 40.0f / 400.0f, 1e-4f);
    screen.Release();
}

TEST(GUIPanelTest, ScrollToWindowScrollsOnlyWhatItMust)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f)));
    GUIPanel& panel = *screen.panel;
    // E1 lies at 150 to 200, fully inside the content, so nothing moves.
    panel.ScrollToWindow(screen.content->FindSubWindow(L"E1"));
    ExpectBox(screen.Extent(), 100.0f, 100.0f, 300.0f, 600.0f);
    // E6 lies at 400-450: its bottom comes to the content's bottom.
    panel.ScrollToWindow(screen.content->FindSubWindow(L"E6"));
    // Bringing 450 up to 200 takes 250 pixels. That is 250 / 400 = 0.625 of the range, or 62.5 on
    // the slider.
    ExpectBox(screen.Extent(), 100.0f, -150.0f, 300.0f, 350.0f);
    EXPECT_NEAR(screen.vs->GetValue(), 62.5f, 1e-3f);
    EXPECT_NEAR(panel.GetScrollY(), 0.625f, 1e-5f);
    // Back up to E0: its top to the content's top.
    panel.ScrollToWindow(screen.content->FindSubWindow(L"E0"));
    ExpectBox(screen.Extent(), 100.0f, 100.0f, 300.0f, 600.0f);
    // A window outside the content moves nothing.
    panel.ScrollToWindow(screen.hs);
    ExpectBox(screen.Extent(), 100.0f, 100.0f, 300.0f, 600.0f);
}

TEST(GUIPanelTest, DirectionActionsUseTheFirstSliderThatExists)
{
    PanelScreenFixture screen(PanelScreen(Row(5, 100.0f), L"", L"", L"", L"\"|MISSING|\" \"|HS|\""));
    GUIPanel& panel = *screen.panel;
    // GetSlider looks at the first name only, while the direction action below goes on to HS.
    EXPECT_EQ(panel.GetSlider(true), nullptr) << "the first name has no slider";
    screen.cursor.SetTimeStep(1.0f);
    // The action's control has to be running before the handler is called, and a time step is set
    // as well, since the scrolling is expected to come from a held control.
    screen.Control(L"CURSOR_ACTION_RIGHT", true, 0.25f);
    Engine::GUICursorEventProcessed processed;
    panel.onContentCursorStart(screen.content.get(), screen.cursor, Engine::CursorAction::ACTIONRIGHT, processed);
    EXPECT_GT(screen.hs->GetValue(), 0.0f) << "right scrolls towards the end";
    // Slider and panel must agree: the position is the slider's value over its maximum of 100.
    EXPECT_NEAR(panel.GetScrollX(), screen.hs->GetValue() / 100.0f, 1e-5f);
    EXPECT_TRUE(processed.IsProcessed());
}

TEST(GUIPanelTest, GoalsBlendOnlyWhenTheScrollingChanges)
{
    PanelScreenFixture screen(PanelScreen(Column(2, 40.0f)));
    GUIPanel& panel = *screen.panel;
    EXPECT_EQ(screen.content->GetActiveRequest().goal, L"NONE") << "once after loading";
    // Five seconds let the blend from loading finish. Otherwise IsBlending below could not tell a
    // new blend from the old one.
    screen.timer.Step(5.0);
    screen.system.Update(screen.timer);
    ASSERT_FALSE(screen.content->IsBlending());
    // Both calls arrive at the state already shown, so the goals must not be started again.
    panel.UpdateSliders();
    panel.ScrollTo(0.0f, 0.0f);
    EXPECT_FALSE(screen.content->IsBlending()) << "nothing changed";

    auto added = std::make_shared<GUIWindow>(&screen.system);
    added->SetSharedThis(added);
    // Covers 80 to 200 pixels of the content. With the two entries of 40 the extent grows from 80
    // to 200, twice the content's height, so vertical scrolling switches on.
    added->GetActualState().Shape().SetRelativ(GUITest::Rect(0.0f, 0.8f, 1.0f, 2.0f));
    ASSERT_TRUE(panel.AddSubWindow(added));
    // Windows added to the panel become children of the content, so they scroll with the other
    // entries.
    EXPECT_EQ(added->GetParent(), screen.content.get());
    EXPECT_TRUE(screen.content->IsBlending());
    EXPECT_EQ(screen.content->GetActiveRequest().goal, L"VER");
    EXPECT_EQ(screen.vs->GetActiveRequest().goal, L"SHOW");

    // Without the added window the extent is back to 80 and fits again.
    ASSERT_TRUE(panel.RemoveSubWindow(added));
    EXPECT_EQ(screen.content->GetActiveRequest().goal, L"NONE");
    panel.RemoveAllSubWindows(true);
    EXPECT_TRUE(screen.content->GetSubWindows().empty());
    // Clearing the panel empties the content but leaves the panel's own children, such as the
    // sliders, in place.
    EXPECT_NE(panel.FindSubWindow(L"HS"), nullptr);
}

TEST(GUIPanelTest, AMovedEntryMovesThePosition)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f)));
    GUIPanel& panel = *screen.panel;
    // Opens the log levels for the length of the test, so that the message checked below can reach
    // the capture.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    const Ptr entry = screen.content->FindSubWindow(L"E4");
    // The signal is emitted by hand and the entry itself is not moved, so the change of position
    // comes from the panel's handler alone: 20 of 400 pixels is 0.05.
    entry->sigMoved.emit(entry.get(), cml::vector2f(0.0f, 20.0f));
    EXPECT_NEAR(panel.GetScrollY(), 20.0f / 400.0f, 1e-5f);
    std::vector<std::wstring> lines;
    // Other messages may be captured too, so only those of this handler are compared. There must
    // be exactly one.
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUIPanel::onMovingSubW"))
            lines.push_back(message);
    }
    EXPECT_EQ(lines, std::vector<std::wstring>{
                         L"Engine::GUIPanel::onMovingSubW Single Window Moved: E4 Absolut: 0 20 Relativ: 0 0.05"});
}

TEST(GUIPanelTest, ACopyScrollsItsOwnEntries)
{
    PanelScreenFixture screen(PanelScreen(Column(10, 50.0f)));
    screen.panel->ScrollTo(0.0f, 0.5f);
    // The copy is taken in mid-scroll, to show that the position comes along with the entries.
    const Ptr copied = GUIWindow::CloneShared(screen.panel, true);
    auto* copy = dynamic_cast<GUIPanel*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetScrollY(), 0.5f);
    const auto slider = copy->GetSlider(false);
    ASSERT_NE(slider, nullptr);
    // The copy must have found the slider among its own children. Sharing the original's would
    // make the two panels scroll together.
    EXPECT_NE(slider, screen.vs);
    // Moving the copy's slider to its maximum takes the copy to 1, while the original stays at
    // 0.5.
    slider->SetValue(100.0f);
    EXPECT_FLOAT_EQ(copy->GetScrollY(), 1.0f);
    EXPECT_FLOAT_EQ(screen.panel->GetScrollY(), 0.5f);
}

} // namespace
