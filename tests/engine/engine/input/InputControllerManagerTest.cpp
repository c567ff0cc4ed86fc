// Input controls and the controller manager: elements in priority order, consumption, checks
// once per input frame, starts, holds and stops.

#include "engine/engine/input/InputControllerManager.h"

#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/input/ActiveInputElement.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "InputControlFixture.h"

namespace {

using Log = std::vector<std::wstring>;

// Logs its name for every key-down and control event it receives; onEvent may act and consume
// any key event.
class RecordingElement : public Engine::ActiveInputElement, public SigSlot::has_slots {
public:
    RecordingElement(const std::wstring& name, Log& log)
        : m_log(log)
    {
        // The name goes in front of each log entry, so one log shared by several elements shows
        // who received what, and in which order.
        SetName(name);
    }

    bool onKeyDown(Engine::KeyState&, Engine::VirtualKeyCode::Enumeration, Engine::ProcessedList&) override
    {
        return Record(L"");
    }
    // Not logged, consumed as the key-down is.
    bool onKeyHold(Engine::KeyState&, Engine::VirtualKeyCode::Enumeration, Engine::ProcessedList&) override
    {
        // The hook still runs, so a consuming element also holds back key-hold and key-up events,
        // although they leave no entry in the log.
        return onEvent ? onEvent() : false;
    }
    bool onKeyUp(Engine::KeyState&, Engine::VirtualKeyCode::Enumeration, Engine::ProcessedList&) override
    {
        return onEvent ? onEvent() : false;
    }
    bool onControlStart(Engine::InputControl& control, Engine::ProcessedList&) override
    {
        return Record(L" start " + control.GetName());
    }
    bool onControlHold(Engine::InputControl& control, Engine::ProcessedList&) override
    {
        return Record(L" hold " + control.GetName());
    }
    bool onControlStop(Engine::InputControl& control, Engine::ProcessedList&) override
    {
        return Record(L" stop " + control.GetName());
    }

    std::function<bool()> onEvent;

private:
    bool Record(const std::wstring& what)
    {
        // The entry is written before the hook runs, so an element is logged even if its hook
        // consumes the event or changes the registrations. Without a hook the event is passed on.
        m_log.push_back(GetName() + what);
        return onEvent ? onEvent() : false;
    }

    Log& m_log;
};

class ControlRecorder : public SigSlot::has_slots {
public:
    explicit ControlRecorder(Engine::InputControl& control)
    {
        control.StartSignal.connect(this, &ControlRecorder::onStart);
        control.HoldSignal.connect(this, &ControlRecorder::onHold);
        control.StopSignal.connect(this, &ControlRecorder::onStop);
    }
    int onStart(Engine::InputControl&, Engine::ProcessedList& p) { return Add(L"start", p); }
    int onHold(Engine::InputControl&, Engine::ProcessedList& p) { return Add(L"hold", p); }
    int onStop(Engine::InputControl& c, Engine::ProcessedList& p)
    {
        // The values are copied during the signal, since that is the moment a listener would read
        // them.
        stopValue = c.GetState().value;
        stopStrength = c.GetState().strength;
        return Add(L"stop", p);
    }

    Log events;
    // The tests expect 0 at a stop, so -1 shows that no stop has arrived.
    float stopValue = -1.0f;
    float stopStrength = -1.0f;

private:
    int Add(const wchar_t* what, Engine::ProcessedList& processed)
    {
        events.push_back(std::wstring(what) + L" " + processed.GetName());
        return 0;
    }
};

class InputControllerManagerTest : public InputTests::InputControlTest {
protected:
    // With ONLY_THESE off, the control also holds while other keys are down, so tests can press
    // several keys without stopping it.
    static constexpr const wchar_t* kKeyA =
        L"<CONTROL NAME=\"KEY_A\"><KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_A|\"</KEYCOMBO></KOMBO></CONTROL>";
    static constexpr const wchar_t* kKeyB =
        L"<CONTROL NAME=\"KEY_B\"><KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_B|\"</KEYCOMBO></KOMBO></CONTROL>";

    ~InputControllerManagerTest() override
    {
        // The list does not say how an element was registered, so both removals are tried. This
        // runs before the base fixture empties the shared manager.
        for (RecordingElement* element : registered) {
            manager.RemoveKeyInputElement(element);
            manager.RemoveActiveInputElement(element);
        }
    }
    void RegisterKeyElement(RecordingElement& element)
    {
        manager.AddKeyInputElement(&element);
        registered.push_back(&element);
    }
    // One input step of 10 ms, the amount the duration check further down expects.
    void Step() { manager.Update(0.01f); }

