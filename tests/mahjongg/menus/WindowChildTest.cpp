// The window kinds of action children: goal cycles and pages, synthetic clicks, moving the input
// window, and typing into windows through the input controller manager.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUICursorFixture.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/menus/ChangeAnimGoal2ActionChild.h"
#include "mahjongg/menus/ChangeAnimGoalActionChild.h"
#include "mahjongg/menus/CreateActionActionChild.h"
#include "mahjongg/menus/EnterTextToSendInputActionChild.h"
#include "mahjongg/menus/MenuFixture.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/menus/TextEntryScript.h"
#include "support/TestInputs.h"

namespace {

using Menues::IMenuActionChild;
using MenuTest::MenuScreen;
using MenuTest::Parse;
using Names = std::vector<std::wstring>;
using CursorTest::Ptr;

// Builds action children from node text, arms and starts them against a small screen, and checks
// what they did to the windows. Goal cycles and pages run on plain menu screens; clicks, input
// window moves and typing run on the cursor fixture under a menu manager. Key scripts pass through
// the engine's input controller manager, so a child gets a key only while it is started. The last
// fixture puts the bundled menu and control files behind this path. The engine's managers outlive
// a test, so controls and plug-ins added to them are taken out again.
std::shared_ptr<IMenuActionChild> Make(Menues::MenuManager& manager, const std::wstring& node)
{
    return IMenuActionChild::CreateFromNode(&manager, Parse(node));
}

// One start of the child's action, then its stop, so the next start runs it again.
void Start(IMenuActionChild& child, const std::wstring& text = {})
{
    // The text decides the direction: one listed under REVERSE_IDS, such as BACK, steps backwards.
    child.startChild(text, Engine::TriState::T_NONE);
    child.stopChild();
}

// A window with these animation goals, each blending in one second.
std::wstring GoalWindow(const std::wstring& name, const Names& goals)
{
    std::wstring text = L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"FULL\">"
                        L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS>";
    // The goals share one shape, so they differ in name only and the tests compare names.
    for (const std::wstring& goal : goals)
        text += L"<ANIM_GOAL NAME=\"" + goal + L"\" SHAPE=\"FULL\" SPEED=\"1\"/>";
    return text + L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
}

// The goal at once, as a screen shows it before the child acts.
void Show(const MenuScreen& screen, const std::wstring& window, const std::wstring& goal)
{
    // The zero behind the name makes the blend immediate; the arming test passes 0.1 there for a
    // slow one.
    Engine::AnimGoalRequest request(goal, 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    ASSERT_TRUE(screen.Find(window)->BlendToAnimGoal(request));
}

// One cycle over the windows W and V with the goals A, B and C. %RESET% is filled in by Cycle
// before the text is parsed.
const std::wstring kCycle = L"<ACTION_CHILD TYPE=\"CHANGE_ANIMGOAL\" RESET=\"%RESET%\"><REVERSE_IDS>\"|BACK|\"</REVERSE_IDS>"
                            L"<GOAL><GUIWINDOWS>\"|W|\" \"|V|\"</GUIWINDOWS><ANIM_GOAL GOAL=\"A\"/><ANIM_GOAL "
                            L"GOAL=\"B\"/><ANIM_GOAL GOAL=\"C\"/></GOAL></ACTION_CHILD>";

std::wstring Cycle(bool reset)
{
    std::wstring node = kCycle;
    node.replace(node.find(L"%RESET%"), 7, reset ? L"1" : L"0");
    return node;
}

TEST(WindowChildTest, AGoalCycleStepsOnAndBackAndResets)
{
    struct Case {
        const char* what;
        bool reset;
        // Start texts; 'R' re-arms the menu (disarm, arm) instead of a start.
        Names starts;
        // The goal requested after each start; an 'R' adds none, so a case with three starts and
        // one 'R' lists three goals.
        Names goals;
    };
    // The cycle begins as if A were shown, so the first start gives B and a first BACK wraps round
    // to C. After B and C, re-arming with RESET returns to that beginning and the next start gives
    // B again; without it the next is A.
    const std::vector<Case> cases = {
        {"forward from the first goal", false, {L"", L"", L"", L""}, {L"B", L"C", L"A", L"B"}},
        {"a reversing start right after loading", false, {L"BACK"}, {L"C"}},
        {"back and forth", false, {L"", L"BACK", L"BACK"}, {L"B", L"A", L"C"}},
        {"with RESET re-arming starts over", true, {L"", L"", L"R", L""}, {L"B", L"C", L"B"}},
        {"without RESET it goes on", false, {L"", L"", L"R", L""}, {L"B", L"C", L"A"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        MenuScreen screen(GoalWindow(L"W", {L"A", L"B", L"C"}) + GoalWindow(L"V", {L"A", L"B", L"C"}));
        const auto child = Make(*screen.manager, Cycle(test.reset));
        child->SetActive();
        Names goals;
        for (const std::wstring& start : test.starts) {
            if (start == L"R") {
                child->SetInActive();
                child->SetActive();
                continue;
            }
            Start(*child, start);
            // Requested, not reached: the blend takes a second and the test lets no time pass.
            goals.push_back(screen.Requested(L"W"));
            EXPECT_EQ(screen.Requested(L"V"), goals.back()) << "the cycle's windows go together";
        }
        EXPECT_EQ(goals, test.goals);
    }
}

// The first GOAL names a window that is not there, the second has a window but no goals. Both are
// dropped at loading, and arming and starting the child must then leave W alone.
TEST(WindowChildTest, ACycleWithoutWindowsOrGoalsIsDropped)
{
    MenuScreen screen(GoalWindow(L"W", {L"A", L"B"}));
    const auto child = std::static_pointer_cast<Menues::ChangeAnimGoalActionChild>(
        Make(*screen.manager, L"<ACTION_CHILD TYPE=\"CHANGE_ANIMGOAL\"><GOAL><GUIWINDOWS>\"|NOWHERE|\"</GUIWINDOWS>"
                              L"<ANIM_GOAL GOAL=\"B\"/></GOAL><GOAL><GUIWINDOWS>\"|W|\"</GUIWINDOWS></GOAL></ACTION_CHILD>"));
    EXPECT_TRUE(child->GetCycles().empty());
    Show(screen, L"W", L"A");
    child->SetActive();
    Start(*child);
    EXPECT_EQ(screen.Find(L"W")->GetCurrentGoalName(), L"A");
    EXPECT_FALSE(screen.Find(L"W")->IsBlending());
}

// Pages P1 to P3 over X (by "WINDOW") and Y (by "WINDOWS"); the second page keeps its goal in
// an "ANIM_GOAL" child, the others in the "WINDOW_GOAL" itself.
std::wstring Pages(const std::wstring& keys)
{
    std::wstring node = L"<ACTION_CHILD TYPE=\"CHANGE_ANIMGOAL2\" " + keys + L"><REVERSE_IDS>\"|BACK|\"</REVERSE_IDS>";
    node += L"<GOAL><WINDOW_GOAL WINDOW=\"X\" GOAL=\"P1\"><WINDOWS>\"|Y|\"</WINDOWS></WINDOW_GOAL></GOAL>";
    // The ANIM_GOAL child wins over the GOAL key beside it: this page is P2 although the key says
    // P3. If the key won, no page would ask for P2.
    node += L"<GOAL><WINDOW_GOAL WINDOW=\"X\" GOAL=\"P3\"><ANIM_GOAL GOAL=\"P2\"/><WINDOWS>\"|Y|\"</WINDOWS>"
            L"</WINDOW_GOAL></GOAL>";
    node += L"<GOAL><WINDOW_GOAL WINDOW=\"X\" GOAL=\"P3\"><WINDOWS>\"|Y|\"</WINDOWS></WINDOW_GOAL></GOAL>";
    return node + L"</ACTION_CHILD>";
}

// The first step starts from the goal the windows show: with P2 set before the child is made, one
// start gives P3 and the next wraps to P1. Two starts in a row from P1 give P2 and P3, although
// the blend to P2 has not finished when the second one comes.
TEST(WindowChildTest, PagesStepFromThePageShown)
{
    struct Case {
        const char* what;
        const wchar_t* shown;
        Names starts;
        Names goals;
    };
    const std::vector<Case> cases = {
        {"from P2 on, round the end", L"P2", {L"", L""}, {L"P3", L"P1"}},
        {"reversing from P2 and from P1", L"P2", {L"BACK", L"BACK"}, {L"P1", L"P3"}},
        {"a second start while blending goes on", L"P1", {L"", L""}, {L"P2", L"P3"}},
        {"no page shown: the first", L"NONE", {L""}, {L"P1"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // NONE is a goal of the windows that no page uses; showing it leaves the child without a
        // current page.
        const Names goals = {L"P1", L"P2", L"P3", L"NONE"};
        MenuScreen screen(GoalWindow(L"X", goals) + GoalWindow(L"Y", goals));
        Show(screen, L"X", test.shown);
        Show(screen, L"Y", test.shown);
        const auto child = Make(*screen.manager, Pages(L""));
        child->SetActive();
        Names seen;
        for (const std::wstring& start : test.starts) {
            Start(*child, start);
            seen.push_back(screen.Requested(L"X"));
            EXPECT_TRUE(screen.Find(L"X")->IsBlending());
            EXPECT_EQ(screen.Requested(L"Y"), seen.back());
        }
        EXPECT_EQ(seen, test.goals);
    }
}

TEST(WindowChildTest, ArmingSetsAPageAtOnceWhenAsked)
{
    struct Case {
        std::wstring keys;
        const wchar_t* shown;
        // Empty: arming changes nothing.
        std::wstring set;
    };
    // FALSE acts like no key. NONE takes the page shown and falls back to the first when no page
    // is. TRUE takes SET_ON_ACTIVATE_PAGE, where 7 is past the three pages and ends at the last,
    // P3, and a missing page number means the first.
    const std::vector<Case> cases = {
        {L"", L"P2", L""},
        {L"SET_ON_ACTIVATE=\"FALSE\"", L"P2", L""},
        {L"SET_ON_ACTIVATE=\"NONE\"", L"P2", L"P2"},
        {L"SET_ON_ACTIVATE=\"NONE\"", L"NONE", L"P1"},
        {L"SET_ON_ACTIVATE=\"TRUE\" SET_ON_ACTIVATE_PAGE=\"7\"", L"P1", L"P3"},
        {L"SET_ON_ACTIVATE=\"TRUE\"", L"NONE", L"P1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.keys.begin(), test.keys.end()));
        const Names goals = {L"P1", L"P2", L"P3", L"NONE"};
        MenuScreen screen(GoalWindow(L"X", goals) + GoalWindow(L"Y", goals));
        Show(screen, L"X", test.shown);
        Show(screen, L"Y", test.shown);
        // A slow blend under way: a page set at once ends it.
        Engine::AnimGoalRequest slow(test.shown, 0.1f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
        screen.Find(L"X")->BlendToAnimGoal(slow);
        const auto child = Make(*screen.manager, Pages(test.keys));
        child->SetActive();
        const auto& x = *screen.Find(L"X");
        // The slow blend still running is the proof that arming touched nothing.
        if (test.set.empty()) {
            EXPECT_TRUE(x.IsBlending());
            continue;
        }
        EXPECT_FALSE(x.IsBlending());
        EXPECT_EQ(x.GetCurrentGoalName(), test.set);
        EXPECT_EQ(screen.Find(L"Y")->GetCurrentGoalName(), test.set);
    }
}

// The cursor fixture's screen (PANEL with BUTTON, A, B) under a menu manager.
class ScreenChildTest : public CursorTest::CursorFixture {
protected:
    ScreenChildTest()
        : manager(std::make_shared<Menues::MenuManager>(&system))
    {
    }
    // Makes, arms and starts a child and hands it back, so that a test which keeps it can stop it
    // later.
    std::shared_ptr<IMenuActionChild> Run(const std::wstring& node)
    {
        auto child = Make(*manager, node);
        child->SetActive();
        child->startChild(L"", Engine::TriState::T_NONE);
        return child;
    }
    Names Clicks() const
    {
        Names clicks;
        for (const std::wstring& line : events.log) {
            // "click A 0" becomes "A 0": the window's name and the number of the action. Other
            // events in the log are passed over.
            if (line.starts_with(L"click "))
                clicks.push_back(line.substr(6));
        }
        return clicks;
    }
    std::wstring InputName() const
    {
        const Ptr input = system.GetInputWindow();
        return input ? input->GetName() : L"none";
    }

    std::shared_ptr<Menues::MenuManager> manager;
};

TEST_F(ScreenChildTest, CreateActionClicksTheWindowsThenTheInputWindow)
{
    struct Case {
        const char* what;
        std::wstring keys;
        Ptr input;
        Names clicks;
    };
    // The windows are clicked in the order of GUIWINDOWS, each COUNT times in a row, and the input
    // window comes last. Without COUNT it is one click. ACTION2 shows as 1 in the log, and
    // TO_SEND_INPUT 0 leaves B out.
    const std::vector<Case> cases = {
        {"twice each, then the input window", L"COUNT=\"2\"", b,
         {L"BUTTON 0", L"BUTTON 0", L"A 0", L"A 0", L"B 0", L"B 0"}},
        {"COUNT 0", L"COUNT=\"0\"", b, {}},
        {"no input window", L"", nullptr, {L"BUTTON 0", L"A 0"}},
        {"not to the input window", L"TO_SEND_INPUT=\"0\" ACTION=\"ACTION2\"", b, {L"BUTTON 1", L"A 1"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        system.SetInputWindow(test.input);
        // The cases share one fixture, so the log and the sounds of the case before must go first.
        events.log.clear();
        sound->cues.clear();
        Run(L"<ACTION_CHILD TYPE=\"CREATE_ACTION\" " + test.keys +
            L"><GUIWINDOWS>\"|BUTTON|\" \"|A|\"</GUIWINDOWS></ACTION_CHILD>");
        EXPECT_EQ(Clicks(), test.clicks);
        // The sound is expected from BUTTON alone and only for action 0, so the four cases want
        // two, none, one and none.
        const auto buttonClicks = std::count(test.clicks.begin(), test.clicks.end(), L"BUTTON 0");
        EXPECT_EQ(Cues(), Names(static_cast<std::size_t>(buttonClicks), L"KLICK")) << "the button's click sound";
    }
}

// 4294967295 is the greatest 32-bit unsigned number. The child is made but not started: only the
// loaded count is looked at, and it must be cut to kMaxCount.
TEST_F(ScreenChildTest, AClickCountFromAFileIsBounded)
{
    const auto child = std::static_pointer_cast<Menues::CreateActionActionChild>(
        Make(*manager, L"<ACTION_CHILD TYPE=\"CREATE_ACTION\" COUNT=\"4294967295\"><GUIWINDOWS>\"|A|\"</GUIWINDOWS>"
                       L"</ACTION_CHILD>"));
    EXPECT_EQ(child->GetCount(), Menues::CreateActionActionChild::kMaxCount);
}

TEST_F(ScreenChildTest, ChangeSendInputStepsOrMovesTheInputWindow)
{
    struct Case {
        std::wstring keys;
        Ptr from;
        const wchar_t* to;
    };
    // Without USE_DIRECTION the child steps from B to A, or with REVERSE to PANEL. With it the
    // window is found by direction: 1 leads from BUTTON to A, and the default from A to B.
    const std::vector<Case> cases = {
        {L"", b, L"A"},
        {L"REVERSE=\"1\"", b, L"PANEL"},
        {L"USE_DIRECTION=\"1\" DIRECTION=\"1\"", button, L"A"},
        {L"USE_DIRECTION=\"1\"", a, L"B"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.keys.begin(), test.keys.end()));
        system.SetInputWindow(test.from);
        Run(L"<ACTION_CHILD TYPE=\"CHANGE_SEND_INPUT\" " + test.keys + L"/>");
        EXPECT_EQ(InputName(), test.to);
    }
    // The step goes from B to A as in the first case, and SET_CURSOR takes the cursor along to the
    // middle of the new input window.
    system.SetInputWindow(b);
    Run(L"<ACTION_CHILD TYPE=\"CHANGE_SEND_INPUT\" SET_CURSOR=\"1\"/>");
    const cml::vector2f at = Engine::MyEngine::Instance().GetCursor()->GetPosition();
    EXPECT_NEAR(at[0], 700.0f, 0.01f) << "the centre of A";
    EXPECT_NEAR(at[1], 150.0f, 0.01f);
}

TEST_F(ScreenChildTest, ChangeSendInputFollowsItsTwoControls)
{
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    const auto make = [&controls](const wchar_t* name, float value) {
        auto control = std::make_shared<Engine::InputControl>(&controls);
        control->SetName(name);
        control->GetState().value = value;
        EXPECT_TRUE(controls.Add(control));
        return control;
    };
    const auto x = make(L"PAD_X", 1.0f);
    const auto y = make(L"PAD_Y", 0.0f);
    const auto other = make(L"PAD_FIRE", 1.0f);
    // Goes through the manager, so a child hears of it only while it is registered there; the
    // direct calls below show the return value instead.
    const auto start = [&controls](Engine::InputControl& control) {
        Engine::ProcessedList processed;
        controls.NotifyControlStart(control, processed);
    };

    system.SetInputWindow(button);
    const auto child = Run(L"<ACTION_CHILD TYPE=\"CHANGE_SEND_INPUT\" INPUT_X=\"PAD_X\" INPUT_Y=\"PAD_Y\"/>");
    EXPECT_EQ(InputName(), L"BUTTON") << "the start itself moves nothing";
    Engine::ProcessedList processed;
    EXPECT_FALSE(child->onControlStart(*other, processed));
    EXPECT_EQ(InputName(), L"BUTTON");
    // PAD_Y is 0, yet its start moves the input window, because the child reads both controls: x 1
    // and y 0 lead from BUTTON to A.
    start(*y);
    EXPECT_EQ(InputName(), L"A") << "either control moves it by both values: (1, 0)";
    EXPECT_TRUE(child->onControlStart(*x, processed));

    child->stopChild();
    system.SetInputWindow(button);
    start(*x);
    EXPECT_EQ(InputName(), L"BUTTON") << "stopped: no longer registered";

    const auto lonely = Run(L"<ACTION_CHILD TYPE=\"CHANGE_SEND_INPUT\" INPUT_X=\"PAD_X\" INPUT_Y=\"NO_PAD\"/>");
    EXPECT_TRUE(lonely->onControlStart(*x, processed)) << "consumed although the other control is missing";
    EXPECT_EQ(InputName(), L"BUTTON");
    // The manager outlives the test and would keep the controls.
    for (const auto& control : {x, y, other})
        controls.Remove(control);
}

// Typing through the engine's input controller manager, as the key plug-in's events arrive.
class TextChildTest : public ScreenChildTest {
protected:
    TextChildTest()
    {
        // A and B may be edited and BUTTON may not, so the typing tests have a window that must
        // stay as it is.
        for (const Ptr& window : {a, b}) {
            window->GetActualState().Options().SetCanChangeText(true);
            window->GetText().SetText(L"ab", false);
        }
        button->GetText().SetText(L"ok", false);
    }
    void Type(const std::wstring& script)
    {
        Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
        // Both callbacks report taken and the marks are dropped: the manager decides where a key
        // goes, and the tests look at the windows' texts. A '§' in a script would do nothing here.
        TextEntryTest::PlayScript(
            script,
            [&controls](Engine::KeyState& keys, wchar_t c) {
                Engine::ProcessedList processed;
                controls.onKeyTyped(keys, c, processed);
                return true;
            },
            [&controls](Engine::KeyState& keys, Engine::VirtualKeyCode::Enumeration key) {
                Engine::ProcessedList processed;
                controls.onKeyHold(keys, key, processed);
                return true;
            },
            [] {});
    }
    static std::wstring TextOf(const Ptr& window) { return window->GetText().GetText(); }
    // The text with the cursor where the window draws it, when shown.
    static std::wstring Shown(const Ptr& window)
    {
        std::wstring text = TextOf(window);
        const Engine::GUIText& shown = window->GetText();
        // A hidden cursor adds no character, so "ab" against "ab|" also tells whether the window
        // shows a cursor.
        if (shown.IsShowCursor())
            text.insert(static_cast<std::size_t>(shown.GetCursorPos()), 1, shown.GetCursorChar());
        return text;
    }
};

TEST_F(TextChildTest, EnterTextEditsEveryWindowThatTakesTheKey)
{
    b->GetText().Load(Parse(L"<TEXT_PARAM><ALLOWED_CHARS>\"|abc|\"</ALLOWED_CHARS></TEXT_PARAM>"));
    b->GetText().SetText(L"ab", false);
    const auto child = Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT\" SHOW_CURSOR=\"1\" CURSOR=\"_\">"
                           L"<GUIWINDOWS>\"|A|\" \"|B|\" \"|BUTTON|\"</GUIWINDOWS></ACTION_CHILD>");
    EXPECT_EQ(Shown(a), L"ab_");
    // A goes from ab to abx, steps back before the x and takes the c there: abc_x. B refuses the
    // x, so its step back goes before the b and the text becomes ac_b.
    Type(L"x←c");
    EXPECT_EQ(Shown(a), L"abc_x") << "the cursor character is the state's";
    EXPECT_EQ(Shown(b), L"ac_b") << "x is not one of B's characters";
    EXPECT_EQ(Shown(button), L"ok") << "no CAN_CHANGE_TEXT";
    child->stopChild();
    EXPECT_EQ(Shown(a), L"abcx") << "the text stays, the cursor goes";
    Type(L"y");
    EXPECT_EQ(TextOf(a), L"abcx");
}

TEST_F(TextChildTest, TheFirstTextChildByPriorityTakesTheKeyEvenWhenNoWindowDoes)
{
    a->GetText().Load(Parse(L"<TEXT_PARAM><ALLOWED_CHARS>\"|ab|\"</ALLOWED_CHARS></TEXT_PARAM>"));
    a->GetText().SetText(L"ab", false);
    // The child with priority 2 is started first, so being first to start is not what gives the
    // other one the keys.
    const auto second = Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT\" PRIORITY=\"2\"><GUIWINDOWS>\"|B|\"</GUIWINDOWS></ACTION_CHILD>");
    const auto first = Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT\" PRIORITY=\"1\"><GUIWINDOWS>\"|A|\"</GUIWINDOWS></ACTION_CHILD>");
    // A takes the a and refuses the x. The x is not handed on to the second child, so B keeps ab.
    Type(L"ax");
    EXPECT_EQ(TextOf(a), L"aba");
    EXPECT_EQ(TextOf(b), L"ab");
    first->stopChild();
    second->stopChild();
}

TEST_F(TextChildTest, EnterTextToSendInputFollowsTheInputWindow)
{
    const auto child = Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT_TO_SEND_INPUT\" SHOW_CURSOR=\"1\" MAX_LENGTH=\"4\"/>");
    EXPECT_TRUE(child->IsIgnoringTrigger());
    Type(L"q");
    EXPECT_EQ(Shown(a), L"ab") << "no input window yet";
    system.SetInputWindow(a);
    EXPECT_EQ(Shown(a), L"ab|");
    Type(L"xyz");
    EXPECT_EQ(Shown(a), L"abxy|") << "MAX_LENGTH 4";
    // Changing the input window ends the edit of A and begins one on B from B's own text.
    system.SetInputWindow(b);
    EXPECT_EQ(Shown(a), L"abxy") << "its final text, no cursor";
    EXPECT_EQ(Shown(b), L"ab|");
    Type(L"^⌫c");
    EXPECT_EQ(Shown(b), L"c|");
    system.SetInputWindow(button);
    EXPECT_EQ(Shown(b), L"c");
    Type(L"d");
    EXPECT_EQ(Shown(button), L"ok") << "no CAN_CHANGE_TEXT: no edit";
}

TEST_F(TextChildTest, StoppingEndsAnEditUnderWay)
{
    const auto child = std::static_pointer_cast<Menues::EnterTextToSendInputActionChild>(
        Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT_TO_SEND_INPUT\" SHOW_CURSOR=\"1\"/>"));
    system.SetInputWindow(a);
    Type(L"x");
    // The checks after the stop mean nothing unless an edit was running, so the test ends here if
    // there is none.
    ASSERT_TRUE(child->IsEditing());
    child->stopChild();
    EXPECT_FALSE(child->IsEditing());
    EXPECT_EQ(Shown(a), L"abx");
    Type(L"y");
    EXPECT_EQ(TextOf(a), L"abx") << "keys are no longer taken";
    system.SetInputWindow(b);
    EXPECT_EQ(Shown(b), L"ab") << "nor input windows followed";
}

TEST_F(TextChildTest, AnInputWindowSetWhileAnotherThreadHoldsTheInputLockIsTakenAtTheNextInputStep)
{
    const auto child = std::static_pointer_cast<Menues::EnterTextToSendInputActionChild>(
        Run(L"<ACTION_CHILD TYPE=\"ENTER_TEXT_TO_SEND_INPUT\"/>"));
    // The lock is recursive, so this thread could take it again even while holding it; a second
    // thread has to hold it for the child to be kept out.
    std::recursive_mutex& inputLock = Engine::MyEngine::Instance().GetInputControllerManager()->GetLock();
    // With deferring on, a change that cannot be made now waits for ApplyPending. The switch is
    // global and is turned off again before the last checks.
    Engine::LoopChanges::SetDeferred(true);
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        const std::lock_guard input(inputLock);
        held.set_value();
        release.get_future().wait();
    });
    // Wait until the holder really has the lock; otherwise the window could be set first and the
    // edit would start at once.
    held.get_future().wait();
    system.SetInputWindow(a);
    EXPECT_FALSE(child->IsEditing()) << "not while the other thread holds the lock";
    release.set_value();
    // Joined before the pending change is applied, so the lock is free by then.
    holder.join();
    Engine::LoopChanges::Input().ApplyPending();
    Engine::LoopChanges::SetDeferred(false);
    EXPECT_TRUE(child->IsEditing());
    EXPECT_EQ(child->GetCurrentWindow(), a);
    child->stopChild();
}

// A node file of the bundled content.
Engine::XML::Node ContentFile(const char* name)
{
    std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name, std::ios::binary);
    // The extra parentheses round the first iterator keep this a variable; without them it would
    // read as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::XML::Node file;
    // Reports a failure but does not stop: the node is returned either way.
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(file, bytes)) << name;
    return file;
}

