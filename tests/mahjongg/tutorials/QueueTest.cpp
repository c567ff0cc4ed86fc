/*
 * Drives the tutorial manager through start requests, page steps, pauses and stops, and checks
 * which strip runs, which ones wait and what is reported. Each test loads the same four strips
 * into a fresh Tutorials fixture, so no queue, shown strip or message carries over from one test
 * or table row to another. Requests go in through Start, and the effects are read back from the
 * manager, from the fixture's message counts and from its record of strip events and menu calls. A
 * lower priority number wins over a higher one.
 */
#include "mahjongg/tutorials/TutorialManager.h"

#include "TutorialsFixture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "mahjongg/tutorials/TutorialStrip.h"

namespace QueueTests {

using TutorialTest::Tutorials;

// A has two pages, so one step leaves it running and a second ends it, whereas B and C end on
// their first step. C is the only strip with PAUSE_RUNNING_STRIPS, and the cases that displace a
// running strip use it. EMPTY ends as soon as it starts.
const std::wstring kStrips = L"<T TUTORIALMENU=\"TUT\">"
                             L"<STRIP NAME=\"A\"><NAME_ALIASES>\"|ALIAS|\"</NAME_ALIASES><PAGE/><PAGE/></STRIP>"
                             L"<STRIP NAME=\"B\" PRIORITY=\"5\"><PAGE/></STRIP>"
                             L"<STRIP NAME=\"C\" PAUSE_RUNNING_STRIPS=\"1\"><PAGE/></STRIP>"
                             L"<STRIP NAME=\"EMPTY\"/></T>";

const std::wstring kStart = L"Tutorial::TutorialManager::StartTutorial";

// One request or step and what it answers (bools as 0 and 1).
struct Op {
    // STOP ends the active strip and lets the queue go on; STOP_ALL clears the queue too.
    enum Kind { START, NEXT, PAUSE, RESUME, STOP, STOP_ALL } kind;
    const wchar_t* name = L"";
    std::int32_t priority = 0;
    // For a start request: 3 started, 2 queued, 1 refused because the queue is full, 0 unknown
    // name or a displaced strip resumed.
    int answer = 0;
};

// The answer comes before the priority here, unlike in Op, so that the priority can be left out.
// Left at 0, the strip's own priority counts.
Op Start(const wchar_t* name, int answer, std::int32_t priority = 0)
{
    return {Op::START, name, priority, answer};
}
// The answer of a STOP or STOP_ALL is not compared, so its default has no meaning there.
Op Step(Op::Kind kind, int answer = 1)
{
    return {kind, L"", 0, answer};
}

// Each row runs its operations in order on a fresh fixture and then checks the end state. In the
// row where the displaced strip comes back, A steps to page 1, B is queued, C at -1 displaces A
// and ends on its only page; A then resumes on page 1 ahead of B, which still waits. Ending a
// strip marks it as shown, stopping it does not: that is why a second request for A is refused in
// one row and runs from page 0 in another.
TEST(TutorialManager, StartRequestsAndTheQueue)
{
    struct Case {
        const char* name;
        std::vector<Op> ops;
        const wchar_t* active;
        std::int32_t pageIndex;
        // The queue holds names as they were requested, so a strip asked for by its alias waits as
        // ALIAS, not as A.
        std::vector<std::wstring> queue;
        std::int32_t displayCount;
        std::set<std::wstring> shown;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"an alias starts its strip", {Start(L"ALIAS", 3)}, L"A", 0, {}, 1, {}, {kStart + L" A started!"}},
        {"a request of priority 0 takes the strip's own", {Start(L"B", 3), Start(L"A", 2, 5)}, L"B", 0, {L"A"}, 1, {},
         {kStart + L" queued A"}},
        {"-1 displaces a strip of 0", {Start(L"A", 3), Start(L"C", 3, -1)}, L"C", 0, {L"A"}, 1, {},
         {kStart + L"Actual Strip paused and queued !A", kStart + L" C started!"}},
        {"equal priority is queued", {Start(L"A", 3), Start(L"C", 2)}, L"A", 0, {L"C"}, 1, {}, {kStart + L" queued C"}},
        {"the displaced strip comes back first, where it was",
         {Start(L"A", 3), Step(Op::NEXT), Start(L"B", 2), Start(L"C", 3, -1), Step(Op::NEXT)}, L"A", 1, {L"B"}, 1,
         {L"C"}, {L" C Ended!", L" A Resumed!"}},
        {"a displaced strip asked for again resumes, answering 0",
         {Start(L"A", 3), Start(L"C", 3, -1), Step(Op::STOP_ALL), Start(L"A", 0)}, L"A", 0, {}, 1, {}, {L" A Resumed!"}},
        {"the active strip asked again is queued, then refused once shown",
         {Start(L"A", 3), Start(L"A", 2), Step(Op::NEXT), Step(Op::NEXT)}, L"", -1, {}, 0, {L"A"},
         {kStart + L" queued A", L" A Ended!", kStart + L" A allready shown!"}},
        {"after a stop the queued strip runs again from its first page",
         {Start(L"A", 3), Step(Op::NEXT), Start(L"A", 2), Step(Op::STOP)}, L"A", 0, {}, 1, {},
         {L" A NextPage!"}},
        {"a strip without pages ends at once", {Start(L"EMPTY", 3)}, L"", -1, {}, 0, {L"EMPTY"},
         {kStart + L" EMPTY started!", kStart + L" EMPTY finished!"}},
        {"an unknown name", {Start(L"NONE", 0)}, L"", -1, {}, 0, {}, {kStart + L" NONE does not exist!"}},
        {"a stop keeps the queue", {Start(L"A", 3), Start(L"B", 2), Step(Op::STOP)}, L"B", 0, {}, 1, {},
         {kStart + L" B started!"}},
        {"an unknown name while a strip runs sends the first waiting one to the back of its group",
         {Start(L"A", 3), Start(L"C", 2), Start(L"ALIAS", 2), Start(L"NONE", 0)}, L"A", 0, {L"ALIAS", L"C"}, 1, {},
         {kStart + L" NONE does not exist!"}},
        {"repeated pauses and resumes count the display once",
         {Start(L"A", 3), Step(Op::PAUSE), Step(Op::PAUSE), Step(Op::RESUME), Step(Op::RESUME)}, L"A", 0, {}, 1, {},
         {}},
        {"a paused strip stopped leaves the display off",
         {Start(L"A", 3), Step(Op::PAUSE), Step(Op::PAUSE), Step(Op::STOP)}, L"", -1, {}, 0, {}, {}},
        {"a paused strip displaced leaves the display to the new one",
         {Start(L"A", 3), Step(Op::PAUSE), Start(L"C", 3, -1), Step(Op::NEXT)}, L"A", 0, {}, 1, {L"C"},
         {kStart + L" C started!"}},
        {"steps without a strip are refused", {Step(Op::NEXT, 0), Step(Op::PAUSE, 0), Step(Op::RESUME, 0)}, L"", -1, {},
         0, {},
         {L"Tutorial::TutorialManager::nextPage Error Nextpage!", L"Tutorial::TutorialManager::PauseTutorial Could not Pause!",
          L"Tutorial::TutorialManager::ResumeTutorial Could not Resume!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tutorials t(kStrips);
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case Op::START:
                EXPECT_EQ(t.Start(op.name, op.priority), op.answer) << Engine::ToNarrowString(op.name);
                break;
            case Op::NEXT:
                EXPECT_EQ(t.manager().nextPage(), op.answer == 1);
                break;
            case Op::PAUSE:
                EXPECT_EQ(t.manager().PauseTutorial(), op.answer == 1);
                break;
            case Op::RESUME:
                EXPECT_EQ(t.manager().ResumeTutorial(), op.answer == 1);
                break;
            case Op::STOP:
            case Op::STOP_ALL:
                t.manager().StopTutorial(op.kind == Op::STOP_ALL);
                break;
            }
        }
        EXPECT_EQ(t.manager().GetActiveStripName(), c.active);
        // Without an active strip there is no page index to read, so the -1 entries of the table
        // are not compared.
        if (const auto& active = t.manager().GetActiveStrip()) {
            EXPECT_EQ(active->GetPageIndex(), c.pageIndex);
        }
        EXPECT_EQ(t.QueueNames(), c.queue);
        EXPECT_EQ(t.manager().GetDisplayCount(), c.displayCount);
        EXPECT_EQ(t.Shown(), c.shown);
        // Each listed message must occur exactly once, which also catches a repeated report.
        // Messages that are not listed go unchecked.
        for (const std::wstring& message : c.messages)
            EXPECT_EQ(t.Count(message), 1u) << Engine::ToNarrowString(message);
    }
}

