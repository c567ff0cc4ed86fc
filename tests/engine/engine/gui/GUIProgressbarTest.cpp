// The progress bar: its parameter node, the segment of goals that shows a fraction, blending at
// its speed, the background frame, copies and templates.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWidgetFixture.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace WidgetTest {

using Engine::GUIProgressbar;

// A bar window whose goals reach EMPTY 0, MID 0.8 and FULL 1 to the right; it starts at MID.
constexpr std::wstring_view kFill = LR"(
    <WINDOW NAME="FILL">
      <WINDOW_PARAMS ACTUAL_GOAL="MID">
        <SHAPE_GOALS>
          <SHAPE_GOAL NAME="E"><RELATIV L="0" T="0" R="0" B="1"/></SHAPE_GOAL>
          <SHAPE_GOAL NAME="H"><RELATIV L="0" T="0" R="0.8" B="1"/></SHAPE_GOAL>
          <SHAPE_GOAL NAME="F"><RELATIV L="0" T="0" R="1" B="1"/></SHAPE_GOAL>
        </SHAPE_GOALS>
        <ANIM_GOALS>
          <ANIM_GOAL NAME="EMPTY" SHAPE="E"/><ANIM_GOAL NAME="MID" SHAPE="H"/><ANIM_GOAL NAME="FULL" SHAPE="F"/>
        </ANIM_GOALS>
      </WINDOW_PARAMS>
    </WINDOW>)";

// Builds a document with one bar whose child windows are FILL and whatever extraChildren adds.
// With empty params the bar has no parameter node at all, which one case below relies on.
std::wstring BarGUI(const std::wstring& params, const std::wstring& extraChildren = L"")
{
    return L"<GUI><WINDOW NAME=\"BAR\" TYPE=\"PROGRESSBAR\">" + params + std::wstring(kFill) + extraChildren +
           L"</WINDOW></GUI>";
}

// Records the fractions the bar signals, in order and with repeats, so a test can check both their
// values and how often the signal came. Deriving from has_slots is what allows connect to take its
// method.
struct Fractions : SigSlot::has_slots {
    std::vector<float> shown;
    int OnChanged(GUIProgressbar&, float fraction)
    {
        shown.push_back(fraction);
        return 0;
    }
};

using Progressbar = WidgetFixture;

