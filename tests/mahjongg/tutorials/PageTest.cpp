/*
 * Checks tutorial pages through their whole life: reading a node over a prefab, composing the
 * text, showing after a delay, reacting to clicks, events, moved goals and language changes, and
 * hiding again. A page is made from a screen's manager and works on the windows it finds there by
 * name; Show, Update and Hide drive it, and signals are emitted by hand in place of real input.
 * The layout tests then compare the page rectangle and the shape handed to the tutorial window,
 * and the darkening tests add up the sprites that were drawn. Many reactions depend on the page
 * being shown, so the order of these calls is part of what is tested.
 */
#include "mahjongg/tutorials/TutorialPage.h"

#include "TutorialFixture.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/text/LanguageManager.h"
#include "mahjongg/tutorials/CheckMode.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialPointTo.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using TutorialTest::Parse;
using TutorialTest::TutorialScreen;

// W covers (100, 100) to (300, 200); TUT is the tutorial window with the shape goal it hands
// the layout, TXT its (empty) text window, NEXT and PREV page-turning buttons, D a full-screen
// layer.
const std::wstring kPageWindows =
    TutorialTest::Window(L"W", L"L=\"0.1\" T=\"0.1\" R=\"0.3\" B=\"0.2\"") +
    L"<WINDOW NAME=\"TUT\"><WINDOW_PARAMS ACTUAL_GOAL=\"ANI_OFF\"><SHAPE_GOALS>"
    L"<SHAPE_GOAL NAME=\"TUT_SHAPE\"><RELATIV L=\"0\" T=\"0\" R=\"0.2\" B=\"0.1\"/></SHAPE_GOAL></SHAPE_GOALS>"
    L"<ANIM_GOALS><ANIM_GOAL NAME=\"ANI_NORMAL\" SHAPE=\"TUT_SHAPE\"/><ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"TUT_SHAPE\"/>"
    L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>" +
    TutorialTest::Window(L"TXT", L"L=\"0\" T=\"0\" R=\"0.1\" B=\"0.1\"") +
    TutorialTest::Window(L"TXT_100_50", L"L=\"0\" T=\"0\" R=\"0.1\" B=\"0.05\"") +
    TutorialTest::Window(L"TXT_200_50", L"L=\"0\" T=\"0\" R=\"0.2\" B=\"0.05\"") +
    TutorialTest::Window(L"NEXT", L"L=\"0.8\" T=\"0.9\" R=\"0.9\" B=\"1\"") +
    TutorialTest::Window(L"PREV", L"L=\"0.7\" T=\"0.9\" R=\"0.8\" B=\"1\"") +
    TutorialTest::Window(L"D", L"L=\"0\" T=\"0\" R=\"1\" B=\"1\"");

// The start point (900, 700) lies away from W, so the tests can tell which end of the arrow the
// layout and the darkening keep free: it is the goal window and not the start.
const std::wstring kArrowAtW = L"<POINT_TO><START ABSOLUT=\"900 700\"/><GOAL GUIWINDOW=\"W\" RELATIV=\"0.5\"/>"
                               L"<PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"20\"/></POINT_TO>";

std::shared_ptr<Tutorial::TutorialPage> MakePage(TutorialScreen& screen, const std::wstring& node)
{
    // The page gets the manager as a plain pointer, which does not keep it alive. The tests
    // therefore declare the screen before the page, so that the page is destroyed first.
    return std::make_shared<Tutorial::TutorialPage>(screen.manager.get(), Parse(node));
}