// Menu calls and strip events land in one record, so their order is checked as well: the strip
// starts before the menu is switched, and the display is reported last. The start parameters keep
// the requested ALIAS, while the events name the strip itself, A.
TEST(TutorialManager, TheDisplaySwitchesTheTutorialMenuAndReportsTheStrips)
{
    Tutorials t(kStrips);
    ASSERT_EQ(t.Start(L"ALIAS"), 3);
    EXPECT_EQ(t.manager().GetActiveStartParams().NAME, L"ALIAS");
    EXPECT_EQ(t.record, (std::vector<std::wstring>{L"StripStarted A", L"SetActiveMenu TUT", L"ActivateMenu TUT",
                                                   L"DisplayStarted"}));
    // Clearing the record before each stage leaves only the entries of that stage to compare.
    t.record.clear();
    // B waits; A's end hands the display over without switching the tutorial menu off.
    ASSERT_EQ(t.Start(L"B"), 2);
    ASSERT_TRUE(t.manager().nextPage());
    ASSERT_TRUE(t.manager().nextPage());
    EXPECT_EQ(t.record, (std::vector<std::wstring>{L"StripEnded A", L"StripFinished A", L"StripStarted B"}));
    t.record.clear();
    ASSERT_TRUE(t.manager().nextPage());
    // The final report covers both strips of this display, not just the last, and lists A's alias
    // next to its name.
    EXPECT_EQ(t.record, (std::vector<std::wstring>{L"StripEnded B", L"StripFinished B", L"DeactivateMenu TUT",
                                                   L"UndoLastActiveMenu", L"DisplayEnded", L"DisplayedStrips A ALIAS B"}));
    EXPECT_EQ(t.menus->GetActiveMenuName(), L"MAIN");
    EXPECT_EQ(t.manager().GetDisplayCount(), 0);
}

