// Keyboard and controller navigation of the input window: the sequential step in path order and
// the directional step, with their fallbacks, the visibility limit and bringing forward.

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/gui/GUICursorFixture.h"
#include "engine/engine/gui/GUIWindowSearch.h"

namespace CursorTest {

namespace {

using Names = std::vector<std::wstring>;

// A null pointer reads as "none", so a comparison with an expected name fails with readable text
// instead of dereferencing null.
std::wstring NameOf(const Ptr& window) { return window ? window->GetName() : L"none"; }

// Candidates front first: B [0], A [1], PANEL [2] with BUTTON [2 0]; in path order B, A,
// BUTTON, PANEL.
using Navigation = CursorFixture;

// With path order B, A, BUTTON, PANEL the forward cases walk one full round, PANEL wrapping to B.
// The backward ones cover the wrap from B to PANEL and the step into a sub-window. Each case sets
// its own start.
TEST_F(Navigation, TheSequentialStepGoesRoundInPathOrderSubWindowsFirst)
{
    struct Case {
        const wchar_t* from;
        bool order;
        float limit;
        const wchar_t* to;
    } cases[] = {
        {L"B", true, 0.66f, L"A"},
        {L"A", true, 0.66f, L"BUTTON"},
        {L"BUTTON", true, 0.66f, L"PANEL"},
        {L"PANEL", true, 0.66f, L"B"},
        {L"B", false, 0.66f, L"PANEL"},
        {L"PANEL", false, 0.66f, L"BUTTON"},
    };
    const std::map<std::wstring, Ptr> windows{{L"A", a}, {L"B", b}, {L"PANEL", panel}, {L"BUTTON", button}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.from) + (c.order ? L" forward" : L" back"));
        system.SetInputWindow(windows.at(c.from));
        // The second argument stays false, so no step brings a window forward; that could reorder
        // the candidates for the cases that follow.
        EXPECT_TRUE(system.StepInputWindow(c.order, false, c.limit));
        EXPECT_EQ(NameOf(system.GetInputWindow()), c.to);
    }
}