// The bundled new player's name field over the bundled controls, with a key plug-in between
// them: typing turns the plug-in's virtual keyboard on, which stops the key combinations that
// do not ignore it.
class BundledNameFieldTest : public TextChildTest {
protected:
    struct Started : SigSlot::has_slots {
        int onStart(Engine::InputControl& control, Engine::ProcessedList&)
        {
            names.push_back(control.GetName());
            return 0;
        }
        Names names;
    };

    BundledNameFieldTest()
    {
        // The plug-in is added before it is selected by its name.
        inputs.AddKeyInput(keys);
        inputs.SetKeyInput(keys->GetName(), false);
        controls.Clear();
        // The test sends key events and runs no input step itself, so the controls have to be
        // checked as the events arrive.
        controls.SetCheckOnEvent(true);
        EXPECT_TRUE(controls.Load(ContentFile("input.put")));
        controls.Init();
        controls.ControlStartSignal.connect(&started, &Started::onStart);
    }
    ~BundledNameFieldTest() override
    {
        // The listener goes first, then the controls, then the plug-in, with the null key input
        // selected in its place. The engine's managers live on after this fixture and would
        // otherwise keep them.
        started.disconnect_all();
        controls.Disconnect();
        controls.Clear();
        inputs.RemoveKeyInput(keys);
        inputs.SetKeyInput(L"NULLKeyInput", false);
    }
    // The field's text child as the new player's screen has it.
    static Engine::XML::Node NameField()
    {
        const Engine::XML::Node menus = ContentFile("menu.mnu");
        for (const Engine::XML::Node* menu : menus.GetChildren(L"MENU")) {
            for (const Engine::XML::Node* action : menu->GetChildren(L"MENU_ACTION")) {
                for (const Engine::XML::Node* child : action->GetChildren(L"ACTION_CHILD")) {
                    std::wstring name;
                    // The match is copied out, because the tree it belongs to ends with this
                    // method. The first one in the order of the file wins.
                    if (child->GetAttribute(name, L"NAME") && name == L"NP_NAMENSEINGABE")
                        return *child;
                }
            }
        }
        ADD_FAILURE() << "no name field in menu.mnu";
        return Engine::XML::Node(L"ACTION_CHILD");
    }

