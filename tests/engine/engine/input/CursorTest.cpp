// The cursor as an element of the controller manager: actions, double starts, position
// controls and what reaches the GUI systems.

#include "engine/engine/input/Cursor.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "InputControlFixture.h"

namespace {

using Engine::CursorAction;
using Log = std::vector<std::wstring>;

// What the cursor announced, with how often the GUI systems had taken the event by then.
class CursorRecorder : public SigSlot::has_slots {
public:
    // Each signal gets its own handler, so the word at the front of a log entry tells which signal
    // fired. The tests declare the recorder after its cursor, so it goes out of scope before the
    // cursor does.
    explicit CursorRecorder(Engine::Cursor& cursor)
    {
        cursor.DoubleStartSignal.connect(this, &CursorRecorder::onDouble);
        cursor.StartSignal.connect(this, &CursorRecorder::onStart);
        cursor.HoldSignal.connect(this, &CursorRecorder::onHold);
        cursor.StopSignal.connect(this, &CursorRecorder::onStop);
        cursor.MoveSignal.connect(this, &CursorRecorder::onMove);
    }
    int onDouble(Engine::Cursor&, const CursorAction::Enumeration& a, Engine::ProcessedList& p) { return Add(L"double", a, p); }
    int onStart(Engine::Cursor&, const CursorAction::Enumeration& a, Engine::ProcessedList& p) { return Add(L"start", a, p); }
    int onHold(Engine::Cursor&, const CursorAction::Enumeration& a, Engine::ProcessedList& p) { return Add(L"hold", a, p); }
    int onStop(Engine::Cursor&, const CursorAction::Enumeration& a, Engine::ProcessedList& p) { return Add(L"stop", a, p); }
    int onMove(Engine::Cursor&, const cml::vector2f& position, Engine::ProcessedList& p)
    {
        // The casts cut off the fraction, and the list's name is appended to show which event
        // caused the move. Moves add nothing to guiMarks, so that vector lines up with the action
        // entries alone.
        events.push_back(L"move " + std::to_wstring(static_cast<int>(position[0])) + L" " +
                         std::to_wstring(static_cast<int>(position[1])) + L" " + p.GetName());
        return 0;
    }

    Log events;
    // "GUISYSTEM" marks on the list when each signal came.
    std::vector<std::uint32_t> guiMarks;

private:
    int Add(const wchar_t* what, CursorAction::Enumeration action, Engine::ProcessedList& processed)
    {
        events.push_back(std::wstring(what) + L" " + CursorAction::ToString(action));
        // The count is read while the signal runs, because the same list can collect more marks
        // later in the same call. A 0 here means no GUI system had marked the event before this
        // signal.
        guiMarks.push_back(processed.GetCount(L"GUISYSTEM"));
        return 0;
    }
};

// A control named as the cursor expects, its state set by hand.
class FakeControl {
public:
    // The cursor picks out a control by its name, so the name alone decides whether this one acts
    // as a button, an axis or nothing. No manager stands behind it, and the tests hand it to the
    // cursor's handlers directly.
    explicit FakeControl(const std::wstring& name)
        : control(nullptr)
    {
        control.SetName(name);
    }
    Engine::InputControlState& State() { return control.GetState(); }
    // A start at that tick count, the previous one kept as the control does.
    void StartAt(std::uint32_t ticks, float value = 1.0f)
    {
        // The old start time has to be saved before it is overwritten, since the gap between the
        // two is what makes a double start. After StartAt(10000) and StartAt(10200) the state
        // holds 10000 and 10200, a gap of 200.
        State().previousStartTime = State().startTime;
        State().startTime = ticks;
        State().value = value;
        // Marks from an earlier start are dropped from the control's own list, so every start made
        // here begins with an empty one.
        State().processed.Clear();
    }

