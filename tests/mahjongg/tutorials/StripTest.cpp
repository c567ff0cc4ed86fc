/*
 * Checks single tutorial strips: how they are read from XML and prefabs, how they are copied, and
 * how they step through their pages. StripScreen supplies a manager with an unlock manager and a
 * profile, because starting and ending a strip can unlock things and the profile decides whether
 * tutorials run at all. Most tests build a strip directly and call its steps, comparing the
 * answer, the state and the page index, which can differ from each other: a strip that has ended
 * answers kEnded but is then idle.
 */
#include "mahjongg/tutorials/TutorialStrip.h"

#include <functional>

#include "TutorialFixture.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "engine/engine/foundation/StringUtils.h"
#include "misc/BaseProfil.h"
#include "misc/UnlockManager.h"

namespace StripTests {

using TutorialTest::Parse;
using TutorialTest::TutorialScreen;

const std::wstring kWindows = TutorialTest::Window(L"W", L"L=\"0.1\" T=\"0.1\" R=\"0.3\" B=\"0.2\"");

// A manager with an unlock manager and a player who wants tutorials.
struct StripScreen {
    // Puts a new manager in place of the one from TutorialScreen. This has to happen before a
    // strip is made, since strips are given the manager's raw pointer.
    StripScreen()
    {
        screen.manager = std::make_unique<Tutorial::TutorialManager>(L"SHOW_TUTORIALS", L"SHOWN_TUTORIALSTRIPS",
                                                                     unlocks, &screen.gui);
        screen.manager->SetProfil(profil);
    }
    Tutorial::TutorialManager& manager() { return *screen.manager; }
    // Builds a strip from a node alone, without loading it into the manager as a file would.
    std::shared_ptr<Tutorial::TutorialStrip> Make(const std::wstring& node)
    {
        return std::make_shared<Tutorial::TutorialStrip>(screen.manager.get(), Parse(node));
    }
    // An unlock that does not exist counts as locked, so a name that was never unlocked needs no
    // special case.
    bool Unlocked(const std::wstring& name) const
    {
        const auto unlock = unlocks->Get(name);
        return unlock != nullptr && unlock->IsUnlocked();
    }