    Log log;
    std::vector<RecordingElement*> registered;
};

TEST_F(InputControllerManagerTest, ElementsReceiveEventsByPriorityThenRegistrationOrder)
{
    RecordingElement none(L"none", log), five(L"five", log), zero(L"zero", log), fiveAgain(L"five again", log);
    // The priority comes from the loaded attribute here and from the setter below, and both must
    // sort alike. Smaller numbers are served first; equal ones keep their order of registration.
    five.Load(InputTests::ParseNode(L"<E NAME=\"five\" PRIORITY=\"5\"/>"));
    fiveAgain.SetPriority(5);
    zero.SetPriority(0);
    for (RecordingElement* element : {&none, &five, &zero, &fiveAgain})
        RegisterKeyElement(*element);
    // Registering the same element a second time must not deliver the event to it twice.
    RegisterKeyElement(zero);
    keys->KeyPressed('X');
    EXPECT_EQ(log, (Log{L"zero", L"five", L"five again", L"none"}));
    EXPECT_EQ(five.GetPriority(), 5u);
    // An element without a priority has the largest possible value, which puts it behind every
    // element that set a smaller one.
    EXPECT_EQ(none.GetPriority(), 0xFFFFFFFFu);
}

TEST_F(InputControllerManagerTest, AConsumingElementStopsTheEventAndNoCheckRuns)
{
    LoadControls(kKeyA);
    RecordingElement first(L"first", log), second(L"second", log);
    first.SetPriority(1);
    first.onEvent = [] { return true; };
    RegisterKeyElement(first);
    RegisterKeyElement(second);
    keys->KeyPressed('A');
    EXPECT_EQ(log, (Log{L"first"}));
    // A check would have found the key down and started the control, so an inactive control shows
    // that the consumed event triggered none.
    EXPECT_FALSE(Control(L"KEY_A").GetState().active);

    // With checks deferred, an event normally leaves a check pending for the next update. The
    // release and the press are both consumed, so neither may leave one.
    manager.SetCheckOnEvent(false);
    keys->KeyReleased('A');
    keys->KeyPressed('A');
    EXPECT_FALSE(manager.IsCheckPending()) << "a consumed event asks for no check either";
}

TEST_F(InputControllerManagerTest, AnElementRemovedDuringTheEventIsSkippedAndOneAddedWaits)
{
    RecordingElement first(L"first", log), removed(L"removed", log), added(L"added", log);
    first.SetPriority(1);
    bool acted = false;
    // The change is made while the manager is going through its elements for this very event. The
    // flag keeps the second key press from repeating it.
    first.onEvent = [&] {
        if (!acted) {
            manager.RemoveKeyInputElement(&removed);
            manager.AddKeyInputElement(&added);
            registered.push_back(&added);
            acted = true;
        }
        return false;
    };
    RegisterKeyElement(first);
    RegisterKeyElement(removed);
    keys->KeyPressed('A');
    EXPECT_EQ(log, (Log{L"first"}));
    keys->KeyPressed('B');
    // The element added during the first event gets the second one, and the removed element has
    // received neither.
    EXPECT_EQ(log, (Log{L"first", L"first", L"added"}));
}

TEST_F(InputControllerManagerTest, ACheckRunsOncePerInputFrame)
{
    LoadControls(kKeyA);
    Engine::InputControl& control = Control(L"KEY_A");
    // A new frame is begun by hand, so the first check really runs and uses up this frame.
    ++Engine::InputFrameCounter;
    control.Check(true);
    auto& state = static_cast<TestSupport::TestKeyState&>(KeyState());
    state.Press('A'); // no event: the counter stays
    control.Check(true);
    // The key is already down, but the control was checked in this frame, so the second check
    // returns without looking. After the next increment the same call finds the key.
    EXPECT_FALSE(control.GetState().active);
    ++Engine::InputFrameCounter;
    control.Check(true);
    EXPECT_TRUE(control.GetState().active);
    EXPECT_EQ(control.GetState().startFrame, Engine::InputFrameCounter.load());
}

TEST_F(InputControllerManagerTest, ADownKeyControlStartsHoldsEveryStepAndStopsAtZero)
{
    LoadControls(kKeyA);
    Engine::InputControl& control = Control(L"KEY_A");
    ControlRecorder recorder(control);
    RecordingElement element(L"cursor", log);
    // Active elements receive control events and key elements receive key events. This one is
    // registered only as active, so no bare "cursor" entry for the key-down appears in its log.
    manager.AddActiveInputElement(&element);
    registered.push_back(&element);

    keys->KeyPressed('A');
    EXPECT_FLOAT_EQ(control.GetState().value, 1.0f);
    Step();
    Step();
    keys->KeyReleased('A');
    Step();
    // Start and stop carry the list of the key event that caused them, while holds come from the
    // update. The step after the release adds no further hold.
    EXPECT_EQ(recorder.events, (Log{L"start KEYDOWN", L"hold INPUT_UPDATE", L"hold INPUT_UPDATE", L"stop KEYUP"}));
    EXPECT_EQ(log, (Log{L"cursor start KEY_A", L"cursor hold KEY_A", L"cursor hold KEY_A", L"cursor stop KEY_A"}));
    // Value and strength are already back at 0 when the stop signal is raised, so a listener can't
    // read the last held value from the state.
    EXPECT_FLOAT_EQ(recorder.stopValue, 0.0f);
    EXPECT_FLOAT_EQ(recorder.stopStrength, 0.0f);
    EXPECT_FALSE(control.GetState().active);
    // One step has passed since the stop, so the inactive time is that one step of 0.01 seconds.
    EXPECT_NEAR(control.GetState().inactiveDuration, 0.01, 1e-6);
}

TEST_F(InputControllerManagerTest, WithoutCheckOnEventABurstGivesOneCheckAtTheNextUpdate)
{
    LoadControls(kKeyA);
    // This text holds only the setting. KEY_A, loaded before it, stays in place.
    manager.Load(InputTests::ParseNode(L"<INPUT CHECK_ON_EVENT=\"0\"/>"));
    EXPECT_FALSE(manager.GetCheckOnEvent());
    Engine::InputControl& control = Control(L"KEY_A");
    ControlRecorder recorder(control);
    keys->KeyPressed('A');
    keys->KeyPressed('A');
    keys->CharacterTyped(L'a');
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(manager.IsCheckPending());
    // The three events have already moved the counter, so the value read here is the frame in
    // which the postponed check will run.
    const std::uint64_t before = Engine::InputFrameCounter.load();
    Step();
    EXPECT_FALSE(manager.IsCheckPending());
    // One update does both: the pending check starts the control, and the hold follows in the same
    // step. Three events give a single start.
    EXPECT_EQ(recorder.events, (Log{L"start INPUT_CHECK", L"hold INPUT_UPDATE"}));
    EXPECT_EQ(control.GetState().startFrame, before) << "checked before the counter moves";
}

TEST_F(InputControllerManagerTest, OnBankOneNothingStartsAndHoldsGoOn)
{
    LoadControls(std::wstring(kKeyA) + kKeyB);
    ControlRecorder a(Control(L"KEY_A"));
    ControlRecorder b(Control(L"KEY_B"));
    keys->KeyPressed('A');
    keys->SetBank(true);
    keys->KeyPressed('B');
    keys->KeyReleased('A');
    Step();
    keys->SetBank(false);
    // While bank one is set, pressing B starts nothing and releasing A stops nothing. The control
    // that was already active still gets its hold from the step.
    EXPECT_EQ(a.events, (Log{L"start KEYDOWN", L"hold INPUT_UPDATE"}));
    EXPECT_TRUE(b.events.empty());
}

TEST_F(InputControllerManagerTest, AControlHeldByAnAxisIsCheckedAgainEveryStep)
{
    LoadControls(L"<CONTROL NAME=\"X\"><KOMBO><MOUSEAXIS_KOMBO>\"|X|\"\"|PLUS_MINUS|\"</MOUSEAXIS_KOMBO></KOMBO></CONTROL>");
    ControlRecorder recorder(Control(L"X"));
    mouse->Move(4, 0);
    // The value is the plain movement of the pass, 4 units, with no scaling.
    EXPECT_FLOAT_EQ(Control(L"X").GetState().value, 4.0f);
    Step(); // still moving in this pass: a hold, and the re-check keeps it
    // The movement ends without any event, so only the check made during the update can notice it.
    // That is why the stop carries INPUT_CHECK and not MOVE.
    mouse->state.NewPass();
    Step(); // the hold, then the re-check finds no movement
    EXPECT_EQ(recorder.events, (Log{L"start MOVE", L"hold INPUT_UPDATE", L"hold INPUT_UPDATE", L"stop INPUT_CHECK"}));
}

TEST_F(InputControllerManagerTest, ALaterControlOfATakenNameIsDroppedAndRegistrationIsIdempotent)
{
    LoadControls(kKeyA);
    LoadControls(L"<CONTROL NAME=\"KEY_A\"><KOMBO><KEYCOMBO>\"|VKC_B|\"</KEYCOMBO></KOMBO></CONTROL>");
    // The key is still A, so the later definition was dropped as a whole and not merged into the
    // first. An index out of range throws here and fails the test.
    EXPECT_EQ(Control(L"KEY_A").GetKombos().at(0).keyKombos.at(0).keys.at(0), Engine::VirtualKeyCode::VKC_A);

    RecordingElement element(L"once", log);
    RegisterKeyElement(element);
    manager.AddKeyInputElement(&element);
    // A null pointer is ignored, like the repeated registration before it and the removal of an
    // unregistered element after it. The single log entry below confirms all three.
    manager.AddKeyInputElement(nullptr);
    RecordingElement stranger(L"stranger", log);
    manager.RemoveKeyInputElement(&stranger);
    keys->KeyPressed('C');
    EXPECT_EQ(log, (Log{L"once"}));
}

} // namespace