// The fraction is ACT_VALUE divided by MAX_VALUE, held within 0 to 1, so 3 of 2 becomes 1. The two
// goals around it form the segment, and the bar stands between their shapes in proportion. With
// MID at 50 % and FULL at 100 %, 0.75 is halfway up the upper segment: halfway from 0.8 to 1 is
// 0.9.
TEST_F(Progressbar, ShowsTheFractionBetweenTheGoalsOfItsSegment)
{
    // The plain full range, given as attributes. Rows that need other goals, or goals given as
    // child nodes, write their own parameters.
    const std::wstring ends = L"BALKEN=\"FILL\" ANIMGOAL_0=\"EMPTY\" ANIMGOAL_100=\"FULL\"";
    struct Case {
        const wchar_t* name;
        std::wstring params;
        float fraction;
        // In the units of R in kFill. An edge of 0.8 means the bar was left at its starting goal
        // MID, as where 0.1 lies below the first goal at 20 %, or where no parameters are given.
        float rightEdge;
    } cases[] = {
        {L"a quarter at once", L"<PROGRESSBAR_PARAMS " + ends + L" ACT_VALUE=\"0.25\"/>", 0.25f, 0.25f},
        {L"the value above the maximum shows full",
         L"<PROGRESSBAR_PARAMS " + ends + L" MAX_VALUE=\"2\" ACT_VALUE=\"3\"/>", 1.0f, 1.0f},
        {L"a negative value shows empty", L"<PROGRESSBAR_PARAMS " + ends + L" ACT_VALUE=\"-1\"/>", 0.0f, 0.0f},
        {L"the fraction of PERCENT beats the value",
         L"<PROGRESSBAR_PARAMS " + ends + L" MAX_VALUE=\"60\" ACT_VALUE=\"30\" PERCENT=\"0.25\"/>", 0.25f, 0.25f},
        {L"a PERCENT that is no number leaves the value's fraction",
         L"<PROGRESSBAR_PARAMS " + ends + L" MAX_VALUE=\"60\" ACT_VALUE=\"30\" PERCENT=\"half\"/>", 0.5f, 0.5f},
        {L"a middle goal: the upper segment halfway",
         L"<PROGRESSBAR_PARAMS " + ends +
             L" ACT_VALUE=\"0.75\"><ANIMGOAL PERCENT=\"50\" ANIMGOAL=\"MID\"/></PROGRESSBAR_PARAMS>",
         0.75f, 0.9f},
        {L"bar names as text values; a child without its goal is skipped",
         L"<PROGRESSBAR_PARAMS ANIMGOAL_0=\"EMPTY\" ACT_VALUE=\"0.5\"><ANIMGOAL PERCENT=\"100\" ANIMGOAL=\"FULL\"/>"
         L"<ANIMGOAL PERCENT=\"50\"/><BALKEN>\"|FILL|\"</BALKEN></PROGRESSBAR_PARAMS>",
         0.5f, 0.5f},
        {L"outside the goals the bar stays",
         L"<PROGRESSBAR_PARAMS BALKEN=\"FILL\" ACT_VALUE=\"0.1\"><ANIMGOAL PERCENT=\"20\" ANIMGOAL=\"EMPTY\"/>"
         L"<ANIMGOAL PERCENT=\"80\" ANIMGOAL=\"FULL\"/></PROGRESSBAR_PARAMS>",
         0.1f, 0.8f},
        {L"two goals at the shown fraction show the later one",
         L"<PROGRESSBAR_PARAMS BALKEN=\"FILL\" ACT_VALUE=\"0.5\"><ANIMGOAL PERCENT=\"50\" ANIMGOAL=\"EMPTY\"/>"
         L"<ANIMGOAL PERCENT=\"50\" ANIMGOAL=\"FULL\"/></PROGRESSBAR_PARAMS>",
         0.5f, 1.0f},
        {L"without its parameter node nothing is shown", L"", 0.0f, 0.8f},
    };
    for (const Case& c : cases) {
        // The wide name is narrowed character by character, which works because the names are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        // Each row gets a system of its own, so no window or goal is carried over from the row
        // before.
        Engine::GUISystem own;
        own.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        own.Load(GUITest::Parse(BarGUI(c.params)));
        // The cast also proves that TYPE created the right class. The at call throws if nothing
        // was loaded, instead of reading past the end.
        const auto bar = std::dynamic_pointer_cast<GUIProgressbar>(own.GetWindows().at(0));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->GetType(), Engine::GUIWindowType::PROGRESSBAR);
        EXPECT_FLOAT_EQ(bar->GetPercent(), c.fraction);
        EXPECT_NEAR(RightEdge(*bar->FindSubWindow(L"FILL")), c.rightEdge, 1e-5f);
    }
}

