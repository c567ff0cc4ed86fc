// Trigger constraints: timelines in input frames (arming, window and control events, menu
// updates) and the signals they give, sub-constraints and their ids, the toggle, the factory.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuFixture.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/ToggleMenuTriggerConstraint.h"
#include "support/EngineReset.h"

namespace {

using MenuTest::MenuScreen;
using MenuTest::Parse;
using Menues::MenuTriggerConstraint;

// The signals one constraint gave, "S:id", "A:id", "E:id".
struct TriggerLog : SigSlot::has_slots {
    std::vector<std::wstring> lines;
    void Watch(MenuTriggerConstraint& trigger)
    {
        // All three signals go to one list, so the text shows their order as well as their number.
        trigger.StartSignal.connect(this, &TriggerLog::onStart);
        trigger.ActiveSignal.connect(this, &TriggerLog::onActive);
        trigger.EndSignal.connect(this, &TriggerLog::onEnd);
    }
    int onStart(const std::wstring& id) { return Add(L"S:", id); }
    int onActive(const std::wstring& id) { return Add(L"A:", id); }
    int onEnd(const std::wstring& id) { return Add(L"E:", id); }
    int Add(const wchar_t* what, const std::wstring& id)
    {
        lines.push_back(what + id);
        return 0;
    }
    std::wstring Text() const
    {
        std::wstring text;
        // A blank goes between entries, not before the first; a constraint without an id leaves a
        // bare "S:".
        for (const std::wstring& line : lines)
            text += (text.empty() ? L"" : L" ") + line;
        return text;
    }
};

// A window W, the control "CONTROL_A" and a constraint read from its node.
struct TriggerRig {
    explicit TriggerRig(const std::wstring& node, bool waitForInitialInput = true)
        : screen(MenuTest::Window(L"W"))
    {
        // The global frame counter starts at a fixed 5, so a case that arms with 'a' and then
        // plays '+' sees its next events in frame 6.
        Engine::InputFrameCounter = 5;
        // CONTROL_A has to exist before the trigger is made, as a name without a control makes no
        // combo. Its key is never pressed here: the steps set the control's state by hand.
        Engine::MyEngine::Instance().GetInputControllerManager()->Load(Parse(
            L"<INPUT><CONTROL NAME=\"CONTROL_A\"><KOMBO><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO></CONTROL></INPUT>"));
        control = Engine::MyEngine::Instance().GetInputControllerManager()->GetInputControl(L"CONTROL_A");
        screen.Load(std::wstring(L"<MENUS TRIGGERS_WAIT_FOR_INITIAL_INPUT=\"") + (waitForInitialInput ? L"1" : L"0") +
                    L"\"/>");
        // Made last, when its window, control and menu settings are there, and watched before it
        // is armed, so the log misses no signal.
        trigger = MenuTriggerConstraint::CreateFromNode(screen.manager.get(), Parse(node));
        log.Watch(*trigger);
    }
    ~TriggerRig()
    {
        // Disarm while the window, the control and the log still exist, then put the global
        // counter back for the tests that follow.
        trigger->Deactivate();
        Engine::InputFrameCounter = 0;
    }

