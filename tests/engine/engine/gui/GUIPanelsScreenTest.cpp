// The bundled panels screen (content/gui/panels.gui) over the GUI test screen, read as the game
// reads them on a renderer without a device: its tool tip, carousel and list answer the cursor.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUIContentScreenFixture.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/LogLines.h"
#include "support/RecordingSprite.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// Nothing is loaded in SetUp: each test calls LoadScreens itself, so that the first one can begin
// capturing the log beforehand. The system holds the address of sprite, so it has to go before the
// sprite does; TearDown sees to that.
class PanelsScreen : public ContentScreenTest::ContentScreen {
protected:
    PanelsScreen()
        : cursor(Engine::MyEngine::Instance())
    {
        // MoveTo and Button pass the cursor's events to the system by hand, so the cursor is set
        // to send none of its own. Otherwise an event could arrive twice.
        cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    }
    void SetUp() override
    {
        // A fatal assertion leaves just the function it stands in. The macro makes SetUp stop too,
        // so no system is built on a failed base.
        ASSERT_NO_FATAL_FAILURE(ContentScreen::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
        system = std::make_unique<Engine::GUISystem>();
        system->SetSprite(&sprite);
        system->SetScreenQuad(GUITest::Rect(0, 0, 1024, 768));
    }
    void TearDown() override
    {
        // The system is released while the sprite and what the base fixture has set up still
        // exist.
        system.reset();
        ContentScreen::TearDown();
    }
    void LoadScreens()
    {
        // The order matters: the panels screen comes second, so its tool tip ends up last in the
        // system's window list, as the first test expects.
        for (const wchar_t* name : {L"gui\\testscreen.gui", L"gui\\panels.gui"}) {
            Engine::XML::Node file;
            ASSERT_TRUE(Engine::XML::NodeFile::Load(file, name));
            system->Load(file);
        }
    }
    template <class T = GUIWindow>
    std::shared_ptr<T> Find(const std::wstring& name) const
    {
        return ContentScreen::Find<T>(*system, name);
    }
    void Step(double seconds)
    {
        // The timer advances first because Update reads the elapsed time from it. Step(0.0)
        // therefore runs an update in which no time passes.
        timer.Step(seconds);
        system->Update(timer);
    }
    void MoveTo(float x, float y)
    {
        // The position is stored before the call, since CursorMove is handed both the cursor and
        // the position read back from it.
        cursor.SetPosition(cml::vector2f(x, y));
        Engine::ProcessedList processed(L"MOUSEMOVE");
        system->CursorMove(cursor, cursor.GetPosition(), processed);
    }
    void Button(bool down)
    {
        Engine::InputControl control(nullptr);
        control.SetName(L"CURSOR_ACTION_1");
        // Every event gets a later start time than the one before: the first press has 2000, its
        // release 3000.
        control.GetState().startTime = ++ticks * 1000u;
        control.GetState().value = down ? 1.0f : 0.0f;
        Engine::ProcessedList processed(down ? L"BUTTONDOWN" : L"BUTTONUP");
        if (down) {
            // The cursor takes in the press before the system hears of it, and both share one
            // processed list. The release below keeps the same order.
            cursor.onControlStart(control, processed);
            system->CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
        } else {
            cursor.onControlStop(control, processed);
            system->CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
        }
    }
    static cml::vector2f Middle(const GUIWindow& window)
    {
        return window.GetQuad().GetRelPoint(cml::vector2f(0.5f, 0.5f));
    }

    TestSupport::RecordingSprite sprite;
    std::unique_ptr<Engine::GUISystem> system;
    Engine::Cursor cursor;
    GUITest::SteppedTimer timer;
    std::uint32_t ticks = 1;
};

TEST_F(PanelsScreen, LoadsWithoutErrorsBesideTheTestScreen)
{
    // Levels and capture have to be in place before loading, or messages written while the files
    // are read would be missed.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    LoadScreens();
    ExpectNoErrorOrWarning(capture);
    const auto list = Find<Engine::GUIPanel>(L"PANELS_LIST");
    ASSERT_NE(list, nullptr);
    // The slider step of a thirtieth in the last test rests on this number of entries.
    EXPECT_EQ(list->FindSubWindow(L"PANELS_LIST_CONTENT")->GetSubWindows().size(), 30u);
    const auto carousel = Find<Engine::GUIChoosePanel>(L"PANELS_CAROUSEL");
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->GetEntries().size(), 3u);
    const auto tip = Find<Engine::GUIToolTip>(L"PANELS_TOOLTIP");
    ASSERT_NE(tip, nullptr);
    // No cursor has moved yet, so the tip must still be at its hidden goal.
    EXPECT_EQ(tip->GetActiveRequest().goal, L"ANI_OFF");
    EXPECT_EQ(system->GetWindows().back(), tip) << "in front of everything";
}