    // Members are initialised in this order before the constructor body runs, so the unlock
    // manager and the profile exist when the manager is built from them.
    TutorialScreen screen{kWindows};
    std::shared_ptr<Misc::UnlockManager> unlocks = std::make_shared<Misc::UnlockManager>();
    std::shared_ptr<Misc::BaseProfil> profil = std::make_shared<Misc::BaseProfil>(L"Anna");
};

std::vector<std::wstring> PageIds(const Tutorial::TutorialStrip& strip)
{
    std::vector<std::wstring> ids;
    for (const auto& page : strip.GetPages())
        ids.push_back(page->GetTextId());
    return ids;
}

// Each row reads a strip S on top of the prefabs. Menus and aliases add up: BASE lists no menus
// and so stands for its own name, and S joins it, giving BASE and S. A SHOW_IN_MENUES of its own
// drops all of that, S included.
TEST(TutorialStrip, Reading)
{
    const std::wstring prefabs =
        L"<T><PREFAB><STRIPS><STRIP NAME=\"BASE\" PRIORITY=\"4\" PAUSE_RUNNING_STRIPS=\"1\"><PAGE TEXT_ID=\"p1\"/>"
        L"<NAME_ALIASES>\"|B1|\"</NAME_ALIASES><DEFAULT_START_PARAMS PRIORITY=\"7\" OVERRIDE_SHOWN=\"1\"/></STRIP>"
        L"<STRIP NAME=\"MENUS\"><SHOW_IN_MENUES>\"|M1|\"\"|M2|\"</SHOW_IN_MENUES></STRIP></STRIPS></PREFAB></T>";
    struct Case {
        const wchar_t* node;
        std::vector<std::wstring> pages;
        std::set<std::wstring> menus;
        std::set<std::wstring> aliases;
        std::int32_t priority;
        // Apart from the strip's own priority: BASE has 4 for the strip and 7 for its start
        // parameters. A DEFAULT_START_PARAMS node without PRIORITY puts this one back to 0, while
        // the strip keeps 4.
        std::int32_t startPriority;
        bool startOverridesShown;
    } cases[] = {
        // Prefab pages first; PAGE and TUTORIAL_PAGE in document order; the name stays its own.
        {L"<STRIP NAME=\"S\" PREFAB=\"BASE\"><TUTORIAL_PAGE TEXT_ID=\"p2\"/><X/><PAGE TEXT_ID=\"p3\"/></STRIP>",
         {L"p1", L"p2", L"p3"}, {L"BASE", L"S"}, {L"B1"}, 4, 7, true},
        // "STRIP" names the prefab when "PREFAB" is absent; "PREFAB" wins when both are there.
        {L"<STRIP NAME=\"S\" STRIP=\"BASE\" PRIORITY=\"-2\"/>", {L"p1"}, {L"BASE", L"S"}, {L"B1"}, -2, 7, true},
        {L"<STRIP NAME=\"S\" PREFAB=\"MENUS\" STRIP=\"BASE\"/>", {}, {L"M1", L"M2", L"S"}, {}, 0, 0, false},
        // Default start parameters are read on fresh defaults, not the prefab's.
        {L"<STRIP NAME=\"S\" PREFAB=\"BASE\"><DEFAULT_START_PARAMS NAME=\"OTHER\"/>"
         L"<NAME_ALIASES>\"|B2|\"</NAME_ALIASES></STRIP>",
         {L"p1"}, {L"BASE", L"S"}, {L"B1", L"B2"}, 4, 0, false},
        // Its own menus replace the prefab's; an unknown prefab copies nothing.
        {L"<STRIP NAME=\"S\" PREFAB=\"MENUS\"><SHOW_IN_MENUES>\"|M3|\"</SHOW_IN_MENUES></STRIP>", {}, {L"M3"}, {}, 0, 0,
         false},
        {L"<STRIP NAME=\"S\" PREFAB=\"NONE\"/>", {}, {L"S"}, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        StripScreen s;
        s.screen.Load(prefabs);
        const auto strip = s.Make(c.node);
        EXPECT_EQ(strip->GetName(), L"S");
        EXPECT_EQ(PageIds(*strip), c.pages);
        EXPECT_EQ(strip->GetShowInMenus(), c.menus);
        EXPECT_EQ(strip->GetAliases(), c.aliases);
        EXPECT_EQ(strip->GetPriority(), c.priority);
        // Holds even in the row that gives NAME "OTHER": the start parameters always carry the
        // strip's name.
        EXPECT_EQ(strip->GetDefaultStartParams().NAME, L"S");
        EXPECT_EQ(strip->GetDefaultStartParams().PRIORITY, c.startPriority);
        EXPECT_EQ(strip->GetDefaultStartParams().OVERRIDE_SHOWN, c.startOverridesShown);
        std::set<std::wstring> names;
        // The strip answers to its name and aliases only; the prefab's name, though listed among
        // the menus, is not one of them.
        strip->CollectNames(names);
        std::set<std::wstring> expected = c.aliases;
        expected.insert(L"S");
        EXPECT_EQ(names, expected);
    }
}

// The clone takes over the state and the page index, RUNNING and 0, but has no current page, since
// its pages are new objects and the original's page is not one of them.
TEST(TutorialStrip, ACloneCopiesPagesButNotTheCurrentPage)
{
    StripScreen s;
    const auto strip = s.Make(L"<STRIP NAME=\"S\" ALLWAYS_SHOW=\"1\"><PAGE TEXT_ID=\"a\"/><PAGE TEXT_ID=\"b\"/></STRIP>");
    ASSERT_EQ(strip->Start(), Tutorial::TutorialStrip::RUNNING);
    // Clone returns a pointer to the base type. Ownership is released and taken up again at once,
    // so that the cast result is still freed.
    const auto clone = std::unique_ptr<Tutorial::TutorialStrip>(static_cast<Tutorial::TutorialStrip*>(strip->Clone().release()));
    EXPECT_EQ(clone->GetName(), L"S");
    EXPECT_EQ(PageIds(*clone), PageIds(*strip));
    EXPECT_NE(clone->GetPages()[0], strip->GetPages()[0]);
    EXPECT_EQ(clone->GetState(), Tutorial::TutorialStrip::RUNNING);
    EXPECT_EQ(clone->GetPageIndex(), 0);
    EXPECT_EQ(clone->GetCurrentPage(), nullptr);
    // An "ALLWAYS_SHOW" strip never counts as shown.
    clone->MarkShown();
    EXPECT_FALSE(clone->IsShown());
}

// Steps and their answers: 0 idle, 1 running, 2 paused, 3 ended.
TEST(TutorialStrip, StepsAnswerTheStateReached)
{
    using Op = int (Tutorial::TutorialStrip::*)();
    const Op start = &Tutorial::TutorialStrip::Start;
    const Op pause = &Tutorial::TutorialStrip::Pause;
    const Op resume = &Tutorial::TutorialStrip::Resume;
    const Op next = &Tutorial::TutorialStrip::NextPage;
    const Op prev = &Tutorial::TutorialStrip::PrevPage;
    struct Step {
        Op op;
        int answer;
        std::int32_t pageIndex;
    };
    struct Case {
        const char* name;
        int pages;
        std::vector<Step> steps;
        bool unlockedOnStart;
        bool unlockedOnShown;
    } cases[] = {
        {"through to the end", 2, {{start, 1, 0}, {next, 1, 1}, {prev, 1, 0}, {next, 1, 1}, {next, 3, -1}}, true, true},
        {"back on the first page", 2, {{start, 1, 0}, {prev, 1, 0}, {start, 1, 0}}, true, false},
        {"wrong states", 1, {{next, 0, -1}, {prev, 0, -1}, {pause, 0, -1}, {resume, 0, -1}}, false, false},
        {"pause and resume", 2, {{start, 1, 0}, {next, 1, 1}, {pause, 2, 1}, {pause, 2, 1}, {next, 2, 1}, {resume, 1, 1}},
         true, false},
        {"no pages", 0, {{start, 3, -1}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripScreen s;
        std::wstring node = L"<STRIP NAME=\"S\"><UNLOCK_ON_START>\"|STARTED|\"</UNLOCK_ON_START>"
                            L"<UNLOCK_ON_SHOWN>\"|SHOWN|\"</UNLOCK_ON_SHOWN>";
        for (int i = 0; i < c.pages; ++i)
            node += L"<PAGE/>";
        const auto strip = s.Make(node + L"</STRIP>");
        for (const Step& step : c.steps) {
            EXPECT_EQ(((*strip).*step.op)(), step.answer);
            EXPECT_EQ(strip->GetPageIndex(), step.pageIndex);
        }
        // The unlocks are checked after the last step only, so a row tells whether a name was
        // unlocked, not at which step.
        EXPECT_EQ(s.Unlocked(L"STARTED"), c.unlockedOnStart);
        EXPECT_EQ(s.Unlocked(L"SHOWN"), c.unlockedOnShown);
    }
}

// The page's ON_STOP action sends W to the goal OFF, which makes it visible whether the action
// ran. Stepping past the last page leaves the goal alone; ResetPages runs the action and clears
// the page, but keeps the strip RUNNING.
TEST(TutorialStrip, StopActionsRunOnAResetButNotPastTheLastPage)
{
    StripScreen s;
    const auto strip = s.Make(L"<STRIP NAME=\"S\"><PAGE><ON_STOP><ACTION ANIMGOAL=\"OFF\"><GUIWINDOWS>\"|W|\"</GUIWINDOWS>"
                              L"</ACTION></ON_STOP></PAGE></STRIP>");
    const auto window = s.screen.Find(L"W");
    ASSERT_EQ(strip->Start(), Tutorial::TutorialStrip::RUNNING);
    EXPECT_EQ(strip->NextPage(), Tutorial::TutorialStrip::kEnded);
    EXPECT_NE(window->GetActiveRequest().goal, L"OFF");

    // A strip that has ended can be started again.
    ASSERT_EQ(strip->Start(), Tutorial::TutorialStrip::RUNNING);
    // Taken before the reset, because afterwards the strip no longer gives access to the page it
    // was on.
    const auto page = strip->GetCurrentPage();
    strip->ResetPages();
    EXPECT_FALSE(page->IsShown());
    EXPECT_EQ(window->GetActiveRequest().goal, L"OFF");
    EXPECT_EQ(strip->GetCurrentPage(), nullptr);
    EXPECT_EQ(strip->GetPageIndex(), -1);
    EXPECT_EQ(strip->GetState(), Tutorial::TutorialStrip::RUNNING);
}

// The setting is read at each step, not just at the start: switched off on the first of two pages,
// it ends the strip at the next step. Such an end does not unlock the SHOWN name, unlike reaching
// the end of the pages.
TEST(TutorialStrip, SwitchedOffTutorialsEndTheStripWithoutUnlocking)
{
    StripScreen s;
    const auto strip = s.Make(L"<STRIP NAME=\"S\"><UNLOCK_ON_SHOWN>\"|SHOWN|\"</UNLOCK_ON_SHOWN><PAGE/><PAGE/></STRIP>");
    ASSERT_EQ(strip->Start(), Tutorial::TutorialStrip::RUNNING);
    s.profil->SetVariable(L"SHOW_TUTORIALS", L"0");
    EXPECT_EQ(strip->NextPage(), Tutorial::TutorialStrip::kEnded);
    EXPECT_EQ(strip->GetState(), Tutorial::TutorialStrip::IDLE);
    EXPECT_EQ(strip->Start(), Tutorial::TutorialStrip::kEnded);
    EXPECT_EQ(strip->GetPageIndex(), -1);
    EXPECT_FALSE(s.Unlocked(L"SHOWN"));
}

// The profile change takes away the page but not the paused state. Resume then has no page to
// return to and shows the first one, although the strip was paused on the second.
TEST(TutorialStrip, APausedStripResetByAProfileChangeResumesOnItsFirstPage)
{
    StripScreen s;
    // Loaded as a file so that the manager knows the strip: FindStrip returns it, and SetProfil
    // resets it.
    s.screen.Load(L"<T><STRIP NAME=\"S\"><PAGE TEXT_ID=\"a\"/><PAGE TEXT_ID=\"b\"/></STRIP></T>");
    const auto strip = s.manager().FindStrip(L"S");
    ASSERT_EQ(strip->Start(), Tutorial::TutorialStrip::RUNNING);
    ASSERT_EQ(strip->NextPage(), Tutorial::TutorialStrip::RUNNING);
    ASSERT_EQ(strip->Pause(), Tutorial::TutorialStrip::PAUSED);
    // A different profile object triggers the reset; the strip itself is not called.
    s.manager().SetProfil(std::make_shared<Misc::BaseProfil>(L"Ben"));
    EXPECT_EQ(strip->GetState(), Tutorial::TutorialStrip::PAUSED);
    EXPECT_EQ(strip->GetCurrentPage(), nullptr);
    EXPECT_EQ(strip->Resume(), Tutorial::TutorialStrip::RUNNING);
    EXPECT_EQ(strip->GetPageIndex(), 0);
    ASSERT_NE(strip->GetCurrentPage(), nullptr);
    EXPECT_EQ(strip->GetCurrentPage()->GetTextId(), L"a");
    EXPECT_TRUE(strip->GetCurrentPage()->IsShown());
}

} // namespace StripTests