    // Runs a timeline: '+' next input frame, 'a' arm, 'd' disarm, 'c' click, 'C' click with
    // ACTION2, 'x' double click, 'f' focus gained, 'l' focus lost, 't' text changed, 'u' menu
    // update, 'p' the control pressed (its start event), 'h' its hold event, 'r' released.
    std::wstring Play(std::string_view timeline)
    {
        const auto window = screen.Find(L"W");
        for (const char step : timeline) {
            // A new list for each step, so a mark left by one event does not reach the next.
            Engine::ProcessedList processed;
            switch (step) {
            case '+': ++Engine::InputFrameCounter; break;
            case 'a': trigger->Activate(); break;
            case 'd': trigger->Deactivate(); break;
            case 'c': window->sigClick.emit(window.get(), Engine::CursorAction::ACTION1); break;
            case 'C': window->sigClick.emit(window.get(), Engine::CursorAction::ACTION2); break;
            case 'x': window->sigDoubleClick.emit(window.get(), Engine::CursorAction::ACTION1); break;
            case 'f':
                // The focus time is written by hand, above the 0.5 that the FOCUS_TIME case asks
                // for.
                window->GetState().focusTime = 1.0f;
                window->sigFocusGained.emit(window.get());
                break;
            case 'l': window->sigFocusLost.emit(window.get()); break;
            case 't': window->GetText().SignalTextChanged.emit(window.get()); break;
            case 'u': trigger->checkDoEvents(0.02); break;
            // The state is set before the event, so the trigger finds the control as the input
            // step would leave it. Of the three control steps only 'p' writes the start frame; a
            // hold or a release keeps the one from the press.
            case 'p': SetControl(true), trigger->onControlStart(*control, processed); break;
            case 'h': KeepControl(), trigger->onControlHold(*control, processed); break;
            case 'r': SetControl(false), trigger->onControlStop(*control, processed); break;
            default: ADD_FAILURE() << "unknown step " << step;
            }
        }
        // The whole log since the rig was made, not just what this call added.
        return log.Text();
    }
    // Still held in this frame, since its start.
    void KeepControl()
    {
        control->Check(false);
        control->GetState().active = true;
    }
    // The control's state as the input step leaves it: checked in this frame, then set.
    void SetControl(bool active)
    {
        control->Check(false);
        control->GetState().active = active;
        if (active)
            control->GetState().startFrame = Engine::InputFrameCounter;
    }