TEST_F(Progressbar, SetPercentSignalsEveryUpdateEvenWithoutBars)
{
    // The goals cover just 20 % to 80 %, which leaves room for fractions outside every segment.
    LoadGUI(BarGUI(L"<PROGRESSBAR_PARAMS BALKEN=\"FILL\" MAX_VALUE=\"4\"><ANIMGOAL PERCENT=\"20\" ANIMGOAL=\"EMPTY\"/>"
                   L"<ANIMGOAL PERCENT=\"80\" ANIMGOAL=\"FULL\"/></PROGRESSBAR_PARAMS>"));
    const auto bar = Find<GUIProgressbar>(L"BAR");
    Fractions fractions;
    bar->signalChanged.connect(&fractions, &Fractions::OnChanged);
    // True applies the change at once, so the edge can be read without stepping time. The stored
    // value becomes 0.5 * 4 = 2, and the bar stands at (0.5 - 0.2) / (0.8 - 0.2) = 0.5 of the way
    // from EMPTY to FULL.
    bar->SetPercent(0.5f, true);
    EXPECT_FLOAT_EQ(bar->GetValue(), 2.0f) << "the argument is a fraction of the maximum";
    EXPECT_NEAR(RightEdge(*Find(L"FILL")), 0.5f, 1e-5f);
    // 0.9 lies above the last goal at 80 %, so no segment holds it: the value changes and is
    // signalled, but the window keeps its place.
    bar->SetPercent(0.9f, true);
    bar->SetPercent(0.9f, true);
    EXPECT_NEAR(RightEdge(*Find(L"FILL")), 0.5f, 1e-5f) << "above the last goal the bar stays";
    // The second 0.9 is reported as well, although nothing differs from the call before. Blended
    // calls behave differently, as the next test shows.
    EXPECT_EQ(fractions.shown, (std::vector<float>{0.5f, 0.9f, 0.9f})) << "at once, every call updates";
}

// SPEED counts whole bar lengths per second: at 2, the way from empty to full takes 0.5 s and a
// change of 0.3 takes 0.15 s. The request sent to the bar window carries the inverse of that time,
// speed divided by change, so a smaller change gets a higher number.
TEST_F(Progressbar, BlendsAtItsSpeedInFullLengthsPerSecond)
{
    LoadGUI(BarGUI(L"<PROGRESSBAR_PARAMS BALKEN=\"FILL\" ANIMGOAL_0=\"EMPTY\" ANIMGOAL_100=\"FULL\" ACT_VALUE=\"0.2\" "
                   L"SPEED_MULTIPLIER=\"3\" SPEED=\"2\"><ANIMGOAL PERCENT=\"50\" ANIMGOAL=\"MID\"/>"
                   L"</PROGRESSBAR_PARAMS>"));
    const auto bar = Find<GUIProgressbar>(L"BAR");
    const Ptr fill = Find(L"FILL");
    EXPECT_FLOAT_EQ(bar->GetSpeed(), 2.0f) << "SPEED wins over SPEED_MULTIPLIER";
    Fractions fractions;
    bar->signalChanged.connect(&fractions, &Fractions::OnChanged);

    // 0.2 to 0.5 lies in the lower segment at its end: towards MID, at 2 / 0.3 per second.
    bar->SetPercent(0.5f, false);
    EXPECT_EQ(fill->GetActiveRequest().goal, L"MID");
    EXPECT_NEAR(fill->GetActiveRequest().speed, 2.0f / 0.3f, 1e-3f);
    // The blend takes 0.3 / 2 = 0.15 s, so 0.16 s is just enough to finish it and leave the edge
    // at MID's 0.8.
    Step(0.16);
    EXPECT_NEAR(RightEdge(*fill), 0.8f, 1e-4f);

    // 0.5 to 1: 0.25 s at speed 4.
    bar->SetPercent(1.0f, false);
    EXPECT_EQ(fill->GetActiveRequest().goal, L"FULL");
    EXPECT_FLOAT_EQ(fill->GetActiveRequest().speed, 4.0f);
    // 0.2 s of the 0.25 s have passed, so the window must still be on its way. The next 0.06 s
    // bring the total to 0.26 s and end the blend.
    Step(0.2);
    EXPECT_TRUE(fill->IsBlending());
    EXPECT_LT(RightEdge(*fill), 1.0f);
    Step(0.06);
    EXPECT_FALSE(fill->IsBlending());
    EXPECT_NEAR(RightEdge(*fill), 1.0f, 1e-5f);

    // The bar already shows 1, and 1.5 is cut to 1, so neither call changes the fraction. Four
    // blended calls therefore leave two signals.
    bar->SetPercent(1.0f, false);
    bar->SetPercent(1.5f, false);
    EXPECT_EQ(fractions.shown, (std::vector<float>{0.5f, 1.0f})) << "no change shown, no update and no signal";
}

