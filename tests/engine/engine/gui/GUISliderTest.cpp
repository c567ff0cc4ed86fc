// The slider: its value rules, the knob's place, dragging, rail and button clicks, held
// directions, the knob size, the label, copies and templates.

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUIWidgetFixture.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/TextManager.h"

namespace WidgetTest {

using CursorTest::CursorAction;
using Engine::GUISlider;

// A slider on the screen's strip (100,410)-(500,490): MINUS at its left 40 pixels, PLUS at its
// right, a RAIL (140,430)-(460,470) holding an 80-pixel KNOB that moves in pixels, and a LABEL
// above the rail.
std::wstring SliderGUI(const std::wstring& params, const std::wstring& labelOptions = L"CAN_CHANGE_TEXT=\"1\"")
{
    // Builds one child window. The ANIM_GOAL named DEFAULT ties the shape P to the options O, and
    // `inner` nests further windows, as the KNOB in the RAIL. All parts carry the same text id,
    // though the tests read just the LABEL's text.
    const auto part = [](const wchar_t* name, const wchar_t* place, const std::wstring& options,
                         const std::wstring& inner = L"") {
        return std::wstring(L"<WINDOW NAME=\"") + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\" " +
               L"MOVE_RELATIV=\"0\"><RELATIV " + place + L"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS>" +
               L"<OPTION_GOAL NAME=\"O\" INPUT_FOCUS_FLAGS=\"NORMAL\" " + options +
               L"/></OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\" OPTIONS=\"O\"/></ANIM_GOALS>" +
               L"<TEXT_PARAM TEXT_ID=\"TEST_SLIDER_VALUE\"/></WINDOW_PARAMS>" + inner + L"</WINDOW>";
    };
    // The screen is 1000 by 500 here, so L=0.1 and R=0.5 give x 100 to 500. The places of the
    // parts are fractions of their parent: the RAIL's 0.1 to 0.9 of 400 pixels is x 140 to 460,
    // and the KNOB's quarter of those 320 is 80 pixels.
    return L"<GUI><WINDOW NAME=\"SL\" TYPE=\"SLIDER\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">"
           L"<RELATIV L=\"0.1\" T=\"0.82\" R=\"0.5\" B=\"0.98\"/></SHAPE_GOAL></SHAPE_GOALS>"
           L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\"/></ANIM_GOALS></WINDOW_PARAMS>" +
           part(L"MINUS", L"L=\"0\" T=\"0\" R=\"0.1\" B=\"1\"", L"") +
           part(L"PLUS", L"L=\"0.9\" T=\"0\" R=\"1\" B=\"1\"", L"") +
           part(L"RAIL", L"L=\"0.1\" T=\"0.25\" R=\"0.9\" B=\"0.75\"", L"",
                part(L"KNOB", L"L=\"0\" T=\"0\" R=\"0.25\" B=\"1\"", L"MOUSE_MOVE=\"1\"")) +
           part(L"LABEL", L"L=\"0.1\" T=\"0\" R=\"0.9\" B=\"0.25\"", labelOptions) +
           L"<SLIDER_PARAMS MINUS=\"MINUS\" PLUS=\"PLUS\" SLIDER=\"KNOB\" SLIDER_RAIL=\"RAIL\" LABEL=\"LABEL\" " +
           params + L"/></WINDOW></GUI>";
}

// Writes both signals into one log, so a test can check their order as well as their values.
struct SliderSignals : SigSlot::has_slots {
    std::vector<std::wstring> log;
    int OnChanged(GUISlider&, float value)
    {
        // std::to_wstring prints six decimals, so 49 is logged as 49.000000 and expected lines
        // must be spelled that way.
        log.push_back(L"changed " + std::to_wstring(value));
        return 0;
    }
    int OnChangedFromTo(GUISlider&, float value, float old)
    {
        log.push_back(L"from " + std::to_wstring(old) + L" to " + std::to_wstring(value));
        return 0;
    }
    void Watch(GUISlider& slider)
    {
        slider.signalChanged.connect(this, &SliderSignals::OnChanged);
        slider.signalChangedFromTo.connect(this, &SliderSignals::OnChangedFromTo);
    }
};

class Slider : public WidgetFixture {
protected:
    Slider()
    {
        // The text is loaded before any slider, since the parts refer to it by its id. The label
        // shows what stands between the bars, with {:.1f} replaced by the value to one decimal:
        // 250 gives Wert 250.0.
        Engine::MyEngine::Instance().GetTextManager()->Load(GUITest::Parse(
            LR"(<TEXTE><TEXT NAME="TEST_SLIDER_VALUE" LANG="GER">"|Wert {:.1f}|"</TEXT></TEXTE>)"));
    }
    std::shared_ptr<GUISlider> LoadSlider(const std::wstring& params,
                                          const std::wstring& labelOptions = L"CAN_CHANGE_TEXT=\"1\"")
    {
        LoadGUI(SliderGUI(params, labelOptions));
        // Loaded last, it stands last.
        auto slider = std::dynamic_pointer_cast<GUISlider>(system.GetWindows().back());
        EXPECT_TRUE(slider);
        // Connected after loading, so whatever the load itself might signal is not in the log.
        signals.Watch(*slider);
        return slider;
    }
    // The centre of a window on the screen.
    static cml::vector2f Centre(const Engine::GUIWindow& window)
    {
        const Engine::QUAD<float>& quad = window.GetQuad();
        return (quad.c0 + quad.c1 + quad.c2 + quad.c3) * 0.25f;
    }
    void ClickAt(float x, float y)
    {
        PressAt(x, y);
        Release();
    }
    std::wstring LabelText() { return Find(L"LABEL")->GetText().GetText(); }

