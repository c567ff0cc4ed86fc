/*
 * Drives a GUISystem with made-up cursor events and records what comes back. The fixture's
 * constructor builds the windows, lets them take input and connects their signals to one Events
 * log. A test then moves the cursor, steps a frame and presses or releases, and checks the log,
 * the returned ProcessedList, the cue names or the window quads. Press and Release take no
 * position: they hand over the cursor as the last MoveTo left it. The sound back-end sits in the
 * engine's shared SoundManager for the fixture's lifetime.
 */
#pragma once
// A GUI system on a 1000 x 500 screen with windows built in code, a cursor the test moves, a
// timer stepped by hand and a recording sound back-end:
//   PANEL  (100,100)-(500,400), draggable and resizable by its rim (8 px, 5 %), in front of
//          nothing; its BUTTON (200,175)-(400,250) plays "KLICK" on click;
//   A      (600,100)-(800,200) and B (700,150)-(900,250), two overlapping buttons, B in front.
// Every window takes the focus and the input.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/RecordingSound.h"
#include "engine/engine/sound/SoundManager.h"

namespace CursorTest {

using Engine::CursorAction;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

// What the windows and the GUI system signalled, one text each ("click BUTTON 0").
struct Events : SigSlot::has_slots {
    // One list for windows and system together, in order of arrival, so a test can check the order
    // of signals as well as their number.
    std::vector<std::wstring> log;
    // Filled by OnMoved only, one vector for each "moved" line, since the text carries just the
    // window's name.
    std::vector<cml::vector2f> moved;
    // What a GUI-system click slot leaves in the veto flag.
    bool allowClicks = true;

    void Watch(GUIWindow& window)
    {
        window.sigClick.connect(this, &Events::OnClick);
        window.sigDoubleClick.connect(this, &Events::OnDoubleClick);
        window.sigCursorStart.connect(this, &Events::OnStart);
        window.sigCursorStartDBL.connect(this, &Events::OnStartDBL);
        window.sigCursorStop.connect(this, &Events::OnStop);
        window.sigMoved.connect(this, &Events::OnMoved);
        window.sigResized.connect(this, &Events::OnResized);
    }
    // These signals come on top of those of the windows; the word "system" in the text keeps the
    // two apart in the log.
    void WatchSystem(Engine::GUISystem& system)
    {
        system.sigClick.connect(this, &Events::OnSystemClick);
        system.sigDoubleClick.connect(this, &Events::OnSystemDoubleClick);
    }