    Engine::InputControl control;
};

// Null entries in the engine's list are skipped. The result is the number of marks one event
// carries once every GUI system has taken it.
std::size_t GUISystemCount()
{
    std::size_t count = 0;
    for (Engine::GUISystem* system : Engine::MyEngine::Instance().GetGUISystems())
        count += system != nullptr ? 1 : 0;
    return count;
}

std::unique_ptr<Engine::Cursor> LoadedCursor(const std::wstring& text)
{
    // Init is not called, so the cursor is neither centred nor registered with the controller
    // manager. A test either calls the handlers itself or adds the cursor to the manager.
    auto cursor = std::make_unique<Engine::Cursor>(Engine::MyEngine::Instance());
    cursor->Load(InputTests::ParseNode(text));
    return cursor;
}

TEST(Cursor, AQuickSecondStartIsADoubleStartAndAThirdOneAPlainStart)
{
    // The engine's null mouse plug-in: a double-click time of 250 ms.
    Engine::Cursor cursor(Engine::MyEngine::Instance());
    CursorRecorder recorder(cursor);
    FakeControl action(L"CURSOR_ACTION_1");
    const std::uint32_t gui = static_cast<std::uint32_t>(GUISystemCount());
    // The gaps are 200 and 100 ticks, both under 250. The second start is therefore a double
    // start, followed by its plain start. The third is plain although its gap is short enough,
    // because a double start uses up the pair.
    for (const std::uint32_t ticks : {10000u, 10200u, 10300u}) {
        action.StartAt(ticks);
        // Each start gets a new list, as each device event would, so marks from one start can't be
        // counted for the next. Within one start the double and the plain signal share the list.
        Engine::ProcessedList processed(L"BUTTONDOWN");
        // False means the cursor did not consume the event, even though it raised signals for it.
        EXPECT_FALSE(cursor.onControlStart(action.control, processed));
    }
    EXPECT_EQ(recorder.events, (Log{L"start ACTION1", L"double ACTION1", L"start ACTION1", L"start ACTION1"}));
    // A GUI system takes every start, but a double start only over a window, and these have
    // none: the start after the double start is the one that marks the shared list.
    EXPECT_EQ(recorder.guiMarks, (std::vector<std::uint32_t>{gui, 0, gui, gui}))
        << "CursorStartDBL, then CursorStart reached the GUI systems before each signal";
}

class CursorTest : public InputTests::InputControlTest {
protected:
    CursorTest()
        : cursor(engine)
    {
        // The handler is called directly, which gives the cursor a 640 by 480 screen without a
        // change on the engine's display. The clamping tests below count on these bounds.
        cursor.onDisplayModeChanged(Engine::DisplayModeFullscreen(Engine::DisplayMode{640, 480}));
    }

    Log StartTwice(Engine::Cursor& c, std::uint32_t apart)
    {
        // The recorder lives for one call, so the returned log holds just these two starts.
        CursorRecorder recorder(c);
        FakeControl action(L"CURSOR_ACTION_1");
        for (const std::uint32_t ticks : {5000u, 5000u + apart}) {
            action.StartAt(ticks);
            Engine::ProcessedList processed(L"BUTTONDOWN");
            c.onControlStart(action.control, processed);
        }
        return recorder.events;
    }