// The answers match those of a real start, but C at -1 does not displace A and B does not enter
// the queue. The last two checks would fail if either had.
TEST(TutorialManager, CheckStartTutorialAnswersWithoutEffect)
{
    Tutorials t(kStrips);
    EXPECT_EQ(t.manager().CheckStartTutorial({L"NONE"}), 0);
    EXPECT_EQ(t.manager().CheckStartTutorial({L"A"}), 3);
    ASSERT_EQ(t.Start(L"A"), 3);
    EXPECT_EQ(t.manager().CheckStartTutorial({L"C", -1}), 3);
    EXPECT_EQ(t.manager().CheckStartTutorial({L"B"}), 2);
    EXPECT_TRUE(t.manager().GetQueue().empty());
    EXPECT_EQ(t.manager().GetActiveStripName(), L"A");
}

// The third file has no TUTORIALMENU, so TUT2 from the second one must survive it.
TEST(TutorialManager, LaterFilesChangeOnlyWhatTheyName)
{
    Tutorials t(kStrips);
    t.screen.Load(L"<T TUTORIALMENU=\"TUT2\"><STRIP NAME=\"D\"><PAGE/></STRIP><STRIP NAME=\"A\"/></T>");
    t.screen.Load(L"<T NEXTPAGE_EVENT=\"N\"/>");
    EXPECT_EQ(t.manager().GetTutorialMenu(), L"TUT2");
    EXPECT_NE(t.manager().FindStrip(L"D"), nullptr);
    // The second "A" is dropped: the first keeps its pages.
    EXPECT_EQ(t.manager().FindStrip(L"A")->GetPages().size(), 2u);
}

} // namespace QueueTests

namespace QueueTests {

// Repeated requests for the same strip each take a place, so B alone can fill the queue.
TEST(TutorialManager, AFullQueueRefusesFurtherRequests)
{
    Tutorials t(kStrips);
    ASSERT_EQ(t.Start(L"A"), 3);
    for (std::size_t i = 0; i < Tutorial::TutorialManager::kMaxQueued; ++i)
        ASSERT_EQ(t.Start(L"B"), 2);
    // With room in the queue, priority -1 would displace A and answer 3. A full queue refuses the
    // request, and A keeps running.
    EXPECT_EQ(t.Start(L"C", -1), 1);
    EXPECT_EQ(t.manager().GetActiveStripName(), L"A");
    EXPECT_EQ(t.manager().GetQueue().size(), Tutorial::TutorialManager::kMaxQueued);
    EXPECT_EQ(t.Count(kStart + L" C not queued: 256 requests wait already"), 1u);
    // B comes on; once it has been shown, every other request for it is refused in turn.
    t.manager().StopTutorial(false);
    ASSERT_EQ(t.manager().GetActiveStripName(), L"B");
    ASSERT_TRUE(t.manager().nextPage());
    EXPECT_FALSE(t.manager().HasActiveStrip());
    EXPECT_TRUE(t.manager().GetQueue().empty());
    // Of the 256 requests for B one was run, so 255 are refused.
    EXPECT_EQ(t.Count(kStart + L" B allready shown!"), Tutorial::TutorialManager::kMaxQueued - 1);
}

} // namespace QueueTests