// With n frames, a plain loop has n steps, so 0.5 of 4 frames is position 2, while the full
// fraction gives 4 and wraps to 0. Without a loop the position stops at n - 1. Running forward and
// backward, 3 frames make 4 steps in a loop (0.75 * 4 = 3) and 5 without one (0.5 * 5 = 2.5).
TEST_F(Progressbar, TheBackgroundFrameFollowsTheFraction)
{
    Engine::AnimationManager& animations = *Engine::MyEngine::Instance().GetAnimationManager();
    struct Case {
        const wchar_t* playType;
        int frames;
        float fraction;
        float position;
    } cases[] = {
        {L"LOOP", 4, 0.5f, 2.0f},
        {L"LOOP", 4, 1.0f, 0.0f},                    // a loop shows its first frame again
        {L"0", 4, 1.0f, 3.0f},                       // else it stops at the last one
        {L"LOOP FORWARD_BACKWARD", 3, 0.75f, 3.0f},  // 2n - 2 steps
        {L"FORWARD_BACKWARD", 3, 0.5f, 2.5f},        // 2n - 1 steps
    };
    // No BALKEN is given, so the bar drives no window and just the background reacts to the
    // fraction.
    LoadGUI(BarGUI(L"<PROGRESSBAR_PARAMS SET_BACKGROUND_ANIMATION_TO_PERCENT=\"1\"/>"));
    const auto bar = Find<GUIProgressbar>(L"BAR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        SCOPED_TRACE(c.fraction);
        std::wstring text = std::wstring(L"<ANIMATION_2D PLAY_TYPE=\"") + c.playType + L"\">";
        // What counts here is the number of frames; their size is the same throughout and plays no
        // part in the position.
        for (int i = 0; i < c.frames; ++i)
            text += L"<FRAME FRAME_SIZE=\"1 1\"/>";
        text += L"</ANIMATION_2D>";
        auto animation = std::make_shared<Engine::Animation2D>(L"", animations);
        animation->Load(GUITest::Parse(text));
        // The animation must be on the background layer before SetPercent is called, because that
        // call is what sets its position.
        bar->GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND).SetAnimation(animation);
        // Two neighbouring rows both use 1.0. The second still positions its new animation,
        // because a call with true updates even when the fraction is the same.
        bar->SetPercent(c.fraction, true);
        EXPECT_FLOAT_EQ(animation->GetPosition(), c.position);
    }
}

// What counts as the bar's own part is decided by BALKEN: FILL is named there and stays, LABEL and
// ICON are not and go. With false, even FILL is removed.
TEST_F(Progressbar, RemovingAllButItsOwnPartsKeepsTheBars)
{
    LoadGUI(BarGUI(L"<PROGRESSBAR_PARAMS BALKEN=\"FILL\"/>", L"<WINDOW NAME=\"LABEL\"/><WINDOW NAME=\"ICON\"/>"));
    const auto bar = Find<GUIProgressbar>(L"BAR");
    bar->RemoveAllSubWindows(true);
    ASSERT_EQ(bar->GetSubWindows().size(), 1u);
    EXPECT_EQ(bar->GetSubWindows()[0]->GetName(), L"FILL");
    bar->RemoveAllSubWindows(false);
    EXPECT_TRUE(bar->GetSubWindows().empty());
}