    Engine::Cursor cursor;
};

TEST_F(CursorTest, DoubleStartSettings)
{
    struct Case {
        const wchar_t* action;
        std::uint32_t apart;
        Log events;
    };
    // In order: the plain start after a double start is switched off; double starts are switched
    // off, so even 10 ticks give two plain starts; a limit of 100 makes 150 too slow; and -1 falls
    // back to the mouse's 250, which 249 still meets.
    const Case cases[] = {
        {L"SEND_DBL_NORMAL_STARTS=\"0\"", 100, {L"start ACTION1", L"double ACTION1"}},
        {L"SEND_DBL_STARTS=\"0\"", 10, {L"start ACTION1", L"start ACTION1"}},
        {L"DBL_START_TICKS=\"100\"", 150, {L"start ACTION1", L"start ACTION1"}},
        {L"DBL_START_TICKS=\"-1\"", 249, {L"start ACTION1", L"double ACTION1", L"start ACTION1"}},
    };
    for (const Case& c : cases) {
        // CLEAR_DEFAULTS removes the built-in record for the same control, which would otherwise
        // answer beside the one under test. The record names no action and gets ACTION1.
        auto loaded = LoadedCursor(std::wstring(L"<CURSOR CLEAR_DEFAULTS=\"1\"><INPUT_ACTION ") + c.action +
                                   L" INPUT_CONTROL=\"CURSOR_ACTION_1\"/></CURSOR>");
        // The message prints the length of the attribute text, which differs in every case (26,
        // 19, 21 and 20) and so tells which one failed.
        EXPECT_EQ(StartTwice(*loaded, c.apart), c.events) << std::wstring(c.action).size();
    }
}

TEST_F(CursorTest, AnUnscaledControlPastTheEdgeMovesOnlyAsFarAsTheScreen)
{
    cursor.SetPosition(cml::vector2f(630.0f, 100.0f));
    // SetPosition has just moved the system pointer too. Clearing the record leaves only the moves
    // that the control causes.
    mouse->pointerMoves.clear();
    CursorRecorder recorder(cursor);
    FakeControl x(L"CURSOR_X_WO_TIME");
    // A control of this name adds its value as it is, without the time step: 630 + 20 = 650, which
    // is cut to 640.
    x.StartAt(1, 20.0f);
    Engine::ProcessedList processed(L"KEYDOWN");
    cursor.onControlStart(x.control, processed);
    EXPECT_FLOAT_EQ(cursor.GetPosition()[0], 640.0f);
    EXPECT_FLOAT_EQ(cursor.GetPosition()[1], 100.0f);
    // The delta is the distance really travelled, 640 - 630 = 10, and not the 20 the control asked
    // for.
    EXPECT_FLOAT_EQ(cursor.GetDelta()[0], 10.0f);
    EXPECT_FLOAT_EQ(cursor.GetDelta()[1], 0.0f);
    // The axis that did not move is passed as -1, so only the x coordinate is given to the system
    // pointer.
    EXPECT_EQ(mouse->pointerMoves, (std::vector<std::pair<int, int>>{{640, -1}}));
    // One move is announced, after clamping, and it carries the list of the event that caused it.
    EXPECT_EQ(recorder.events, (Log{L"move 640 100 KEYDOWN"}));

    // Absolute: the position is the control's; the delta what that moved, clamped.
    cursor.SetPosition(cml::vector2f(600.0f, 100.0f));
    FakeControl absolute(L"CURSOR_ABS_X");
    // From 600 the target 700 is cut to 640, so the delta is 40 and not 100.
    absolute.State().position = 700.0f;
    cursor.onControlHold(absolute.control, processed);
    EXPECT_FLOAT_EQ(cursor.GetPosition()[0], 640.0f);
    EXPECT_FLOAT_EQ(cursor.GetDelta()[0], 40.0f);

    // Time-scaled, below 0.
    cursor.SetTimeStep(0.5f);
    FakeControl scaled(L"CURSOR_Y");
    // The value is multiplied by the time step: -400 * 0.5 = -200. From y = 100 that would end at
    // -100, so the position stops at 0 and the delta is -100.
    scaled.State().value = -400.0f;
    cursor.onControlHold(scaled.control, processed);
    EXPECT_FLOAT_EQ(cursor.GetPosition()[1], 0.0f);
    EXPECT_FLOAT_EQ(cursor.GetDelta()[1], -100.0f);
    // The x delta of 40 from the previous move is gone: each move replaces both parts of the delta
    // instead of adding to them.
    EXPECT_FLOAT_EQ(cursor.GetDelta()[0], 0.0f);
}

TEST_F(CursorTest, SetPositionStoresUnclampedAndAnnouncesTheMove)
{
    CursorRecorder recorder(cursor);
    cursor.SetPosition(cml::vector2f(1000.0f, 1000.0f));
    EXPECT_FLOAT_EQ(cursor.GetPosition()[0], 1000.0f);
    // Unlike a move by a control, SetPosition hands both coordinates to the system pointer, and
    // 1000 passes through although the screen is 640 by 480.
    EXPECT_EQ(mouse->pointerMoves.back(), (std::pair<int, int>{1000, 1000}));
    EXPECT_EQ(recorder.events, (Log{L"move 1000 1000 SetPositionAtCursor"}));
}

TEST_F(CursorTest, GUIModeNoneStillEmitsTheCursorsSignals)
{
    auto quiet = LoadedCursor(L"<CURSOR AUTO_SEND_GUI=\"NONE\"/>");
    CursorRecorder recorder(*quiet);
    FakeControl action(L"CURSOR_ACTION_2");
    action.StartAt(100000);
    Engine::ProcessedList processed(L"BUTTONDOWN");
    quiet->onControlStart(action.control, processed);
    // The stop gets the same list as the start, so the two zeros expected below also show that the
    // start left no GUI mark on it.
    quiet->onControlStop(action.control, processed);
    EXPECT_EQ(recorder.events, (Log{L"start ACTION2", L"stop ACTION2"}));
    EXPECT_EQ(recorder.guiMarks, (std::vector<std::uint32_t>{0, 0}));

    auto standard = LoadedCursor(L"<CURSOR AUTO_SEND_GUI=\"ONLY_STD\"/>");
    CursorRecorder standardRecorder(*standard);
    // This start comes 200000 ticks after the last one, far beyond the double-start time, so a
    // single plain start is expected.
    action.StartAt(300000);
    Engine::ProcessedList again(L"BUTTONDOWN");
    standard->onControlStart(action.control, again);
    // One mark, however many GUI systems the engine has: in this mode a single system receives the
    // event.
    EXPECT_EQ(standardRecorder.guiMarks, (std::vector<std::uint32_t>{1}));
}

TEST_F(CursorTest, LoadReadsTheModeTheNamesAndTheRecords)
{
    struct Case {
        const wchar_t* mode;
        Engine::CursorAutoSendGUI::Enumeration expected;
    };
    // The mode may be given as a number or as a name. An unknown word such as SOMETIMES gives NONE
    // instead of failing the load.
    for (const Case& c : {Case{L"2", Engine::CursorAutoSendGUI::ALL}, Case{L"ONLY_STD", Engine::CursorAutoSendGUI::ONLY_STD},
                          Case{L"SOMETIMES", Engine::CursorAutoSendGUI::NONE}}) {
        EXPECT_EQ(LoadedCursor(std::wstring(L"<CURSOR AUTO_SEND_GUI=\"") + c.mode + L"\"/>")->GetGUIMode(), c.expected);
    }
    // The fixture's cursor has loaded nothing, so these are the built-in records. Their order
    // matters here because the last one is looked up by index.
    EXPECT_EQ(cursor.GetActions().size(), 7u);
    EXPECT_EQ(cursor.GetActions()[6].inputControl, L"CURSOR_ACTION_RIGHT");
    EXPECT_EQ(cursor.GetActions()[6].action, CursorAction::ACTIONRIGHT);

    // END has no place in the table of active actions: such a record is dropped.
    auto loaded = LoadedCursor(
        L"<CURSOR NAME=\"C\" PRIORITY=\"3\" CLEAR_DEFAULTS=\"1\" POSITION_X_WO_TIME=\"MOVE_X\">"
        L"<INPUT_ACTION ACTION=\"END\" INPUT_CONTROL=\"ANY\"/>"
        L"<INPUT_ACTION ACTION=\"7\" INPUT_CONTROL=\"ANY\"/>"
        L"<INPUT_ACTION ACTION=\"ACTION3\" INPUT_CONTROL=\"THIRD\" MIN_VALUE=\"0.5\"/></CURSOR>");
    // Both the END record and the record with number 7 are dropped, and the load goes on to the
    // valid one after them. The assertion ends the test before index 0 is used on an empty list.
    ASSERT_EQ(loaded->GetActions().size(), 1u);
    EXPECT_EQ(loaded->GetActions()[0].action, CursorAction::ACTION3);
    EXPECT_FLOAT_EQ(loaded->GetActions()[0].minValue, 0.5f);
    EXPECT_EQ(loaded->GetPriority(), 3u);
    Engine::XML::Node saved(L"CURSOR");
    loaded->Save(saved);
    // Save writes neither the mode nor the control names as attributes, so a saved cursor does not
    // bring those settings back from its attributes.
    EXPECT_EQ(saved.GetAttributes().size(), 2u) << "the name and the priority";

    // Moves are clamped to the screen, so the size has to be set before the control moves the
    // cursor.
    loaded->onDisplayModeChanged(Engine::DisplayModeFullscreen(Engine::DisplayMode{640, 480}));
    FakeControl move(L"MOVE_X");
    move.State().value = 5.0f;
    Engine::ProcessedList processed(L"KEYDOWN");
    loaded->onControlHold(move.control, processed);
    // Without Init the cursor starts at 0, so 0 + 5 = 5. The move also proves that MOVE_X has
    // taken over as the unscaled x control.
    EXPECT_FLOAT_EQ(loaded->GetPosition()[0], 5.0f);
}

TEST_F(CursorTest, ActionValuesAreClampedAndTimeScaled)
{
    struct Case {
        const wchar_t* attributes;
        float value;
        float step;
        float actionValue;
        float timeScaled;
    };
    // Limits apply to the magnitude and keep the sign: -5 with a maximum of 2 becomes -2, and -2 *
    // 0.01 = -0.02. A value of 0.1 is raised to 0.5. The factor gives 1 * 300 / 120 = 2.5. In the
    // last case a value of 0 stays 0 and is not raised to the minimum of 1.
    const Case cases[] = {
        {L"MAX_VALUE=\"2.0\"", -5.0f, 0.01f, -2.0f, -0.02f},
        {L"MIN_VALUE=\"0.5\"", 0.1f, 1.0f, 0.5f, 0.5f},
        {L"MULTIPLY_BY_TIME_FAKTOR=\"300\"", 1.0f, 1.0f / 120.0f, 1.0f, 2.5f},
        {L"MIN_MULTIPLY_BY_TIME_VALUE=\"1\"", 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto loaded = LoadedCursor(std::wstring(L"<CURSOR CLEAR_DEFAULTS=\"1\"><INPUT_ACTION ") + c.attributes +
                                   L" INPUT_CONTROL=\"A\"/></CURSOR>");
        loaded->SetTimeStep(c.step);
        FakeControl action(L"A");
        action.StartAt(100, c.value);
        Engine::ProcessedList processed(L"BUTTONDOWN");
        loaded->onControlStart(action.control, processed);
        EXPECT_FLOAT_EQ(loaded->GetActionValue(CursorAction::ACTION1), c.actionValue) << c.value;
        // The scaled value is a product of rounded floats, so it is compared with a small
        // tolerance.
        EXPECT_NEAR(loaded->GetTimeScaledActionValue(CursorAction::ACTION1), c.timeScaled, 1e-6f) << c.value;
        loaded->onControlStop(action.control, processed);
        // A stop resets the stored value, so code that polls the action between events sees 0 once
        // the control is released.
        EXPECT_FLOAT_EQ(loaded->GetActionValue(CursorAction::ACTION1), 0.0f);
    }
}

TEST_F(CursorTest, AHoldFromZeroIsAStartAndAStopIsTakenOncePerStep)
{
    CursorRecorder recorder(cursor);
    FakeControl action(L"CURSOR_ACTION_3");
    // All five calls share this list, as calls within one input step would. That is why the second
    // stop below is ignored.
    Engine::ProcessedList processed(L"INPUT_UPDATE");
    action.StartAt(100000, 0.0f);
    cursor.onControlStart(action.control, processed);
    // The value rises without a new start. Since the action still stands at 0, the first hold is
    // reported as a start, and only the second hold comes through as a hold.
    action.State().value = 1.0f;
    cursor.onControlHold(action.control, processed);
    cursor.onControlHold(action.control, processed);
    cursor.onControlStop(action.control, processed);
    cursor.onControlStop(action.control, processed);
    EXPECT_EQ(recorder.events, (Log{L"start ACTION3", L"start ACTION3", L"hold ACTION3", L"stop ACTION3"}));
}

} // namespace

namespace {

TEST_F(CursorTest, InitCentresOnTheDisplayModeAndRegistersForControlEvents)
{
    // This cursor goes through Init, unlike the fixture's own, so the events below reach it
    // through the controller manager and not by direct calls.
    Engine::Cursor fresh(engine);
    ASSERT_TRUE(fresh.Init());
    const Engine::DisplayModeSize size = engine.GetDisplayModeSize();
    EXPECT_EQ(fresh.GetPosition(), cml::vector2f(size.width * 0.5f, size.height * 0.5f));
    EXPECT_TRUE(mouse->pointerMoves.empty()) << "the system pointer stays where it is";

    // The control's name matches one of the built-in action records, so pressing the left button
    // runs from the mouse signal through the manager's check to the cursor's ACTION1.
    LoadControls(L"<CONTROL NAME=\"CURSOR_ACTION_1\"><KOMBO><MOUSEBUTTON_KOMBO>\"|LEFT|\"</MOUSEBUTTON_KOMBO>"
                 L"</KOMBO></CONTROL>");
    CursorRecorder recorder(fresh);
    mouse->ButtonDown(Engine::MouseButton::LEFT);
    mouse->ButtonUp(Engine::MouseButton::LEFT);
    // The manager works with the plain pointer it was given, so the local cursor is taken out
    // before it goes out of scope.
    manager.RemoveActiveInputElement(&fresh);
    EXPECT_EQ(recorder.events, (Log{L"start ACTION1", L"stop ACTION1"}));

    // The display's mode changes reach the cursor from now on.
    Engine::DisplayModeFullscreen changed{Engine::DisplayMode{640, 480}};
    // The signal is raised on the engine's display, and not on the cursor, so the new size can
    // only arrive through the connection that Init made.
    engine.GetDisplay()->ModeChangedSignal.emit(changed);
    EXPECT_EQ(fresh.GetScreenSize(), cml::vector2f(640.0f, 480.0f));
}

} // namespace

namespace {

std::string Place(const Engine::Cursor& cursor)
{
    // A short text of whole pixels, such as "300 100", keeps the expected values and the failure
    // messages easy to read.
    const cml::vector2f at = cursor.GetPosition();
    return std::to_string(static_cast<int>(at[0])) + " " + std::to_string(static_cast<int>(at[1]));
}

// Two moves between input steps: the first starts the absolute position control, the second
// only changes the position the active control holds, which the cursor takes at the next
// step's hold. A press, or another message that stops the control, may come before that step.
TEST_F(CursorTest, APressOrAStopBeforeTheNextStepCatchesUpWithThePointer)
{
    const struct {
        const char* name;
        const wchar_t* pressControl; // checked before or after the position controls
        bool press;                  // else a move of the other axis follows
    } cases[] = {
        {"press, its control checked after the position controls", L"CURSOR_ACTION_1", true},
        {"press, its control checked before them", L"A_PRESS", true},
        {"a move of the other axis", L"CURSOR_ACTION_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls of the previous case have to go first, because a control whose name is
        // already taken is dropped when it is loaded.
        manager.Clear();
        // The press control comes last in the text in every case, so its place among the checks
        // depends on its name: A_PRESS sorts before CURSOR_ABS_X, and CURSOR_ACTION_1 after
        // CURSOR_ABS_Y.
        LoadControls(L"<CONTROL NAME=\"CURSOR_ABS_X\"><KOMBO><MOUSEAXIS_KOMBO>\"|X|\"\"|PLUS_MINUS|\""
                     L"</MOUSEAXIS_KOMBO></KOMBO></CONTROL>"
                     L"<CONTROL NAME=\"CURSOR_ABS_Y\"><KOMBO><MOUSEAXIS_KOMBO>\"|Y|\"\"|PLUS_MINUS|\""
                     L"</MOUSEAXIS_KOMBO></KOMBO></CONTROL>"
                     L"<CONTROL NAME=\"" + std::wstring(c.pressControl) +
                     L"\"><KOMBO><MOUSEBUTTON_KOMBO>\"|LEFT|\"</MOUSEBUTTON_KOMBO></KOMBO></CONTROL>");
        // CLEAR_DEFAULTS empties the action records but leaves the names of the position controls,
        // so CURSOR_ABS_X and CURSOR_ABS_Y still move this cursor.
        auto pointer = LoadedCursor(L"<CURSOR CLEAR_DEFAULTS=\"1\"><INPUT_ACTION ACTION=\"ACTION1\" INPUT_CONTROL=\"" +
                                    std::wstring(c.pressControl) + L"\"/></CURSOR>");
        pointer->onDisplayModeChanged(Engine::DisplayModeFullscreen(Engine::DisplayMode{640, 480}));
        manager.AddActiveInputElement(pointer.get());
        struct PressPlace : SigSlot::has_slots {
            std::vector<std::string> places;
            int onStart(Engine::Cursor& cursor, const CursorAction::Enumeration&, Engine::ProcessedList&)
            {
                // The place is taken inside the signal. A cursor that caught up only after
                // announcing the press would record "200 100" here.
                places.push_back(Place(cursor));
                return 0;
            }
        } press;
        pointer->StartSignal.connect(&press, &PressPlace::onStart);
        const auto moveTo = [&](int x, int y) {
            // The old position is read before it is replaced, to work out the deltas. The new one
            // must be in the state before Move is sent, because the controls read it during that
            // event.
            const cml::vector2i from = mouse->state.GetRenderPosition();
            mouse->state.SetRenderPosition(cml::vector2i(x, y));
            mouse->Move(x - from[0], y - from[1]);
        };

        // From 0 0 this gives deltas of 200 and 100, which start the position controls and put the
        // cursor at 200 100.
        moveTo(200, 100);
        moveTo(300, 100);
        // No Update runs between the moves, so no hold has carried x = 300 to the cursor yet. Both
        // branches begin a new pass without x movement, which stops CURSOR_ABS_X, and the cursor
        // must take the 300 at that stop.
        if (c.press)
            mouse->ButtonDown(Engine::MouseButton::LEFT);
        else
            moveTo(300, 150);
        // The cursor leaves the manager before the button is released below, so that event can't
        // change what is checked, and before it is destroyed at the end of the pass.
        manager.RemoveActiveInputElement(pointer.get());

        EXPECT_EQ(Place(*pointer), c.press ? "300 100" : "300 150");
        EXPECT_EQ(press.places, c.press ? std::vector<std::string>{"300 100"} : std::vector<std::string>{});
        mouse->ButtonUp(Engine::MouseButton::LEFT);
        // All three cases use the same mouse, so it goes back to 0 0 to give the next case the
        // same first deltas.
        mouse->state.SetRenderPosition(cml::vector2i(0, 0));
    }
}

} // namespace