    SliderSignals signals;
};

TEST_F(Slider, SetValueClampsSnapsAndChangesOnlyBeyondATenThousandth)
{
    // The value is clamped to the range, then rounded to the nearest multiple of the granularity.
    // With 3, 10/3 = 3.33 rounds to 3 and gives 9; with 4, 10/4 = 2.5 rounds up to 3 and gives 12.
    // 5.00005 is just 0.00005 away from 5 and is dropped, 5.0002 is 0.0002 away and is stored.
    struct Case {
        const wchar_t* params;
        float value;
        bool changed;
        float stored;
    } cases[] = {
        {L"MAX_VALUE=\"10\" GRANULARITY=\"3\" ACT_VALUE=\"5\"", 10.0f, true, 9.0f},
        {L"MAX_VALUE=\"10\" GRANULARITY=\"3\" ACT_VALUE=\"5\"", -5.0f, true, 0.0f},
        // Snapping comes after the clamp, so it may step past the maximum.
        {L"MAX_VALUE=\"10\" GRANULARITY=\"4\" ACT_VALUE=\"5\"", 10.0f, true, 12.0f},
        {L"ACT_VALUE=\"5\"", 5.00005f, false, 5.0f},
        {L"ACT_VALUE=\"5\"", 5.0002f, true, 5.0002f},
        {L"MIN_VALUE=\"-20\" MAX_VALUE=\"-10\"", 0.0f, true, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params, c.params + std::wcslen(c.params)));
        // Made without any child windows: the value rules must work with no knob, rail or label to
        // update.
        const auto slider = std::dynamic_pointer_cast<GUISlider>(Engine::GUISystem::CreateWindowFromNode(
            GUITest::Parse(std::wstring(L"<WINDOW TYPE=\"SLIDER\"><SLIDER_PARAMS ") + c.params + L"/></WINDOW>"),
            &system, nullptr));
        ASSERT_TRUE(slider);
        SliderSignals own;
        own.Watch(*slider);
        EXPECT_EQ(slider->SetValue(c.value), c.changed);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.stored);
        EXPECT_EQ(own.log.size(), c.changed ? 2u : 0u);
    }
}

