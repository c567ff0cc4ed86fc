/*
 * Drives a tutorial manager through menu changes, thrown events and profile switches, and checks
 * which strip is on screen, which wait in the queue and which count as shown. Most tests build a
 * Tutorials object, whose constructor loads the strips and, unless told not to, attaches the menus
 * and profiles, which already starts the strip "MAIN". From there a test throws an event or calls
 * the manager, then reads back its state, the recorded calls or the log. Shown strips end up as a
 * list of names in the active profile. The last two tests work on the plain TutorialScreen, one to
 * control who holds the profile manager, the other to use the real menu manager.
 */
#include "mahjongg/tutorials/TutorialManager.h"

#include "TutorialsFixture.h"
#include "mahjongg/tutorials/TutorialStrip.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "mahjongg/menus/Menu.h"
#include "mahjongg/menus/MenuManager.h"
#include "support/TempFolder.h"

namespace TriggerTests {

using TutorialTest::Parse;
using TutorialTest::Tutorials;

// Attributes to be spliced into the root tag of a tutorial file. kFile is built from this string
// during static initialization, so it has to stay defined above kFile.
const std::wstring kEvents = L"TUTORIALMENU=\"TUT\" NEXTPAGE_EVENT=\"TUT_NEXT\" STOP_TUTORIAL_EVENT=\"TUT_STOP\" "
                             L"STOP_ALL_TUTORIALS_EVENT=\"TUT_STOP_ALL\" SKIP_TUTORIAL_EVENT=\"TUT_SKIP\" "
                             L"SKIP_ALL_TUTORIALS_EVENT=\"TUT_SKIP_ALL\"";
// "MAIN" shows in the menu of its own name; "B" only when asked for.
const std::wstring kFile = L"<T " + kEvents + L"><STRIP NAME=\"MAIN\"><PAGE/><PAGE/></STRIP>"
                           L"<STRIP NAME=\"B\"><NAME_ALIASES>\"|BEE|\"</NAME_ALIASES><SHOW_IN_MENUES/><PAGE/></STRIP></T>";

// Reads the names back from the profile's data node, where they are properties of the child
// SHOWN_TUTORIALSTRIPS. A missing child gives an empty vector, the same as an empty list.
std::vector<std::wstring> ShownList(const Misc::BaseProfil& profil)
{
    std::vector<std::wstring> names;
    if (const Engine::XML::Node* list = profil.GetVariableNode().GetChild(L"SHOWN_TUTORIALSTRIPS"))
        list->ForEachProperty(names);
    return names;
}

TEST(TutorialTriggers, AStripStartsByItselfOncePerPlayer)
{
    Tutorials t(kFile);
    // Attaching started the strip of the active menu; the change to the tutorial menu found it
    // due again and queued it behind itself.
    EXPECT_EQ(t.manager().GetActiveStripName(), L"MAIN");
    // The queue entry is what produces the log line counted below: once the strip has ended, the
    // entry is taken up and refused because "MAIN" is shown by then.
    EXPECT_EQ(t.QueueNames(), std::vector<std::wstring>{L"MAIN"});
    EXPECT_EQ(t.manager().GetCurrentMenu(), L"MAIN");
    // With two pages, the first call moves from index 0 to 1 and the second runs off the end,
    // which finishes the strip and marks it shown.
    ASSERT_TRUE(t.manager().nextPage());
    ASSERT_TRUE(t.manager().nextPage());
    EXPECT_FALSE(t.manager().HasActiveStrip());
    EXPECT_EQ(t.Count(L"Tutorial::TutorialManager::StartTutorial MAIN allready shown!"), 1u);
    EXPECT_EQ(t.menus->GetActiveMenuName(), L"MAIN");

    // Leaving and re-entering the menu is the trigger that started the strip before; now the shown
    // mark holds it back.
    t.menus->SetActiveMenu(L"OTHER", -1.0);
    t.menus->SetActiveMenu(L"MAIN", -1.0);
    EXPECT_FALSE(t.manager().HasActiveStrip());

    // The shown marks belong to a player. With a new active profile "MAIN" is due again, while the
    // list of the first player keeps its entry.
    auto ben = std::make_shared<Misc::BaseProfil>(L"Ben");
    t.profiles->AddProfil(true, ben);
    EXPECT_EQ(ShownList(*t.anna), std::vector<std::wstring>{L"MAIN"});
    t.menus->SetActiveMenu(L"OTHER", -1.0);
    t.menus->SetActiveMenu(L"MAIN", -1.0);
    EXPECT_EQ(t.manager().GetActiveStripName(), L"MAIN");
}

TEST(TutorialTriggers, MenuEvents)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> events;
        const wchar_t* active;
        // Compared just when a strip is active, so the -1 in the skip rows is a filler.
        std::int32_t pageIndex;
        std::set<std::wstring> shown;
        std::vector<std::wstring> queue;
    } cases[] = {
        {"next page", {L"TUT_NEXT"}, L"MAIN", 1, {}, {L"MAIN"}},
        // The stop leaves the strip unshown: its queued entry starts it again from the first page.
        {"stop", {L"TUT_NEXT", L"TUT_STOP"}, L"MAIN", 0, {}, {}},
        {"skip", {L"TUT_SKIP"}, L"", -1, {L"MAIN"}, {}},
        {"skip all", {L"TUT_SKIP_ALL"}, L"", -1, {L"MAIN"}, {}},
        // Nothing answers an event without a name, though the file leaves names empty.
        {"empty", {L""}, L"MAIN", 0, {}, {L"MAIN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set of managers for each case, so that shown marks and queue entries don't leak
        // from one row into the next.
        Tutorials t(kFile);
        for (const std::wstring& event : c.events)
            t.menus->ThrowEvent(event);
        EXPECT_EQ(t.manager().GetActiveStripName(), c.active);
        if (const auto& active = t.manager().GetActiveStrip()) {
            EXPECT_EQ(active->GetPageIndex(), c.pageIndex);
        }
        EXPECT_EQ(t.Shown(), c.shown);
        EXPECT_EQ(t.QueueNames(), c.queue);
    }
}

TEST(TutorialTriggers, SkipAllMarksTheQueuedStripsShown)
{
    Tutorials t(kFile);
    // The strip is asked for by its alias, and 2 is the result for a start that has to wait behind
    // the running "MAIN". The queue now holds both names.
    ASSERT_EQ(t.Start(L"BEE"), 2);
    t.menus->ThrowEvent(L"TUT_SKIP_ALL");
    EXPECT_FALSE(t.manager().HasActiveStrip());
    EXPECT_TRUE(t.manager().GetQueue().empty());
    // The waiting strip is marked under its own name "B", not under the alias it was requested by.
    EXPECT_EQ(t.Shown(), (std::set<std::wstring>{L"B", L"MAIN"}));
    EXPECT_EQ(t.Count(L" B skipped!"), 1u);
    EXPECT_EQ(t.manager().GetDisplayCount(), 0);
}

TEST(TutorialTriggers, EventNamesLeftEmptyMatchNoEvent)
{
    // The root tag sets the tutorial menu and no event names, so a plain comparison of the empty
    // event with those names would match. Page 0, no shown strip and an untouched queue prove that
    // none of the actions ran.
    Tutorials t(L"<T TUTORIALMENU=\"TUT\"><STRIP NAME=\"MAIN\"><PAGE/><PAGE/></STRIP></T>");
    ASSERT_EQ(t.manager().GetActiveStripName(), L"MAIN");
    t.menus->ThrowEvent(L"");
    EXPECT_EQ(t.manager().GetActiveStripName(), L"MAIN");
    EXPECT_EQ(t.manager().GetActiveStrip()->GetPageIndex(), 0);
    EXPECT_TRUE(t.Shown().empty());
    EXPECT_EQ(t.QueueNames(), std::vector<std::wstring>{L"MAIN"});
}

TEST(TutorialTriggers, TheNextDueStripStartsInsideTheTutorialMenusUndo)
{
    Tutorials t(kFile);
    // The record was cleared at the end of the fixture's constructor, so it begins with the
    // effects of this event.
    t.menus->ThrowEvent(L"TUT_STOP_ALL");
    // Stopped, not shown: back in "MAIN" it is due at once and comes on before the display of
    // the stopped one has ended.
    EXPECT_EQ(t.record, (std::vector<std::wstring>{L"StripEnded MAIN", L"DeactivateMenu TUT", L"UndoLastActiveMenu",
                                                   L"StripStarted MAIN", L"SetActiveMenu TUT", L"ActivateMenu TUT",
                                                   L"DisplayStarted", L"DisplayEnded", L"DisplayedStrips MAIN"}));
    EXPECT_EQ(t.manager().GetActiveStripName(), L"MAIN");
    // DisplayStarted of the new run comes before DisplayEnded of the old one, so the two overlap
    // and one display is still open at the end.
    EXPECT_EQ(t.manager().GetDisplayCount(), 1);
    EXPECT_EQ(t.menus->GetActiveMenuName(), L"TUT");
}

TEST(TutorialTriggers, APageThatCannotBeOverriddenTurnsOnlyOnItsOwnEvent)
{
    // CAN_OVERRIDE="0" on the first page shuts out the shared NEXTPAGE_EVENT: "TUT_NEXT" leaves
    // the index at 0, "OWN" moves it to 1.
    Tutorials t(L"<T " + kEvents + L"><STRIP NAME=\"MAIN\"><PAGE><NEXT_PAGE CAN_OVERRIDE=\"0\" EVENT=\"OWN\"/></PAGE>"
                L"<PAGE/></STRIP></T>");
    t.menus->ThrowEvent(L"TUT_NEXT");
    EXPECT_EQ(t.manager().GetActiveStrip()->GetPageIndex(), 0);
    t.menus->ThrowEvent(L"OWN");
    EXPECT_EQ(t.manager().GetActiveStrip()->GetPageIndex(), 1);
}

TEST(TutorialTriggers, WithoutAProfileOnlyOverridingStartsShow)
{
    // Nothing is attached, so the manager has no profile to ask whether tutorials are wanted.
    Tutorials t(kFile, false);
    EXPECT_FALSE(t.manager().CanShowTutorials());
    EXPECT_EQ(t.Start(L"B"), 1);
    // Same strip and priority as the refused start above, which returned 1. The trailing true
    // makes it an overriding start, and the result is 3.
    EXPECT_EQ(t.manager().StartTutorial({L"B", 0, false, false, true}), 3);
    // A profile without the value gets it, switched on.
    t.manager().SetProfil(t.anna);
    EXPECT_TRUE(t.manager().CanShowTutorials());
    EXPECT_EQ(t.anna->GetVariable(L"SHOW_TUTORIALS"), L"1");
    t.anna->SetVariable(L"SHOW_TUTORIALS", L"0");
    EXPECT_FALSE(t.manager().CanShowTutorials());
}

TEST(TutorialTriggers, NamesNoStripBearsAreKeptThroughSaves)
{
    Engine::XML::Node list(L"SHOWN_TUTORIALSTRIPS");
    list.GetProperties().emplace_back(L"B");
    list.GetProperties().emplace_back(L"GHOST");
    list.GetProperties().emplace_back(L"LATE");
    // Attaching is put off so that the list is already in the profile when AttachManagers reads
    // it.
    Tutorials t(kFile, false);
    t.anna->SetVariableNode(list);
    t.manager().AttachManagers(t.menus, t.profiles);
    EXPECT_EQ(t.Shown(), std::set<std::wstring>{L"B"});
    EXPECT_EQ(t.manager().GetUnmatchedShownNames(), (std::set<std::wstring>{L"GHOST", L"LATE"}));
    // A strip registered later takes its name from the list.
    t.screen.Load(L"<T><STRIP NAME=\"LATE\"/></T>");
    EXPECT_TRUE(t.manager().FindStrip(L"LATE")->IsShown());

    Engine::XML::Node saved;
    t.profiles->SaveNode(saved);
    // Strips marked shown come first, then the names without a strip, hence "GHOST" moves behind
    // "LATE". SaveNode is what makes the list in the profile current.
    EXPECT_EQ(ShownList(*t.anna), (std::vector<std::wstring>{L"B", L"LATE", L"GHOST"}));
    // A reset also drops "GHOST", the name that no strip bears.
    t.manager().ResetTutorials();
    EXPECT_TRUE(ShownList(*t.anna).empty());
}

TEST(TutorialTriggers, ShowableByNameOrAlias)
{
    Tutorials t(kFile, false);
    t.manager().SetProfil(t.anna);
    // False means the strip counts as shown from now on. A name that fits no strip is remembered
    // among the unmatched ones instead of being dropped.
    t.manager().SetStripShowable(L"BEE", false);
    t.manager().SetStripShowable(L"GHOST", false);
    EXPECT_EQ(t.Shown(), std::set<std::wstring>{L"B"});
    EXPECT_EQ(t.manager().GetUnmatchedShownNames(), std::set<std::wstring>{L"GHOST"});
    EXPECT_FALSE(t.manager().IsStripDue(L"GHOST"));
    // An unknown name is due unless it has been noted as shown: "GHOST" was noted above, "UNKNOWN"
    // was not.
    EXPECT_TRUE(t.manager().IsStripDue(L"UNKNOWN"));
    t.manager().SetStripShowable(L"BEE", true);
    t.manager().SetStripShowable(L"GHOST", true);
    EXPECT_TRUE(t.Shown().empty());
    EXPECT_TRUE(t.manager().GetUnmatchedShownNames().empty());
}

TEST(TutorialTriggers, ReleasingTheLastHoldOnTheProfilesSavesTheShownList)
{
    // Declared before the file system object that points into it, so the folder is removed after
    // that object is released here.
    TestSupport::TempFolder folder;
    ASSERT_TRUE(folder.IsMade());
    Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
    info.FOLDER_FILE = folder.Windows();
    info.PRIORITY = -1000;
    const auto saveFolder = std::make_shared<WinFS::WinFileSystem>(info);
    Engine::FileSystems::Instance().Add(saveFolder);
    const std::wstring file = L"profile.prf";
    {
        // The Tutorials fixture would not do, as its profiles member keeps a second hold on the
        // profile manager.
        TutorialTest::TutorialScreen screen;
        screen.Load(kFile);
        auto profiles = std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(10, file);
        profiles->AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
        // The move hands over this block's reference. After it the tutorial manager decides how
        // long the profile manager lives.
        screen.manager->AttachManagers(nullptr, std::move(profiles));
        screen.manager->SetStripShowable(L"MAIN", false);
        // The profile manager goes with the tutorial manager and saves on its way out.
        screen.manager.reset();
    }
    {
        // A second manager on the same file name sees just what was written to disk, as the first
        // one is gone by now.
        const Misc::ProfilManager<Misc::BaseProfil> reread(10, file);
        ASSERT_NE(reread.GetActiveProfil(), nullptr);
        EXPECT_EQ(ShownList(*reread.GetActiveProfil()), std::vector<std::wstring>{L"MAIN"});
    }
    Engine::FileSystems::Instance().Remove(saveFolder);
}

} // namespace TriggerTests