TEST(TutorialPage, Reading)
{
    TutorialScreen screen(kPageWindows);
    // BASE supplies a delay of 3, a text id, one arrow, the tutorial window with its goal and one
    // show action. A case that names it shows what is inherited and what its own keys change.
    screen.Load(L"<T><PREFAB><PAGES><PAGE NAME=\"BASE\" DELAY=\"3\" TEXT_ID=\"BASE_TEXT\">" + kArrowAtW +
                L"<CONTENT GUIWINDOW_TUTORIAL=\"TUT\" BLEND_TO_ANIMGOAL=\"ANI_NORMAL\"/>"
                L"<ON_SHOW><ACTION ANIMGOAL=\"OFF\"/></ON_SHOW></PAGE></PAGES></PREFAB></T>");
    struct Case {
        const char* name;
        std::wstring node;
        std::function<void(const Tutorial::TutorialPage&)> check;
    };
    const Case cases[] = {
        {"PREFAB wins over PAGE; own keys override, own arrows and actions follow",
         L"<PAGE PREFAB=\"BASE\" PAGE=\"NONE\" DELAY=\"1\"><POINT_TOS>" + kArrowAtW +
             L"</POINT_TOS><ON_SHOW><ACTION/></ON_SHOW></PAGE>",
         [&](const Tutorial::TutorialPage& page) {
             // A single value such as the delay is replaced, 3 by 1, while lists grow: one
             // inherited arrow and one of the page's own make 2, and the same goes for the show
             // actions.
             EXPECT_EQ(page.GetDelay(), 1.0f);
             EXPECT_EQ(page.GetTextId(), L"BASE_TEXT");
             EXPECT_EQ(page.GetTutorialWindow(), screen.Find(L"TUT"));
             EXPECT_EQ(page.GetArrows().size(), 2u);
             EXPECT_EQ(page.GetShowActions().size(), 2u);
             EXPECT_EQ(page.GetGoalOn(), L"ANI_NORMAL");
         }},
        {"PAGE names the prefab when PREFAB is absent", L"<PAGE PAGE=\"BASE\"/>",
         [](const Tutorial::TutorialPage& page) { EXPECT_EQ(page.GetDelay(), 3.0f); }},
        {"an unknown prefab is ignored", L"<PAGE PREFAB=\"NONE\"/>",
         [](const Tutorial::TutorialPage& page) { EXPECT_TRUE(page.GetArrows().empty()); }},
        {"templates without a goal template: no content",
         L"<PAGE PFEIL_VORLAGE_START=\"S\" PFEIL_VORLAGE=\"A\"/>",
         [](const Tutorial::TutorialPage& page) {
             // PFEIL_VORLAGE leaves the arrow template empty, and a start template alone is not
             // enough to ask for content.
             EXPECT_EQ(page.GetStartTemplate(), L"S");
             EXPECT_EQ(page.GetArrowTemplate(), L"");
             EXPECT_FALSE(page.WantsContent());
         }},
        {"all three templates, either spelling",
         L"<PAGE PREFAB_START=\"S\" PFEIL_VORLAGE_GOAL=\"G\" PREFAB_POINT_TO=\"A\"/>",
         [](const Tutorial::TutorialPage& page) {
             EXPECT_EQ(page.GetGoalTemplate(), L"G");
             EXPECT_TRUE(page.WantsContent());
         }},
        {"user data asks for content", L"<PAGE USER_DATA=\"1\"/>",
         [](const Tutorial::TutorialPage& page) { EXPECT_TRUE(page.WantsContent()); }},
        {"EVENT alone turns by event; USE_EVENT after it switches it off",
         L"<PAGE><NEXT_PAGE EVENT=\"GO\" CAN_OVERRIDE=\"0\"/><PREV_PAGE EVENT=\"BACK\" USE_EVENT=\"0\"/></PAGE>",
         [](const Tutorial::TutorialPage& page) {
             // Switching the event off keeps its name, so BACK can still be read while byEvent is
             // false.
             EXPECT_TRUE(page.GetNextPage().byEvent);
             EXPECT_FALSE(page.GetNextPage().canOverride);
             EXPECT_FALSE(page.GetPrevPage().byEvent);
             EXPECT_EQ(page.GetPrevPage().event, L"BACK");
         }},
        {"size keys",
         L"<PAGE><SIZE SIZE_OPTIONS=\"CHANGE_SIZE CONTINUOUS_CHECK CHANGE_POSITION !CHANGE_SIZE\" SIZE_VERH=\"4 2\" "
         L"ANCHOR_REL=\"0.5\"/></PAGE>",
         [](const Tutorial::TutorialPage& page) {
             // The options are applied from left to right: the last word takes CHANGE_SIZE out
             // again and leaves the other two. The ratio is the quotient 4 / 2 = 2, and an anchor
             // with one value leaves the second at 0.
             EXPECT_EQ(page.GetSizeOptions(), Tutorial::CheckMode::CONTINUOUS_CHECK | Tutorial::CheckMode::CHANGE_POSITION);
             EXPECT_EQ(page.GetSizeRatio(), 2.0f);
             EXPECT_EQ(page.GetAnchor()[0], 0.5f);
             EXPECT_EQ(page.GetAnchor()[1], 0.0f);
         }},
        {"one ratio value; a ratio of no number keeps 0", L"<PAGE><SIZE SIZE_VERH=\"1.5\"/></PAGE>",
         [](const Tutorial::TutorialPage& page) { EXPECT_EQ(page.GetSizeRatio(), 1.5f); }},
        {"ratio over zero is refused", L"<PAGE><SIZE SIZE_VERH=\"1 0\"/></PAGE>",
         [](const Tutorial::TutorialPage& page) { EXPECT_EQ(page.GetSizeRatio(), 0.0f); }},
        {"not-finite numbers keep their defaults",
         L"<PAGE DELAY=\"nan\"><CONTENT SPEED=\"inf\"/><DARKEN COLOR=\"0x80000000\"/></PAGE>",
         [](const Tutorial::TutorialPage& page) {
             EXPECT_EQ(page.GetDelay(), 0.0f);
             // The colour's top byte is alpha: 0x80 is 128, or about 0.502 of 255.
             EXPECT_NEAR(page.GetDarkeningColor()[3], 128.0f / 255.0f, 1e-6f);
         }},
        {"CONTENT's text id replaces the page's",
         L"<PAGE TEXT_ID=\"A\"><CONTENT TEXT_ID=\"B\" GUIWINDOW_TEXT=\"TXT\"/><DARKEN DRAW_ON_TYPE=\"POST_SUBWINDOWS\" "
         L"DRAW_WHEN_GUIWINDOW_DRAWS=\"W\" DRAW_ON_GUIWINDOW=\"D\"/></PAGE>",
         [&](const Tutorial::TutorialPage& page) {
             // Two windows are named for the darkening; the one to draw on is D, while W only says
             // when.
             EXPECT_EQ(page.GetTextId(), L"B");
             EXPECT_EQ(page.GetTextWindow(), screen.Find(L"TXT"));
             EXPECT_EQ(page.GetDarkeningWindow(), screen.Find(L"D"));
             EXPECT_EQ(page.GetDarkeningStep(), Engine::GUIDrawStep::POST_SUBWINDOWS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary page lives until the end of this statement, so the check may use it but
        // must not keep a reference to it.
        c.check(*MakePage(screen, c.node));
    }
}

TEST(TutorialPage, ComposedTexts)
{
    TutorialScreen screen;
    // Without a format the parts are joined, and the TEXT elements come before TEXT_PART whatever
    // their order in the node, hence "xzy". Nested parts are composed from the inside out: "in"
    // becomes "[in]" and then "([in])". A sub-part without a placeholder, like the sixth here, is
    // left out.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"<PAGE TEXT=\"{1}-{0}\"><TEXT TEXT=\"a\"/><TEXT TEXT=\"b\"/></PAGE>", L"b-a"},
        {L"<PAGE><TEXT TEXT=\"x\"/><TEXT_PART TEXT=\"y\"/><TEXT TEXT=\"z\"/></PAGE>", L"xzy"},
        {L"<PAGE TEXT=\"{} {} {} {} {}\"><TEXT TEXT=\"1\"/><TEXT TEXT=\"2\"/><TEXT TEXT=\"3\"/><TEXT TEXT=\"4\"/>"
         L"<TEXT TEXT=\"5\"/><TEXT TEXT=\"6\"/></PAGE>",
         L"1 2 3 4 5"},
        {L"<PAGE TEXT=\"({0})\"><TEXT TEXT=\"[{0}]\"><TEXT TEXT=\"in\"/></TEXT></PAGE>", L"([in])"},
        // A file's malformed format, or an index beyond the sub-parts, shows the text as written.
        {L"<PAGE TEXT=\"{0\"><TEXT TEXT=\"a\"/></PAGE>", L"{0"},
        {L"<PAGE TEXT=\"{3}\"><TEXT TEXT=\"a\"/></PAGE>", L"{3}"},
    };
    for (const auto& [node, composed] : cases) {
        SCOPED_TRACE(testing::PrintToString(node));
        const auto page = MakePage(screen, node);
        ASSERT_NE(page->GetTextParts(), nullptr);
        EXPECT_EQ(page->GetTextParts()->Compose(), composed);
    }
}

TEST(TutorialPage, DelayedShowWithAHideInside)
{
    TutorialScreen screen(kPageWindows);
    const auto page = MakePage(screen, L"<PAGE DELAY=\"2\" TEXT=\"hello\"><TEXT/><CONTENT GUIWINDOW_TEXT=\"TXT\" "
                                       L"GUIWINDOW_TUTORIAL=\"TUT\" BLEND_TO_ANIMGOAL_OFF=\"ANI_OFF\" "
                                       L"BLEND_TO_ANIMGOAL=\"ANI_NORMAL\"/></PAGE>");
    const auto text = screen.Find(L"TXT");
    // Old text makes it visible that Show empties the window at once and does not wait for the
    // delay.
    text->GetText().SetText(L"before", false);
    page->Show();
    EXPECT_EQ(text->GetText().GetText(), L"");
    // During the delay the tutorial window is sent to its off goal; the normal goal follows
    // together with the text.
    EXPECT_EQ(screen.Find(L"TUT")->GetActiveRequest().goal, L"ANI_OFF");

    const float step = 0.5f;
    page->Update(&step);
    // Hiding has to cancel the pending show. The eight updates after it add up to 4 seconds, well
    // past the delay of 2, and the text must still be empty.
    page->Hide();
    for (int i = 0; i < 8; ++i)
        page->Update(&step);
    EXPECT_EQ(text->GetText().GetText(), L"");

    // The delay starts again from zero: three steps give 1.5 seconds and show nothing, the fourth
    // reaches 2. Had the 0.5 seconds from the first attempt been kept, the text would already
    // appear at the third step.
    page->Show();
    for (int i = 0; i < 3; ++i)
        page->Update(&step);
    EXPECT_EQ(text->GetText().GetText(), L"");
    page->Update(&step);
    EXPECT_EQ(text->GetText().GetText(), L"hello");
    EXPECT_EQ(screen.Find(L"TUT")->GetActiveRequest().goal, L"ANI_NORMAL");
}

TEST(TutorialPage, ClicksTurnThePagesWhileShown)
{
    // The page turns are recognised by their log messages, so the levels have to be open before
    // anything is logged.
    TestSupport::AllLogLevels levels;
    TutorialScreen screen(kPageWindows);
    const auto page = MakePage(screen, L"<PAGE><NEXT_PAGE><ON_CLICK GUIWINDOW=\"NEXT\" STOP_FURTHER_EMITTING=\"1\"/>"
                                       L"</NEXT_PAGE><PREV_PAGE><ON_CLICK GUIWINDOW=\"PREV\"/>"
                                       L"<ON_DBLCLICK GUIWINDOW=\"NEXT\" CURSOR_ACTION=\"ACTION2\"/></PREV_PAGE></PAGE>");
    const auto next = screen.Find(L"NEXT");
    const auto prev = screen.Find(L"PREV");
    Engine::LogCapture capture;
    // No page strip is set up, so the manager has no page to change to and its log lines are the
    // evidence of a turn. Each call empties the capture and thus returns only the turns since the
    // last call; skipping one would mix the turns of two clicks.
    const auto turns = [&] {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : TestSupport::LogMessages(capture))
            for (const wchar_t* turn : {L"Tutorial::TutorialManager::nextPage", L"Tutorial::TutorialManager::prevPage"})
                if (line.ends_with(std::wstring(L" ") + turn))
                    lines.push_back(turn);
        capture.Clear();
        return lines;
    };
    // A page that has not been shown yet does not react to its buttons.
    next->sigClick.emit(next.get(), Engine::CursorAction::ACTION1);
    EXPECT_TRUE(turns().empty());

    page->Show();
    prev->sigClick.emit(prev.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(turns(), std::vector<std::wstring>{L"Tutorial::TutorialManager::prevPage"});
    next->sigClick.emit(next.get(), Engine::CursorAction::ACTION1);
    EXPECT_EQ(turns(), std::vector<std::wstring>{L"Tutorial::TutorialManager::nextPage"});
    // Without CURSOR_ACTION a click counts for ACTION1 but not for ACTION2. The double click on
    // the same window is a separate entry that asks for ACTION2 and turns back, so one window can
    // serve both directions.
    next->sigClick.emit(next.get(), Engine::CursorAction::ACTION2);
    EXPECT_TRUE(turns().empty());
    next->sigDoubleClick.emit(next.get(), Engine::CursorAction::ACTION2);
    EXPECT_EQ(turns(), std::vector<std::wstring>{L"Tutorial::TutorialManager::prevPage"});

    page->Hide();
    prev->sigClick.emit(prev.get(), Engine::CursorAction::ACTION1);
    EXPECT_TRUE(turns().empty());
}

TEST(TutorialPage, EventsTurnOnlyAShownPage)
{
    TutorialScreen screen;
    const auto page = MakePage(screen, L"<PAGE><NEXT_PAGE EVENT=\"GO\"/><PREV_PAGE EVENT=\"BACK\"/></PAGE>");
    // The same event is refused before Show and accepted after it. Names are compared with their
    // case, and an event of one direction does not turn the other.
    EXPECT_FALSE(page->IsNextPageEvent(L"GO"));
    page->Show();
    EXPECT_TRUE(page->IsNextPageEvent(L"GO"));
    EXPECT_FALSE(page->IsNextPageEvent(L"go"));
    EXPECT_TRUE(page->IsPrevPageEvent(L"BACK"));
    EXPECT_FALSE(page->IsPrevPageEvent(L"GO"));
}

TEST(TutorialPage, MovingGoalsRelayoutAtMostEveryFifthOfASecond)
{
    TutorialScreen screen(kPageWindows);
    // The second round leaves the size options empty, so a moved goal must not ask for a new
    // layout at any point.
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        const auto page = MakePage(screen, std::wstring(L"<PAGE><SIZE SIZE_OPTIONS=\"") +
                                               (continuous ? L"CONTINUOUS_CHECK" : L"") +
                                               L"\"/><CONTENT GUIWINDOW_TUTORIAL=\"TUT\"/>" + kArrowAtW + L"</PAGE>");
        page->Show();
        const auto goal = screen.Find(L"W");
        // The signal is emitted without moving the window; the request for a layout depends on the
        // signal alone.
        goal->sigQuadChanged.emit(goal.get());
        EXPECT_EQ(page->IsRelayoutPending(), continuous);
        const float step = 0.1f;
        page->Update(&step); // the first relayout comes at once
        EXPECT_FALSE(page->IsRelayoutPending());
        goal->sigQuadChanged.emit(goal.get());
        page->Update(&step);
        // Only 0.1 seconds have passed since the last layout, so the request waits. The next step
        // makes it 0.2 seconds and carries it out, which limits the cost of a goal that moves in
        // every frame.
        EXPECT_EQ(page->IsRelayoutPending(), continuous);
        page->Update(&step);
        EXPECT_FALSE(page->IsRelayoutPending());
        // A new parent look always asks for one; not while hidden.
        page->Hide();
        goal->sigQuadChanged.emit(goal.get());
        EXPECT_FALSE(page->IsRelayoutPending());
    }
}

TEST(TutorialPage, LanguageChangeComposesTheTextAgainWhileShown)
{
    TutorialScreen screen(kPageWindows);
    const auto page = MakePage(screen, L"<PAGE TEXT=\"[{0}]\"><TEXT TEXT=\"x\"/><CONTENT GUIWINDOW_TEXT=\"TXT\"/></PAGE>");
    const auto text = screen.Find(L"TXT");
    // Taken by reference, because the page is connected to the engine's own signal and a copy
    // would not be the one to emit.
    auto& languageChanged = Engine::MyEngine::Instance().GetLanguageManager()->LanguageChanged;
    text->GetText().SetText(L"other", false);
    languageChanged.emit(L"ENG");
    // Before the page is shown, a language change must leave text that others put into the window
    // alone.
    EXPECT_EQ(text->GetText().GetText(), L"other");
    page->Show();
    EXPECT_EQ(text->GetText().GetText(), L"[x]");
    text->GetText().SetText(L"other", false);
    languageChanged.emit(L"ENG");
    // The foreign text set after Show is replaced, which proves that the text was composed and
    // written again and did not just stay there.
    EXPECT_EQ(text->GetText().GetText(), L"[x]");
}

TEST(TutorialPage, HidingStopsTheShowActions)
{
    TutorialScreen screen(kPageWindows);
    const auto page = MakePage(screen, L"<PAGE><ON_SHOW><ACTION TYPE=\"CHANGE_FOCUS_PARAMS\" CLEAR_ONSTOP=\"1\">"
                                       L"<PARAMS><SEARCH_PARAM NAME_IS=\"W\"/></PARAMS></ACTION></ON_SHOW>"
                                       L"<ON_HIDE><ACTION ANIMGOAL=\"OFF\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS></ACTION>"
                                       L"</ON_HIDE></PAGE>");
    page->Show();
    EXPECT_EQ(screen.gui.GetInputFilters()->size(), 1u);
    // Hide does two things here: it stops the show action, whose CLEAR_ONSTOP empties the input
    // filters, and it starts the hide action, which sends W to OFF. Without the stop, the filters
    // would go on restricting input after the page is gone.
    page->Hide();
    EXPECT_TRUE(screen.gui.GetInputFilters() == nullptr || screen.gui.GetInputFilters()->empty());
    EXPECT_EQ(screen.Find(L"W")->GetActiveRequest().goal, L"OFF");
}

TEST(TutorialPage, ACopyOwnsItsArrowsAndActions)
{
    TutorialScreen screen(kPageWindows);
    const auto page = MakePage(screen, L"<PAGE TEXT=\"t\"><TEXT/><DARKEN ANIMATION=\"DARK\"/>" + kArrowAtW +
                                       L"<ON_SHOW><ACTION/></ON_SHOW></PAGE>");
    const Tutorial::TutorialPage copy(*page);
    ASSERT_EQ(copy.GetArrows().size(), 1u);
    // Arrows and actions are cloned, so that showing one page does not change the state of the
    // other. The text parts are the same object in both, so a change made to them through one page
    // would appear in the other.
    EXPECT_NE(copy.GetArrows()[0], page->GetArrows()[0]);
    EXPECT_NE(copy.GetShowActions()[0], page->GetShowActions()[0]);
    EXPECT_EQ(copy.GetTextParts(), page->GetTextParts());
}

// ---- Layout and darkening ----

// The shape goal the layout hands the tutorial window, relative to the 1024 × 768 render target.
std::array<float, 4> ShapeOf(TutorialScreen& screen)
{
    // A missing shape name makes at() throw, which fails the test instead of comparing with an
    // empty shape. The result is ordered left, top, right, bottom.
    const auto& goals = screen.Find(L"TUT")->GetShapeGoals();
    const Engine::QUAD<float>& quad = goals.at(L"TUT_SHAPE")->GetRelativ(0);
    const Engine::RECTANGLE<float> r = quad.GetBoundingRect();
    return {r.L, r.T, r.R, r.B};
}

TEST(TutorialPageLayout, PlacesTheWindowInTheLargestFreeRectangle)
{
    struct Case {
        const char* name;
        std::wstring keys; // of SIZE
        std::wstring text; // the text window, whose empty text measures as the window
        std::wstring arrows;
        std::array<float, 4> pageRect;
        std::array<float, 4> shape;
    };
    // W ends at y = 200, and the free band below it, 1024 x 568, is larger than the 724 x 768 to
    // its right. That is why the cases with an arrow share the page rectangle {0, 200, 1024, 768}.
    const float top = 200.0f / 768.0f;
    const std::wstring both = L"SIZE_OPTIONS=\"CHANGE_POSITION CHANGE_SIZE\"";
    // The free band's centre is (512, 484). A text of 100 x 100 with 200 x 100 extra gives 300 x
    // 200, so x runs from 362 to 662 and y from 384 to 584. A minimum of 0.5 means half the render
    // target, 512 x 384, so y runs from 292 to 676. Position only keeps the shape's size of 0.2 by
    // 0.1, and size only keeps its corner at 0, 0.
    const Case cases[] = {
        {"no arrows: the whole area", both, L"", L"", {0, 0, 1024, 768}, {0, 0, 1, 1}},
        {"beside the goal", both, L"", kArrowAtW, {0, 200, 1024, 768}, {0, top, 1, 1}},
        {"shrunk to the text and its extra size about the centre", both + L" EXTRA_SIZE_ABS=\"200 100\"", L"TXT",
         kArrowAtW, {0, 200, 1024, 768}, {362.0f / 1024, 384.0f / 768, 662.0f / 1024, 584.0f / 768}},
        {"never widened to the text", both + L" EXTRA_SIZE_REL=\"2\"", L"TXT", kArrowAtW, {0, 200, 1024, 768},
         {0, top, 1, 1}},
        {"a minimum size reaches out from the centre", both + L" EXTRA_SIZE_ABS=\"200 100\" MIN_SIZE_REL=\"0.5\"", L"TXT",
         kArrowAtW, {0, 200, 1024, 768}, {0.25f, 292.0f / 768, 0.75f, 676.0f / 768}},
        // The same area in the ratio 2: 100 × 50 stays, 200 × 50 becomes about 141.4 × 70.7.
        {"ratio of a text that has it", both + L" SIZE_VERH=\"2\"", L"TXT_100_50", kArrowAtW, {0, 200, 1024, 768},
         {462.0f / 1024, 459.0f / 768, 562.0f / 1024, 509.0f / 768}},
        {"ratio of a wider text", both + L" SIZE_VERH=\"4 2\"", L"TXT_200_50", kArrowAtW, {0, 200, 1024, 768},
         {(512 - 70.7107f) / 1024, (484 - 35.3553f) / 768, (512 + 70.7107f) / 1024, (484 + 35.3553f) / 768}},
        {"position only: the shape keeps its size, centred", L"SIZE_OPTIONS=\"CHANGE_POSITION\" ANCHOR_REL=\"0.5 0.5\"",
         L"", kArrowAtW, {0, 200, 1024, 768}, {0.4f, (top + 1) / 2 - 0.05f, 0.6f, (top + 1) / 2 + 0.05f}},
        {"size only: the shape keeps its top-left corner", L"SIZE_OPTIONS=\"CHANGE_SIZE\"", L"", kArrowAtW,
         {0, 200, 1024, 768}, {0, 0, 1, 1 - top}},
        {"neither: the shape stays", L"", L"", kArrowAtW, {0, 200, 1024, 768}, {0, 0, 0.2f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, because the layout writes into the window's shape goal and a
        // later case would start from the changed shape.
        TutorialScreen screen(kPageWindows);
        const auto page =
            MakePage(screen, L"<PAGE><SIZE SHAPE_TO_CHANGE=\"TUT_SHAPE\" " + c.keys +
                                 L"/><CONTENT GUIWINDOW_TUTORIAL=\"TUT\" BLEND_TO_ANIMGOAL=\"ANI_NORMAL\" " +
                                 (c.text.empty() ? L"" : L"GUIWINDOW_TEXT=\"" + c.text + L"\"") + L"/>" +
                                 c.arrows + L"</PAGE>");
        page->Show();
        // The page rectangle is the free space found and is the same whether or not the options
        // let the window use it; the shape shows what was done with it.
        const Engine::RECTANGLE<float>& rect = page->GetPageRect();
        EXPECT_EQ((std::array<float, 4>{rect.L, rect.T, rect.R, rect.B}), c.pageRect);
        const std::array<float, 4> shape = ShapeOf(screen);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shape[i], c.shape[i], 1e-5f) << i;
        // The window is sent to its goal even when the options leave its shape unchanged.
        EXPECT_EQ(screen.Find(L"TUT")->GetActiveRequest().goal, L"ANI_NORMAL");
    }
}

bool Overlaps(const TutorialTest::Bounds& b, float left, float top, float right, float bottom)
{
    // Strict comparisons, so a dark sprite may share an edge with the goal window without counting
    // as an overlap.
    return b.left < right && left < b.right && b.top < bottom && top < b.bottom;
}

TEST(TutorialPageLayout, DarkeningLeavesTheGoalsFree)
{
    struct Case {
        const char* name;
        std::wstring darken;
        bool drawn;
    };
    // Drawing needs an animation, an alpha above 0 and the matching draw step. The first case
    // names no step and draws at PRE_SUBWINDOWS, so that is the default.
    const Case cases[] = {
        {"half-transparent black", L"COLOR=\"0x80000000\" ANIMATION=\"DARK\"", true},
        {"alpha 0 by default", L"ANIMATION=\"DARK\"", false},
        {"no animation", L"COLOR=\"0x80000000\"", false},
        {"another step", L"COLOR=\"0x80000000\" ANIMATION=\"DARK\" DRAW_ON_TYPE=\"POST_SUBWINDOWS\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialScreen screen(kPageWindows);
        const auto page = MakePage(screen, L"<PAGE><DARKEN DRAW_ON_GUIWINDOW=\"D\" " + c.darken + L"/>" + kArrowAtW + L"</PAGE>");
        page->Show();
        const auto layer = screen.Find(L"D");
        bool restore = false;
        // The darkening is drawn from inside the window's draw step, so emitting the signal stands
        // in for a rendered frame.
        layer->sigDrawStep.emit(layer.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, restore);
        EXPECT_FALSE(restore);
        ASSERT_EQ(!screen.sprite.sprites.empty(), c.drawn);
        if (!c.drawn)
            continue;
        float area = 0.0f;
        // The free goal leaves several sprites around it. Each must stay clear of W, and together
        // they must fill the rest of the screen, 786432 - 20000 = 766432, so a gap would show up
        // in the sum.
        for (const Engine::SpriteDesc& sprite : screen.sprite.sprites) {
            const TutorialTest::Bounds b = TutorialTest::DrawnBounds({sprite});
            EXPECT_FALSE(Overlaps(b, 100, 100, 300, 200));
            EXPECT_NEAR(sprite.color[3], 128.0f / 255.0f, 1e-6f);
            area += (b.right - b.left) * (b.bottom - b.top);
        }
        EXPECT_FLOAT_EQ(area, 1024.0f * 768.0f - 200.0f * 100.0f);
    }
}

TEST(TutorialPageLayout, RedrawnGoalsThatAreBeingDrawnAreLeftOut)
{
    // The goal window is the darkening window itself: drawing it again from its own draw step
    // would never end.
    TutorialScreen screen(kPageWindows);
    // W is both the arrow's goal and the window whose draw step triggers the darkening, which is
    // the case that could call itself again.
    const auto page = MakePage(screen, L"<PAGE><DARKEN DRAW_ON_GUIWINDOW=\"W\" USE_REDRAW=\"1\" COLOR=\"0x80000000\" "
                                       L"ANIMATION=\"DARK\"/>" + kArrowAtW + L"</PAGE>");
    page->Show();
    const auto window = screen.Find(L"W");
    bool restore = false;
    window->sigDrawStep.emit(window.get(), Engine::GUIDrawStep::PRE_SUBWINDOWS, restore);
    // With USE_REDRAW the step sets the flag, although the only goal here is skipped; in the test
    // above, without that key, it stays false.
    EXPECT_TRUE(restore);
    // With the goals redrawn the darkening covers the whole screen.
    float area = 0.0f;
    for (const Engine::SpriteDesc& sprite : screen.sprite.sprites) {
        const TutorialTest::Bounds b = TutorialTest::DrawnBounds({sprite});
        area += (b.right - b.left) * (b.bottom - b.top);
    }
    // The full 786432, with no 20000 taken out for W: the goal is missing from the redraw but does
    // not leave a hole in the darkening.
    EXPECT_FLOAT_EQ(area, 1024.0f * 768.0f);
}

} // namespace
