// The check box: its state and signals, one-way clicks and radio groups, what counts as a
// toggling click, loading, copies and templates.

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUIWidgetFixture.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace WidgetTest {

using CursorTest::CursorAction;
using Engine::GUICheckBoxButton;

// A 40-pixel box at (x, 300) that blends to ON or OFF; params go into CHECKBOX_PARAMS.
std::wstring Box(const std::wstring& name, int x, const std::wstring& params, const std::wstring& inner = L"",
                 const std::wstring& attributes = L"")
{
    // The shape is written in fractions of a parent 1000 wide and 500 high: x = 600 becomes L
    // 0.600000 and R 0.640000, while T 0.6 and B 0.68 put the box between 300 and 340.
    const std::wstring l = std::to_wstring(x / 1000.0f);
    const std::wstring r = std::to_wstring((x + 40) / 1000.0f);
    // DEFAULT and OFF share shape and options, and ON differs from them just by its alpha of 0.5,
    // so the state shows in the goal's name and not in the box's place. Extra attributes such as
    // PREFAB go into the WINDOW tag, params into the CHECKBOX_PARAMS tag, and a CHECKGROUP between
    // that element's tags.
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"CHECKBOX\" " + attributes +
           L"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\"><RELATIV L=\"" + l + L"\" T=\"0.6\" R=\"" + r +
           L"\" B=\"0.68\"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"O\" "
           L"INPUT_FOCUS_FLAGS=\"NORMAL\"/><OPTION_GOAL NAME=\"LIT\" INPUT_FOCUS_FLAGS=\"NORMAL\" ALPHA=\"0.5\"/>"
           L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\" OPTIONS=\"O\"/><ANIM_GOAL NAME=\"ON\" "
           L"SHAPE=\"P\" OPTIONS=\"LIT\"/><ANIM_GOAL NAME=\"OFF\" SHAPE=\"P\" OPTIONS=\"O\"/></ANIM_GOALS>"
           L"</WINDOW_PARAMS><CHECKBOX_PARAMS GOAL_CHECKED=\"ON\" GOAL_UNCHECKED=\"OFF\" " +
           params + L">" + inner + L"</CHECKBOX_PARAMS></WINDOW>";
}

// Three radio boxes R1 (600), R2 (660), R3 (720), each naming the other two.
std::wstring RadioGroup(const std::wstring& firstExtra = L"")
{
    const auto group = [](const wchar_t* a, const wchar_t* b) {
        // A group is a list of quoted names, each between bars: R2 and R3 give "|R2|" "|R3|". The
        // order in the list matters, since the boxes are unchecked in that order.
        return std::wstring(L"<CHECKGROUP>\"|") + a + L"|\" \"|" + b + L"|\"</CHECKGROUP>";
    };
    // The extra params reach R1 alone. The space after ONE_WAY_CLICK="1" keeps them apart from
    // that attribute and has to stay.
    return Box(L"R1", 600, L"ONE_WAY_CLICK=\"1\" " + firstExtra, group(L"R2", L"R3")) +
           Box(L"R2", 660, L"ONE_WAY_CLICK=\"1\"", group(L"R1", L"R3")) +
           Box(L"R3", 720, L"ONE_WAY_CLICK=\"1\"", group(L"R1", L"R2"));
}

// Writes the three signals of any number of watched boxes into one log, so that a test can compare
// the order across boxes as well as within one box.
struct BoxSignals : SigSlot::has_slots {
    std::vector<std::wstring> log;
    void Watch(GUICheckBoxButton& box)
    {
        box.signalChanged.connect(this, &BoxSignals::OnChanged);
        box.signalChecked.connect(this, &BoxSignals::OnChecked);
        box.signalUnchecked.connect(this, &BoxSignals::OnUnchecked);
    }
    int OnChanged(GUICheckBoxButton& box, bool checked)
    {
        log.push_back(L"changed " + box.GetName() + (checked ? L" 1" : L" 0"));
        return 0;
    }
    int OnChecked(GUICheckBoxButton& box)
    {
        log.push_back(L"checked " + box.GetName());
        return 0;
    }
    int OnUnchecked(GUICheckBoxButton& box)
    {
        log.push_back(L"unchecked " + box.GetName());
        return 0;
    }
};

class CheckBox : public WidgetFixture {
protected:
    std::shared_ptr<GUICheckBoxButton> Load(const std::wstring& windows, const std::wstring& watched)
    {
        LoadGUI(L"<GUI>" + windows + L"</GUI>");
        auto box = Find<GUICheckBoxButton>(watched);
        return box;
    }
    // A click at the box's middle; the marks of the release.
    std::shared_ptr<Engine::ProcessedList> Click(const GUICheckBoxButton& box,
                                                 CursorAction::Enumeration action = CursorAction::ACTION1,
                                                 double held = 0.0)
    {
        // The mean of two opposite corners is the middle of the box, so a box from 600 to 640 is
        // pressed at x = 620.
        const Engine::QUAD<float>& quad = box.GetQuad();
        const cml::vector2f centre = (quad.c0 + quad.c2) * 0.5f;
        PressAt(centre[0], centre[1], action);
        // The time between press and release decides whether this is a click: 0 seconds counts as
        // one, while the one second used below is a long press that toggles nothing.
        Step(held);
        return Release(action);
    }
    // The check states in the order of the names: 1 is checked, -1 is unchecked and 0 is a box
    // that was not set either way yet.
    std::vector<std::int32_t> States(std::initializer_list<const wchar_t*> names)
    {
        std::vector<std::int32_t> states;
        for (const wchar_t* name : names)
            states.push_back(Find<GUICheckBoxButton>(name)->GetCheckState());
        return states;
    }

    // GoogleTest builds a new fixture for every test, so the log starts empty; within a test it
    // has to be cleared by hand between steps.
    BoxSignals signals;
};

TEST_F(CheckBox, ARadioGroupChecksTheClickedBoxAndUnchecksTheOthersInOrder)
{
    Load(RadioGroup(), L"R1");
    for (const wchar_t* name : {L"R1", L"R2", L"R3"})
        signals.Watch(*Find<GUICheckBoxButton>(name));
    EXPECT_EQ(States({L"R1", L"R2", L"R3"}), (std::vector<std::int32_t>{0, 0, 0}));

    const auto taken = Click(*Find<GUICheckBoxButton>(L"R2"));
    EXPECT_EQ(taken->GetCount(L"GUI"), 1u);
    // R1 and R3 go from 0 to -1 and therefore signal, in the order of R2's group. The clicked box
    // comes last, and "changed" precedes the more specific signal in each pair.
    EXPECT_EQ(signals.log, (std::vector<std::wstring>{L"changed R1 0", L"unchecked R1", L"changed R3 0",
                                                      L"unchecked R3", L"changed R2 1", L"checked R2"}))
        << "boxes never set count as changing";
    EXPECT_EQ(Find(L"R2")->GetCurrentGoalName(), L"ON");
    EXPECT_EQ(Find(L"R1")->GetCurrentGoalName(), L"OFF");

    signals.log.clear();
    const auto notTaken = Click(*Find<GUICheckBoxButton>(L"R2"));
    EXPECT_EQ(notTaken->GetCount(L"GUI"), 0u) << "a click that toggles nothing is not taken";
    EXPECT_TRUE(signals.log.empty());

    Click(*Find<GUICheckBoxButton>(L"R1"));
    // R3 is already at -1 from the first click, so it stays silent this time and just R2 and R1
    // appear.
    EXPECT_EQ(signals.log, (std::vector<std::wstring>{L"changed R2 0", L"unchecked R2", L"changed R1 1", L"checked R1"}));
    EXPECT_EQ(States({L"R1", L"R2", L"R3"}), (std::vector<std::int32_t>{1, -1, -1}));
}

TEST_F(CheckBox, CheckedBesideTheGroupAtLoadLeavesTheGroupAlone)
{
    Load(RadioGroup(L"CHECKED=\"1\""), L"R1");
    // Loading with CHECKED sets R1 without going through its group: the others stay at 0, where a
    // click on R1 would have taken them to -1.
    EXPECT_EQ(States({L"R1", L"R2", L"R3"}), (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(Find(L"R1")->GetCurrentGoalName(), L"ON");
}

TEST_F(CheckBox, OneWayClicksAndWhatNeverToggles)
{
    // One click per case. The state before it comes from loading: no CHECKED gives 0, "1" gives 1
    // and "0" gives -1.
    struct Case {
        const wchar_t* name;
        const wchar_t* params;
        CursorAction::Enumeration action;
        double held;
        std::int32_t before;
        std::int32_t after;
    } cases[] = {
        {L"a first click checks", L"", CursorAction::ACTION1, 0.0, 0, 1},
        {L"a click toggles", L"CHECKED=\"1\"", CursorAction::ACTION1, 0.0, 1, -1},
        {L"one way up keeps it checked", L"CHECKED=\"1\" ONE_WAY_CLICK=\"1\"", CursorAction::ACTION1, 0.0, 1, 1},
        {L"one way down unchecks", L"CHECKED=\"1\" ONE_WAY_CLICK=\"-1\"", CursorAction::ACTION1, 0.0, 1, -1},
        {L"one way down never checks", L"CHECKED=\"0\" ONE_WAY_CLICK=\"-1\"", CursorAction::ACTION1, 0.0, -1, -1},
        {L"the second button never toggles", L"", CursorAction::ACTION2, 0.0, 0, 0},
        {L"a long press never toggles", L"", CursorAction::ACTION1, 1.0, 0, 0},
    };
    int x = 520;
    for (const Case& c : cases) {
        // Copies the name character by character into a narrow string, which works because the
        // case names are plain ASCII; keep new ones so.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        // Each case has its own name and place, from B520 to B820. The step of 50 is wider than
        // the 40 of a box.
        const std::wstring name = L"B" + std::to_wstring(x);
        const auto box = Load(Box(name, x, c.params), name);
        x += 50;
        EXPECT_EQ(box->GetCheckState(), c.before);
        const auto marks = Click(*box, c.action, c.held);
        EXPECT_EQ(box->GetCheckState(), c.after);
        // The release is marked as taken by the GUI exactly when the click changed the state, so a
        // refused click stays free for others.
        EXPECT_EQ(marks->GetCount(L"GUI"), c.before != c.after ? 1u : 0u);
    }
}

TEST_F(CheckBox, WithoutOneWayClickTheGroupHasNoEffect)
{
    const std::wstring group = L"<CHECKGROUP>\"|T2|\"</CHECKGROUP>";
    // T1 names T2 in its group but has no ONE_WAY_CLICK, so checking T1 leaves T2 checked and both
    // end at 1.
    Load(Box(L"T1", 600, L"", group) + Box(L"T2", 660, L"CHECKED=\"1\""), L"T1");
    Click(*Find<GUICheckBoxButton>(L"T1"));
    EXPECT_EQ(States({L"T1", L"T2"}), (std::vector<std::int32_t>{1, 1}));
}

TEST_F(CheckBox, SettingTheStateItHasDoesNothing)
{
    const auto box = Load(Box(L"S", 600, L"SPEED_CHECK=\"2\" SPEED_UNCHECK=\"4\""), L"S");
    signals.Watch(*box);
    // From 0 to checked is a change, so it starts a blend with SPEED_CHECK; the way back further
    // down uses SPEED_UNCHECK.
    box->SetChecked(true);
    EXPECT_TRUE(box->IsBlending());
    EXPECT_FLOAT_EQ(box->GetActiveRequest().speed, 2.0f);
    // The first blend has to end here, or the check after the second SetChecked(true) could not
    // tell a new blend from the old one.
    Step(1.0);
    EXPECT_FALSE(box->IsBlending());
    box->SetChecked(true);
    EXPECT_FALSE(box->IsBlending()) << "no blend";
    // Two calls with true leave one pair of signals, so the repeated call was silent.
    EXPECT_EQ(signals.log, (std::vector<std::wstring>{L"changed S 1", L"checked S"}));
    box->SetChecked(false);
    EXPECT_FLOAT_EQ(box->GetActiveRequest().speed, 4.0f);
    EXPECT_EQ(box->GetActiveRequest().goal, L"OFF");
}

TEST_F(CheckBox, GroupsFindBoxesByPathAndPassOverOtherWindows)
{
    // The group names a box inside a panel by its path, and a plain window of a box's name.
    const std::wstring group = L"<CHECKGROUP>\"|HOLDER|INNER|\" \"|PLAIN|\"</CHECKGROUP>";
    Load(Box(L"OUTER", 600, L"ONE_WAY_CLICK=\"1\"", group) + L"<WINDOW NAME=\"HOLDER\">" +
             Box(L"INNER", 0, L"CHECKED=\"1\"") + L"</WINDOW><WINDOW NAME=\"PLAIN\"/>",
         L"OUTER");
    // The state is set directly and not by a click, and the group is still unchecked: INNER goes
    // from 1 to -1. PLAIN is found by name but is no check box, so it is skipped without stopping
    // the rest.
    Find<GUICheckBoxButton>(L"OUTER")->SetChecked(true);
    EXPECT_EQ(States({L"OUTER", L"INNER"}), (std::vector<std::int32_t>{1, -1}));
}

TEST_F(CheckBox, CopiesTakeTheStateSilentlyAndOnlyABoxIsATemplate)
{
    // The levels and the capture have to be in place before Load, because the messages compared at
    // the end are written while loading.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    Load(L"<PREFAB>" + Box(L"TEMPLATE", 600, L"CHECKED=\"1\" ONE_WAY_CLICK=\"1\"", L"<CHECKGROUP>\"|A|\"</CHECKGROUP>") +
             L"<WINDOW NAME=\"PLAIN\"><WINDOW NAME=\"PART\"/></WINDOW></PREFAB>" +
             Box(L"COPY", 600, L"", L"<CHECKGROUP>\"|B|\"</CHECKGROUP>", L"PREFAB=\"TEMPLATE\"") +
             Box(L"NOT_FROM_PLAIN", 660, L"", L"", L"PREFAB=\"PLAIN\""),
         L"COPY");
    const auto copy = Find<GUICheckBoxButton>(L"COPY");
    // COPY's own node gives neither CHECKED nor ONE_WAY_CLICK, so both values of 1 come from
    // TEMPLATE.
    EXPECT_EQ(copy->GetCheckState(), 1);
    EXPECT_EQ(copy->GetOneWayClick(), 1);
    EXPECT_EQ(copy->GetCheckGroup(), (std::vector<std::wstring>{L"A", L"B"})) << "the node's names after the template's";
    EXPECT_FALSE(Find(L"NOT_FROM_PLAIN")->FindSubWindow(L"PART")) << "a plain window is no template for a box";

    signals.Watch(*copy);
    const auto clone = std::dynamic_pointer_cast<GUICheckBoxButton>(Engine::GUIWindow::CloneShared(copy, false));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetType(), Engine::GUIWindowType::CHECKBOX);
    EXPECT_EQ(clone->GetCheckState(), 1);
    EXPECT_FALSE(clone->IsBlending());
    EXPECT_EQ(clone->GetCheckGroup(), copy->GetCheckGroup());
    EXPECT_TRUE(signals.log.empty());

    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        // The prefix is 36 characters long, so the search from 38 starts within the ID and finds
        // the space behind it, provided the ID has at least two characters. Cutting there drops
        // the changing ID and leaves " COPY: Loading finished!". Messages about the other boxes
        // are filtered out by name.
        if (message.starts_with(L"Engine::GUICheckBoxButton::Load ID: ") && message.find(L"COPY") != std::wstring::npos)
            lines.push_back(message.substr(message.find(L' ', 38)));
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L" COPY: Loading finished!"}));
}

} // namespace WidgetTest