// A bar made from a template takes over its parameters and then reads its own node on top. COPY
// keeps the speed and the FULL goal, adds EMPTY, and replaces the value 0.5 with 0.25.
TEST_F(Progressbar, CopiesAndTemplatesCarryTheBarAndShowItAtOnce)
{
    // Raised before loading, so that the loading messages compared further down reach the capture.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    // A bar template, a bar made from it with one more goal, and a bar made from a plain window.
    LoadGUI(LR"(<GUI><PREFAB>
        <WINDOW NAME="BAR_TEMPLATE" TYPE="PROGRESSBAR">
          <PROGRESSBAR_PARAMS BALKEN="FILL" ANIMGOAL_100="FULL" ACT_VALUE="0.5" SPEED="3"/>)" +
            std::wstring(kFill) + LR"(
        </WINDOW>
        <WINDOW NAME="PLAIN_TEMPLATE">)" +
            std::wstring(kFill) + LR"(</WINDOW>
      </PREFAB>
      <WINDOW NAME="COPY" TYPE="PROGRESSBAR" PREFAB="BAR_TEMPLATE">
        <PROGRESSBAR_PARAMS ACT_VALUE="0.25"><ANIMGOAL PERCENT="0" ANIMGOAL="EMPTY"/></PROGRESSBAR_PARAMS>
      </WINDOW>
      <WINDOW NAME="FROM_PLAIN" TYPE="PROGRESSBAR" PREFAB="PLAIN_TEMPLATE">
        <PROGRESSBAR_PARAMS BALKEN="FILL" ANIMGOAL_0="EMPTY" ANIMGOAL_100="FULL" ACT_VALUE="0.75"/>
      </WINDOW></GUI>)");
    const auto copy = Find<GUIProgressbar>(L"COPY");
    // EMPTY was added after the template's FULL but stands first: the list is ordered by fraction,
    // which finding the segment around a value depends on.
    EXPECT_EQ(copy->GetGoals(), (GUIProgressbar::GoalList{{0.0f, L"EMPTY"}, {1.0f, L"FULL"}}))
        << "the template's goals sort with the new ones";
    EXPECT_FLOAT_EQ(copy->GetSpeed(), 3.0f);
    EXPECT_NEAR(RightEdge(*copy->FindSubWindow(L"FILL")), 0.25f, 1e-5f);
    const auto fromPlain = Find<GUIProgressbar>(L"FROM_PLAIN");
    // PLAIN_TEMPLATE is an ordinary window. It supplies the FILL child, while TYPE on the new
    // window still decides its class.
    EXPECT_EQ(fromPlain->GetType(), Engine::GUIWindowType::PROGRESSBAR) << "a plain template leaves the kind";
    EXPECT_NEAR(RightEdge(*fromPlain->FindSubWindow(L"FILL")), 0.75f, 1e-5f)
        << "the plain template's sub-windows came along";

    // The name is read between the two lines.
    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        // The prefix is 33 characters long and is followed by the ID, which may differ between
        // runs. Searching from 34 skips the first character of the ID and finds the space behind
        // it, so the kept text starts with that space and the name.
        if (message.starts_with(L"Engine::GUIProgressbar::Load ID: "))
            lines.push_back(message.substr(message.find(L' ', 34)));
    }
    // Three bars are loaded, each with a start and a finish message, in document order.
    // PLAIN_TEMPLATE leaves no message here because it is not a progress bar.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L" UNNAMED_WINDOW: Loading started!", L" BAR_TEMPLATE: Loading finished!",
                                                L" UNNAMED_WINDOW: Loading started!", L" COPY: Loading finished!",
                                                L" UNNAMED_WINDOW: Loading started!", L" FROM_PLAIN: Loading finished!"}));

    // A clone shows its value at once, with or without the bar windows.
    copy->SetPercent(0.5f, true);
    // The value was moved from the loaded 0.25 to 0.5 first, so the clone's edge shows that the
    // current value is copied and not the one from the document.
    const Ptr clone = Engine::GUIWindow::CloneShared(copy, true);
    const auto typed = std::dynamic_pointer_cast<GUIProgressbar>(clone);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetGoals(), copy->GetGoals());
    EXPECT_EQ(typed->GetBarNames(), copy->GetBarNames());
    EXPECT_NEAR(RightEdge(*typed->FindSubWindow(L"FILL")), 0.5f, 1e-5f);
    // Even when cloned with false, the result has to be a progress bar and not a bare window.
    EXPECT_TRUE(std::dynamic_pointer_cast<GUIProgressbar>(Engine::GUIWindow::CloneShared(copy, false)));
}

} // namespace WidgetTest