TEST_F(Slider, LoadingTakesTheValueAsItStandsAndWritesTheLabel)
{
    // 250 lies beyond the maximum of 100 and is no multiple of 7 (the nearest is 252), so either
    // rule would show if loading applied it.
    const auto slider = LoadSlider(L"ACT_VALUE=\"250\" GRANULARITY=\"7\"");
    EXPECT_EQ(slider->GetType(), Engine::GUIWindowType::SLIDER);
    EXPECT_FLOAT_EQ(slider->GetValue(), 250.0f) << "neither clamped nor snapped";
    EXPECT_EQ(LabelText(), L"Wert 250.0");
    // 50/7 = 7.14 rounds to 7 steps, so 49 is stored.
    EXPECT_TRUE(slider->SetValue(50.0f));
    EXPECT_EQ(signals.log, (std::vector<std::wstring>{L"changed 49.000000", L"from 250.000000 to 49.000000"}))
        << "the new value first, then new and old";
    EXPECT_EQ(LabelText(), L"Wert 49.0");

    // A label that may not change its text keeps it.
    const auto fixed = std::dynamic_pointer_cast<GUISlider>(Engine::GUISystem::CreateWindowFromNode(
        GUITest::Parse(SliderGUI(L"ACT_VALUE=\"3\"", L"")).GetChildNodes().at(0), &system, nullptr));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->GetLabelWindow()->GetText().GetText(), L"Wert {:.1f}") << "its own text, unformatted";
}