TEST_F(Navigation, TheSequentialStepPassesOverWindowsNotVisibleEnough)
{
    // A half off the screen.
    Place(*a, 900.0f, 100.0f, 1100.0f, 200.0f);
    // A spans 900 to 1100 and shows half of that, a share of 0.5. The limit 0.66 passes over it
    // and BUTTON follows B; the limit 0.4 lets it in again.
    system.SetInputWindow(b);
    EXPECT_TRUE(system.StepInputWindow(true, false, 0.66f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"BUTTON");
    system.SetInputWindow(b);
    EXPECT_TRUE(system.StepInputWindow(true, false, 0.4f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"A");

    // Nothing else qualifies: a full turn ends on the input window itself, set again.
    std::vector<std::wstring> sets;
    struct Sets : SigSlot::has_slots {
        std::vector<std::wstring>* log;
        int OnSet(Ptr& window)
        {
            log->push_back(window->GetName());
            return 0;
        }
    } watcher;
    watcher.log = &sets;
    system.sigInputWindowSet.connect(&watcher, &Sets::OnSet);
    // The input window is still A from the step before. Half visible, it would fail the limit
    // itself, yet the turn ends on it and the signal fires although the window does not change.
    EXPECT_TRUE(system.StepInputWindow(true, false, 1.0f));
    EXPECT_EQ(sets, (Names{L"A"}));
}

TEST_F(Navigation, WithoutAnInputWindowAmongThemTheFocusWindowOrTheFirstIsTaken)
{
    system.SetInputWindow(nullptr);
    EXPECT_TRUE(system.StepInputWindow(true, false, 0.66f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"B") << "the first in path order";
    system.SetInputWindow(nullptr);
    // A backward step from A would give B. The result A shows that the focus window is taken as it
    // is, not stepped from.
    system.SetFocusWindow(a);
    EXPECT_TRUE(system.StepInputWindow(false, false, 0.66f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"A");

    // No candidates at all.
    for (const Ptr& window : {panel, a, b})
        window->GetActualState().Options().SetInputFlags(Engine::GUIEventPropagation::IGNORE_THIS |
                                                         Engine::GUIEventPropagation::IGNORE_SUBS);
    // BUTTON is not in the loop above: IGNORE_SUBS on PANEL keeps it out as well.
    system.SetInputWindow(nullptr);
    EXPECT_FALSE(system.StepInputWindow(true, false, 0.66f));
    EXPECT_FALSE(system.MoveInputWindow(cml::vector2f(1.0f, 0.0f), false, 0.66f));
    EXPECT_FALSE(system.GetInputWindow());
}

TEST_F(Navigation, BringingForwardMovesTheNewInputWindowAsItsOptionsAllow)
{
    // GetWindows lists the windows from back to front, the reverse of the candidates: PANEL, A, B
    // at the start. Bringing PANEL forward moves it to the end and gives A, B, PANEL.
    const auto order = [this] {
        Names names;
        for (const Ptr& window : system.GetWindows())
            names.push_back(window->GetName());
        return names;
    };
    system.SetInputWindow(a);
    // BUTTON may not come forward itself; its PANEL may.
    EXPECT_TRUE(system.StepInputWindow(true, true, 0.66f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"BUTTON");
    EXPECT_EQ(order(), (Names{L"A", L"B", L"PANEL"}));

    a->GetActualState().Options().SetCanBringToFront(true);
    // Directional: from BUTTON (300,212) to the right, A (700,150) lies best.
    EXPECT_TRUE(system.MoveInputWindow(cml::vector2f(1.0f, 0.0f), true, 0.66f));
    EXPECT_EQ(NameOf(system.GetInputWindow()), L"A");
    EXPECT_EQ(order(), (Names{L"B", L"PANEL", L"A"}));
}

TEST_F(Navigation, AUserFocusFilterTakesTheFocusOffAWindowAtOnce)
{
    MoveTo(650.0f, 120.0f);
    Step(0.0);
    ASSERT_EQ(system.GetFocusWindow(), a);
    system.AddUserFocusFilter(nullptr);
    EXPECT_EQ(system.GetFocusWindow(), a) << "an empty filter is ignored";
    auto notA = std::make_shared<Engine::GUIWindowSearch>();
    notA->params.emplace_back();
    // A name mode of -1 turns the name into an exclusion: the filter refuses A and lets B pass. A
    // loses the focus inside AddUserFocusFilter, with no Step between.
    notA->params.back().nameMode = -1;
    notA->params.back().name = L"A";
    system.AddUserFocusFilter(notA);
    EXPECT_FALSE(system.GetFocusWindow());
    MoveTo(850.0f, 200.0f);
    Step(0.0);
    EXPECT_EQ(system.GetFocusWindow(), b);
}

// 20-pixel windows centred where a case says in a GUI system of their own, the input window I
// loaded first; later ones lie in front, the last one front-most.
struct Spot {
    const wchar_t* name;
    float x;
    float y;
    float size = 20.0f;
};

// The fixture's helpers for windows of another GUI system.
struct Windows : CursorFixture {
    using CursorFixture::Place;
    using CursorFixture::TakeInput;
};

// Loads one window per spot, then places it and lets it take input. windows[i] has to belong to
// spots[i], which rests on GetWindows keeping the order of loading. The list needs at least one
// spot, since at(0) throws on an empty one.
std::vector<Ptr> Build(Engine::GUISystem& system, const std::vector<Spot>& spots)
{
    system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
    std::wstring text = L"<GUI>";
    for (const Spot& spot : spots)
        text += std::wstring(L"<WINDOW NAME=\"") + spot.name + L"\"/>";
    system.Load(GUITest::Parse(text + L"</GUI>"));
    const std::vector<Ptr> windows = system.GetWindows();
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // A spot of size 20 at x = 500 spans 490 to 510; one at x = 1000 spans 990 to 1010 and so
        // lies half outside the 1000-pixel screen.
        const float half = spots[i].size / 2.0f;
        Windows::Place(*windows[i], spots[i].x - half, spots[i].y - half, spots[i].x + half, spots[i].y + half);
        Windows::TakeInput(*windows[i]);
    }
    system.SetInputWindow(windows.at(0));
    return windows;
}

// Direction counts from three windows on: with two, the last case takes L although it lies behind.
// A window that fails the limit still counts as one of the three, or the EDGE case with 0.66 would
// end on L. UP and DOWN are offset by (50, -50) and (50, 50), equally far and equally slanted, so
// the tie goes to DOWN, which was loaded later and lies in front.
TEST(DirectionalStep, TheNearestStraightestCandidateAheadWins)
{
    struct Case {
        const wchar_t* name;
        std::vector<Spot> spots;
        cml::vector2f direction;
        float limit;
        bool moved;
        const wchar_t* input;
    };
    // A candidate has to lie ahead: the offset (0, -100) of U projected on the direction (1, 0)
    // gives 0, which is not enough, and L1 and L2 give negative values. For the same reason (0, 7)
    // picks D over the nearer R.
    const Case cases[] = {
        {L"50 pixels ahead beats 100",
         {{L"I", 500, 250}, {L"R100", 600, 250}, {L"R50", 550, 250}, {L"L", 400, 250}}, {1, 0}, 0.66f, true, L"R50"},
        {L"the direction's length does not count",
         {{L"I", 500, 250}, {L"D", 500, 350}, {L"R", 550, 250}}, {0, 7}, 0.66f, true, L"D"},
        {L"all behind", {{L"I", 500, 250}, {L"L1", 400, 250}, {L"L2", 450, 300}}, {1, 0}, 0.66f, false, L"I"},
        {L"exactly beside is never taken",
         {{L"I", 500, 250}, {L"U", 500, 150}, {L"L", 400, 250}}, {1, 0}, 0.66f, false, L"I"},
        {L"the first of equal scores, the front-most",
         {{L"I", 500, 250}, {L"UP", 550, 200}, {L"DOWN", 550, 300}}, {1, 0}, 0.66f, true, L"DOWN"},
        {L"a window centred on the input window is passed over",
         {{L"I", 500, 250}, {L"AROUND", 500, 250, 40}, {L"R", 600, 250}}, {1, 0}, 0.66f, true, L"R"},
        {L"no direction", {{L"I", 500, 250}, {L"R", 550, 250}, {L"L", 450, 250}}, {0, 0}, 0.66f, false, L"I"},
        {L"half off the screen is not visible enough",
         {{L"I", 900, 250}, {L"EDGE", 1000, 250}, {L"L", 800, 250}}, {1, 0}, 0.66f, false, L"I"},
        {L"unless the limit allows it",
         {{L"I", 900, 250}, {L"EDGE", 1000, 250}, {L"L", 800, 250}}, {1, 0}, 0.4f, true, L"EDGE"},
        {L"two candidates: the first, whatever the direction",
         {{L"I", 500, 250}, {L"L", 400, 250}}, {1, 0}, 0.66f, true, L"L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        Engine::GUISystem system;
        Build(system, c.spots);
        EXPECT_EQ(system.MoveInputWindow(c.direction, false, c.limit), c.moved);
        EXPECT_EQ(NameOf(system.GetInputWindow()), c.input);
    }
}

TEST(DirectionalStep, TheFallbackTakesTheFocusWindowsCandidate)
{
    Engine::GUISystem three;
    Build(three, {{L"I", 500, 250}, {L"L", 400, 250}, {L"R", 600, 250}});
    three.SetInputWindow(nullptr);
    EXPECT_TRUE(three.MoveInputWindow(cml::vector2f(-1.0f, 0.0f), false, 0.66f));
    EXPECT_EQ(NameOf(three.GetInputWindow()), L"R") << "without an input window: the front-most, not the left one";

    Engine::GUISystem two;
    const std::vector<Ptr> windows = Build(two, {{L"I", 500, 250}, {L"L", 400, 250}});
    two.SetInputWindow(windows[1]);
    two.SetFocusWindow(windows[0]);
    EXPECT_TRUE(two.MoveInputWindow(cml::vector2f(-1.0f, 0.0f), false, 0.66f));
    EXPECT_EQ(NameOf(two.GetInputWindow()), L"I");
}

} // namespace

} // namespace CursorTest