    // The number is the enumerator's integer value. Signals without an action pass none and end at
    // the name, as in "moved PANEL". The result is 0 so that a slot can return this call directly.
    int Add(const wchar_t* what, GUIWindow* window, const CursorAction::Enumeration* action = nullptr)
    {
        std::wstring line = std::wstring(what) + L" " + window->GetName();
        if (action != nullptr)
            line += L" " + std::to_wstring(static_cast<int>(*action));
        log.push_back(line);
        return 0;
    }
    int OnClick(GUIWindow* w, const CursorAction::Enumeration& a) { return Add(L"click", w, &a); }
    int OnDoubleClick(GUIWindow* w, const CursorAction::Enumeration& a) { return Add(L"double", w, &a); }
    int OnStart(GUIWindow* w, Engine::Cursor&, const CursorAction::Enumeration& a, Engine::GUICursorEventProcessed&)
    {
        return Add(L"start", w, &a);
    }
    int OnStartDBL(GUIWindow* w, Engine::Cursor&, const CursorAction::Enumeration& a, Engine::GUICursorEventProcessed&)
    {
        return Add(L"startDBL", w, &a);
    }
    int OnStop(GUIWindow* w, Engine::Cursor&, const CursorAction::Enumeration& a, Engine::GUICursorEventProcessed&)
    {
        return Add(L"stop", w, &a);
    }
    int OnMoved(GUIWindow* w, const cml::vector2f& movement)
    {
        moved.push_back(movement);
        return Add(L"moved", w);
    }
    int OnResized(GUIWindow* w) { return Add(L"resized", w); }
    // The flag is written on each call and the line is logged either way, so a click refused with
    // allowClicks = false still shows up as "system click".
    int OnSystemClick(GUIWindow* w, const CursorAction::Enumeration& a, bool& allow)
    {
        allow = allowClicks;
        return Add(L"system click", w, &a);
    }
    // Leaves the veto flag as the caller set it; allowClicks has no say over double clicks.
    int OnSystemDoubleClick(GUIWindow* w, const CursorAction::Enumeration& a, bool&)
    {
        return Add(L"system double", w, &a);
    }
};

// The members' order matters: system is declared first and so destroyed last, after the events
// connected to it and the window pointers held here.
class CursorFixture : public testing::Test {
protected:
    CursorFixture()
        : cursor(Engine::MyEngine::Instance())
    {
        // The test hands every event to its own GUI system.
        cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
        // Place divides by these same 1000 and 500; a change of the screen size has to be made in
        // both.
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        using SoundTest::MakeNode;
        // Each cue holds a single wave of its own name, so the name a test reads from Cues() also
        // tells which wave was meant.
        Engine::XML::Node list(L"OPENAL_PARAMS");
        for (const wchar_t* cue : {L"KLICK", L"KLACK", L"SWOOSH"})
            list.AddChild(MakeNode(L"CUE_ENTRY", {{L"NAME", cue}},
                                   {MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", cue}})})}));
        sound->LoadList(list);
        // The manager belongs to the engine and outlives the fixture, hence the matching
        // UninstallSound in the destructor.
        Engine::MyEngine::Instance().GetSoundManager()->InstallSound(sound);

        system.Load(GUITest::Parse(LR"(<GUI><WINDOW NAME="PANEL"/><WINDOW NAME="A"/><WINDOW NAME="B"/></GUI>)"));
        // The indices below rely on the windows coming in the order of the XML; at() throws if
        // there are fewer than three.
        const std::vector<Ptr> windows = system.GetWindows();
        panel = windows.at(0);
        a = windows.at(1);
        b = windows.at(2);
        Place(*panel, 100.0f, 100.0f, 500.0f, 400.0f);
        Engine::GUIOptions& panelOptions = panel->GetActualState().Options();
        panelOptions.SetMouseMove(true);
        panelOptions.SetMouseSize(true);
        panelOptions.SetMaxSizerDist(8.0f);
        panelOptions.SetMaxSizerDistRel(0.05f);
        panelOptions.SetCanBringToFront(true);
        // PANEL is 400 x 300 px at (100,100), so the fractions give 100 + 0.25 * 400 = 200 and 100
        // + 0.25 * 300 = 175 for the top left, 400 and 250 for the bottom right.
        button = Child(*panel, L"BUTTON", 0.25f, 0.25f, 0.75f, 0.5f);
        button->GetActualState().Options().SetSound(L"KLICK", Engine::GUIWindowFlag::CLICK_ACTION1);
        Place(*a, 600.0f, 100.0f, 800.0f, 200.0f);
        // The overlap with A is (700,150)-(800,200); a point such as (750,175) lies in both, while
        // (650,125) lies in A alone.
        Place(*b, 700.0f, 150.0f, 900.0f, 250.0f);
        // Child has already set the button's flags; setting the same values again changes nothing.
        for (const Ptr& window : {panel, button, a, b}) {
            TakeInput(*window);
            events.Watch(*window);
        }
        events.WatchSystem(system);
    }
    ~CursorFixture() override { Engine::MyEngine::Instance().GetSoundManager()->UninstallSound(sound); }

    // Pixels of the screen (a top-level window's parent).
    static void Place(GUIWindow& window, float left, float top, float right, float bottom)
    {
        // PANEL's 100, 100, 500, 400 become 0.1, 0.2, 0.5, 0.8. The divisors are those of the
        // screen, so this does not fit a child window; Child takes fractions of its parent
        // instead.
        window.GetActualState().Shape().SetRelativ(
            GUITest::Rect(left / 1000.0f, top / 500.0f, right / 1000.0f, bottom / 500.0f));
        window.ApplyActualChanges();
    }
    static void TakeInput(GUIWindow& window)
    {
        window.GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
        window.GetActualState().Options().SetInputFlags(Engine::GUIEventPropagation::NORMAL);
    }
    // Relative to the parent.
    Ptr Child(GUIWindow& parent, const std::wstring& name, float left, float top, float right, float bottom)
    {
        auto window = std::make_shared<GUIWindow>(&system);
        // A constructor cannot know the shared pointer that will own its object, so the window
        // gets it here, before it joins the parent.
        window->SetSharedThis(window);
        window->SetName(name);
        window->GetActualState().Shape().SetRelativ(GUITest::Rect(left, top, right, bottom));
        TakeInput(*window);
        // A refusal is reported as a failure but does not stop the test: the window is returned
        // all the same, without a parent.
        EXPECT_TRUE(parent.AddSubWindow(window));
        return window;
    }

    // The cursor goes there and the GUI system hears of it; the marks it left.
    std::shared_ptr<Engine::ProcessedList> MoveTo(float x, float y)
    {
        // The cursor is set first, because CursorMove gets both the cursor and the position read
        // back from it, and the two must agree.
        cursor.SetPosition(cml::vector2f(x, y));
        auto processed = std::make_shared<Engine::ProcessedList>(L"MOUSEMOVE");
        system.CursorMove(cursor, cursor.GetPosition(), *processed);
        return processed;
    }
    std::shared_ptr<Engine::ProcessedList> Press(CursorAction::Enumeration action = CursorAction::ACTION1)
    {
        // A new list for each event, so the marks a test sees come from this press alone.
        auto processed = std::make_shared<Engine::ProcessedList>(L"BUTTONDOWN");
        system.CursorStart(cursor, action, *processed);
        return processed;
    }
    std::shared_ptr<Engine::ProcessedList> Release(CursorAction::Enumeration action = CursorAction::ACTION1)
    {
        auto processed = std::make_shared<Engine::ProcessedList>(L"BUTTONUP");
        system.CursorStop(cursor, action, *processed);
        return processed;
    }
    void PressAt(float x, float y, CursorAction::Enumeration action = CursorAction::ACTION1)
    {
        MoveTo(x, y);
        // A frame of no length lets the focus reach the window under the cursor before the press,
        // without adding to any press time.
        Step(0.0);
        Press(action);
    }
    // One frame: the windows count their press times, the focus follows the cursor.
    void Step(double seconds)
    {
        // The timer goes first, so that Update sees the time of this frame and not of the one
        // before.
        timer.Step(seconds);
        system.Update(timer);
    }
    // The cues started, by name.
    std::vector<std::wstring> Cues() const
    {
        std::vector<std::wstring> names;
        for (const auto& cue : sound->cues)
            names.push_back(cue->GetName());
        return names;
    }
    // Returned by value: a quad taken before a drag keeps its old corners for comparison
    // afterwards.
    static Engine::QUAD<float> QuadOf(const GUIWindow& window) { return window.GetQuad(); }

    Engine::GUISystem system;
    Engine::Cursor cursor;
    GUITest::SteppedTimer timer;
    std::shared_ptr<SoundTest::RecordingSound> sound = std::make_shared<SoundTest::RecordingSound>();
    Events events;
    Ptr panel;
    Ptr button;
    Ptr a;
    Ptr b;
};

// Each corner within a pixel of where it should be.
inline void ExpectCorners(const Engine::QUAD<float>& quad, std::initializer_list<cml::vector2f> corners)
{
    // An initializer_list has no index operator, hence the pointer. The loop reads four entries,
    // so the list must hold four corners, in the order c0 to c3.
    const cml::vector2f* expected = corners.begin();
    const cml::vector2f actual[] = {quad.c0, quad.c1, quad.c2, quad.c3};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Screen positions pass through fractions such as 0.1, which a float cannot hold exactly;
        // the tolerance of 0.01 leaves room for that rounding.
        EXPECT_NEAR(actual[i][0], expected[i][0], 0.01f);
        EXPECT_NEAR(actual[i][1], expected[i][1], 0.01f);
    }
}

} // namespace CursorTest