namespace {

// Device events on the thread that pumps the window and input steps on the input worker.
TEST_F(InputControllerManagerTest, EventsAndStepsOnTwoThreadsCountEveryFrameAndKeepTheControlConsistent)
{
    LoadControls(kKeyA);
    Engine::InputControl& control = Control(L"KEY_A");
    ControlRecorder recorder(control);
    constexpr int kRounds = 2000;
    const std::uint64_t before = Engine::InputFrameCounter.load();
    // The worker's steps send holds while this thread sends starts and stops. The recorder has no
    // lock of its own, so its log relies on the manager delivering signals one at a time.
    std::thread steps([&] {
        for (int i = 0; i < kRounds; ++i)
            manager.Update(0.001f);
    });
    for (int i = 0; i < kRounds; ++i) {
        keys->KeyPressed('A');
        keys->KeyReleased('A');
    }
    // The counter, the control and the log are read only after the worker has ended, so nothing
    // changes during the checks. Four frames a round give 4 * 2000 = 8000.
    steps.join();
    // Each round: KeyDown, KeyHold and KeyUp, and one step.
    EXPECT_EQ(Engine::InputFrameCounter.load() - before, 4u * kRounds);
    // The last key event is a release, so the control has to end inactive no matter how the
    // remaining steps fell.
    EXPECT_FALSE(control.GetState().active);
    std::size_t starts = 0, stops = 0;
    // Holds are left out of the count because their number depends on how the threads interleave.
    // Starts and stops must match the rounds exactly, as checks run on every event.
    for (const std::wstring& event : recorder.events) {
        starts += event.starts_with(L"start") ? 1 : 0;
        stops += event.starts_with(L"stop") ? 1 : 0;
    }
    EXPECT_EQ(starts, static_cast<std::size_t>(kRounds));
    EXPECT_EQ(stops, static_cast<std::size_t>(kRounds));
}

} // namespace