namespace TriggerTests {

// With the game's menu manager: the tutorial menu comes on over the main menu, whose actions it
// disarms, and goes with the strip, giving them back.
TEST(TutorialTriggers, TheTutorialMenuDisarmsTheMenuBelowWhileAStripIsOnScreen)
{
    TutorialTest::TutorialScreen screen;
    const auto menus = std::make_shared<Menues::MenuManager>(&screen.gui);
    // Both lists name "TUTORIAL", yet "MAIN" is the menu affected, because INVERT turns the list
    // round. The OVERRIDE_ACTIONS value FALSE on activation takes the actions away, and NONE on
    // deactivation lifts that again.
    menus->Load(Parse(L"<MENUS ACTIVE_MENU=\"MAIN\"><MENU NAME=\"MAIN\"><MENU_ACTION NAME=\"GO\"/></MENU>"
                      L"<MENU NAME=\"TUTORIAL\">"
                      L"<ON_ACTIVATE INVERT=\"1\" OVERRIDE_ACTIONS=\"FALSE\"><MENU_NAMES>\"|TUTORIAL|\"</MENU_NAMES>"
                      L"</ON_ACTIVATE><ON_DEACTIVATE INVERT=\"1\" OVERRIDE_ACTIONS=\"NONE\"><MENU_NAMES>\"|TUTORIAL|\""
                      L"</MENU_NAMES></ON_DEACTIVATE></MENU></MENUS>"));
    const auto profiles = std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(10, L"");
    profiles->AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
    screen.Load(L"<T TUTORIALMENU=\"TUTORIAL\" NEXTPAGE_EVENT=\"TUT_NEXT\"><STRIP NAME=\"MAIN\"><PAGE/></STRIP></T>");
    screen.manager->AttachManagers(menus, profiles);

    const auto main = menus->Get(L"MAIN");
    EXPECT_EQ(screen.manager->GetActiveStripName(), L"MAIN");
    EXPECT_EQ(menus->GetActiveMenuName(), L"TUTORIAL");
    // The two states are separate: the menu below stays active (1) while its actions are off (-1).
    EXPECT_EQ(main->GetState(), 1);
    EXPECT_EQ(main->GetActionsState(), -1);
    // Asked for again by the change to the tutorial menu, then refused once it was shown.
    EXPECT_EQ(screen.manager->GetQueue().size(), 1u);

    // The strip has a single page, so one event ends it, and with it the tutorial menu.
    menus->ThrowEvent(L"TUT_NEXT");
    EXPECT_FALSE(screen.manager->HasActiveStrip());
    EXPECT_TRUE(screen.manager->GetQueue().empty());
    EXPECT_EQ(menus->GetActiveMenuName(), L"MAIN");
    EXPECT_EQ(main->GetActionsState(), 1);
    EXPECT_EQ(menus->Get(L"TUTORIAL")->GetState(), -1);
    EXPECT_EQ(screen.manager->GetDisplayCount(), 0);
}

} // namespace TriggerTests
