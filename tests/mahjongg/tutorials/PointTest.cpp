/*
 * Checks how tutorial points turn XML attributes into pixels, and how the arrows between two
 * points move, stretch and draw. Each test builds a TutorialScreen, parses a small node into a
 * point or arrow that gets that screen's manager, and compares the numbers it answers. Where an
 * arrow moves or wobbles, Update must feed it time before its phase, its factors or the rectangles
 * on the recording sprite are read. Points that name a window are measured on that window, the
 * others on the render target.
 */
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/TutorialPointTo.h"

#include <cmath>

#include "TutorialFixture.h"

namespace {

using TutorialTest::Parse;
using TutorialTest::TutorialScreen;

// W covers (100, 100) to (300, 200) of the 1000 × 1000 screen.
const std::wstring kWindows = TutorialTest::Window(L"W", L"L=\"0.1\" T=\"0.1\" R=\"0.3\" B=\"0.2\"");

// A single RELATIV value serves both axes: 0.5 on W gives x = 100 + 0.5 * 200 = 200 and y = 100 +
// 0.5 * 100 = 150. The area takes the size of the window or render target, is centred on the point
// and grows by ABSOLUT_AREA in total, not per side: 20 more in width turns 100..300 into 90..310.
TEST(TutorialPoint, PointsAndAreasOnWindowsAndOnTheScreen)
{
    TutorialScreen screen(kWindows);
    struct Case {
        const wchar_t* keys;
        float x, y;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {L"GUIWINDOW=\"W\" RELATIV=\"0.5\"", 200, 150, 100, 100, 300, 200},
        // The missing second absolute value is 0; the offset also moves the area.
        {L"GUIWINDOW=\"W\" RELATIV=\"0.5\" ABSOLUT=\"10\"", 210, 150, 110, 100, 310, 200},
        {L"GUIWINDOW=\"W\" RELATIV=\"0.5\" ABSOLUT_AREA=\"20\"", 200, 150, 90, 100, 310, 200},
        // The default area spans half the window around its top-left corner.
        {L"GUIWINDOW=\"W\"", 100, 100, 0, 50, 200, 150},
        // Without a window: the 1024 × 768 render target.
        {L"RELATIV=\"0.5 0.5\"", 512, 384, 0, 0, 1024, 768},
        // The area is centred on the moved point, then moved again.
        {L"GUIWINDOW=\"NONE\" RELATIV=\"0.5\" ABSOLUT=\"1 2\"", 513, 386, 2, 4, 1026, 772},
    };
    for (const Case& c : cases) {
        // The trace needs text that a narrow stream can print, so the wide keys are converted
        // first. It names the failing row.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.keys)));
        Tutorial::TutorialPoint point(screen.manager.get(), Parse(std::wstring(L"<POINT ") + c.keys + L"/>"));
        const cml::vector2f p = point.GetPoint();
        EXPECT_FLOAT_EQ(p[0], c.x);
        EXPECT_FLOAT_EQ(p[1], c.y);
        const Engine::RECTANGLE<float> area = point.GetArea();
        EXPECT_NEAR(area.L, c.left, 1e-3f);
        EXPECT_NEAR(area.T, c.top, 1e-3f);
        EXPECT_NEAR(area.R, c.right, 1e-3f);
        EXPECT_NEAR(area.B, c.bottom, 1e-3f);
    }
}

// The node itself gives only ABSOLUT, so the window and RELATIV must come from the prefab. RELATIV
// "1 1" is the bottom right corner of W, (300, 200), and the offset (5, 6) makes it (305, 206).
// Had the node replaced the prefab as a whole, the window would be lost.
TEST(TutorialPoint, PrefabIsCopiedThenOverridden)
{
    TutorialScreen screen(kWindows);
    screen.Load(L"<T><PREFAB><POINTS><POINT NAME=\"P\" GUIWINDOW=\"W\" RELATIV=\"1 1\"/></POINTS></PREFAB></T>");
    Tutorial::TutorialPoint point(screen.manager.get(), Parse(L"<POINT PREFAB=\"P\" ABSOLUT=\"5 6\"/>"));
    EXPECT_EQ(point.GetWindow(), screen.Find(L"W"));
    const cml::vector2f p = point.GetPoint();
    EXPECT_FLOAT_EQ(p[0], 305.0f);
    EXPECT_FLOAT_EQ(p[1], 206.0f);
}

// Counts the emissions of an arrow's Changed signal. It derives from has_slots so that its method
// can be connected as a slot.
struct ChangeCounter : SigSlot::has_slots {
    int changes = 0;
    int onChanged()
    {
        ++changes;
        return 0;
    }
};

// Connecting to Changed is not enough: the arrow passes on a change of its goal window only
// between RecheckWindows with true and RecheckWindows with false. The three emissions come before,
// within and after that span, so the count goes 0, 1, 1.
TEST(TutorialPointTo, ChangedFollowsTheGoalWindowOnlyWhileListening)
{
    TutorialScreen screen(kWindows);
    Tutorial::TutorialPointTo arrow(screen.manager.get(),
                                    Parse(L"<POINT_TO><START/><GOAL GUIWINDOW=\"W\"/></POINT_TO>"));
    ChangeCounter counter;
    arrow.Changed.connect(&counter, &ChangeCounter::onChanged);
    const std::shared_ptr<Engine::GUIWindow> window = screen.Find(L"W");

    window->sigQuadChanged.emit(window.get());
    EXPECT_EQ(counter.changes, 0);
    // RecheckWindows takes a pointer to its flag, so the flag has to be a named variable.
    const bool find = true;
    arrow.RecheckWindows(&find);
    window->sigQuadChanged.emit(window.get());
    EXPECT_EQ(counter.changes, 1);
    const bool release = false;
    arrow.RecheckWindows(&release);
    window->sigQuadChanged.emit(window.get());
    EXPECT_EQ(counter.changes, 1);
}

// One arrow is stepped through time, so each row of the table builds on the rows before it and
// their order matters. Both swings are linear and turn round at their ends. The thickness stays at
// 1 because WOBBLE_FAKTOR gives only the two length values here.
TEST(TutorialPointTo, MovePhaseSwingsAndWobbleScalesTheLength)
{
    TutorialScreen screen;
    Tutorial::TutorialPointTo arrow(
        screen.manager.get(),
        Parse(L"<POINT_TO><PFEIL MOVE_PFEIL=\"1\" MOVE_SPEED=\"2\" WOBBLE=\"1\" WOBBLE_SPEED=\"1\" "
              L"WOBBLE_FAKTOR=\"1.2 0.8\"/></POINT_TO>"));
    struct Step {
        float dt;
        float movePhase;
        float lengthFactor;
    };
    // The move phase runs 0 -> 1 in 0.5 s and back; the wobble swings 0.8 -> 1.2 -> 0.8 in 1 s.
    EXPECT_FLOAT_EQ(arrow.GetLengthFactor(), 0.8f);
    // MOVE_SPEED 2 moves the phase by 2 per second: 0.25 s gives 0.5. WOBBLE_SPEED 1 is one full
    // swing per second, so after 0.25 s the length is halfway, 0.8 + 0.5 * 0.4 = 1.0. The last row
    // starts a second swing: 0.125 s gives phase 0.25 and length 0.8 + 0.25 * 0.4 = 0.9.
    const Step steps[] = {{0.25f, 0.5f, 1.0f}, {0.25f, 1.0f, 1.2f},
                          {0.25f, 0.5f, 1.0f}, {0.25f, 0.0f, 0.8f}, {0.125f, 0.25f, 0.9f}};
    for (const Step& step : steps) {
        arrow.Update(&step.dt);
        EXPECT_NEAR(arrow.GetMovePhase(), step.movePhase, 1e-5f);
        EXPECT_NEAR(arrow.GetLengthFactor(), step.lengthFactor, 1e-5f);
        EXPECT_FLOAT_EQ(arrow.GetThicknessFactor(), 1.0f);
    }
}

// The first value of each pair holds at wobble phase 1 and the second at phase 0, so "1.2 0.8"
// starts at 0.8. Values three and four do the same for the thickness. A single value of a pair
// counts for both ends, and a thickness that is not given stays at 1.
TEST(TutorialPointTo, WobbleFactorsFromOneToFourValues)
{
    TutorialScreen screen;
    struct Case {
        const wchar_t* factors;
        float lengthAtZero, lengthAtOne, thicknessAtZero, thicknessAtOne;
    };
    const Case cases[] = {
        {L"1.5", 1.5f, 1.5f, 1.0f, 1.0f},
        {L"1.2 0.8", 0.8f, 1.2f, 1.0f, 1.0f},
        {L"1.2 0.8 2", 0.8f, 1.2f, 2.0f, 2.0f},
        {L"1.2 0.8 2 3", 0.8f, 1.2f, 3.0f, 2.0f},
        {L"1.2 nan", 1.0f, 1.0f, 1.0f, 1.0f}, // refused: the defaults stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.factors)));
        Tutorial::TutorialPointTo arrow(
            screen.manager.get(),
            Parse(std::wstring(L"<POINT_TO><PFEIL WOBBLE=\"1\" WOBBLE_SPEED=\"1\" WOBBLE_FAKTOR=\"") + c.factors +
                  L"\"/></POINT_TO>"));
        EXPECT_FLOAT_EQ(arrow.GetLengthFactor(), c.lengthAtZero);
        EXPECT_FLOAT_EQ(arrow.GetThicknessFactor(), c.thicknessAtZero);
        // Half a second at WOBBLE_SPEED 1 is half a swing, which takes the wobble from phase 0
        // exactly to phase 1.
        const float half = 0.5f;
        arrow.Update(&half);
        EXPECT_FLOAT_EQ(arrow.GetLengthFactor(), c.lengthAtOne);
        EXPECT_FLOAT_EQ(arrow.GetThicknessFactor(), c.thicknessAtOne);
    }
}

// SIZE_REL is ignored while MOVE_MAX_REL is 0, which leaves half of SIZE_ABS: 10 / 2 = 5. With a
// MOVE_MAX_REL of 0.1 the thickness is 10 + 0.05 * 768 = 48.4, and half of it 24.2.
TEST(TutorialPointTo, RelativeSizeCountsOnlyForArrowsThatSlideByTheirLength)
{
    TutorialScreen screen;
    const std::pair<const wchar_t*, float> cases[] = {
        {L"MOVE_MAX_REL=\"0\"", 5.0f},
        // 5 % of the smaller render side, 768.
        {L"MOVE_MAX_REL=\"0.1\"", 5.0f + 768.0f * 0.05f * 0.5f},
    };
    for (const auto& [keys, half] : cases) {
        Tutorial::TutorialPointTo arrow(screen.manager.get(),
                                        Parse(std::wstring(L"<POINT_TO><PFEIL SIZE_ABS=\"10\" SIZE_REL=\"0.05\" ") + keys +
                                              L"/></POINT_TO>"));
        EXPECT_FLOAT_EQ(arrow.GetHalfThickness(), half);
    }
}

// From (100, 300) to (300, 300), 20 pixels thick.
const std::wstring kStraight = L"<START ABSOLUT=\"100 300\"/><GOAL ABSOLUT=\"300 300\"/>";

// Each row draws one arrow and compares the rectangle around all its sprites. At 20 thick and 40
// long, an arrow ending at x = 300 covers 260..300, and 290..310 around y = 300. Pointing down,
// the same picture covers 260..300 in y instead. Sliding moves the whole arrow back without
// shortening it: 20 pixels give 240..280.
TEST(TutorialPointTo, ArrowsOnTheRecordingSprite)
{
    struct Case {
        const char* name;
        std::wstring node;
        bool drawn;
        TutorialTest::Bounds bounds;
    };
    const Case cases[] = {
        // The picture keeps its proportions (32 × 16): 40 long at 20 thick, its back at the goal.
        {"straight: ends at the goal",
         L"<POINT_TO>" + kStraight + L"<PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"20\"/></POINT_TO>", true,
         {260, 290, 300, 310}},
        {"straight downwards: turned about the start",
         L"<POINT_TO><START ABSOLUT=\"100 100\"/><GOAL ABSOLUT=\"100 300\"/><PFEIL ANIMATION=\"ARROW\" "
         L"SIZE_ABS=\"20\"/></POINT_TO>",
         true, {90, 260, 110, 300}},
        {"wobbling: ends at the goal",
         L"<POINT_TO>" + kStraight + L"<PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"20\" WOBBLE=\"1\"/></POINT_TO>", true,
         {260, 290, 300, 310}},
        {"slid back by 20 pixels at phase 1",
         L"<POINT_TO>" + kStraight +
             L"<PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"20\" MOVE_PFEIL=\"1\" MOVE_SPEED=\"1\" MOVE_MAX_ABS=\"20\"/></POINT_TO>",
         true, {240, 290, 280, 310}},
        {"start and goal coincide",
         L"<POINT_TO><START ABSOLUT=\"5 5\"/><GOAL ABSOLUT=\"5 5\"/><PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"20\"/></POINT_TO>",
         false, {}},
        {"wobbling with a picture of no height",
         L"<POINT_TO>" + kStraight + L"<PFEIL ANIMATION=\"FLAT\" SIZE_ABS=\"20\" WOBBLE=\"1\"/></POINT_TO>", false, {}},
        {"switched off", L"<POINT_TO>" + kStraight + L"<PFEIL ANIMATION=\"ARROW\" SHOW=\"0\"/></POINT_TO>", false, {}},
        {"no animation", L"<POINT_TO>" + kStraight + L"<PFEIL SIZE_ABS=\"20\"/></POINT_TO>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is new for each row because the sprite keeps what was drawn on it; an earlier
        // arrow would spoil both the bounds and the flush count.
        TutorialScreen screen;
        Tutorial::TutorialPointTo arrow(screen.manager.get(), Parse(c.node));
        // One second at MOVE_SPEED 1 brings the sliding arrow to phase 1, its furthest point.
        // Without this step it would still end at the goal.
        const float second = 1.0f;
        arrow.Update(&second);
        arrow.Draw(nullptr);
        // ASSERT rather than EXPECT, because the checks below need sprites to measure.
        ASSERT_EQ(!screen.sprite.sprites.empty(), c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_EQ(screen.sprite.flushes, 2);
        const TutorialTest::Bounds b = TutorialTest::DrawnBounds(screen.sprite.sprites);
        EXPECT_NEAR(b.left, c.bounds.left, 0.01f);
        EXPECT_NEAR(b.top, c.bounds.top, 0.01f);
        EXPECT_NEAR(b.right, c.bounds.right, 0.01f);
        EXPECT_NEAR(b.bottom, c.bounds.bottom, 0.01f);
    }
}

// The goal is a new object in the copy but still refers to the same window, while the animation is
// the same object in both.
TEST(TutorialPointTo, ACopyHasPointsOfItsOwnAndSharesTheAnimation)
{
    TutorialScreen screen(kWindows);
    Tutorial::TutorialPointTo arrow(screen.manager.get(),
                                    Parse(L"<POINT_TO><START/><GOAL GUIWINDOW=\"W\"/><PFEIL ANIMATION=\"ARROW\"/></POINT_TO>"));
    const Tutorial::TutorialPointTo copy(arrow);
    EXPECT_NE(copy.GetGoal(), arrow.GetGoal());
    EXPECT_EQ(copy.GetGoal()->GetWindow(), screen.Find(L"W"));
    EXPECT_EQ(copy.GetAnimation(), arrow.GetAnimation());
    // A goal on W without RELATIV sits at the corner (100, 100), and an area 200 wide centred
    // there ends at x = 200.
    EXPECT_FLOAT_EQ(copy.GetGoalArea().R, 200.0f);
}

} // namespace