TEST_F(Slider, TheKnobFollowsADragAndStopsAtTheRailsEnds)
{
    // The knob's centre can travel from 180 to 420: the rail's 140 to 460 less half a knob, 40
    // pixels, at either end. 50 of 100 puts it in the middle, at 300.
    const auto slider = LoadSlider(L"ACT_VALUE=\"50\"");
    const Ptr knob = Find(L"KNOB");
    EXPECT_NEAR(Centre(*knob)[0], 300.0f, 0.01f);

    // Grabbed at its centre and pulled 32 pixels right: a tenth of the rail's 320.
    PressAt(300.0f, 450.0f);
    // Makes sure the knob caught the press and not the rail beneath it, where a click sets the
    // value by another rule.
    ASSERT_EQ(system.GetHotWindow(), knob);
    // 24 of the 240 pixels of travel are a tenth of the range, so 50 becomes 60. The 2 pixels
    // downwards must have no effect.
    MoveTo(324.0f, 452.0f);
    EXPECT_NEAR(slider->GetValue(), 60.0f, 0.01f);
    EXPECT_NEAR(Centre(*knob)[1], 450.0f, 0.01f) << "the knob keeps to its line";
    MoveTo(900.0f, 450.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
    EXPECT_NEAR(Centre(*knob)[0], 420.0f, 0.01f);
    MoveTo(-50.0f, 450.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    Release();
    EXPECT_NEAR(Centre(*knob)[0], 180.0f, 0.01f);
    EXPECT_EQ(knob->GetActualState().Shape().GetAbsolut(0).c2, cml::vector2f(0.0f, 0.0f))
        << "the drag's pixel offsets are dropped";
    EXPECT_EQ(LabelText(), L"Wert 0.0");
}

TEST_F(Slider, RailAndButtonClicksStepTheValue)
{
    // A rail click maps the rail's whole length to the range, without taking off half a knob: (180
    // - 140) / 320 = 0.125 gives 12.5, which granularity 10 rounds to 10. A button change of 1
    // under granularity 5 counts as 5; otherwise 51 would round back to 50 and the button would do
    // nothing. A change of 7 is 1.4 steps and counts as one, so 45.
    struct Case {
        const wchar_t* params;
        float x;
        float value;
    } cases[] = {
        {L"ACT_VALUE=\"50\"", 180.0f, 12.5f},                                    // the rail, an eighth in
        {L"ACT_VALUE=\"50\" GRANULARITY=\"10\"", 180.0f, 10.0f},                 // snapped
        {L"ACT_VALUE=\"50\" PLUS_MINUS_CHANGE=\"1\" GRANULARITY=\"5\"", 480.0f, 55.0f},  // at least one step
        {L"ACT_VALUE=\"50\" PLUS_MINUS_CHANGE=\"7\" GRANULARITY=\"5\"", 120.0f, 45.0f},  // the step snapped
        {L"ACT_VALUE=\"100\"", 480.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params, c.params + std::wcslen(c.params)));
        const auto slider = LoadSlider(c.params);
        // y 450 runs through MINUS, RAIL and PLUS alike, so x alone picks the part: below 140
        // MINUS, above 460 PLUS. The knob at 50 covers 260 to 340 and is not hit.
        ClickAt(c.x, 450.0f);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        // Out of the next case's way.
        slider->GetActualState().Options().SetEnabled(false);
        slider->SetDirty(false, false, false, true);
    }
}

TEST_F(Slider, AHeldDirectionStepsTheValueAndIsTaken)
{
    // A cursor of its own with its automatic sending to the GUI turned off, so the hold reaches
    // the system through the explicit CursorHold call below.
    Engine::Cursor keys(Engine::MyEngine::Instance());
    keys.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    keys.Load(GUITest::Parse(LR"(<CURSOR CLEAR_DEFAULTS="1"><INPUT_ACTION ACTION="ACTION1" INPUT_CONTROL="K"/>
        <INPUT_ACTION ACTION="ACTIONUP" INPUT_CONTROL="K"/><INPUT_ACTION ACTION="ACTIONDOWN" INPUT_CONTROL="K"/>
        <INPUT_ACTION ACTION="ACTIONLEFT" INPUT_CONTROL="K"/><INPUT_ACTION ACTION="ACTIONRIGHT" INPUT_CONTROL="K"/>
        </CURSOR>)"));
    // Time-scaled values are the control's value times the step of half a second.
    keys.SetTimeStep(0.5f);
    // Without a granularity the step is the maximum times the scaled value: 100 x 0.2 x 0.5 = 10,
    // or 200 x 0.1 = 20, which takes 50 to 30. With one, the strength just decides whether a step
    // of 5 is made: 3.0 moves no further than 0.2. ACTIONDOWN raises the value and ACTIONUP lowers
    // it. At zero strength the value stays, yet the hold still counts as taken.
    struct Case {
        const wchar_t* params;
        CursorAction::Enumeration action;
        float controlValue;
        float value;
        bool taken;
    } cases[] = {
        {L"", CursorAction::ACTIONRIGHT, 0.2f, 60.0f, true},  // the maximum times 0.1
        {L"", CursorAction::ACTIONLEFT, 0.2f, 40.0f, true},
        {L"MAX_VALUE=\"200\"", CursorAction::ACTIONLEFT, 0.2f, 30.0f, true},
        {L"GRANULARITY=\"5\"", CursorAction::ACTIONDOWN, 0.2f, 55.0f, true},
        {L"GRANULARITY=\"5\"", CursorAction::ACTIONUP, 3.0f, 45.0f, true},
        {L"GRANULARITY=\"5\"", CursorAction::ACTIONRIGHT, 0.0f, 50.0f, true},  // no strength, no step
        {L"", CursorAction::ACTION1, 0.2f, 50.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        SCOPED_TRACE(c.controlValue);
        const auto slider = LoadSlider(std::wstring(L"ACT_VALUE=\"50\" ") + c.params);
        // y 415 is on the LABEL (410 to 430), clear of the rail and the buttons, so a hold over a
        // part has to reach its slider.
        MoveTo(300.0f, 415.0f);
        Step(0.0);
        Engine::InputControl control(nullptr);
        control.SetName(L"K");
        control.GetState().value = c.controlValue;
        Engine::ProcessedList started(L"KEYDOWN");
        keys.onControlStart(control, started);
        // A separate list, so its count shows what CursorHold did and not what starting the
        // control left behind.
        Engine::ProcessedList held(L"KEYHOLD");
        system.CursorHold(keys, c.action, held);
        keys.onControlStop(control, started);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(held.GetCount(L"GUI"), c.taken ? 1u : 0u);
        slider->GetActualState().Options().SetEnabled(false);
        slider->SetDirty(false, false, false, true);
    }
}

TEST_F(Slider, TheKnobSizeKeepsItsTopLeftAndAFullKnobCentresTheValue)
{
    const auto slider = LoadSlider(L"ACT_VALUE=\"20\"");
    const Ptr knob = Find(L"KNOB");
    slider->SetSliderSize(0.5f);
    // Half the rail long, placed for 20: centre at 0.25 + 0.5 x 0.2 of the rail.
    const Engine::QUAD<float>& relative = knob->GetActualState().Shape().GetRelativ(0);
    EXPECT_NEAR(relative.c1[0] - relative.c0[0], 0.5f, 1e-6f);
    EXPECT_NEAR(relative.c2[0] - relative.c3[0], 0.5f, 1e-6f);
    EXPECT_NEAR(Centre(*knob)[0], 140.0f + 0.35f * 320.0f, 0.01f);

    // 5.0 is cut to the full rail. The knob then has no travel, no value can be read from its
    // place, and the slider takes the middle, (0 + 100) / 2.
    slider->SetSliderSize(5.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f) << "the middle of the range";
    EXPECT_TRUE(signals.log.empty()) << "set silently";
    EXPECT_NEAR(Centre(*knob)[0], 300.0f, 0.01f);
    PressAt(300.0f, 450.0f);
    MoveTo(420.0f, 450.0f);
    Release();
    EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f) << "a drag of a full knob gives the middle";

    // Zero is raised to a thousandth of the rail, so the knob keeps some length.
    slider->SetSliderSize(0.0f);
    EXPECT_NEAR(knob->GetActualState().Shape().GetRelativ(0).c1[0] - knob->GetActualState().Shape().GetRelativ(0).c0[0],
                0.001f, 1e-6f);

    const auto fixedSize = LoadSlider(L"CAN_CHANGE_SLIDER_SIZE=\"0\"");
    // Asked of the slider itself, because the first slider has a KNOB of the same name.
    const Ptr fixedKnob = fixedSize->FindSubWindow(L"KNOB");
    // A copy, not a reference: a reference would follow a resize, and the comparison below would
    // hold whatever happened.
    const Engine::QUAD<float> before = fixedKnob->GetActualState().Shape().GetRelativ(0);
    fixedSize->SetSliderSize(0.5f);
    EXPECT_EQ(fixedKnob->GetActualState().Shape().GetRelativ(0).c1, before.c1);
}

TEST_F(Slider, AnEmptyRangePutsTheKnobAtTheStartAndADragGivesTheMinimum)
{
    // With the minimum equal to the maximum, the share (value - min) / (max - min) would be 0 / 0,
    // so the start of the rail is expected instead.
    const auto slider = LoadSlider(L"MIN_VALUE=\"5\" MAX_VALUE=\"5\" ACT_VALUE=\"5\"");
    const Ptr knob = Find(L"KNOB");
    EXPECT_NEAR(Centre(*knob)[0], 180.0f, 0.01f);
    PressAt(180.0f, 450.0f);
    MoveTo(400.0f, 450.0f);
    Release();
    EXPECT_FLOAT_EQ(slider->GetValue(), 5.0f);
    EXPECT_NEAR(Centre(*knob)[0], 180.0f, 0.01f);
}

TEST_F(Slider, TheLaterOfVerticalAndHorizontalDecides)
{
    // HORIZONTAL decides when both are given: HORIZONTAL=0 makes the slider vertical even after
    // VERTICAL=0. With neither it is horizontal.
    struct Case {
        const wchar_t* params;
        bool vertical;
    } cases[] = {
        {L"VERTICAL=\"1\"", true},
        {L"VERTICAL=\"0\" HORIZONTAL=\"0\"", true},
        {L"VERTICAL=\"1\" HORIZONTAL=\"1\"", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params, c.params + std::wcslen(c.params)));
        EXPECT_EQ(LoadSlider(c.params)->IsVertical(), c.vertical);
    }
    // Vertical: the knob's height runs along the rail's.
    const auto vertical = LoadSlider(L"VERTICAL=\"1\" ACT_VALUE=\"100\"");
    // The KNOB's B=1 fills the rail's height, so in a vertical slider it is a full knob without
    // travel, and the value goes to 50 in spite of ACT_VALUE 100.
    const Engine::QUAD<float>& knob = vertical->FindSubWindow(L"KNOB")->GetActualState().Shape().GetRelativ(0);
    EXPECT_NEAR(knob.c0[1], 0.0f, 1e-6f) << "a knob as high as the rail is centred";
    EXPECT_FLOAT_EQ(vertical->GetValue(), 50.0f);
}

TEST_F(Slider, CopiesAndTemplatesConnectTheirOwnParts)
{
    std::wstring pattern = SliderGUI(L"ACT_VALUE=\"10\" PLUS_MINUS_CHANGE=\"2\"");
    // Cuts the 5 characters of the opening GUI tag and the 6 of the closing one, 11 together,
    // leaving the bare window to put into PREFAB.
    pattern = pattern.substr(5, pattern.size() - 11);
    const std::wstring copyNode = L"<WINDOW NAME=\"COPY\" TYPE=\"SLIDER\" PREFAB=\"SL\"><SLIDER_PARAMS ACT_VALUE=\"30\"/>"
                                  L"</WINDOW>";
    LoadGUI(L"<GUI><PREFAB>" + pattern + L"<WINDOW NAME=\"PLAIN\"><WINDOW NAME=\"PART\"/></WINDOW></PREFAB>" +
            copyNode + L"<WINDOW NAME=\"FROM_PLAIN\" TYPE=\"SLIDER\" PREFAB=\"PLAIN\"/></GUI>");
    const auto copy = Find<GUISlider>(L"COPY");
    // Emits the PLUS window's own click signal instead of routing a click by position, because the
    // copy and its clone lie on the same spot.
    const auto clickPlus = [](GUISlider& slider) {
        const Ptr plus = slider.FindSubWindow(L"PLUS");
        ASSERT_TRUE(plus);
        plus->sigClick.emit(plus.get(), CursorAction::ACTION1);
    };
    // The 2 comes from the template, while the value 30 comes from the copy's own node.
    EXPECT_FLOAT_EQ(copy->GetPlusMinusChange(), 2.0f);
    EXPECT_EQ(copy->FindSubWindow(L"LABEL")->GetText().GetText(), L"Wert 30.0") << "the label refreshed";
    clickPlus(*copy);
    EXPECT_FLOAT_EQ(copy->GetValue(), 32.0f);
    // A copy still connected to the template's buttons would have moved the template to 12.
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<GUISlider>(system.GetPrefab(L"SL"))->GetValue(), 10.0f)
        << "the template's parts stay its own";

    // Loaded again (back to 30), each part still has one connection.
    copy->Load(GUITest::Parse(copyNode), true, nullptr);
    // 30 + 2 = 32. A second connection left by the reload would step twice and give 34.
    clickPlus(*copy);
    EXPECT_FLOAT_EQ(copy->GetValue(), 32.0f);

    const auto clone = std::dynamic_pointer_cast<GUISlider>(Engine::GUIWindow::CloneShared(copy, true));
    ASSERT_TRUE(clone);
    // The clone starts from the copy's 32, so its click gives 34 and must leave the copy alone.
    clickPlus(*clone);
    EXPECT_FLOAT_EQ(clone->GetValue(), 34.0f);
    EXPECT_FLOAT_EQ(copy->GetValue(), 32.0f);
    EXPECT_TRUE(std::dynamic_pointer_cast<GUISlider>(Engine::GUIWindow::CloneShared(copy, false)));

    const auto fromPlain = Find<GUISlider>(L"FROM_PLAIN");
    EXPECT_EQ(fromPlain->GetType(), Engine::GUIWindowType::SLIDER);
    EXPECT_TRUE(fromPlain->FindSubWindow(L"PART")) << "a plain template is applied with its sub-windows";
}

TEST_F(Slider, RemovingAllButItsOwnPartsKeepsTheFive)
{
    const auto slider = LoadSlider(L"");
    auto extra = std::make_shared<Engine::GUIWindow>(&system);
    // The constructor cannot know the shared pointer that will own the window, so it is handed
    // over before the window is added.
    extra->SetSharedThis(extra);
    extra->SetName(L"EXTRA");
    ASSERT_TRUE(slider->AddSubWindow(extra));
    slider->RemoveAllSubWindows(true);
    std::vector<std::wstring> names;
    for (const Ptr& child : slider->GetSubWindows())
        names.push_back(child->GetName());
    // KNOB is not listed because it is a child of RAIL and stays inside it; EXTRA is the one
    // removed.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"MINUS", L"PLUS", L"RAIL", L"LABEL"}));
    slider->RemoveAllSubWindows(false);
    EXPECT_TRUE(slider->GetSubWindows().empty());
}

} // namespace WidgetTest