TEST_F(PanelsScreen, TheEdgeButtonsHintShowsInsideTheScreen)
{
    LoadScreens();
    const auto tip = Find<Engine::GUIToolTip>(L"PANELS_TOOLTIP");
    const Ptr edge = Find(L"PANELS_EDGE_BUTTON");
    ASSERT_NE(edge, nullptr);
    const cml::vector2f at = Middle(*edge);
    MoveTo(at[0], at[1]);
    // One second in ten updates rather than in one, as in a running game; by then the hint has to
    // be up.
    for (int i = 0; i < 10; ++i)
        Step(0.1);
    ASSERT_EQ(system->GetFocusWindow(), edge);
    EXPECT_EQ(tip->GetTarget(), edge);
    EXPECT_TRUE(tip->IsShownTip());
    // In whichever language is active.
    const std::wstring text = tip->GetText().GetText();
    EXPECT_TRUE(text == L"Ein Hinweis am Rand" || text == L"A hint at the edge") << Engine::ToNarrowString(text);
    const Engine::RECTANGLE<float> box = GUIWindow::CalcQuad(*tip, false).GetBoundingRect();
    // The tip opens to the left of and below the cursor, which keeps it on the screen at the edge
    // button. With the cursor at x = 1000, its right edge would lie at about 990.
    EXPECT_NEAR(box.R, at[0] - 10.0f, 0.5f) << "its right edge left of the cursor";
    EXPECT_NEAR(box.T, at[1] + 20.0f, 0.5f);
    EXPECT_GT(box.R - box.L, 40.0f) << "fitted to its text";
}

TEST_F(PanelsScreen, TheNextButtonTurnsTheCarouselAndADragScrollsTheList)
{
    LoadScreens();
    const auto carousel = Find<Engine::GUIChoosePanel>(L"PANELS_CAROUSEL");
    // First the edge button's hint comes up.
    const cml::vector2f edge = Middle(*Find(L"PANELS_EDGE_BUTTON"));
    MoveTo(edge[0], edge[1]);
    for (int i = 0; i < 12; ++i)
        Step(0.1);
    // The hint must really be up before the cursor moves on: the tip is the frontmost window, and
    // the check below shows that it does not keep the next button from getting the focus.
    ASSERT_TRUE(Find<Engine::GUIToolTip>(L"PANELS_TOOLTIP")->IsShownTip());
    const cml::vector2f next = Middle(*Find(L"PANELS_NEXT"));
    MoveTo(next[0], next[1]);
    Step(0.1);
    ASSERT_EQ(system->GetFocusWindow(), Find(L"PANELS_NEXT"));
    // A click is a press and a release at the same place, here without an update in between.
    Button(true);
    Button(false);
    EXPECT_EQ(carousel->GetIndex(), 1u);
    EXPECT_EQ(carousel->GetSelectedWindow()->GetName(), L"PANELS_PICTURE_BAR");

    const auto list = Find<Engine::GUIPanel>(L"PANELS_LIST");
    const auto slider = Find<Engine::GUISlider>(L"PANELS_LIST_SLIDER");
    const cml::vector2f middle = Middle(*list->FindSubWindow(L"PANELS_LIST_CONTENT"));
    MoveTo(middle[0], middle[1]);
    // An update without elapsed time lets the system take in the new cursor position before the
    // press.
    Step(0.0);
    Button(true);
    // Four moves of 20 with the button held drag the content 80 upwards, which gives a positive
    // scroll position.
    for (int i = 1; i <= 4; ++i)
        MoveTo(middle[0], middle[1] - 20.0f * static_cast<float>(i));
    Step(0.6);
    Button(false);
    EXPECT_GT(list->GetScrollY(), 0.0f);
    EXPECT_GT(slider->GetValue(), 0.0f);
    // SET_GRANULARITY 1 0: a thirtieth of the slider per step, one entry.
    const float steps = slider->GetValue() / (100.0f / 30.0f);
    // The slider runs to 100, so one step is 3.333. A value of 10 makes 3 steps and passes, while
    // 11 would make 3.3 and fail.
    EXPECT_NEAR(steps, std::round(steps), 1e-3f);
}

} // namespace