namespace {

TEST_F(InputControllerManagerTest, AControlSavesWhatItLoadedAndANamelessOneKeepsItsDefaultName)
{
    LoadControls(std::wstring(kKeyA) + L"<CONTROL><KOMBO/></CONTROL>");
    Engine::XML::Node saved(L"CONTROL");
    Control(L"KEY_A").Save(saved);
    // This control is built directly, and not by the manager's loading, so the name KEY_A being
    // taken there does not get in the way.
    Engine::InputControl reloaded(&manager);
    reloaded.Load(saved);
    EXPECT_EQ(reloaded.GetName(), L"KEY_A");
    Engine::XML::Node again(L"CONTROL");
    reloaded.Save(again);
    // Comparing the second save with the first shows that a load loses nothing that a save writes.
    // The name is checked separately, since two saves lacking it would also be equal.
    EXPECT_EQ(Engine::XML::NodeFile::ToText(again), Engine::XML::NodeFile::ToText(saved));
    ASSERT_TRUE(manager.GetInputControl(L"INPUTCONTROL"));
    // Its one empty set holds at every check.
    ++Engine::InputFrameCounter;
    // Without the new frame the check could be skipped as already done, and the control would stay
    // inactive.
    Control(L"INPUTCONTROL").Check(false);
    EXPECT_TRUE(Control(L"INPUTCONTROL").GetState().active);
    // The control is active although its strength is far below 0, so code must not take a positive
    // strength as the sign of an active control.
    EXPECT_FLOAT_EQ(Control(L"INPUTCONTROL").GetState().strength, -10000.0f);
}

} // namespace