    Engine::InputManager& inputs = *Engine::MyEngine::Instance().GetInputManager();
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    std::shared_ptr<TestSupport::TestKeyInput> keys = std::make_shared<TestSupport::TestKeyInput>();
    Started started;
};

TEST_F(BundledNameFieldTest, ReturnAndEscapeReachTheControlsWhileANameIsTypedAndOtherKeysEditIt)
{
    using Key = Engine::VirtualKeyCode;
    struct Case {
        const char* what;
        std::uint32_t key;
        // What the key types; none (0) for the editing keys.
        wchar_t character;
        Names started;
        std::wstring shown;
    };
    // For a letter the key code is its capital, so 'X' is the key and x the character it types.
    // Return and Escape start their controls and leave the text as it was; the letter and Left
    // change the text or the cursor and start nothing.
    const Case cases[] = {
        {"Return confirms: no line break in the name", Key::VKC_RETURN, 0, {L"KEY_RETURN"}, L"ab|"},
        {"Escape drops the name", Key::VKC_ESCAPE, 0, {L"KEY_ESCAPE"}, L"ab|"},
        {"a letter is typed", 'X', L'x', {}, L"abx|"},
        {"Left moves the cursor and starts no control", Key::VKC_LEFT, 0, {}, L"a|b"},
    };
    const Engine::XML::Node field = NameField();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The cases share window A, so its text goes back to ab before the edit begins.
        a->GetText().SetText(L"ab", false);
        const auto child = IMenuActionChild::CreateFromNode(manager.get(), field);
        child->SetActive();
        child->startChild(L"", Engine::TriState::T_NONE);
        system.SetInputWindow(a);
        ASSERT_TRUE(keys->IsVirtualKeyboard()) << "the field is being typed into";
        // Clears anything started while the field was set up, so only this key's starts are
        // compared.
        started.names.clear();
        // The order of a real key: down, its character if it has one, up. The events enter at the
        // plug-in here, not at the manager as in Type.
        keys->KeyPressed(test.key);
        if (test.character != 0)
            keys->CharacterTyped(test.character);
        keys->KeyReleased(test.key);
        EXPECT_EQ(started.names, test.started);
        EXPECT_EQ(Shown(a), test.shown);
        // Taking the input window away ends the edit before the child is stopped. The virtual
        // keyboard has to be off afterwards, or the next case would begin with it on.
        system.SetInputWindow(nullptr);
        child->stopChild();
        EXPECT_FALSE(keys->IsVirtualKeyboard());
    }
}

} // namespace