    // Declared first and so destroyed last: the trigger was made with a plain pointer to this
    // screen's manager.
    MenuScreen screen;
    std::shared_ptr<Engine::InputControl> control;
    std::shared_ptr<MenuTriggerConstraint> trigger;
    TriggerLog log;
};

struct TimelineCase {
    const char* what;
    std::wstring trigger;
    std::string timeline;
    std::wstring signals;
    // True makes the triggers wait for a first input; a control's start then only opens the gate
    // and is not counted itself.
    bool waitForInitialInput = true;
};

// Used alone and as a sub-constraint; its id "go" shows in the log which constraint gave the
// signal.
const std::wstring kClick = L"<TRIGGER NAME=\"T\" MODE=\"GUI_ACTION1\" ID_VALUE=\"go\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>";

TEST(TriggerTest, TimelinesOfEventsGiveTheirSignals)
{
    // Frames count from 5. In "a+cu+u" the click in frame 6 gives S, the update in the same frame
    // A, and the update in frame 7 E. In "a+p+h+r" the press in 6 only opens the gate, the hold in
    // 7 gives S and the release in 8 E. A second double click while the trigger holds gives one
    // more A, not a new S.
    const std::vector<TimelineCase> cases = {
        {"a click is a pulse: start, active at the next update, end in a later frame", kClick, "a+cu+u", L"S:go A:go E:go"},
        {"ACTION2 does not count for GUI_ACTION1", kClick, "a+Cu+u", L""},
        {"a click in the arming frame does not count", kClick, "acu", L""},
        {"with the flank it does",
         L"<TRIGGER MODE=\"GUI_ACTION1\" CHECK_ONACTIVEFLANKE=\"1\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>", "ac",
         L"S:"},
        {"a double click holds until disarmed",
         L"<TRIGGER MODE=\"GUI_ACTION1_DBL\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>", "a+xu+u+xu+d", L"S: A: A: A: A:"},
        {"the focus counts once held for FOCUS_TIME",
         L"<TRIGGER MODE=\"GUI_FOCUS\" FOCUS_TIME=\"0.5\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>", "a+f+l", L"S: E:"},
        {"a focus change in a frame already evaluated waits for the next frame",
         L"<TRIGGER MODE=\"GUI_FOCUS\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>", "a+uf+u", L"S:"},
        {"a text change is a pulse", L"<TRIGGER MODE=\"GUI_TEXT_CHANGED\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>",
         "a+t+u+u", L"S: A: E:"},
        {"a window that is not there leaves a trigger that holds while armed",
         L"<TRIGGER MODE=\"GUI_ACTION1\"><GUIWINDOWS>\"|NOWHERE|\"</GUIWINDOWS></TRIGGER>", "a+u", L"S: A:"},
        {"the control counts from the hold after the start that opened the gate",
         L"<TRIGGER MODE=\"INPUT_CONTROL\"><INPUTCOMBO>\"|CONTROL_A|\"</INPUTCOMBO></TRIGGER>", "a+p+h+r", L"S: E:"},
        {"without the gate the start counts",
         L"<TRIGGER MODE=\"INPUT_CONTROL\"><INPUTCOMBO>\"|CONTROL_A|\"</INPUTCOMBO></TRIGGER>", "a+p+r", L"S: E:", false},
        {"an unknown control makes no combo: true while armed",
         L"<TRIGGER MODE=\"INPUT_CONTROL\"><INPUTCOMBO>\"|NO_SUCH_CONTROL|\"</INPUTCOMBO></TRIGGER>", "a", L"S:"},
        {"a null trigger starts on every arming", L"<TRIGGER TYPE=\"NULL\" ID_VALUE=\"n\"/>", "ad+a", L"S:n S:n"},
        {"OR 0 means AND: the own condition and every sub-constraint",
         L"<TRIGGER OR=\"0\"><TRIGGER TYPE=\"NULL\" ID_VALUE=\"a\"/>" + kClick + L"</TRIGGER>", "a+c", L"S:go"},
        {"OR: the id of the last sub-constraint that holds; the parent checks as each one arms",
         L"<TRIGGER OR=\"1\"><TRIGGER TYPE=\"NULL\" ID_VALUE=\"a\"/><TRIGGER TYPE=\"NULL\" ID_VALUE=\"b\"/></TRIGGER>", "a",
         L"S:b A:b S:b"},
        {"AND given as well overrides OR",
         L"<TRIGGER OR=\"1\" AND=\"1\"><TRIGGER TYPE=\"NULL\"/>" + kClick + L"</TRIGGER>", "a+u", L""},
        {"disarming a trigger that holds emits nothing", L"<TRIGGER TYPE=\"NULL\"/>", "ad", L"S:"},
        {"a toggle turns on at one press and off at the next",
         L"<TRIGGER TYPE=\"TOGGLE\" MODE=\"INPUT_CONTROL\"><INPUTCOMBO>\"|CONTROL_A|\"</INPUTCOMBO></TRIGGER>",
         "a+p+h+r+p+h+r", L"S: A: E:"},
    };
    for (const TimelineCase& test : cases) {
        SCOPED_TRACE(test.what);
        // A rig per case: the log and the frame counter start over, and the destructor disarms the
        // trigger even when a check fails.
        TriggerRig rig(test.trigger, test.waitForInitialInput);
        EXPECT_EQ(rig.Play(test.timeline), test.signals);
    }
}

// Frame 0 must serve as an arming frame like any other: armed and updated in 0, the trigger still
// takes the click in frame 1.
TEST(TriggerTest, AFlankTriggerArmedInFrameZeroStillCountsLaterEvents)
{
    TriggerRig rig(L"<TRIGGER MODE=\"GUI_ACTION1\" CHECK_ONACTIVEFLANKE=\"1\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></TRIGGER>");
    // Must follow the rig's constructor, which sets the counter to 5.
    Engine::InputFrameCounter = 0;
    EXPECT_EQ(rig.Play("au+c"), L"S:");
}

TEST(TriggerTest, AControlStartThatChangesTheStateMarksTheProcessedList)
{
    // Made without the gate, so the start itself turns the trigger on and the list can be checked
    // right after it.
    TriggerRig rig(L"<TRIGGER MODE=\"INPUT_CONTROL\"><INPUTCOMBO>\"|CONTROL_A|\"</INPUTCOMBO></TRIGGER>", false);
    rig.Play("a+");
    rig.SetControl(true);
    Engine::ProcessedList processed;
    rig.trigger->onControlStart(*rig.control, processed);
    EXPECT_TRUE(processed.IsChanged());
    Engine::ProcessedList again;
    rig.trigger->onControlHold(*rig.control, again);
    EXPECT_FALSE(again.IsChanged()) << "still true: nothing changed";
}

TEST(TriggerTest, TheFactoryTakesTheExactTypeAndATogglesListsComeFromItsCombos)
{
    MenuScreen screen;
    const auto kind = [&screen](const std::wstring& type) {
        const auto made = MenuTriggerConstraint::CreateFromNode(screen.manager.get(), Parse(L"<TRIGGER " + type + L"/>"));
        // typeid names the class of the object made when it gets a reference to a polymorphic
        // type; on the shared pointer it would name the pointer.
        const MenuTriggerConstraint& object = *made;
        return std::string(typeid(object).name());
    };
    const std::string base = typeid(Menues::BaseMenuTriggerConstraint).name();
    EXPECT_EQ(kind(L"TYPE=\"NULL\""), typeid(Menues::NullMenuTriggerConstraint).name());
    EXPECT_EQ(kind(L"TYPE=\"TOGGLE\""), typeid(Menues::ToggleMenuTriggerConstraint).name());
    // Wrong case, empty, absent and unknown types fall back to the base kind.
    for (const wchar_t* other : {L"TYPE=\"null\"", L"TYPE=\"\"", L"", L"TYPE=\"BASE\""})
        EXPECT_EQ(kind(other), base) << std::wstring(other).size();

    // The rig supplies CONTROL_A, without which no combo would be made and the lists would be
    // empty.
    TriggerRig rig(L"<TRIGGER TYPE=\"TOGGLE\"><INPUTCOMBO>\"|CONTROL_A|\"</INPUTCOMBO></TRIGGER>");
    const auto& toggle = static_cast<const Menues::ToggleMenuTriggerConstraint&>(*rig.trigger);
    EXPECT_EQ(toggle.GetActivationCombos().size(), 1u) << "copied from INPUTCOMBO";
    EXPECT_EQ(toggle.GetDeactivationCombos().size(), 1u) << "copied from the activation combos";
}

TEST(TriggerTest, APrefabLendsItsSettingsAndTheNodeAddsToThem)
{
    MenuScreen screen(MenuTest::Window(L"W") + MenuTest::Window(L"V"));
    screen.Load(L"<MENUS><PREFAB><TRIGGERS><TRIGGER NAME=\"CLICK\" MODE=\"GUI_ACTION1\" OR=\"0\">"
                L"<GUIWINDOWS>\"|W|\"</GUIWINDOWS><TRIGGER TYPE=\"NULL\"/></TRIGGER></TRIGGERS></PREFAB></MENUS>");
    // The node gives only PREFAB, a new MODE and a window, so the AND from OR 0 and the
    // sub-constraint can come only from the prefab.
    const auto copy = MenuTriggerConstraint::CreateFromNode(
        screen.manager.get(), Parse(L"<TRIGGER PREFAB=\"CLICK\" MODE=\"GUI_ACTION2\"><GUIWINDOWS>\"|V|\"</GUIWINDOWS></TRIGGER>"));
    EXPECT_EQ(copy->GetMode(), 4) << "MODE replaces the prefab's";
    EXPECT_TRUE(copy->IsAnd());
    EXPECT_EQ(copy->GetSubConstraints().size(), 1u);
    // Each has its own sub-constraint object, so state kept in one cannot show up in the other.
    EXPECT_NE(copy->GetSubConstraints().front(), screen.manager->GetTriggerPrefab(L"CLICK")->GetSubConstraints().front())
        << "a fresh copy";
    // The name is not lent: without NAME in the node it is the default, not CLICK.
    EXPECT_EQ(copy->GetName(), L"UNNAMED");
}

} // namespace
